#pragma once

#include <chrono>

#include <QElapsedTimer>
#include <QObject>

namespace tarvo {

/// When the operator last touched, clicked, scrolled or typed in any of the station's windows.
///
/// Watches the input events that reach a window, whichever item takes them later; the station
/// leaves the list alone while the operator works in it.
class OperatorActivity : public QObject {
    Q_OBJECT

public:
    /// Watches every window of the application from now on.
    explicit OperatorActivity(QObject *parent = nullptr);
    ~OperatorActivity() override;

    /// True when the operator's last touch, click, scroll or key press is at most `span` old.
    [[nodiscard]] bool within(std::chrono::milliseconds span) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QElapsedTimer m_sinceLast; ///< invalid until the operator's first input
};

} // namespace tarvo
