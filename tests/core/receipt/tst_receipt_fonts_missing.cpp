// A station without the receipt fonts (TARVO_FONT_DIR names an empty folder): receipts in other
// scripts still print, with boxes for what Helvetica lacks, and the log names each missing font once.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "config/data_directory.h"
#include "pdf_raster.h"
#include "printing/pdf_generator.h"
#include "receipt/receipt_layout.h"
#include "sample_order.h"

using namespace tarvo;

namespace {

PrinterSetting setting() {
    PrinterSetting s;
    s.pageFormat = QStringLiteral("Page size 80mm");
    s.fontSize = 12;
    return s;
}

// Lists the PDF's fonts by running poppler's tool on a temporary copy, which is deleted on return.
// Failing to run the tool aborts the whole program.
QString pdffonts(const QByteArray &pdf) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("receipt.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        qFatal("cannot write the PDF");
    // Flushes the buffered bytes, so that the other process reads a complete file.
    file.close();
    QProcess process;
    process.start(QStringLiteral("pdffonts"), {file.fileName()});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("pdffonts failed");
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList logLines() {
    QFile log(DataDirectory::logFile());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class ReceiptFontsMissingTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all the rows, not before each, so the log builds up over them and holds
    // nothing from an earlier run.
    void initTestCase() { QFile::remove(DataDirectory::logFile()); }

    void printsBoxesAndLogsOnce_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file"); ///< the font the log names
        QTest::newRow("Greek") << QStringLiteral("Γιώργος") << QStringLiteral("dejavu/DejaVuSans.ttf");
        // Needs the same font as the row before. The count of log lines must still be 1, which
        // shows that a repeated miss adds none.
        QTest::newRow("Greek again") << QStringLiteral("Παπαδόπουλος")
                                     << QStringLiteral("dejavu/DejaVuSans.ttf");
        QTest::newRow("Chinese") << QStringLiteral("王小明") << QStringLiteral("wqy/wqy-microhei.ttc");
    }
    void printsBoxesAndLogsOnce() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        OrderModel order = test::sampleOrder(QStringLiteral("1010"));
        order.customer_name = name;
        const QByteArray pdf = receiptPdf(order, setting());
        QVERIFY(pdf.startsWith("%PDF-"));
        // A "yes" in the emb, sub or uni column would mean a font beyond the plain standard ones.
        QVERIFY(!pdffonts(pdf).contains(QStringLiteral("yes")));

        // A box for each letter, drawn where the layout put it.
        ReceiptLayout layout(setting());
        const ReceiptPage page = layout.layOut(order).pages.front();
        // size() counts UTF-16 units, which equals the letters here: 王小明 needs 3 boxes. A
        // character outside the basic plane would count as 2.
        QCOMPARE(page.content.boxes.size(), name.size());
        const test::GreyRaster raster = test::rasterisePdf(pdf, 4);
        for (const PlaceholderBox &box : page.content.boxes)
            QVERIFY(raster.at(int((box.x + box.width / 2) * 4), int((box.top + box.height / 2) * 4)) < 128);

        QCOMPARE(logLines().filter(file).size(), 1);
        // constFirst() needs a non-empty list; the comparison above has already left the test
        // unless there is exactly one match.
        QVERIFY2(logLines().filter(file).constFirst().contains(QStringLiteral("is missing")),
                 qPrintable(logLines().join('\n')));
    }
};

QTEST_GUILESS_MAIN(ReceiptFontsMissingTest)
#include "tst_receipt_fonts_missing.moc"
