#pragma once

#include <exception>
#include <optional>
#include <stdexcept>

#include <QEventLoop>
#include <QTimer>

#include <QCoroTask>

namespace tarvo::test {

/// Runs a task to its end on a local event loop, so that a test can wait for it; QCoro's own
/// waitFor hangs on a task that throws. Throws the task's exception, or runtime_error on time-out.
template <typename T> T runTask(QCoro::Task<T> task, int timeoutMs = 15000) {
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto driver = [&]() -> QCoro::Task<> {
        try {
            value.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = driver();
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void runTask(QCoro::Task<> task, int timeoutMs = 15000) {
    auto wrapped = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await inner;
        co_return true;
    };
    runTask(wrapped(std::move(task)), timeoutMs);
}

} // namespace tarvo::test
