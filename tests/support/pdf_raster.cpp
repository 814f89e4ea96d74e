/*
 * Turns one PDF page into grey pixels: the bytes go to a file in a temporary folder, pdftoppm
 * draws the page beside it, and readPgm parses the result. QTest::qFail marks the test as failed
 * but does not leave the function, so a null raster is returned as well. The folder and its files
 * go away on return.
 */
#include "pdf_raster.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace tarvo::test {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// A binary PGM ("P5"): header of magic, width, height and maximum value, then the pixels.
GreyRaster readPgm(const QByteArray &bytes) {
    GreyRaster raster;
    qsizetype pos = 0;
    QList<int> header;
    while (header.size() < 4 && pos < bytes.size()) {
        while (pos < bytes.size() && isBlank(bytes.at(pos)))
            ++pos;
        const qsizetype start = pos;
        while (pos < bytes.size() && !isBlank(bytes.at(pos)))
            ++pos;
        const QByteArray token = bytes.mid(start, pos - start);
        // The magic becomes 5 so that one list of numbers holds the whole header: "P5 20 10 255"
        // gives 5, 20, 10, 255. A token that is no number becomes 0.
        header.append(token == "P5" ? 5 : token.toInt());
    }
    // Exactly one is skipped, since a pixel of value 32 or 10 looks like a blank too.
    ++pos; // the single blank after the maximum value
    if (header.size() != 4 || header.at(0) != 5 || header.at(3) != 255)
        return raster;
    raster.width = header.at(1);
    raster.height = header.at(2);
    // Widened before multiplying, so that a large picture does not overflow int.
    raster.pixels = bytes.mid(pos, static_cast<qsizetype>(raster.width) * raster.height);
    // mid returns fewer bytes when the file is cut short; clearing them makes isNull true instead
    // of letting at() read past the end.
    if (raster.pixels.size() != static_cast<qsizetype>(raster.width) * raster.height)
        raster.pixels.clear();
    return raster;
}

} // namespace

GreyRaster rasterisePdf(const QByteArray &pdf, double pixelsPerPoint, int page) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("page.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        QTest::qFail("cannot write the PDF to rasterise", __FILE__, __LINE__);
        return {};
    }
    // Flushes the file before another process reads it.
    file.close();
    // The tool wants dots per inch and a point is 1/72 inch, so 2 pixels per point are requested
    // as 144.
    QProcess tool;
    // Anti-aliasing on, as a person sees it; fonts from the system, like any viewer without them.
    tool.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-gray"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
                QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-r"),
                QString::number(72.0 * pixelsPerPoint), file.fileName(),
                dir.filePath(QStringLiteral("page"))});
    // waitForFinished is false for a tool that did not start as well as for one still running
    // after 60 seconds. The exit code counts only after a normal exit.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("pdftoppm failed: ") +
                                QString::fromLocal8Bit(tool.readAllStandardError()) + tool.errorString()),
                     __FILE__, __LINE__);
        return {};
    }
    // -singlefile keeps the page number out of the name, so it is page.pgm for whichever page was
    // drawn.
    QFile pgm(dir.filePath(QStringLiteral("page.pgm")));
    if (!pgm.open(QIODevice::ReadOnly)) {
        QTest::qFail("pdftoppm wrote no picture", __FILE__, __LINE__);
        return {};
    }
    GreyRaster raster = readPgm(pgm.readAll());
    raster.pixelsPerPoint = pixelsPerPoint;
    if (raster.isNull())
        QTest::qFail("pdftoppm wrote a picture that is no 8-bit PGM", __FILE__, __LINE__);
    return raster;
}

} // namespace tarvo::test
