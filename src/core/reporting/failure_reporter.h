#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace tarvo {

/// Tells each failure once, however often it repeats: one line in the error log and on the console
/// when it starts, one when it clears ("... fine again after N tries"), and at most one request to
/// show the operator a dialog in between.
///
/// A dialog asked for by a run closes when the run ends.
///
/// A failure is known by a key that the caller chooses (a server's URL, "printer", an order). The
/// one reporter of the process is instance(); the views listen to its operatorMustSee() signal.
class FailureReporter : public QObject {
    Q_OBJECT

public:
    struct Failure {
        QString key;
        QString reason; ///< short, for the health strip
        /// Written to the log and the console when the run starts; a run without one is not logged
        /// at its start or its end (what it is about is logged under another key).
        QString logLine;
        QString dialogText; ///< shown once when the run starts; none when empty
    };

    [[nodiscard]] static FailureReporter &instance();

    /// Records one more failed try under `failure.key`. The first try of a run logs and (when it
    /// has a dialog text) asks for a dialog; later tries only count. True when this try started it.
    bool fail(const Failure &failure);
    /// Ends the run under `key`, logging "<subject> fine again after N tries". False when nothing
    /// was failing under `key`.
    bool recover(const QString &key, const QString &subject);
    /// Something the operator has to know once (a damaged file kept aside): logged and shown.
    void tell(const QString &message);

    [[nodiscard]] bool isFailing(const QString &key) const { return m_tries.contains(key); }
    /// The reason the run under `key` started with; empty when nothing fails under it.
    [[nodiscard]] QString reason(const QString &key) const { return m_reasons.value(key); }
    /// Forgets every run (tests start each case afresh).
    void forgetAll() {
        m_tries.clear();
        m_reasons.clear();
        m_unlogged.clear();
        m_dialogTexts.clear();
    }

signals:
    /// A dialog titled "Error" with this message should open.
    void operatorMustSee(const QString &message);
    /// The failure that operatorMustSee() told with this message is over: its dialog may close.
    void operatorNeedNotSee(const QString &message);
    void failureStarted(const QString &key, const QString &reason);
    void failureCleared(const QString &key);

private:
    using QObject::QObject;

    QHash<QString, int> m_tries;
    QHash<QString, QString> m_reasons; ///< each failing run's first reason, by key
    QSet<QString> m_unlogged;          ///< the failing runs that have no log line
    /// The dialog text of each failing run that asked for a dialog, by key.
    QHash<QString, QString> m_dialogTexts;
};

} // namespace tarvo
