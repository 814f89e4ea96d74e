#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QEventLoop>
#include <QTimer>

#include <QCoroTask>

namespace tarvo::test {

// QCoro 0.8's waitFor hangs on a task that throws: tests turn an event loop until the task is done
// instead, and give up after a deadline that only a hang reaches.
inline constexpr std::chrono::milliseconds awaitDeadline{60000};

template <typename T> struct AwaitState {
    QEventLoop loop;
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T> QCoro::Task<> driveTask(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state) {
    try {
        state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

/// The task's value, or its exception rethrown. Throws std::runtime_error when it never completes.
template <typename T> T awaitTask(QCoro::Task<T> task) {
    auto state = std::make_shared<AwaitState<T>>();
    driveTask(std::move(task), state);
    if (!state->done) {
        QTimer::singleShot(awaitDeadline, &state->loop, &QEventLoop::quit);
        state->loop.exec();
    }
    if (!state->done)
        throw std::runtime_error("task did not complete");
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(*state->value);
}

/// For QCoro::Task<>: completes or rethrows.
inline void awaitTask(QCoro::Task<> task) {
    const auto asBool = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    awaitTask(asBool(std::move(task)));
}

} // namespace tarvo::test
