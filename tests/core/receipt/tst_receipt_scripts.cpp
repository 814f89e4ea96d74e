// Receipts whose customer writes Greek, Chinese or Arabic, written as PDF through receiptPdf and read
// back by poppler: as text, as fonts, as words in their places and as pixels.

#include <algorithm>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "pdf_raster.h"
#include "printing/pdf_generator.h"
#include "receipt/receipt_layout.h"
#include "sample_order.h"

using namespace tarvo;

namespace {

constexpr double pixelsPerPoint = 4;
constexpr int ink = 128; // darker than this counts as ink

PrinterSetting setting(bool bold) {
    PrinterSetting s;
    s.fontBold = bold;
    s.pageFormat = QStringLiteral("Page size 80mm");
    s.fontSize = 12;
    s.showUnderLine = true;
    return s;
}

// The customer's own words in every place a receipt shows them.
struct Customer {
    QString name, street, note, option;
};

OrderModel orderOf(const Customer &c) {
    OrderModel order = test::sampleOrder(QStringLiteral("1010"));
    order.customer_name = c.name;
    order.delAdd = c.street + QStringLiteral("<br>AB1 2CD");
    order.order_note = c.note;
    order.items = QStringLiteral("2x Burger - 5.5~%1<br>1x Cola<br>Chips - 2.00").arg(c.option);
    return order;
}

// Runs a poppler tool on the PDF and gives its standard output.
QString popplerOutput(const QString &tool, const QByteArray &pdf, const QStringList &extraArgs = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    QProcess process;
    process.start(
        tool, extraArgs + QStringList{path} +
                  (tool == QLatin1String("pdftotext") ? QStringList{QStringLiteral("-")} : QStringList{}));
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Each font of the PDF: its name without the subset tag and style, and whether it is embedded.
QStringList fontsOf(const QByteArray &pdf) {
    QStringList fonts;
    for (const QString &line :
         popplerOutput(QStringLiteral("pdffonts"), pdf).split('\n', Qt::SkipEmptyParts).mid(2)) {
        const QStringList columns = line.simplified().split(' ');
        QString name = columns.at(0);
        name.remove(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+|,.*$")));
        fonts << name + (columns.contains(QStringLiteral("yes")) ? QStringLiteral(" embedded") : QString());
    }
    fonts.sort();
    return fonts;
}

struct Word {
    QString text; ///< as drawn from the left: Arabic in its presentation forms
    double left, top, right, bottom;
};

QList<Word> wordsOf(const QByteArray &pdf) {
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Word> words;
    for (const QString &line :
         popplerOutput(QStringLiteral("pdftotext"), pdf, {QStringLiteral("-bbox")}).split('\n')) {
        const QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch())
            words.append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                          m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

// A drawn word as it is read: letters in their ordinary forms, in reading order.
QString read(const Word &word) {
    QString text = word.text.normalized(QString::NormalizationForm_KC);
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.direction() == QChar::DirAL; }))
        std::reverse(text.begin(), text.end());
    return text;
}

const Word *find(const QList<Word> &words, const QString &text) {
    const auto it = std::find_if(words.begin(), words.end(), [&](const Word &w) { return read(w) == text; });
    return it == words.end() ? nullptr : &*it;
}

// Pieces of ink that touch nowhere in an area of the page (points), each as its extent from the
// left to the right, in points: a word of joined letters is one piece as wide as the word, and dots.
QList<std::pair<double, double>> inkPieces(const test::GreyRaster &raster, double left, double top,
                                           double right, double bottom) {
    const int x0 = std::max(0, int(left * pixelsPerPoint));
    const int x1 = std::min(raster.width, int(right * pixelsPerPoint) + 1);
    const int y0 = std::max(0, int(top * pixelsPerPoint));
    const int y1 = std::min(raster.height, int(bottom * pixelsPerPoint) + 1);
    QList<bool> seen((x1 - x0) * (y1 - y0), false);
    QList<std::pair<double, double>> pieces;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (raster.at(x, y) >= ink || seen[(y - y0) * (x1 - x0) + x - x0])
                continue;
            int from = x;
            int to = x;
            QList<QPoint> stack{{x, y}};
            seen[(y - y0) * (x1 - x0) + x - x0] = true;
            while (!stack.isEmpty()) {
                const QPoint p = stack.takeLast();
                from = std::min(from, p.x());
                to = std::max(to, p.x());
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = p.x() + dx;
                        const int ny = p.y() + dy;
                        if (nx < x0 || nx >= x1 || ny < y0 || ny >= y1 || raster.at(nx, ny) >= ink)
                            continue;
                        const qsizetype at = (ny - y0) * (x1 - x0) + nx - x0;
                        if (!seen[at]) {
                            seen[at] = true;
                            stack.append({nx, ny});
                        }
                    }
                }
            }
            pieces.append({from / pixelsPerPoint, (to + 1) / pixelsPerPoint});
        }
    }
    return pieces;
}

