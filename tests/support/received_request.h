#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace tarvo::test {

/// One request as the fake order server received it.
struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers; ///< in the order they were sent
    QByteArray body;

    /// The first header of that name (any case), or a null array.
    [[nodiscard]] QByteArray header(const QByteArray &name) const {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

} // namespace tarvo::test
