#pragma once

#include <QList>
#include <QString>

#include "models/order_model.h"
#include "models/remote_source.h"

namespace tarvo {

/// What one order server gave when asked for its orders.
struct SourcePoll {
    enum class Outcome {
        Listed,  ///< answered with its orders (elements it sent unreadable are left out)
        Failed,  ///< no connection, a time-out, a status other than 200 and 401, an unreadable reply
        Refused, ///< answered 401: its token is no longer accepted
    };

    RemoteSource source;
    Outcome outcome = Outcome::Failed;
    QList<OrderModel> orders; ///< only when Listed
    QString reason;           ///< for Failed and Refused: the fetch's message
};

} // namespace tarvo
