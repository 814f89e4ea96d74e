#include "intake/auth_service.h"

#include <limits>

#include "config/station_config.h"
#include "errors.h"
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

QCoro::Task<Result> AuthService::refreshToken(QList<RemoteSource> sources,
                                              std::function<void(const RemoteSource &)> beforeEach) const {
    const ApiClient client = m_client;
    const UrlService urls = m_urls;
    const Json body = loginBody();
    for (RemoteSource &source : sources) {
        if (beforeEach)
            beforeEach(source);
        const Result login = co_await client.login(source, body);
        if (!login.success)
            co_return Result::failure(loginFailed);
        takeToken(source, login);
    }
    storeTokens(urls, sources);
    co_return Result::ok(QStringLiteral("Login successfull"));
}

void AuthService::storeTokens(const UrlService &urls, const QList<RemoteSource> &sources) {
    // The register may have changed while the logins ran: merge the tokens into it as it is now,
    // so a source registered or removed meanwhile stays registered or removed.
    try {
        urls.updateTokens(sources);
    } catch (const IoError &error) {
        LogService::save(error.text());
    }
}

} // namespace tarvo
