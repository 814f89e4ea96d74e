/*
 * Paints the shadow's rings with the painter the software renderer uses for the window. setShape()
 * stores the box, radius and colour, and render() and rect() work out the rest from them through
 * ShadowRings. Storing a shape asks for no repaint, so the caller has to mark the node dirty.
 */
#include "views/shadow_painter_node.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "views/shadow_rings.h"

namespace tarvo {

ShadowPainterNode::ShadowPainterNode(QQuickWindow *window)
    : m_window(window) {}

void ShadowPainterNode::setShape(QSizeF box, qreal radius, const QColor &color) {
    m_box = box;
    m_radius = radius;
    m_color = color;
}

void ShadowPainterNode::render(const RenderState *state) {
    QSGRendererInterface *renderer = m_window->rendererInterface();
    auto *painter =
        static_cast<QPainter *>(renderer->getResource(m_window, QSGRendererInterface::PainterResource));
    // Only the software renderer has a painter to give; under another one the node draws nothing.
    if (!painter)
        return;
    // The clip is in the window's coordinates, so it goes before the node's own transform.
    if (const QRegion *clip = state->clipRegion(); clip && !clip->isEmpty())
        painter->setClipRegion(*clip, Qt::ReplaceClip);
    painter->setTransform(matrix()->toTransform());
    painter->setOpacity(inheritedOpacity());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // From the outermost ring inwards, so that each smaller, stronger one is laid over the wider
    // ones and the shadow deepens towards the box.
    for (int ring = ShadowRings::count - 1; ring >= 0; --ring) {
        QColor color = m_color;
        color.setAlphaF(static_cast<float>(m_color.alphaF() * ShadowRings::opacity(ring)));
        painter->setBrush(color);
        const qreal radius = ShadowRings::radius(ring, m_radius);
        painter->drawRoundedRect(ShadowRings::area(ring, m_box), radius, radius);
    }
}

QSGRenderNode::StateFlags ShadowPainterNode::changedStates() const {
    return {};
}

QSGRenderNode::RenderingFlags ShadowPainterNode::flags() const {
    // This promises that render() stays within rect(), which therefore has to cover the outermost
    // ring.
    return BoundedRectRendering;
}

QRectF ShadowPainterNode::rect() const {
    return ShadowRings::bounds(m_box);
}

} // namespace tarvo
