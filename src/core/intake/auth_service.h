#pragma once

#include <functional>

#include <QList>

#include <QCoroTask>

#include "data/api_client.h"
#include "models/remote_source.h"
#include "models/result.h"
#include "storage/url_service.h"

namespace tarvo {

/// Logs the station in to order servers with the installation's login name and secret.
class AuthService {
public:
    explicit AuthService(ApiClient client = {}, UrlService urls = UrlService());

    /// Logs one source in. Success with the source, its jwt and expireAt set; else
    /// "Authentication failed". Writes nothing. Throws TypeError for a login reply without a text
    /// "jwt" and an integer "expireAt".
    [[nodiscard]] QCoro::Task<Result> newLogin(RemoteSource source) const;

    /// Logs a registered source in again and stores its new token into its register entry at once.
    /// Success with the source and its new token, else "Authentication failed" and nothing
    /// written. Throws like newLogin.
    [[nodiscard]] QCoro::Task<Result> renew(RemoteSource source) const;

    /// Renews each source in turn, each token stored as it arrives: one that refuses, or whose
    /// reply cannot be read (logged), leaves the others logged in. Yields the sources that logged
    /// in. `beforeEach`, when set, hears of each source just before its login is sent.
    [[nodiscard]] QCoro::Task<QList<RemoteSource>>
    renewEach(QList<RemoteSource> sources, std::function<void(const RemoteSource &)> beforeEach = {}) const;

    /// The login request body: "username" and "secret", in that order.
    [[nodiscard]] static Json loginBody();
    /// Sets the source's jwt and expireAt from a successful login; throws TypeError as newLogin does.
    static void takeToken(RemoteSource &source, const Result &login);

private:
    static void storeToken(const UrlService &urls, const RemoteSource &source);

    ApiClient m_client;
    UrlService m_urls;
};

} // namespace tarvo
