/*
 * Resolves a host name within a time limit. The timer and the lookup compete to call finish(), and
 * the first one decides the result, so finished() is emitted at most once.
 */
#include "shop/host_lookup.h"

#include <algorithm>

#include <QHostInfo>

namespace tarvo {

HostLookup::HostLookup(const QString &name, std::chrono::milliseconds limit) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_error = QStringLiteral("no answer from the name server in time");
        finish();
    });
    // A negative limit counts as 0 and expires once the event loop runs.
    m_timer.start(std::max(limit, std::chrono::milliseconds(0)));
    m_id = QHostInfo::lookupHost(name, this, [this](const QHostInfo &info) {
        m_addresses = info.addresses();
        if (m_addresses.isEmpty())
            m_error = info.errorString();
        finish();
    });
}

HostLookup::~HostLookup() {
    if (!m_done)
        QHostInfo::abortHostLookup(m_id);
}

void HostLookup::finish() {
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    // After a timeout the lookup is still pending and must be cancelled.
    if (m_addresses.isEmpty())
        QHostInfo::abortHostLookup(m_id);
    emit finished();
}

} // namespace tarvo
