/*
 * Keeps a first-in, first-out list of prints in memory and mirrors it to a JSON file, so that the
 * list outlives the process. The constructor fills the list from the file; after that, append()
 * and removeFirst() change the list first and then rewrite the file from it. With an empty path
 * nothing is read or written. A TarvoError while reading or writing is logged and not passed on.
 */
#include "shop/pending_prints.h"

#include "config/data_directory.h"
#include "errors.h"
#include "reporting/log_service.h"
#include "system/data_file.h"
#include "system/json.h"

namespace tarvo {

PendingPrints::PendingPrints(QString path)
    : m_path(std::move(path)) {
    load();
}

QString PendingPrints::defaultPath() {
    return DataDirectory::filePath(QStringLiteral("shop_pending.json"));
}

void PendingPrints::append(const OrderKey &order, int copies, const QString &printer) {
    m_prints.append({order, copies, printer});
    save();
}

void PendingPrints::removeFirst() {
    // The list must not be empty here: QList::removeFirst() does not check.
    m_prints.removeFirst();
    save();
}

void PendingPrints::load() {
    if (m_path.isEmpty())
        return;
    try {
        const std::optional<QByteArray> content = DataFile::read(m_path);
        if (!content)
            return;
        const Json prints = parseJson(*content);
        if (!prints.is_array())
            throw FormatError(QStringLiteral("not a list"));
        for (const Json &print : prints) {
            // A missing member takes the default given to value(): null fails its type check, but
            // "" passes, since save() leaves out an empty printer.
            if (!print.is_object() || !print.value("server", Json()).is_string() ||
                !print.value("orderId", Json()).is_string() ||
                !print.value("copies", Json()).is_number_integer() ||
                !print.value("printer", Json("")).is_string())
                throw FormatError(QStringLiteral("an entry without server, order id and copies"));
            m_prints.append({OrderKey{jsonString(print["server"]), jsonString(print["orderId"])},
                             print["copies"].get<int>(), jsonString(print.value("printer", Json("")))});
        }
    } catch (const TarvoError &error) {
        // Entries ahead of the bad one are already in the list: with the third of five damaged,
        // two would remain without this.
        m_prints.clear();
        QString where;
        try {
            where = DataFile::keepAside(m_path);
        } catch (const TarvoError &) {
            where = m_path;
        }
        LogService::save(QStringLiteral("Receipts printed while the shop register was away could not be read "
                                        "from %1 (%2); kept as %3, and another station may print them again")
                             .arg(m_path, error.text(), where));
    }
}

void PendingPrints::save() {
    if (m_path.isEmpty())
        return;
    Json prints = Json::array();
    for (const Print &print : std::as_const(m_prints)) {
        // A missing order id is written as "", because load() rejects an entry whose id is not a
        // string.
        Json entry = {{"server", print.order.baseUrl.toStdString()},
                      {"orderId", print.order.orderId.value_or(QString()).toStdString()},
                      {"copies", print.copies}};
        if (!print.printer.isEmpty())
            entry["printer"] = print.printer.toStdString();
        prints.push_back(std::move(entry));
    }
    try {
        DataFile::replace(m_path, QByteArray::fromStdString(prints.dump()));
        m_saveFailed = false;
    } catch (const TarvoError &error) {
        // Logged once per run of failures: three failed saves in a row give one entry, and a
        // successful one rearms it.
        if (!m_saveFailed)
            LogService::save(QStringLiteral("Receipts printed while the shop register was away are kept in "
                                            "memory only: %1 cannot be written (%2)")
                                 .arg(m_path, error.text()));
        m_saveFailed = true;
    }
}

} // namespace tarvo
