#pragma once

#include <algorithm>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "models/order_model.h"
#include "models/remote_source.h"

namespace tarvo {

/// One registered order server as the station follows it, known by its register id: where it is,
/// its token, the orders it listed last, how it answered, and what the log was told about it.
///
/// Answers are taken in the order their requests started, not in the order they arrive: each
/// request takes a ticket, and an answer older than one already applied is dropped. While an
/// operator's action on one of its orders is under way, every answer is dropped until the action's
/// own fetch, so a status read before the action never comes back after it.
class OrderServer {
    Q_GADGET

public:
    enum class State {
        Checking,     ///< no answer yet since the station started or the server was registered
        Listing,      ///< its last answer listed its orders
        Failing,      ///< no answer, an error status or an unreadable reply; see since() and reason()
        TokenRefused, ///< refused its token (HTTP 401): the station logs in to it again by itself
        LoginRefused, ///< refused that login as well: not asked until the operator logs it in again
    };
    Q_ENUM(State)

    explicit OrderServer(RemoteSource entry);

    [[nodiscard]] int id() const { return m_source.id; }
    /// The register's entry: base URL as typed, and the token of the last login.
    [[nodiscard]] const RemoteSource &source() const { return m_source; }
    [[nodiscard]] const QString &canonicalUrl() const { return m_canonical; }
    /// The base URL as a person may see it (without user-info).
    [[nodiscard]] QString shownUrl() const;
    [[nodiscard]] State state() const { return m_state; }
    /// Why it is failing or refused; empty otherwise.
    [[nodiscard]] const QString &reason() const { return m_reason; }
    /// When the present run of failures began; invalid while it answers.
    [[nodiscard]] const QDateTime &since() const { return m_since; }
    /// When it last listed its orders; invalid before its first answer.
    [[nodiscard]] const QDateTime &lastGood() const { return m_lastGood; }
    /// The orders of its last answer, as it sent them; kept while it fails.
    [[nodiscard]] const QList<OrderModel> &orders() const { return m_orders; }
    /// It waits for the operator's new login and is not asked meanwhile.
    [[nodiscard]] bool standsBy() const { return m_state == State::LoginRefused; }
    /// True when `baseUrl` (spelled any way) names this server.
    [[nodiscard]] bool isAt(const QString &baseUrl) const;

    /// Takes the register's entry for this id as it is now. Another spelling of the same server
    /// changes nothing but the URL and token used; an entry that names another server starts
    /// afresh: its listed orders go, answers still on the way are dropped, and it is checked anew.
    /// True when its listed orders went.
    bool follow(const RemoteSource &entry);

    /// A ticket for a request that starts now.
    [[nodiscard]] quint64 startRequest() { return ++m_issued; }
    /// The answer to the request of `ticket` is newer than all applied so far and no action holds it.
    [[nodiscard]] bool isFresh(quint64 ticket) const { return m_actions == 0 && ticket > m_applied; }
    /// An operator's action on one of its orders starts: answers are dropped until its own fetch.
    void holdAnswers() { ++m_actions; }
    /// The action's own fetch starts next: every request started before it is out of date.
    void releaseAnswers();

    /// An ask of it begins or ends: its request, and the login and second request that a refused
    /// token brings. A poll leaves a server that is being asked to that ask. The number given back
    /// ends it; asks of the server this entry named before it was edited end with it.
    [[nodiscard]] int askBegins() {
        ++m_asks;
        return m_generation;
    }
    void askEnds(int generation) {
        if (generation == m_generation)
            m_asks = std::max(0, m_asks - 1);
    }
    [[nodiscard]] bool isBeingAsked() const { return m_asks > 0; }
    /// A login of it begins or ends, in the same way. A token refused meanwhile was the one this
    /// login replaces.
    [[nodiscard]] int loginBegins() {
        m_loggingIn = true;
        return m_generation;
    }
    void loginEnds(int generation) {
        if (generation == m_generation)
            m_loggingIn = false;
    }
    [[nodiscard]] bool isLoggingIn() const { return m_loggingIn; }

    /// The fresh answer of `ticket` listed these orders.
    void listed(quint64 ticket, QList<OrderModel> orders, const QDateTime &now);
    /// The fresh answer of `ticket` failed; the orders listed before stay.
    void failed(quint64 ticket, const QString &reason, const QDateTime &now);
    /// The fresh answer of `ticket` refused the token; a login follows.
    void tokenRefused(quint64 ticket, const QDateTime &now);
    /// The operator asked to log in again: the login follows.
    void loggingInAgain();
    /// A login gave a new token; the next answer tells whether it is taken.
    void loggedIn(const RemoteSource &fresh);
    /// The login after a refused token was refused as well: stands by for the operator.
    void loginRefused(const QString &reason, const QDateTime &now);

private:
    /// Records the start of a failure of `kind`, telling the log once per kind and run.
    void fail(State kind, const QString &reason, const QString &logLine, const QDateTime &now);

    RemoteSource m_source;
    QString m_canonical;
    QList<OrderModel> m_orders;
    State m_state = State::Checking;
    QString m_reason;
    QDateTime m_since;
    QDateTime m_lastGood;
    int m_failedTries = 0; ///< answers of the present failure run, for "fine again after N tries"
    quint64 m_issued = 0;  ///< ticket of the last request started
    quint64 m_applied = 0; ///< ticket of the last answer applied, or of the last one superseded
    int m_actions = 0;     ///< operator's actions under way
    int m_asks = 0;        ///< asks under way
    bool m_loggingIn = false;
    int m_generation = 0; ///< counts the servers this entry has named
};

} // namespace tarvo
