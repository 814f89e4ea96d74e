/*
 * Builds the order server's requests, sends them through NetworkAccess and judges the replies.
 * post fetches orders with a bearer token and leaves the verdict to ordersResult; login and update
 * go through postBody, whose replies bodyResult judges by different rules. Both judging functions
 * are static and take a finished HttpReply, so they need no network. Failures of the second kind
 * carry a reason built by statusReason or a fixed phrase, and isRefusal later recognises a refusal
 * by its wording.
 */
#include "data/api_client.h"

#include <QDebug>
#include <QUrl>

#include "data/media_type.h"
#include "errors.h"
#include "reporting/log_service.h"

namespace tarvo {
namespace {

const QString fetchFailed = QStringLiteral("Data fetching failed");
const QString updateFailed = QStringLiteral("Update failed");

// Strict mode makes a malformed address an invalid QUrl, which NetworkAccess::post refuses before
// sending, instead of a silently repaired one.
QUrl parsedUrl(const QString &text) {
    return QUrl(text, QUrl::StrictMode);
}

// A token from a server must not be able to add header lines of its own.
bool fitsInHeader(const QString &token) {
    // Carriage return and line feed, which end a header line, lie below 0x20 and are caught with
    // the other control characters.
    return std::none_of(token.cbegin(), token.cend(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// The cause goes to the console and the error log; the request body (the login secret) never does.
// The failure carries `reason`, a short text the operator can be shown: it names no URL.
Result loggedUpdateFailure(const QString &url, const QString &cause, const QString &reason) {
    const QString where = parsedUrl(url).toDisplayString(QUrl::RemoveUserInfo);
    const QString entry =
        QStringLiteral("Request to %1 failed: %2").arg(where.isEmpty() ? url : where, cause);
    qWarning().noquote() << entry;
    LogService::save(entry);
    return Result::failure(updateFailed, reason);
}

// Shared by statusReason, which starts its text with it, and isRefusal, which tests for it; the
// two must keep using the same words.
const QString refusedBy = QStringLiteral("the server refused");

// 401 gives "the server refused (401)", which isRefusal accepts; 500 gives "the server answered
// 500", which it does not.
QString statusReason(int status) {
    if (status == 401 || status == 403)
        return QStringLiteral("%1 (%2)").arg(refusedBy).arg(status);
    return QStringLiteral("the server answered %1").arg(status);
}

NetworkAccess::Headers jsonBodyHeaders() {
    return {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
}

} // namespace

bool ApiClient::isRefusal(const QString &reason) {
    return reason.startsWith(refusedBy);
}

NetworkAccess::Headers ApiClient::headers(const QString &token) {
    return {
        {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")},
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")},
        {QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()},
    };
}

// The source is taken by value because the coroutine may still need it after the caller's own
// object is gone.
QCoro::Task<Result> ApiClient::post(RemoteSource source) const {
    if (!fitsInHeader(source.jwt))
        co_return Result::failure(fetchFailed);
    const QUrl url = parsedUrl(source.baseUrl + QLatin1String(ordersPath));
    const HttpReply reply = co_await NetworkAccess::post(url, headers(source.jwt), QByteArray("null"));
    co_return ordersResult(reply);
}

Result ApiClient::ordersResult(const HttpReply &reply) {
    if (!reply.completed || (reply.status != 200 && reply.status != 401))
        return Result::failure(fetchFailed);
    try {
        // The body is decoded by its declared charset and encoded again as UTF-8 for the parser: a
        // Latin-1 byte E9 arrives there as C3 A9. A decoding error is a FormatError too and ends
        // in the same catch.
        Json value = parseJson(MediaType::parse(reply.contentType).decode(reply.body).toUtf8());
        if (reply.status == 401)
            return Result::failure(QStringLiteral("Authentication Failed"), std::move(value));
        return Result::ok(std::move(value));
    } catch (const FormatError &) {
        // A 401 counts as a refused token only when its body is JSON.
        return Result::failure(fetchFailed);
    }
}

QCoro::Task<Result> ApiClient::postBody(QString url, Json body) const {
    const QByteArray json = QByteArray::fromStdString(body.dump());
    const HttpReply reply = co_await NetworkAccess::post(parsedUrl(url), jsonBodyHeaders(), json);
    // The url is used again after the wait, so it has to be the coroutine's own copy.
    co_return bodyResult(url, reply);
}

Result ApiClient::bodyResult(const QString &url, const HttpReply &reply) {
    const QString unreadable = QStringLiteral("the server's reply could not be read");
    if (!reply.completed)
        return loggedUpdateFailure(url, reply.failure, QStringLiteral("no answer from the server"));
    if (reply.status < 200 || reply.status > 299)
        return loggedUpdateFailure(url,
                                   QStringLiteral("the server answered with status %1").arg(reply.status),
                                   statusReason(reply.status));
    // Only 201 to 299 get this far, such as an empty 204: still a failure for the caller, but not
    // logged.
    if (reply.status != 200)
        return Result::failure(updateFailed, statusReason(reply.status));
    // A JSON media type is a failure even if the body would parse. A missing Content-Type gives an
    // empty type and passes.
    if (MediaType::parse(reply.contentType).isJson())
        return loggedUpdateFailure(url,
                                   QStringLiteral("the reply was served as %1, not as text")
                                       .arg(QString::fromLatin1(reply.contentType)),
                                   unreadable);
    try {
        // The round trip through QString replaces invalid bytes with U+FFFD, so the parser gets
        // valid UTF-8. A charset named in the header is not consulted here.
        return Result::ok(parseJson(QString::fromUtf8(reply.body).toUtf8()));
    } catch (const FormatError &error) {
        return loggedUpdateFailure(url, error.text(), unreadable);
    }
}

QCoro::Task<Result> ApiClient::login(RemoteSource source, Json body) const {
    return postBody(source.baseUrl + QLatin1String(loginPath), std::move(body));
}

QCoro::Task<Result> ApiClient::update(QString baseUrl, Json body) const {
    return postBody(baseUrl + QLatin1String(updatePath), std::move(body));
}

} // namespace tarvo
