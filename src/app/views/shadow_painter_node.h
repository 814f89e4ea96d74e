#pragma once

#include <QColor>
#include <QSGRenderNode>
#include <QSizeF>

class QQuickWindow;

namespace tarvo {

/// The rings of a soft shadow (ShadowRings), painted straight onto the window by Qt's software
/// renderer. A rounded rectangle there keeps a picture of its corners and a painter of its own;
/// five of them under every card came to about a megabyte.
class ShadowPainterNode : public QSGRenderNode {
public:
    explicit ShadowPainterNode(QQuickWindow *window);

    /// What to paint next: a box of `box` with corners of `radius`, shadowed in `color`.
    void setShape(QSizeF box, qreal radius, const QColor &color);

    void render(const RenderState *state) override;
    [[nodiscard]] StateFlags changedStates() const override;
    [[nodiscard]] RenderingFlags flags() const override;
    [[nodiscard]] QRectF rect() const override;

private:
    QQuickWindow *m_window;
    QSizeF m_box;
    qreal m_radius = 0;
    QColor m_color;
};

} // namespace tarvo
