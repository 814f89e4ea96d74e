#pragma once

#include <functional>

#include <QList>

#include <QCoroTask>

#include "data/api_client.h"
#include "data/result.h"
#include "intake/url_service.h"
#include "models/remote_source.h"

namespace tarvo {

/// Logs the station in to order servers with the installation's login name and secret.
class AuthService {
public:
    explicit AuthService(ApiClient client = {}, UrlService urls = UrlService());

    /// Logs one source in. Success with the source, its jwt and expireAt set; else
    /// "Authentication failed". Writes nothing. Throws TypeError for a login reply without a text
    /// "jwt" and an integer "expireAt".
    [[nodiscard]] QCoro::Task<Result> newLogin(RemoteSource source) const;

    /// Logs every source in, in order, stopping at the first refusal ("Authentication failed", nothing
    /// written). When all succeed, stores the new tokens into the register as it is by then and
    /// yields the text "Login successfull". Throws like newLogin, and for a damaged register.
    /// `beforeEach`, when set, hears of each source just before its login is sent.
    [[nodiscard]] QCoro::Task<Result>
    refreshToken(QList<RemoteSource> sources,
                 std::function<void(const RemoteSource &)> beforeEach = {}) const;

    /// The login request body: "username" and "secret", in that order.
    [[nodiscard]] static Json loginBody();
    /// Sets the source's jwt and expireAt from a successful login; throws TypeError as newLogin does.
    static void takeToken(RemoteSource &source, const Result &login);

private:
    static void storeTokens(const UrlService &urls, const QList<RemoteSource> &sources);

    ApiClient m_client;
    UrlService m_urls;
};

} // namespace tarvo
