#pragma once

#include <QString>
#include <QStringList>

namespace tarvo {

/// The short name of an order server that the screens, the health strip and the receipt show.
///
/// A server is named by its host alone ("orders.example"); only where another registered server
/// stands on the same host does the name add the port and the path ("orders.example:8443/shop"),
/// so two servers on one machine are told apart and one alone keeps a short name. Spellings of one
/// server count as one server. The name never carries the URL's user-info.
class ServerLabel {
public:
    /// The label of `baseUrl` among the `registered` base URLs (which may include it).
    [[nodiscard]] static QString of(const QString &baseUrl, const QStringList &registered);
};

} // namespace tarvo
