/*
 * Paints a shadow picture from an id made of a radius and a colour, ring by ring on a transparent
 * image. The requested size is ignored, since the radius alone decides the picture's size.
 */
#include "views/shadow_pictures.h"

#include <QPainter>

namespace tarvo {

ShadowPictures::ShadowPictures()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage ShadowPictures::requestImage(const QString &id, QSize *size, const QSize & /*requestedSize*/) {
    const QStringList parts = id.split(QLatin1Char('/'));
    // Text that is no number reads as radius 0 and is accepted. A missing colour leaves just "#",
    // which is not valid and gives a null image.
    const int radius = parts.value(0).toInt();
    const QColor colour = QColor::fromString(QStringLiteral("#") + parts.value(1));
    if (radius < 0 || radius > 100 || !colour.isValid())
        return {};

    const int box = 2 * radius + 1;
    // For radius 10 the box is 21, and with 10 on either side the picture is 41 wide and, with the
    // drop, 46 high.
    QImage picture(2 * widest + box, 2 * widest + box + drop, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int ring = 0; ring < rings; ++ring) {
        const int grow = 2 + ring * 2;
        QColor fading = colour;
        // The alpha falls from 0.7 * 5 / 15, about 0.23, for the innermost ring to about 0.05 for
        // the outermost.
        fading.setAlphaF(0.7F * float(rings - ring) / 15.0F);
        painter.setBrush(fading);
        painter.drawRoundedRect(QRectF(widest - grow, widest - grow + drop, box + 2 * grow, box + 2 * grow),
                                radius + grow, radius + grow);
    }
    painter.end();
    if (size)
        *size = picture.size();
    return picture;
}

} // namespace tarvo
