#include "painting/receipt_raster.h"

#include <cmath>
#include <numeric>

#include <QPainter>

#include "receipt/receipt_layout.h"

namespace tarvo {
namespace {

constexpr double pointsPerInch = 72.0;
constexpr int halfBlack = 128;

// Each byte of the mono picture takes eight grey pixels, the leftmost in its highest bit.
void threshold(const QImage &grey, QImage &mono) {
    const int width = grey.width();
    for (int y = 0; y < grey.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(grey.constScanLine(y));
        uchar *out = mono.scanLine(y);
        for (int x0 = 0; x0 < width; x0 += 8) {
            uchar byte = 0;
            for (int bit = 0; bit < 8 && x0 + bit < width; ++bit) {
                if (qGreen(in[x0 + bit]) < halfBlack)
                    byte |= static_cast<uchar>(0x80u >> bit);
            }
            out[x0 / 8] = byte;
        }
    }
}

} // namespace

ReceiptRaster::ReceiptRaster()
    : m_fallback(std::make_shared<FontFallback>())
    , m_painter(m_fallback) {}

QImage ReceiptRaster::paint(const OrderModel &order, PrinterSetting setting, const QString &serverLabel,
                            int widthDots) {
    // As the printer's receipts are laid out when they print (generatePDF with a painting backend).
    setting.fitPageToReceipt = true;
    ReceiptLayout layout(setting, rollFormat(widthDots), m_fallback);
    return paint(layout.layOut(order, serverLabel), widthDots);
}

PageFormat ReceiptRaster::rollFormat(int widthDots) {
    return {widthDots * pointsPerInch / dotsPerInch, rollLength};
}

QImage ReceiptRaster::paint(const ReceiptDocument &receipt, int widthDots) {
    const double dotsPerPoint = dotsPerInch / pointsPerInch;
    // A page longer than the longest PDF page goes on on the next: on a roll they simply follow.
    QList<int> heights;
    for (const ReceiptPage &page : receipt.pages)
        heights.append(std::max(1, static_cast<int>(std::ceil(page.format.height * dotsPerPoint - 1e-6))));
    const int height = std::max(1, std::accumulate(heights.cbegin(), heights.cend(), 0));
    QImage grey(widthDots, height, QImage::Format_RGB32); // the format text is drawn fastest on
    grey.fill(Qt::white);
    {
        QPainter painter(&grey);
        for (qsizetype i = 0; i < receipt.pages.size(); ++i) {
            const ReceiptPage &page = receipt.pages.at(i);
            m_painter.paint(painter, page, widthDots / page.format.width);
            painter.translate(0, heights.at(i));
        }
    }
    QImage mono(widthDots, height, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    threshold(grey, mono);
    return mono;
}

} // namespace tarvo
