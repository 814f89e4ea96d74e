#pragma once

#include <QDateTime>
#include <QRandomGenerator>

#include "system/json.h"

namespace tarvo::sim {

/// Invents orders as a takeaway's customers place them: item lines with and without quantities,
/// prices and "~" options, delivery addresses in "<br>" lines, notes, cash and card, names in many
/// alphabets. The same seed gives the same orders.
class OrderGenerator {
public:
    explicit OrderGenerator(quint32 seed);

    /// One order placed at `placedAt`, with the given id and status word.
    [[nodiscard]] Json order(int id, const QDateTime &placedAt, const QString &status);
    /// A status word for an older order: mostly done, some still being processed.
    [[nodiscard]] QString pastStatus();

private:
    [[nodiscard]] QString itemLine(double &total);
    [[nodiscard]] QString pick(const QStringList &choices);

    QRandomGenerator m_random;
};

} // namespace tarvo::sim
