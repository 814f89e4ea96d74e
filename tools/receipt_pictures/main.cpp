// Writes the README's receipt pictures' sources:
//   tarvo-receipt-pictures <folder> [printer]
// <folder>/printer-settings.png   the printer settings panel with its preview of the sample order
// <folder>/alert-settings.png     the settings page on its alert panel, as the installation settings
//                                 (TARVO_CONFIG) choose
// <folder>/receipt-80mm.pdf, receipt-52mm.pdf   the sample order's receipt as printed
// <folder>/receipt-scripts.pdf   the sample order for a customer who writes Greek, Chinese and Arabic
// The panel shows the print settings of the data folder (TARVO_DATA_DIR), and the preview of
// `printer` where the installation names several.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include "controllers/printer_settings_controller.h"
#include "models/server_label.h"
#include "printing/pdf_generator.h"
#include "receipt/preview_sample.h"
#include "station.h"

Q_IMPORT_QML_PLUGIN(TarvoPlugin)

namespace {

bool writeReceipt(const QString &path, const QString &format, double fontSize, bool bold,
                  const tarvo::OrderModel &order = tarvo::PreviewSample::order()) {
    tarvo::PrinterSetting setting;
    setting.pageFormat = format;
    setting.fontSize = fontSize;
    setting.fontBold = bold;
    setting.showUnderLine = true;
    // The page ends with the receipt, as on a roll; a full page would be mostly blank paper.
    setting.fitPageToReceipt = true;
    const QByteArray pdf = tarvo::receiptPdf(order, setting, tarvo::ServerLabel::of(*order.url, {}));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size() && file.flush();
}

tarvo::OrderModel scriptsOrder() {
    tarvo::OrderModel order = tarvo::PreviewSample::order();
    order.customer_name = QStringLiteral("Γιώργος Παπαδόπουλος");
    order.delAdd = QStringLiteral("北京路 8 号 王小明<br>AB1 2CD");
    order.order_note = QStringLiteral("اتصل بمحمد عبد الله 07700 900 333");
    return order;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        qCritical("usage: tarvo-receipt-pictures <folder> [printer]");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!writeReceipt(folder.filePath(QStringLiteral("receipt-80mm.pdf")), QStringLiteral("Page size 80mm"),
                      10, false) ||
        !writeReceipt(folder.filePath(QStringLiteral("receipt-52mm.pdf")), QStringLiteral("Page size 52mm"),
                      12, true) ||
        !writeReceipt(folder.filePath(QStringLiteral("receipt-scripts.pdf")),
                      QStringLiteral("Page size 80mm"), 10, false, scriptsOrder())) {
        qCritical("cannot write the receipts into %s", qPrintable(folder.path()));
        return 1;
    }
    tarvo::Station station;
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/receipt_pictures/PanelWindow.qml")));
    engine.load(QUrl(QStringLiteral("qrc:/receipt_pictures/AlertWindow.qml")));
    if (engine.rootObjects().size() != 2)
        return 1;
    auto *printerWindow = qobject_cast<QQuickWindow *>(engine.rootObjects().at(0));
    auto *alertWindow = qobject_cast<QQuickWindow *>(engine.rootObjects().at(1));
    if (!printerWindow || !alertWindow)
        return 1;
    const QString shownPrinter = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    // Once the panel has read its settings, as an operator's choice of the printer would.
    QTimer::singleShot(700, &app, [printerWindow, shownPrinter] {
        auto *panel = printerWindow->findChild<tarvo::PrinterSettingsController *>();
        if (panel && !shownPrinter.isEmpty())
            panel->setPrinterIndex(static_cast<int>(panel->printerNames().indexOf(shownPrinter)));
    });
    QTimer::singleShot(1500, &app, [printerWindow, alertWindow, folder] {
        const QImage printer = printerWindow->grabWindow();
        const QImage alert = alertWindow->grabWindow();
        const bool saved =
            !printer.isNull() && printer.save(folder.filePath(QStringLiteral("printer-settings.png"))) &&
            !alert.isNull() && alert.save(folder.filePath(QStringLiteral("alert-settings.png")));
        QCoreApplication::exit(saved ? 0 : 1);
    });
    return QGuiApplication::exec();
}
