#pragma once

#include <QString>

namespace tarvo {

/// How the station names an order server, however its URL was typed.
///
/// Two spellings of one server ("https://Example.com:443/api/" and "https://example.com/api") have
/// one canonical form: scheme and host in lower case, the scheme's default port dropped, trailing
/// "/" dropped, and no user-info. That form is the server's name in the print journal, in messages
/// and wherever two servers are compared. A URL shown to a person never carries its user-info,
/// since a password may be written there.
class ServerUrl {
public:
    /// The canonical form of `url`; empty for a text that is not an absolute URL with a host.
    [[nodiscard]] static QString canonical(const QString &url);
    /// True when both name one server; never for two texts that are not URLs.
    [[nodiscard]] static bool sameServer(const QString &a, const QString &b);
    /// `url` as a person may see it: without its user-info, otherwise as typed. A text that is
    /// not a URL comes back unchanged unless it holds "@" before its first "/", which is cut off.
    [[nodiscard]] static QString shown(const QString &url);
    /// True when `text` begins with a scheme and "://", as "https://" does.
    [[nodiscard]] static bool startsWithScheme(const QString &text);
    /// `text` with the user-info of every URL written in it removed (log lines, reasons).
    [[nodiscard]] static QString withoutUserInfo(const QString &text);
};

} // namespace tarvo