// The fallback runs of a laid-out receipt: text set in an embedded font.
QList<TextRun> fallbackRuns(const ReceiptDocument &document) {
    QList<TextRun> runs;
    for (const TextRun &run : document.pages.front().content.runs) {
        if (!run.fallback.isEmpty())
            runs << run;
    }
    return runs;
}

const Customer greek{QStringLiteral("Γιώργος Παπαδόπουλος"), QStringLiteral("Οδός Ερμού 12"),
                     QStringLiteral("Χωρίς κρεμμύδι"), QStringLiteral("πολύ καυτερό")};
const Customer chinese{QStringLiteral("王小明"), QStringLiteral("北京路 8 号"), QStringLiteral("不要辣"),
                       QStringLiteral("大份")};
const Customer arabic{QStringLiteral("محمد عبد الله"), QStringLiteral("شارع الملك 5"),
                      QStringLiteral("بدون بصل"), QStringLiteral("حار جدا")};

} // namespace

Q_DECLARE_METATYPE(Customer)

class ReceiptScriptsTest : public QObject {
    Q_OBJECT

private slots:
    // Every word the customer wrote reads back from the PDF, in a font embedded for it, next to
    // Helvetica for the rest; nothing is a box, and every such word leaves ink where it was laid out.
    void everyScriptPrints_data() {
        QTest::addColumn<Customer>("customer");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QStringList>("fonts");
        QTest::newRow("Greek") << greek << false << QStringList{"DejaVuSans embedded", "Helvetica"};
        QTest::newRow("Greek, bold") << greek << true
                                     << QStringList{"DejaVuSans-Bold embedded", "Helvetica",
                                                    "Helvetica-Bold"};
        QTest::newRow("Chinese") << chinese << false
                                 << QStringList{"Helvetica", "WenQuanYiMicroHei embedded"};
        QTest::newRow("Arabic") << arabic << false << QStringList{"DejaVuSans embedded", "Helvetica"};
    }
    void everyScriptPrints() {
        QFETCH(Customer, customer);
        QFETCH(bool, bold);
        QFETCH(QStringList, fonts);
        const OrderModel order = orderOf(customer);
        const QByteArray pdf = receiptPdf(order, setting(bold));
        QCOMPARE(fontsOf(pdf), fonts);

        const QList<Word> words = wordsOf(pdf);
        for (const QString &part : {customer.name, customer.street, customer.note, customer.option}) {
            for (const QString &expected : part.split(' ')) {
                QVERIFY2(find(words, expected), qPrintable(expected));
            }
        }

        ReceiptLayout layout(setting(bold));
        const ReceiptDocument document = layout.layOut(order);
        QVERIFY(document.pages.front().content.boxes.isEmpty());
        const test::GreyRaster raster = test::rasterisePdf(pdf, pixelsPerPoint);
        const QList<TextRun> runs = fallbackRuns(document);
        QVERIFY(runs.size() >= 4);
        for (const TextRun &run : runs) {
            QVERIFY2(!inkPieces(raster, run.x, run.baseline - run.style.size, run.x + run.width,
                                run.baseline + 0.3 * run.style.size)
                          .isEmpty(),
                     qPrintable(run.fallback));
        }
    }

