#pragma once

#include <QString>

#include <QCoroTask>

#include "data/http_reply.h"
#include "data/network_access.h"
#include "models/remote_source.h"
#include "models/result.h"
#include "system/json.h"

namespace tarvo {

/// Sends the order server's three requests and turns every outcome into a Result; never throws.
///
/// Stateless: requests go through the process-wide NetworkAccess, so overlapping calls share nothing.
class ApiClient {
public:
    static constexpr auto loginPath = "/app/v1/login.php/post";
    static constexpr auto ordersPath = "/app/v1/orders.php/post";
    static constexpr auto updatePath = "/app/v1/update.php";

    /// Fetches the orders of `source` with its token. Success with the decoded JSON for status 200;
    /// "Authentication Failed" with the decoded JSON for 401; "Data fetching failed" otherwise.
    [[nodiscard]] QCoro::Task<Result> post(RemoteSource source) const;
    /// POSTs `body` as JSON to `url`. Success with the decoded JSON only for status 200 with a
    /// non-JSON media type; "Update failed" otherwise, logging the cause unless the status was 201-299.
    /// A failure's data is a short reason the operator may be shown ("the server refused (401)").
    [[nodiscard]] QCoro::Task<Result> postBody(QString url, Json body) const;
    [[nodiscard]] QCoro::Task<Result> login(RemoteSource source, Json body) const;
    [[nodiscard]] QCoro::Task<Result> update(QString baseUrl, Json body) const;

    /// Whether a failure's reason says the server refused the request (401 or 403): for a login,
    /// the station's name or secret.
    [[nodiscard]] static bool isRefusal(const QString &reason);

    /// The headers of the orders request, in sending order.
    [[nodiscard]] static NetworkAccess::Headers headers(const QString &token);

    /// The Result of an orders reply; never throws.
    [[nodiscard]] static Result ordersResult(const HttpReply &reply);
    /// The Result of a login or update reply sent to `url`; logs what went wrong.
    [[nodiscard]] static Result bodyResult(const QString &url, const HttpReply &reply);
};

} // namespace tarvo
