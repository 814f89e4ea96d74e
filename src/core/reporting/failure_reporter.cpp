/*
 * Groups repeated failures into runs, one per key, and announces only the start and end of each.
 * The count in m_tries decides which case applies: fail() opens a run or adds to it, recover()
 * closes it. The other containers hold, under the same key, what recover() needs to undo the
 * start.
 */
#include "reporting/failure_reporter.h"

#include <QDebug>

#include "reporting/log_service.h"

namespace tarvo {
namespace {

void logAndPrint(const QString &line) {
    LogService::save(line);
    qWarning().noquote() << line;
}

} // namespace

FailureReporter &FailureReporter::instance() {
    // Never destroyed: it may be asked to report while static objects are torn down at exit.
    static FailureReporter *const reporter = new FailureReporter;
    return *reporter;
}

bool FailureReporter::fail(const Failure &failure) {
    const auto it = m_tries.find(failure.key);
    if (it != m_tries.end()) {
        ++*it;
        return false;
    }
    m_tries.insert(failure.key, 1);
    m_reasons.insert(failure.key, failure.reason);
    if (failure.logLine.isEmpty())
        m_unlogged.insert(failure.key);
    else
        logAndPrint(failure.logLine);
    // The run is recorded before the signal goes out, so a directly connected slot that calls
    // isFailing() or reason() already sees it.
    emit failureStarted(failure.key, failure.reason);
    if (!failure.dialogText.isEmpty()) {
        m_dialogTexts.insert(failure.key, failure.dialogText);
        emit operatorMustSee(failure.dialogText);
    }
    return true;
}

bool FailureReporter::recover(const QString &key, const QString &subject) {
    // An unknown key yields 0, which no run can have, since each starts at 1.
    const int tries = m_tries.take(key);
    if (tries == 0)
        return false;
    m_reasons.remove(key);
    // remove() returns true if the key was marked, so one call clears the mark and skips the log
    // line.
    if (!m_unlogged.remove(key))
        logAndPrint(QStringLiteral("%1 fine again after %2 %3")
                        .arg(subject)
                        .arg(tries)
                        .arg(tries == 1 ? QStringLiteral("try") : QStringLiteral("tries")));
    emit failureCleared(key);
    const QString dialogText = m_dialogTexts.take(key);
    if (!dialogText.isEmpty())
        emit operatorNeedNotSee(dialogText);
    return true;
}

void FailureReporter::tell(const QString &message) {
    logAndPrint(message);
    emit operatorMustSee(message);
}

} // namespace tarvo
