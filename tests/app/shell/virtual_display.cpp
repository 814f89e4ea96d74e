/*
 * Starts Xvfb and openbox as child processes and talks to the server over its own xcb connection.
 * A successful start() has to come first, since it sets the connection and root window that the
 * queries and the minimise request use. Window lookups and state queries read properties through
 * atom() and cardinals(), which block for the server's reply and turn a failed request into
 * XCB_ATOM_NONE or an empty list.
 */
#include "virtual_display.h"

#include <cstdlib>
#include <cstring>

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

namespace tarvo::test {
namespace {

constexpr quint32 iconicState = 3;

// Asks politely first and kills after 3 seconds, so one process can hold up the destructor for
// about 6 seconds at worst.
void stop(QProcess &process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

// Clients go before the server they depend on: first this connection, then the window manager. The
// connection is null if start() ended before connecting.
VirtualDisplay::~VirtualDisplay() {
    if (m_connection)
        xcb_disconnect(m_connection);
    stop(m_windowManager);
    stop(m_server);
}

bool VirtualDisplay::available() {
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty();
}

QString VirtualDisplay::start(int timeoutMs) {
    // One deadline covers both the wait for Xvfb and the wait for openbox.
    const QDeadlineTimer deadline(timeoutMs);
    // Xvfb picks a free display itself and writes its number to the given descriptor (its output).
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    QByteArray number;
    // The number may arrive in pieces, so only the newline shows it is complete: "9" followed by
    // "9\n" gives ":99".
    while (!number.contains('\n') && !deadline.hasExpired() && m_server.state() != QProcess::NotRunning) {
        m_server.waitForReadyRead(100);
        number += m_server.readAllStandardOutput();
    }
    if (!number.contains('\n'))
        return QStringLiteral("Xvfb did not start: ") +
               QString::fromLocal8Bit(m_server.readAllStandardError());
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    m_connection = xcb_connect(m_name.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(m_connection))
        return QStringLiteral("cannot connect to ") + m_name;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // A window manager following EWMH sets this property on the root window, so a value there
    // shows that openbox is managing the screen.
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    while (cardinals(m_root, check, XCB_ATOM_WINDOW).isEmpty()) {
        if (deadline.hasExpired() || m_windowManager.state() == QProcess::NotRunning)
            return QStringLiteral("openbox did not take the screen: ") +
                   QString::fromLocal8Bit(m_windowManager.readAllStandardError());
        QThread::msleep(50);
    }
    return {};
}

// Windows that carry no _NET_WM_PID are passed over; the first match in the client list wins.
std::optional<xcb_window_t> VirtualDisplay::windowOf(qint64 pid) {
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    for (const quint32 window : cardinals(m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        const QList<quint32> owner = cardinals(window, pidAtom, XCB_ATOM_CARDINAL);
        if (!owner.isEmpty() && owner.first() == static_cast<quint32>(pid))
            return window;
    }
    return std::nullopt;
}

QList<QByteArray> VirtualDisplay::states(xcb_window_t window) {
    QList<QByteArray> names;
    for (const quint32 state : cardinals(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM)) {
        xcb_get_atom_name_reply_t *reply =
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, state), nullptr);
        if (!reply)
            continue;
        // The name in the reply has no terminating zero, so its length must be passed.
        names.append(QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)));
        std::free(reply);
    }
    return names;
}

void VirtualDisplay::minimise(xcb_window_t window) {
    // The ICCCM request for iconic state, sent to the root where the window manager listens.
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_CHANGE_STATE");
    event.data.data32[0] = iconicState;
    // The two masks deliver the event to the client that has claimed substructure control of the
    // root, which is the window manager.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    // xcb buffers requests, and no reply is awaited here that would push this one out. The state
    // changes later, so callers have to poll states().
    xcb_flush(m_connection);
}

xcb_atom_t VirtualDisplay::atom(const char *name) {
    // The 0 (only_if_exists) makes the server create an atom that nobody has interned yet.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

// An absent property, one of another type and a window that has gone all give an empty list. The
// limit of 1024 counts 32-bit units, so longer lists are cut there.
QList<quint32> VirtualDisplay::cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    QList<quint32> values;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024), nullptr);
    if (!reply)
        return values;
    if (reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        // The length is in bytes: 8 bytes hold 2 values.
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i)
            values.append(data[i]);
    }
    std::free(reply);
    return values;
}

} // namespace tarvo::test
