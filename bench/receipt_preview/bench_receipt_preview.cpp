// Budget: laying out and painting a 40-item receipt in the preview item takes less than one frame
// (16 ms). The floor, measured in the same run, is QPainter writing 40 plain lines of text on an
// image of the same size.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include "views/receipt_preview.h"

#include "forty_item_order.h"

namespace {

using namespace tarvo;

constexpr double pixelsPerPoint = 1.5;

using bench::fortyItemOrder;
using bench::itemCount;

QImage pageImage() {
    QImage image(static_cast<int>(210 * pixelsPerPoint), static_cast<int>(841.89 * pixelsPerPoint),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Each round changes the text size, as a choice in the panel does, so the item lays out again.
void previewOf40Items(benchmark::State &state) {
    ReceiptPreview preview;
    preview.setPixelsPerPoint(pixelsPerPoint);
    preview.setOrder(QVariant::fromValue(fortyItemOrder()));
    preview.setShowUnderLine(true);
    QImage image = pageImage();
    bool larger = false;
    for (auto _ : state) {
        larger = !larger;
        preview.setFontSize(larger ? 11.0 : 10.0);
        preview.setSize(QSizeF(preview.implicitWidth(), preview.implicitHeight()));
        QPainter painter(&image);
        preview.paint(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void qpainter40PlainLines(benchmark::State &state) {
    QImage image = pageImage();
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(static_cast<int>(10 * pixelsPerPoint));
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(image.rect(), Qt::white);
        painter.setFont(font);
        for (int line = 0; line < itemCount; ++line)
            painter.drawText(QPointF(12, 40 + line * 18),
                             QStringLiteral("2 x Chicken Burger No. 12        £4.50"));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(qpainter40PlainLines)->Unit(benchmark::kMillisecond);
BENCHMARK(previewOf40Items)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // Fonts need a GUI application; no screen is needed to paint on an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
