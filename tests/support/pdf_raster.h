#pragma once

#include <QByteArray>
#include <QString>

namespace tarvo::test {

/// A grey picture of a page: one byte a pixel, 0 black to 255 white, rows top to bottom.
struct GreyRaster {
    int width = 0;
    int height = 0;
    double pixelsPerPoint = 1;
    QByteArray pixels;

    [[nodiscard]] bool isNull() const { return pixels.isEmpty(); }
    [[nodiscard]] int at(int x, int y) const {
        return static_cast<unsigned char>(pixels.at(static_cast<qsizetype>(y) * width + x));
    }
};

/// Rasterises one page of a PDF (the first unless told) with poppler's pdftoppm at `pixelsPerPoint`
/// pixels per point. Fails the running test (and gives a null raster) when the tool is missing or fails.
GreyRaster rasterisePdf(const QByteArray &pdf, double pixelsPerPoint, int page = 1);

} // namespace tarvo::test
