#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QTimer>

#include <QCoroTask>

namespace tarvo {

/// Keeps what guards a job for others (the shop's claim) renewed while one copy prints: every
/// `every`, for as long as the printer may take over that copy and no longer, so that a copy at a
/// slow or busy printer is not taken over by another station, while one that hangs still is.
/// Renewals never overlap: one still under way when the next is due skips it. Stops when destroyed.
class CopyRenewal {
public:
    /// Called with the copies out whole before the one printing.
    using Renew = std::function<QCoro::Task<>(int)>;

    CopyRenewal(Renew renew, int copiesOut, std::chrono::milliseconds every,
                std::chrono::milliseconds longest);
    ~CopyRenewal();
    CopyRenewal(const CopyRenewal &) = delete;
    CopyRenewal &operator=(const CopyRenewal &) = delete;

private:
    void due();
    /// Runs on by itself once started: the renewal finishes even if the copy ends first.
    static QCoro::Task<> renewOnce(Renew renew, int copiesOut, std::shared_ptr<bool> busy);

    Renew m_renew;
    int m_copiesOut;
    std::chrono::milliseconds m_longest;
    QElapsedTimer m_since;
    QTimer m_timer;
    std::shared_ptr<bool> m_busy = std::make_shared<bool>(false);
};

} // namespace tarvo
