#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

#include <xcb/xcb.h>

namespace tarvo::test {

/// A private X server (Xvfb) with a window manager (openbox) on it, for tests of what a window
/// manager does to the station's window: maximise, minimise, restore. Both processes are stopped,
/// by their own ids, when the display goes.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    /// Xvfb and openbox are installed.
    [[nodiscard]] static bool available();
    /// Starts both and waits, at most `timeoutMs`, until the window manager has taken the screen.
    /// Returns an empty text on success, else what went wrong.
    [[nodiscard]] QString start(int timeoutMs);
    /// ":N", for DISPLAY.
    [[nodiscard]] QString name() const { return m_name; }

    /// The managed top-level window of the process `pid`, if it has one yet.
    [[nodiscard]] std::optional<xcb_window_t> windowOf(qint64 pid);
    /// The atoms of the window's _NET_WM_STATE, as names ("_NET_WM_STATE_MAXIMIZED_VERT", ...).
    [[nodiscard]] QList<QByteArray> states(xcb_window_t window);
    /// Asks the window manager to minimise the window, as its title bar button would.
    void minimise(xcb_window_t window);

private:
    xcb_atom_t atom(const char *name);
    [[nodiscard]] QList<quint32> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

    QProcess m_server;
    QProcess m_windowManager;
    QString m_name;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

} // namespace tarvo::test
