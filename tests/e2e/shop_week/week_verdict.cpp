/*
 * Turns what a run recorded into a list of ok and FAIL lines plus the names of the invariants that
 * failed. Constructing the verdict does all the work: the judges run one after another on the same
 * record, collect broken cases as text, and hand them to one reporting helper, so the order of the
 * calls is the order of the report. The copies and memory judges use the record alone, while the
 * others read the station folders from disk, so those folders must still exist at that moment. The
 * record is never changed, which lets the copies judge hold pointers into its cuts.
 */
#include "week_verdict.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>

namespace tarvo::week {
namespace {

// Longest list of examples printed under one heading; the full count is still reported, so a
// cut-off list hides no failure.
constexpr qsizetype evidenceShown = 6;
constexpr qint64 residentBoundKb = 400 * 1024;

// One decimal is kept: 12345 ms reads "+12.3 s".
QString seconds(qint64 ms) {
    return QStringLiteral("+%1 s").arg(double(ms) / 1000.0, 0, 'f', 1);
}

// Printers are counted from 0 in the record and from 1 in the report, so printer 0 at 1500 ms
// reads "P1 +1.5 s".
QString cutsOf(const QList<const PaperCut *> &cuts) {
    QStringList where;
    for (const PaperCut *cut : cuts)
        where.append(QStringLiteral("P%1 %2").arg(cut->printer + 1).arg(seconds(cut->atMs)));
    return where.join(QStringLiteral(", "));
}

// One cut inside an outage is enough to excuse the whole order. Both ends count: with an outage
// from 10000 to 20000 ms and a grace of 5000, a cut at 25000 is inside and one at 25001 is not.
bool duringOutage(const WeekRecord &record, const QList<const PaperCut *> &cuts) {
    for (const PaperCut *cut : cuts) {
        for (const auto &away : record.databaseAway) {
            if (cut->atMs >= away.first && cut->atMs <= away.second + record.graceMs)
                return true;
        }
    }
    return false;
}

// A file that can't be opened reads as empty, so callers can't tell it from an empty one: a
// missing log simply has no lines.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

WeekVerdict::WeekVerdict(const WeekRecord &record) {
    judgeCopies(record);
    judgeFiles(record);
    judgeLogs(record);
    judgeSecrets(record);
    judgeMemory(record);
}

// An empty list means the invariant held. Otherwise its name goes into the failed list and the
// examples are capped: 8 breaks print six lines and "... and 2 more".
void WeekVerdict::say(const QString &invariant, const QStringList &breaks) {
    if (breaks.isEmpty()) {
        m_lines.append(QStringLiteral("  ok    %1").arg(invariant));
        return;
    }
    m_failed.append(invariant);
    m_lines.append(QStringLiteral("  FAIL  %1: %2 case(s)").arg(invariant).arg(breaks.size()));
    for (qsizetype i = 0; i < breaks.size() && i < evidenceShown; ++i)
        m_lines.append(QStringLiteral("          %1").arg(breaks.at(i)));
    if (breaks.size() > evidenceShown)
        m_lines.append(QStringLiteral("          ... and %1 more").arg(breaks.size() - evidenceShown));
}

// First sorts the cuts by the order whose picture they show, then compares each order's number of
// cuts with the copies it is to have.
void WeekVerdict::judgeCopies(const WeekRecord &record) {
    QHash<QString, QList<const PaperCut *>> byOrder;
    QStringList broken;
    int cameOut = 0;
    for (const PaperCut &cut : record.cuts) {
        if (!cut.cameOut)
            continue;
        ++cameOut;
        // Tested before the owner is looked up, so a clipped picture never counts as a copy, even
        // if its digest is known. Its order may then be listed as lost too.
        if (cut.widthDots > cut.headDots) {
            broken.append(
                QStringLiteral("P%1 %2: a picture %3 dots across on a head of %4: its right side is lost")
                    .arg(cut.printer + 1)
                    .arg(seconds(cut.atMs))
                    .arg(cut.widthDots)
                    .arg(cut.headDots));
            continue;
        }
        // An unknown digest gives an empty key, which marks a picture matching no expected one.
        const QString owner = record.pictureOwners.value(cut.digest);
        if (owner.isEmpty()) {
            broken.append(QStringLiteral("P%1 %2: a picture %3 x %4 dots that is no order's whole receipt")
                              .arg(cut.printer + 1)
                              .arg(seconds(cut.atMs))
                              .arg(cut.widthDots)
                              .arg(cut.rows));
            continue;
        }
        byOrder[owner].append(&cut);
    }
    QStringList twice;
    QStringList lost;
    QStringList outage;
    int due = 0;
    // Walks the orders, not the cuts, so that an order with no cut at all is noticed.
    for (const WeekOrder &order : record.orders) {
        const QList<const PaperCut *> cuts = byOrder.value(order.key);
        // Only a shortage depends on this. With dueAfterMs at 10000 and two copies expected, an
        // order printable for 9999 ms may have one cut without being lost, but three cuts are
        // still too many.
        const bool isDue = order.printableMs >= record.dueAfterMs;
        const int copies = order.copies > 0 ? order.copies : record.copiesEach;
        due += isDue ? 1 : 0;
        if (cuts.size() > copies) {
            const QString line = QStringLiteral("%1: %2 copies cut, %3 expected: %4")
                                     .arg(order.key)
                                     .arg(cuts.size())
                                     .arg(copies)
                                     .arg(cutsOf(cuts));
            (duringOutage(record, cuts) ? outage : twice).append(line);
        } else if (isDue && cuts.size() < copies) {
            lost.append(QStringLiteral(
                            "%1: %2 of %3 copies cut, \"processing\" for %4 s while the shop could print%5")
                            .arg(order.key)
                            .arg(cuts.size())
                            .arg(copies)
                            .arg(order.printableMs / 1000)
                            .arg(cuts.isEmpty() ? QString() : QStringLiteral(": ") + cutsOf(cuts)));
        }
    }
    say(QStringLiteral("each order printed once across the shop (one set of %1 copies, one kitchen ticket)")
            .arg(record.copiesEach),
        twice);
    say(QStringLiteral("no order lost (each order \"processing\" past a lease and a poll has its copies)"),
        lost);
    say(QStringLiteral("every receipt cut whole, on the head"), broken);
    m_lines.append(
        QStringLiteral(
            "  figures: %1 orders and kitchen tickets (%2 due), %3 receipts cut, %4 events; orders printed "
            "again while the database was away: %5")
            .arg(record.orders.size())
            .arg(due)
            .arg(cameOut)
            .arg(record.eventsPlayed)
            .arg(outage.size()));
    // Extra copies from an outage are shown as figures and never passed to say(), so they don't
    // fail the run.
    for (qsizetype i = 0; i < outage.size() && i < evidenceShown; ++i)
        m_lines.append(QStringLiteral("          %1").arg(outage.at(i)));
}

void WeekVerdict::judgeFiles(const WeekRecord &record) {
    QStringList broken;
    for (const QString &home : record.stationHomes) {
        const QString data = home + QStringLiteral("/data");
        QDirIterator files(data, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (QFileInfo(path).fileName().contains(QStringLiteral(".bad")))
                broken.append(QStringLiteral("%1 was kept aside as unreadable").arg(path));
        }
        // An absent file is accepted, but one that exists and is empty or can't be read gives a
        // null document and is reported.
        for (const char *name : {"urls.json", "settings.json"}) {
            const QString path = data + QLatin1Char('/') + QLatin1String(name);
            if (QFile::exists(path) && QJsonDocument::fromJson(readAll(path)).isNull())
                broken.append(QStringLiteral("%1 is no JSON").arg(path));
        }
    }
    say(QStringLiteral("no data file unreadable"), broken);
}

// Counts equal lines for each station separately, since the tally starts afresh with each home.
void WeekVerdict::judgeLogs(const WeekRecord &record) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QStringList broken;
    // Every event is an episode: a failure may be told once in each, never at every poll.
    const int allowed = record.eventsPlayed + 1;
    for (const QString &home : record.stationHomes) {
        QHash<QString, int> told;
        for (const QByteArray &line : readAll(home + QStringLiteral("/data/logs.txt")).split('\n')) {
            // A line a receipt is the record of a print, not a failure.
            if (!line.trimmed().isEmpty() && !line.startsWith("Order printed to") &&
                !line.startsWith("Kitchen ticket printed to"))
                ++told[QString::fromUtf8(line).replace(digits, QStringLiteral("#"))];
        }
        for (auto it = told.cbegin(); it != told.cend(); ++it) {
            if (it.value() > allowed)
                broken.append(QStringLiteral("%1 told %2 times in %3 episodes: %4")
                                  .arg(QFileInfo(home).fileName())
                                  .arg(it.value())
                                  .arg(allowed)
                                  .arg(it.key().left(160)));
        }
    }
    say(QStringLiteral("each failure told once an episode (logs.txt)"), broken);
}

// Searches the raw bytes of the whole station home, not just its data folder, so files that aren't
// text are covered too. A secret is reported once a file, at its first place.
void WeekVerdict::judgeSecrets(const WeekRecord &record) {
    QStringList broken;
    for (const QString &home : record.stationHomes) {
        QDirIterator files(home, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString name = QFileInfo(path).fileName();
            // The settings file and the register of servers hold them by design.
            if (name == QStringLiteral("tarvo.ini") || name.endsWith(QStringLiteral(".ini")) ||
                name.startsWith(QStringLiteral("urls.json")))
                continue;
            const QByteArray bytes = readAll(path);
            for (const QString &secret : record.secrets) {
                const qsizetype at = bytes.indexOf(secret.toUtf8());
                if (at >= 0)
                    broken.append(
                        QStringLiteral("%1 holds \"%2\": %3")
                            .arg(
                                path, secret,
                                QString::fromUtf8(bytes.mid(qMax<qsizetype>(0, at - 60), 120)).simplified()));
            }
        }
    }
    say(QStringLiteral("no secret in any log or output"), broken);
}

void WeekVerdict::judgeMemory(const WeekRecord &record) {
    QStringList broken;
    // The bound itself passes: 409600 KB is fine and 409601 fails, though both read as 400 MB
    // after the whole-number division.
    if (record.maxResidentKb > residentBoundKb)
        broken.append(QStringLiteral("a station held %1 MB").arg(record.maxResidentKb / 1024));
    say(QStringLiteral("resident memory bounded (%1 MB at most; %2 MB seen)")
            .arg(residentBoundKb / 1024)
            .arg(record.maxResidentKb / 1024),
        broken);
}

} // namespace tarvo::week
