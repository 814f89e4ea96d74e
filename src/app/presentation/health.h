#pragma once

#include <QObject>
#include <QtQmlIntegration>

namespace tarvo {

/// The kinds and statuses of the health strip's entries, as `HealthModel` gives them and the view
/// reads them (`Health.NoAnswer`).
namespace Health {
Q_NAMESPACE
QML_ELEMENT

/// What a row is about.
enum class Kind { Server, Printer, Alert, Shop, Peer };
Q_ENUM_NS(Kind)

/// Where a row stands. The ones that fail or wait for the operator clear `HealthModel::allOk`.
enum class Status {
    Checking,        ///< a server not asked yet
    Ok,              ///< a server lists its orders; the shop register answers
    NoAnswer,        ///< a server or the shop register does not answer, since `since`
    TokenRefused,    ///< a server refused the token; the station logs in again
    LoginRefused,    ///< a server refused the login; the operator logs it in again
    Ready,           ///< the printer prints
    Unverified,      ///< the printer prints but cannot say when it cannot
    Failing,         ///< printing fails, since `since`, for `reason`
    Stopped,         ///< the printer says why it cannot print: `reason` names the cause
    Silent,          ///< the alert has nothing to ring for
    Silenced,        ///< the operator silenced the alert while orders wait
    Ringing,         ///< the alert rings for the orders waiting
    RingingUrgently, ///< the orders have waited too long: the alert rings urgently
    Muted,           ///< the alert cannot be heard, for `reason`
    Seen,            ///< another station of the shop, last seen at `lastSeen`
};
Q_ENUM_NS(Status)

} // namespace Health

} // namespace tarvo
