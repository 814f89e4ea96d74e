#include "intake/auth_service.h"

#include <limits>

#include "config/station_config.h"
#include "errors.h"
#include "models/server_url.h"
#include "reporting/log_service.h"

namespace tarvo {
namespace {

const QString loginFailed = QStringLiteral("Authentication failed");

} // namespace

AuthService::AuthService(ApiClient client, UrlService urls)
    : m_client(client)
    , m_urls(std::move(urls)) {}

Json AuthService::loginBody() {
    const StationConfig &config = StationConfig::current();
    Json body = Json::object();
    body["username"] = config.loginName.toStdString();
    body["secret"] = config.loginSecret.toStdString();
    return body;
}

void AuthService::takeToken(RemoteSource &source, const Result &login) {
    const Json *reply = login.dataAs<Json>();
    if (!reply || !reply->is_object())
        throw TypeError(QStringLiteral("login reply is not a JSON object"));
    const auto jwt = reply->find("jwt");
    if (jwt == reply->end() || !jwt->is_string())
        throw TypeError(QStringLiteral("login reply: \"jwt\" must be a text"));
    const auto expireAt = reply->find("expireAt");
    const bool fits = expireAt != reply->end() && expireAt->is_number_integer() &&
                      (!expireAt->is_number_unsigned() ||
                       expireAt->get<quint64>() <= quint64(std::numeric_limits<qint64>::max()));
    if (!fits)
        throw TypeError(QStringLiteral("login reply: \"expireAt\" must be an integer"));
    source.jwt = jsonString(*jwt);
    source.expireAt = expireAt->get<qint64>();
}

QCoro::Task<Result> AuthService::newLogin(RemoteSource source) const {
    const ApiClient client = m_client; // the service may be gone when the login returns
    const Result login = co_await client.login(source, loginBody());
    if (!login.success)
        co_return Result::failure(loginFailed);
    takeToken(source, login);
    co_return Result::ok(source);
}

QCoro::Task<Result> AuthService::renew(RemoteSource source) const {
    const ApiClient client = m_client;
    const UrlService urls = m_urls;
    const Result login = co_await client.login(source, loginBody());
    if (!login.success)
        // Why, for the poller: a refusal of the name and secret is cured in the settings file.
        co_return Result::failure(loginFailed, login.data);
    takeToken(source, login);
    storeToken(urls, source);
    co_return Result::ok(source);
}

QCoro::Task<QList<RemoteSource>>
AuthService::renewEach(QList<RemoteSource> sources,
                       std::function<void(const RemoteSource &)> beforeEach) const {
    const AuthService self = *this; // the service may be gone while a login is on the way
    QList<RemoteSource> loggedIn;
    for (const RemoteSource &source : sources) {
        if (beforeEach)
            beforeEach(source);
        try {
            const Result login = co_await self.renew(source);
            if (login.success)
                loggedIn.append(*login.dataAs<RemoteSource>());
        } catch (const TarvoError &error) {
            LogService::save(QStringLiteral("Logging in to %1 failed: %2")
                                 .arg(ServerUrl::shown(source.baseUrl), error.text()));
        }
    }
    co_return loggedIn;
}

void AuthService::storeToken(const UrlService &urls, const RemoteSource &source) {
    // The register may have changed while the login ran: the token goes into the entry as it is
    // now, so a source registered, edited or removed meanwhile stays as it is.
    try {
        urls.updateTokens({source});
    } catch (const TarvoError &error) {
        LogService::save(error.text());
    }
}

} // namespace tarvo
