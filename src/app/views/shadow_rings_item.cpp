/*
 * Settles, for each window the item enters, who draws the shadow. itemChange() asks the window's
 * renderer: under the software one updatePaintNode() passes size, radius and colour to a single
 * node, under others the view is told to draw the rings from the ring functions here.
 */
#include "views/shadow_rings_item.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

#include "views/shadow_painter_node.h"
#include "views/shadow_rings.h"

namespace tarvo {

ShadowRingsItem::ShadowRingsItem(QQuickItem *parent)
    : QQuickItem(parent) {}

qreal ShadowRingsItem::radius() const {
    return m_radius;
}

void ShadowRingsItem::setRadius(qreal radius) {
    // The comparison is relative, so close to 0 even a tiny difference counts as a change.
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    update();
    emit radiusChanged();
}

QColor ShadowRingsItem::color() const {
    return m_color;
}

void ShadowRingsItem::setColor(const QColor &color) {
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

bool ShadowRingsItem::ringsLeftToView() const {
    return m_ringsLeftToView;
}

int ShadowRingsItem::ringCount() const {
    return ShadowRings::count;
}

QRectF ShadowRingsItem::ringArea(int ring, qreal width, qreal height) const {
    return ShadowRings::area(ring, {width, height});
}

qreal ShadowRingsItem::ringRadius(int ring) const {
    return ShadowRings::radius(ring, m_radius);
}

qreal ShadowRingsItem::ringOpacity(int ring) const {
    return ShadowRings::opacity(ring);
}

QSGNode *ShadowRingsItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) {
    Q_UNUSED(data)
    if (!m_paints || width() <= 0 || height() <= 0) {
        // The item has to delete the old node itself when it returns none.
        delete old;
        return nullptr;
    }
    // The cast holds because this function returns no other kind of node.
    auto *node = static_cast<ShadowPainterNode *>(old);
    if (!node)
        node = new ShadowPainterNode(window());
    node->setShape(size(), m_radius, m_color);
    // setShape() only stores values; this mark is what gets the node painted again.
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

void ShadowRingsItem::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickItem::itemChange(change, value);
    // When the item leaves a window, the last answer stands until it enters another.
    if (change != ItemSceneChange || !value.window)
        return;
    const QSGRendererInterface *renderer = value.window->rendererInterface();
    m_paints = renderer && renderer->graphicsApi() == QSGRendererInterface::Software;
    // Without this flag Qt Quick does not call updatePaintNode().
    setFlag(ItemHasContents, m_paints);
    // Both flags start false, so entering a software window signals nothing, while the first
    // window of another renderer does.
    if (m_ringsLeftToView != !m_paints) {
        m_ringsLeftToView = !m_paints;
        emit ringsLeftToViewChanged();
    }
}

} // namespace tarvo
