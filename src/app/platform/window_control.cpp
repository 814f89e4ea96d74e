#include "platform/window_control.h"

#include <QLoggingCategory>
#include <QWindow>

namespace tarvo {
namespace {

Q_LOGGING_CATEGORY(lcWindow, "tarvo.window", QtInfoMsg)

} // namespace

WindowControl::WindowControl(QObject *parent)
    : QObject(parent) {}

void WindowControl::attach(QWindow *window) {
    m_window = window;
    if (!m_window)
        return;
    if (!m_title.isNull())
        m_window->setTitle(m_title);
    if (m_maximized)
        m_window->showMaximized();
    else
        m_window->show();
}

void WindowControl::maximize() {
    m_maximized = true;
    if (m_window)
        m_window->showMaximized();
}

void WindowControl::setTitle(const QString &title) {
    m_title = title;
    if (m_window)
        m_window->setTitle(title);
}

void WindowControl::bringToFront() {
    if (!m_window)
        return;
    // A minimised window has lost its maximised state on some systems (X11 reports it as minimised
    // only): restoring it would bring it back at its normal size, its bottom off screen.
    if (m_maximized) {
        m_window->showMaximized();
    } else {
        if (m_window->windowStates() & Qt::WindowMinimized)
            m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
        m_window->show();
    }
    m_window->raise();
    m_window->requestActivate();
    qCInfo(lcWindow) << "brought the window to the front";
}

// The window manager's attention hint (urgent on X11, a flashing task bar entry elsewhere) stays
// until the operator comes to the window, where raising alone may be refused by focus stealing rules.
void WindowControl::demandAttention() {
    if (!m_window)
        return;
    bringToFront();
    m_window->alert(0);
    qCInfo(lcWindow) << "asked for the operator's attention";
}

} // namespace tarvo
