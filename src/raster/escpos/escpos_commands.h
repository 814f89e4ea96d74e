#pragma once

#include <QByteArray>
#include <QImage>

namespace tarvo {

/// The bytes of the ESC/POS commands a receipt job is made of.
class EscPosCommands {
public:
    /// Rows in one raster command: a band small enough for any printer's receive buffer (72 bytes a
    /// row at 576 dots).
    static constexpr int bandRows = 128;
    /// Paper fed past the cutter's position before the cut, in vertical motion units (dots).
    static constexpr int cutFeed = 24;

    /// The real-time status requests, as the byte that follows DLE EOT.
    enum class Status : char { Printer = 1, Offline = 2, Paper = 4 };

    /// ESC @: forget what an earlier job left set.
    [[nodiscard]] static QByteArray initialize();
    /// `picture` (QImage::Format_Mono, colour 1 black) as GS v 0 commands of at most bandRows rows.
    [[nodiscard]] static QByteArray raster(const QImage &picture);
    /// Appends raster(picture) to `bytes`.
    static void appendRaster(QByteArray &bytes, const QImage &picture);
    /// The bytes raster() makes of a picture `width` dots wide and `height` rows high.
    [[nodiscard]] static qsizetype rasterSize(int width, int height);
    /// GS V 66 n: feed to the cutter and `cutFeed` more, then a partial cut.
    [[nodiscard]] static QByteArray feedAndCut();
    /// DLE EOT n, which the printer answers with one byte even while it is stopped.
    [[nodiscard]] static QByteArray statusRequest(Status which);

    /// One copy of a receipt: initialise, the picture, feed and cut.
    [[nodiscard]] static QByteArray receipt(const QImage &picture);
    /// What ends `job` (commands of this class) cut short after its first `sent` bytes, so that
    /// nothing sent next is read as part of it: the rest of the command it stopped in, a reset and a
    /// cut. Nothing when nothing or everything was sent.
    [[nodiscard]] static QByteArray ending(const QByteArray &job, qsizetype sent);
};

} // namespace tarvo
