#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "receipt/pdf_generator.h"
#include "sample_order.h"

using namespace tarvo;

namespace {

PrinterSetting setting(bool bold, const QString &format = "Page size 80mm") {
    PrinterSetting s;
    s.fontBold = bold;
    s.pageFormat = format;
    return s;
}

// Runs a poppler tool on the PDF and gives its standard output.
QString popplerOutput(const QString &tool, const QByteArray &pdf, const QStringList &extraArgs = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath("receipt.pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    QProcess process;
    process.start(tool,
                  extraArgs + QStringList{path} + (tool == "pdftotext" ? QStringList{"-"} : QStringList{}));
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class ReceiptPdfTest : public QObject {
    Q_OBJECT

private slots:
    void fontsAreStandardAndNotEmbedded_data() {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QSet<QString>>("fonts");
        QTest::newRow("regular") << false << QSet<QString>{"Helvetica"};
        // Prices stay regular when the rest is bold.
        QTest::newRow("bold") << true << QSet<QString>{"Helvetica", "Helvetica-Bold"};
    }
    void fontsAreStandardAndNotEmbedded() {
        QFETCH(bool, bold);
        QFETCH(QSet<QString>, fonts);
        const QStringList lines = popplerOutput("pdffonts", receiptPdf(test::sampleOrder(), setting(bold)))
                                      .split('\n', Qt::SkipEmptyParts)
                                      .mid(2);
        QSet<QString> names;
        for (const QString &line : lines) {
            // name, "Type", "1", encoding, emb, sub, uni, object, generation
            const QStringList columns = line.simplified().split(' ');
            QCOMPARE(columns.size(), 9);
            names << columns.at(0);
            QCOMPARE(columns.at(3), "WinAnsi");
            QCOMPARE(columns.at(4), "no");
        }
        QCOMPARE(names, fonts);
    }

    void pageSize_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("size");
        QTest::newRow("52mm") << "Page size 52mm"
                              << "149.055 x 842 pts";
        QTest::newRow("80mm") << "Page size 80mm"
                              << "210 x 841.89 pts";
    }
    void pageSize() {
        QFETCH(QString, format);
        QFETCH(QString, size);
        const QString info =
            popplerOutput("pdfinfo", receiptPdf(test::sampleOrder(), setting(false, format)));
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+" + QRegularExpression::escape(size))),
                 qPrintable(info));
    }

    void textReadsBack() {
        OrderModel order = test::sampleOrder();
        order.order_note = "It’s “ok” – €5 — fine 😀!";
        order.payment_method = " Cash";
        order.discount_value = "1.5";
        const QString text = popplerOutput("pdftotext", receiptPdf(order, setting(true)));
        for (const QString expected :
             {"Fri 1st Mar, Delivery", "Placed : 2:05 PM", "Due : 2:45 PM", "Ann Lee - 07700 900123",
              "10 High St", "AB1 2CD", "It’s “ok” – €5 — fine !", "Burger", "£5.50", "Cola", "Chips", "£2.00",
              "Discount:", "£1.5", "Total to pay :", "£12.5"})
            QVERIFY2(text.contains(expected), qPrintable(expected + " not in:\n" + text));
        // A character the fonts lack is drawn, never sent as a substitute byte.
        QVERIFY(!text.contains('?') && !text.contains(QChar(0x1A)));
    }

    void bytesIdenticalFromRunToRun() {
        const OrderModel order = test::sampleOrder();
        const QByteArray first = receiptPdf(order, setting(true));
        QVERIFY(first.startsWith("%PDF-"));
        QCOMPARE(receiptPdf(order, setting(true)), first);
        QVERIFY(!first.contains("/CreationDate") && !first.contains("/ID"));
    }
};

QTEST_GUILESS_MAIN(ReceiptPdfTest)
#include "tst_receipt_pdf.moc"
