#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

namespace tarvo {

/// The station's main window as the start-up code sees it: maximise, title, bring to the front.
///
/// Requests made before the window exists are kept and applied when it is attached, so the start
/// gate can set the window up while the window itself is still being built.
class WindowControl : public QObject {
    Q_OBJECT

public:
    explicit WindowControl(QObject *parent = nullptr);

    /// Takes the window, applies the requests made so far and shows it.
    void attach(QWindow *window);
    [[nodiscard]] QWindow *window() const { return m_window; }

    void maximize();
    void setTitle(const QString &title);
    /// Shows the window, restored from minimised, raised and focused.
    void bringToFront();
    /// Brings the window to the front and marks it urgent until the operator comes to it.
    void demandAttention();

private:
    QPointer<QWindow> m_window;
    bool m_maximized = false;
    QString m_title;
};

} // namespace tarvo
