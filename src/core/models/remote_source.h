#pragma once

#include <QString>

#include "system/json.h"

namespace tarvo {

/// One registered order server: its base URL and the token of its last login.
struct RemoteSource {
    int id = 0;
    QString baseUrl;
    QString jwt;
    qint64 expireAt = 0;

    /// Builds a source from one element of "urls.json". A missing or null "id" draws a random one
    /// from 0 to 999. Throws TypeError for a missing required member or a member of another type.
    [[nodiscard]] static RemoteSource fromJson(const Json &object);
    /// The element as stored: "id", "baseUrl", "jwt", "expireAt", in that order.
    [[nodiscard]] Json toMap() const;

    [[nodiscard]] static int randomId();

    /// The server this entry names, however its URL is spelled (ServerUrl::canonical); empty for a
    /// base URL that is not a URL.
    [[nodiscard]] QString server() const;

    friend bool operator==(const RemoteSource &, const RemoteSource &) = default;
};

} // namespace tarvo
