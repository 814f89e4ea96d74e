#pragma once

#include <QString>
#include <QStringList>

namespace tarvo::test {

/// Empties the test's data directory (TARVO_DATA_DIR) so that each test function starts with none.
/// Returns its path.
QString resetDataDirectory();

/// Writes raw bytes to a file, creating folders; for planting damaged or foreign files.
void writeRaw(const QString &path, const QByteArray &bytes);

/// The raw bytes of a file, or a null array when it does not exist.
QByteArray readRaw(const QString &path);

/// The ids of the orders that the print journal in the data directory shows printed automatically,
/// every copy sent, in the order they were printed.
QStringList journaledOrders();

} // namespace tarvo::test
