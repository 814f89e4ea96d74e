#pragma once

#include <QString>

#include <QCoroTask>

#include "models/remote_source.h"

namespace tarvo {

/// A login to an order server that is not registered yet, from the address the operator typed.
///
/// The text is read as a URL first, and refused before anything is sent when it is none or does
/// not ask for a secure connection: the login secret never travels in clear. A login that fails
/// tells whether no order server could be reached there or the server refused the station.
struct NewServerLogin {
    enum class Outcome {
        LoggedIn,
        NotUrl,       ///< empty, blanks inside, no host, or a scheme other than https
        NotSecure,    ///< an http:// address
        NotReachable, ///< no answer, or an answer that is not an order server's login reply
        Refused,      ///< the server refused the login name and secret (HTTP 401 or 403)
    };

    Outcome outcome = Outcome::NotUrl;
    QString typed;       ///< the text as typed, trimmed
    RemoteSource source; ///< the source tried; with its token once logged in
    QString reason;      ///< for NotReachable: why, without any user-info

    /// The URL that a typed text names: as typed when it names its scheme, else "https://" and
    /// the text. Never rewrites a scheme it does not know.
    [[nodiscard]] static QString urlOf(const QString &typed);

    /// Reads `typed` as the base URL of a source with `id` and logs it in. Never throws.
    [[nodiscard]] static QCoro::Task<NewServerLogin> attempt(QString typed, int id);

    /// What the operator is told; empty once logged in.
    [[nodiscard]] QString message() const;
};

} // namespace tarvo
