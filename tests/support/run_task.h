#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <QCoroTask>

namespace tarvo::test {

namespace detail {

template <typename T> struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QPointer<QEventLoop> loop;
};

// Takes everything by value: it may outlive runTask when the task is late.
template <typename T> QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
    try {
        outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}

} // namespace detail

/// Runs `task` to its end in an event loop and yields its value, rethrowing what it threw.
/// A task that is not done within `limit` throws std::runtime_error, which fails the test.
/// (QCoro 0.8's waitFor hangs on a task that throws.)
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    QEventLoop loop;
    auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    outcome->loop = &loop;
    detail::drive(std::move(task), outcome);
    if (!outcome->done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    outcome->loop = nullptr;
    if (!outcome->done)
        throw std::runtime_error("the task did not finish in time");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->value);
}

/// The same for a task without a value.
inline void runTask(QCoro::Task<> task, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    auto withValue = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    runTask(withValue(std::move(task)), limit);
}

} // namespace tarvo::test
