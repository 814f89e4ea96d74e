#include "printing/copy_renewal.h"

#include <QScopeGuard>

namespace tarvo {

CopyRenewal::CopyRenewal(Renew renew, int copiesOut, std::chrono::milliseconds every,
                         std::chrono::milliseconds longest)
    : m_renew(std::move(renew))
    , m_copiesOut(copiesOut)
    , m_longest(longest) {
    if (!m_renew || every <= std::chrono::milliseconds::zero() || longest <= every)
        return; // the claim's own lease outlasts this copy
    m_since.start();
    m_timer.setInterval(every);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { due(); });
    m_timer.start();
}

CopyRenewal::~CopyRenewal() {
    m_timer.stop();
}

void CopyRenewal::due() {
    if (m_since.elapsed() >= m_longest.count()) {
        m_timer.stop(); // the copy should have ended by now: another station may take it over
        return;
    }
    if (*m_busy)
        return;
    std::ignore = renewOnce(m_renew, m_copiesOut, m_busy);
}

QCoro::Task<> CopyRenewal::renewOnce(Renew renew, int copiesOut, std::shared_ptr<bool> busy) {
    *busy = true;
    const auto done = qScopeGuard([busy] { *busy = false; });
    co_await renew(copiesOut);
}

} // namespace tarvo
