#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarvo {

/// The rings of a soft shadow under a box the item's size (ShadowRings). Under Qt's software
/// renderer the item paints them itself, in one node (ShadowPainterNode). A GPU renderer draws
/// rounded rectangles for nothing, so in its windows the view makes one per ring
/// (`ringsLeftToView`) and asks the item where they go.
class ShadowRingsItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool ringsLeftToView READ ringsLeftToView NOTIFY ringsLeftToViewChanged)
    Q_PROPERTY(int ringCount READ ringCount CONSTANT)

public:
    explicit ShadowRingsItem(QQuickItem *parent = nullptr);

    [[nodiscard]] qreal radius() const;
    void setRadius(qreal radius);
    [[nodiscard]] QColor color() const;
    void setColor(const QColor &color);
    /// Whether the view draws the rings: once the item is in a window whose renderer is not the
    /// software one. Until the item is in a window, nobody draws them.
    [[nodiscard]] bool ringsLeftToView() const;
    [[nodiscard]] int ringCount() const;

    /// Where ring `ring` lies under a box of `width` by `height`, its corners and its share of
    /// the colour: for the rectangles a GPU renderer draws.
    Q_INVOKABLE [[nodiscard]] QRectF ringArea(int ring, qreal width, qreal height) const;
    Q_INVOKABLE [[nodiscard]] qreal ringRadius(int ring) const;
    Q_INVOKABLE [[nodiscard]] qreal ringOpacity(int ring) const;

signals:
    void radiusChanged();
    void colorChanged();
    void ringsLeftToViewChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    qreal m_radius = 5;
    QColor m_color = Qt::gray;
    bool m_paints = false;
    bool m_ringsLeftToView = false;
};

} // namespace tarvo
