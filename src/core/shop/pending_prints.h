#pragma once

#include <QList>
#include <QString>

#include "models/order_key.h"

namespace tarvo {

/// Receipts this station printed while the shop register did not answer, waiting to be written to
/// it, kept in a file of the data folder ("shop_pending.json") so that a restart before the
/// database answers again does not let another station print them a second time.
///
/// A file that cannot be written leaves the list in memory for this run, and says so in the log
/// once; one that cannot be read is kept aside and the list starts empty.
class PendingPrints {
public:
    struct Print {
        OrderKey order;
        int copies = 1;
        QString printer; ///< the printer's shop name (ShopRegister::claim); empty: the customer receipt
    };

    /// The list kept at `path`; an empty path keeps it in memory only.
    explicit PendingPrints(QString path);

    void append(const OrderKey &order, int copies, const QString &printer = {});
    [[nodiscard]] bool isEmpty() const { return m_prints.isEmpty(); }
    [[nodiscard]] const Print &first() const { return m_prints.first(); }
    void removeFirst();

    [[nodiscard]] static QString defaultPath();

private:
    void load();
    void save();

    QString m_path;
    QList<Print> m_prints;
    bool m_saveFailed = false;
};

} // namespace tarvo
