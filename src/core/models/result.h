#pragma once

#include <optional>
#include <variant>

#include <QList>
#include <QString>

#include "models/order_model.h"
#include "models/remote_source.h"
#include "system/json.h"

namespace tarvo {

/// What every service operation yields for the failures it expects, instead of throwing.
struct Result {
    using Data =
        std::variant<std::monostate, Json, QList<OrderModel>, RemoteSource, QList<RemoteSource>, QString>;

    bool success = false;
    std::optional<QString> message; ///< set on every failure, unset on success
    Data data;

    [[nodiscard]] static Result ok(Data data = {}) { return Result{true, std::nullopt, std::move(data)}; }
    [[nodiscard]] static Result failure(QString message, Data data = {}) {
        return Result{false, std::move(message), std::move(data)};
    }

    /// The payload as T, or nullptr when it holds something else.
    template <typename T> [[nodiscard]] const T *dataAs() const { return std::get_if<T>(&data); }
    [[nodiscard]] QString messageText() const { return message.value_or(QString()); }
};

} // namespace tarvo
