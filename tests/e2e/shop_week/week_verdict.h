#pragma once

#include <QStringList>

#include "week_record.h"

namespace tarvo::week {

/// The invariants of a shop's week, judged from the printers' own record and the stations' folders.
class WeekVerdict {
public:
    explicit WeekVerdict(const WeekRecord &record);

    [[nodiscard]] bool held() const { return m_failed.isEmpty(); }
    /// One line an invariant: "ok" or what broke it, with the evidence; then the figures.
    [[nodiscard]] QStringList lines() const { return m_lines; }

private:
    void judgeCopies(const WeekRecord &record);
    void judgeFiles(const WeekRecord &record);
    void judgeLogs(const WeekRecord &record);
    void judgeSecrets(const WeekRecord &record);
    void judgeMemory(const WeekRecord &record);
    void say(const QString &invariant, const QStringList &breaks);

    QStringList m_lines;
    QStringList m_failed;
};

} // namespace tarvo::week