    // Arabic letters join, each word reads from the right and the words stand right to left, on
    // paper as on the ESC/POS receipts; a number among them keeps its order.
    void arabicReadsRightToLeft_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("leftToRight"); ///< the words as they stand from the left
        QTest::addColumn<QStringList>("joined");      ///< words whose letters all join: one stroke
        QTest::newRow("name") << QStringLiteral("محمد عبد الله") << QStringList{"الله", "عبد", "محمد"}
                              << QStringList{"محمد", "عبد"};
        QTest::newRow("initial forms")
            << QStringLiteral("بدون بصل") << QStringList{"بصل", "بدون"} << QStringList{"بصل"};
        QTest::newRow("a number inside")
            << QStringLiteral("اتصل 07700 900 333 شكرا") << QStringList{"اتصل", "07700", "900", "333", "شكرا"}
            << QStringList{};
        QTest::newRow("a number after") << QStringLiteral("هاتف رقم 07700 900 333")
                                        << QStringList{"رقم", "هاتف", "07700", "900", "333"} << QStringList{};
    }
    void arabicReadsRightToLeft() {
        QFETCH(QString, line);
        QFETCH(QStringList, leftToRight);
        OrderModel order = test::sampleOrder(QStringLiteral("1010"));
        order.order_note = line;
        const QByteArray pdf = receiptPdf(order, setting(false));
        // The note's line: the one with the first Arabic word (the customer's telephone has digits too).
        const QList<Word> words = wordsOf(pdf);
        const Word *anchor = find(words, leftToRight.front());
        QVERIFY(anchor);
        QList<Word> sameLine;
        for (const Word &word : words) {
            // Poppler reads a font's own ascent: DejaVu's words reach higher than Helvetica's.
            if (qAbs(word.top - anchor->top) < 4)
                sameLine << word;
        }
        QList<Word> placed;
        for (const QString &expected : leftToRight) {
            const Word *word = find(sameLine, expected);
            QVERIFY2(word, qPrintable(expected));
            placed << *word;
        }
        for (qsizetype i = 1; i < placed.size(); ++i) {
            QVERIFY2(placed.at(i - 1).right <= placed.at(i).left + 0.01,
                     qPrintable(read(placed.at(i - 1)) + " not left of " + read(placed.at(i))));
        }

        // Joined: the letters of such a word are one stroke of ink from its left end to its right,
        // with only dots apart.
        QFETCH(QStringList, joined);
        ReceiptLayout layout(setting(false));
        const test::GreyRaster raster = test::rasterisePdf(pdf, pixelsPerPoint);
        int checked = 0;
        for (const TextRun &run : fallbackRuns(layout.layOut(order))) {
            if (!joined.contains(run.fallback))
                continue;
            ++checked;
            double widest = 0;
            for (const auto &[from, to] :
                 inkPieces(raster, run.x - 1, run.baseline - run.style.size, run.x + run.width + 1,
                           run.baseline + 0.3 * run.style.size))
                widest = std::max(widest, to - from);
            QVERIFY2(
                widest >= 0.85 * run.width,
                qPrintable(QStringLiteral("%1: %2 of %3 pt").arg(run.fallback).arg(widest).arg(run.width)));
        }
        QCOMPARE(checked, joined.size());
    }

    // Text in the embedded fonts keeps the price column: amounts at the right edge, every word
    // inside the content's width, a long name wrapped at the same width as Latin text.
    void priceColumnAndWrappingKept_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("Latin") << QStringLiteral("extra cheese and extra onions and extra peppers please");
        QTest::newRow("Greek") << QStringLiteral("πολύ καυτερό και χωρίς κρεμμύδι και με πολλή σάλτσα");
        QTest::newRow("Chinese") << QStringLiteral("不要辣 多加一点醋 不要香菜 谢谢你们 我们很饿 快一点");
        QTest::newRow("Arabic") << QStringLiteral("حار جدا بدون بصل مع صلصة إضافية من فضلك شكرا جزيلا");
    }
    void priceColumnAndWrappingKept() {
        QFETCH(QString, option);
        OrderModel order = test::sampleOrder(QStringLiteral("1010"));
        order.items = QStringLiteral("2x Burger - 5.5~%1<br>1x Cola<br>Chips - 2.00").arg(option);
        const QByteArray pdf = receiptPdf(order, setting(false));
        const QList<Word> words = wordsOf(pdf);
        const Word *price = find(words, QStringLiteral("£5.50"));
        QVERIFY(price);
        const Word *chips = find(words, QStringLiteral("£2.00"));
        QVERIFY(chips);
        QVERIFY(qAbs(price->right - chips->right) < 0.01);
        const PageFormat format = PageFormat::fromSetting(setting(false).pageFormat);
        double lowest = 0;
        int optionWords = 0;
        for (const Word &word : words) {
            QVERIFY2(word.right <= price->right + 0.01, qPrintable(read(word)));
            if (option.split(' ').contains(read(word))) {
                ++optionWords;
                // Left of the price column, on lines below the item's.
                QVERIFY2(word.top > price->top, qPrintable(read(word)));
                lowest = std::max(lowest, word.top);
            }
        }
        QVERIFY(optionWords >= 4);
        // Measured as drawn: no word runs into the next one on its line.
        for (qsizetype i = 1; i < words.size(); ++i) {
            const Word &a = words.at(i - 1);
            const Word &b = words.at(i);
            if (qAbs(a.bottom - b.bottom) < 4 && a.left < b.left)
                QVERIFY2(a.right <= b.left + 0.01, qPrintable(read(a) + " runs into " + read(b)));
        }
        QVERIFY2(lowest > price->bottom + 12, "the option was not wrapped");
        QVERIFY(price->right <= format.width);
    }

    // A receipt all in Latin letters is what it was before there were embedded fonts: Helvetica
    // only, none embedded, every word in the same place (recorded on the commit before them).
    void latinReceiptUnchanged_data() {
        QTest::addColumn<bool>("bold");
        QTest::newRow("regular") << false;
        QTest::newRow("bold") << true;
    }
    void latinReceiptUnchanged() {
        QFETCH(bool, bold);
        OrderModel order = test::sampleOrder(QStringLiteral("1010"));
        order.order_note = QStringLiteral("Ring twice – café, crème brûlée; Äpfel £5 €3 ½");
        order.items = QStringLiteral("2x Burger - 5.5~no onions, extra hot~large<br>1x Cola<br>Chips - 2.00");
        order.delivery_value = QStringLiteral("2.50");
        const QByteArray pdf = receiptPdf(order, setting(bold));
        const QStringList helvetica =
            bold ? QStringList{"Helvetica", "Helvetica-Bold"} : QStringList{"Helvetica"};
        QCOMPARE(fontsOf(pdf), helvetica);
        QVERIFY(!pdf.contains("FontFile2"));
        QString placed;
        for (const Word &w : wordsOf(pdf))
            placed += QStringLiteral("%1 %2 %3 %4 %5\n")
                          .arg(w.text)
                          .arg(w.left)
                          .arg(w.top)
                          .arg(w.right)
                          .arg(w.bottom);
        const QString golden =
            QFINDTESTDATA(QStringLiteral("data/latin_receipt_%1.txt").arg(bold ? "bold" : "regular"));
        if (qEnvironmentVariableIsSet("TARVO_WRITE_GOLDEN")) {
            QFile out(QStringLiteral("%1/data/latin_receipt_%2.txt")
                          .arg(QFileInfo(__FILE__).absolutePath(), bold ? "bold" : "regular"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(placed.toUtf8());
            QSKIP("golden written");
        }
        QFile file(golden);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(golden));
        QCOMPARE(placed, QString::fromUtf8(file.readAll()));
    }
};

QTEST_GUILESS_MAIN(ReceiptScriptsTest)
#include "tst_receipt_scripts.moc"
