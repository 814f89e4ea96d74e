/*
 * Turns the address an operator typed into one login try at an order server and into the text
 * shown afterwards. The typed text is trimmed, given a scheme if it has none and checked; only a
 * text that passes is posted to with the login body. The reply then settles the outcome, and a
 * successful one puts its token into the source. The message is built later from the stored
 * outcome, reason and typed text alone, so it can be asked for at any time.
 */
#include "intake/new_server_login.h"

#include <algorithm>

#include <QUrl>

#include "data/api_client.h"
#include "data/network_access.h"
#include "errors.h"
#include "intake/auth_service.h"
#include "models/server_url.h"
#include "system/ascii.h"

namespace tarvo {
namespace {

const QString example = QStringLiteral("https://orders.example.com");

// The outcome for a text that cannot be sent to: none when it may be.
std::optional<NewServerLogin::Outcome> refusalOf(const QString &typed, const QString &url) {
    using Outcome = NewServerLogin::Outcome;
    if (typed.isEmpty() || std::any_of(typed.begin(), typed.end(), Ascii::isBlank))
        return Outcome::NotUrl;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return Outcome::NotUrl;
    if (parsed.scheme() == QLatin1String("http"))
        return Outcome::NotSecure;
    if (parsed.scheme() != QLatin1String("https"))
        return Outcome::NotUrl;
    return std::nullopt;
}

} // namespace

QString NewServerLogin::urlOf(const QString &typed) {
    const QString trimmed = typed.trimmed();
    return ServerUrl::startsWithScheme(trimmed) ? trimmed : QStringLiteral("https://") + trimmed;
}

QCoro::Task<NewServerLogin> NewServerLogin::attempt(QString typed, int id) {
    NewServerLogin login;
    login.typed = typed.trimmed();
    login.source = RemoteSource{id, urlOf(login.typed), QString(), 0};
    if (const std::optional<Outcome> refusal = refusalOf(login.typed, login.source.baseUrl)) {
        login.outcome = *refusal;
        co_return login;
    }
    // Set before the request: the exits below that give only a reason, and both catch blocks, rely
    // on it.
    login.outcome = Outcome::NotReachable;
    try {
        const QString url = login.source.baseUrl + QLatin1String(ApiClient::loginPath);
        const QByteArray body = QByteArray::fromStdString(AuthService::loginBody().dump());
        const NetworkAccess::Headers headers{
            {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
        const QUrl target(url, QUrl::StrictMode);
        const HttpReply reply = co_await NetworkAccess::post(target, headers, body);
        if (!reply.completed) {
            login.reason = ServerUrl::withoutUserInfo(reply.failure);
            co_return login;
        }
        const Result answer = ApiClient::bodyResult(url, reply); // logs what went wrong
        // Tested before the success flag, which would otherwise report a refused login as
        // NotReachable.
        if (reply.status == 401 || reply.status == 403) {
            login.outcome = Outcome::Refused;
            co_return login;
        }
        if (!answer.success) {
            login.reason = reply.status == 200
                               ? QStringLiteral("its answer is not an order server's login reply")
                               : QStringLiteral("the server answered with status %1").arg(reply.status);
            co_return login;
        }
        // Throws when the token is missing, so LoggedIn must be set only after it.
        AuthService::takeToken(login.source, answer);
        login.outcome = Outcome::LoggedIn;
    } catch (const TypeError &) {
        // A reply without a token: something answers there, but not an order server.
        login.reason = QStringLiteral("its answer is not an order server's login reply");
    } catch (const std::exception &error) {
        login.reason = ServerUrl::withoutUserInfo(QString::fromUtf8(error.what()));
    }
    co_return login;
}

QString NewServerLogin::message() const {
    const QString url = ServerUrl::shown(source.baseUrl);
    switch (outcome) {
    case Outcome::LoggedIn:
        return {};
    case Outcome::NotUrl:
        if (typed.isEmpty())
            return QStringLiteral("Type the order server's URL first. It looks like %1").arg(example);
        // Both values go into one arg call: chained calls would take a "%2" inside the typed text
        // for a placeholder.
        return QStringLiteral("\u201C%1\u201D is not an order server's URL. It looks like %2")
            .arg(ServerUrl::shown(typed), example);
    case Outcome::NotSecure:
        return QStringLiteral("%1 is not a secure connection: the station logs in to order servers only "
                              "over https://, as in %2")
            .arg(url, example);
    case Outcome::NotReachable:
        return QStringLiteral("No order server could be reached at %1: %2").arg(url, reason);
    case Outcome::Refused:
        return QStringLiteral("The order server at %1 refused the login: check the login name and secret "
                              "in the station's settings file")
            .arg(url);
    }
    return {};
}

} // namespace tarvo
