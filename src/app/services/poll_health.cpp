/*
 * Turns poll outcomes into health rows and failure runs. A result for the whole poll is mapped to
 * one outcome and applied to each registered source, and a poll that broke is first wrapped as a
 * failed result, so both paths end in serverPolled(). Each server has two failure keys, for no
 * answer and for a refused login. An outcome ends the run that no longer holds before it opens its
 * own.
 */
#include "services/poll_health.h"

#include "reporting/failure_reporter.h"

namespace tarvo {
namespace {

// The prefix keeps this run apart from the refused-login run of the same URL.
QString noAnswerKey(const QString &baseUrl) {
    return QStringLiteral("server:") + baseUrl;
}

QString refusedKey(const QString &baseUrl) {
    return QStringLiteral("login:") + baseUrl;
}

} // namespace

void PollHealth::serverPolled(HealthModel *model, const QString &baseUrl, HealthModel::Poll outcome,
                              const QString &reason) {
    FailureReporter &reporter = FailureReporter::instance();
    const QString subject = QStringLiteral("Order server ") + baseUrl;
    switch (outcome) {
    case HealthModel::Poll::Ok:
        reporter.recover(noAnswerKey(baseUrl), subject);
        reporter.recover(refusedKey(baseUrl), subject);
        break;
    case HealthModel::Poll::Failed:
        // The other kind of run ends first, so a server that goes from refusing to failing does
        // not stay reported under both keys.
        reporter.recover(refusedKey(baseUrl), subject);
        reporter.fail({noAnswerKey(baseUrl),
                       reason,
                       QStringLiteral("%1 gives no orders: %2").arg(subject, reason),
                       {}});
        break;
    case HealthModel::Poll::Refused:
        // The re-login dialog tells the operator; the log is told here, once.
        reporter.recover(noAnswerKey(baseUrl), subject);
        reporter.fail(
            {refusedKey(baseUrl), reason, QStringLiteral("%1 refused the login token").arg(subject), {}});
        break;
    }
    if (model)
        model->serverPolled(baseUrl, outcome, reason);
}

void PollHealth::pollFinished(HealthModel *model, const UrlService &urls, const Result &result) {
    QList<RemoteSource> sources;
    try {
        sources = urls.sources();
    } catch (const std::exception &) {
        return; // the start gate and the settings page tell of a damaged register
    }
    HealthModel::Poll outcome = HealthModel::Poll::Ok;
    // Only this exact message counts as a refusal; any other unsuccessful result is Failed.
    if (!result.success)
        outcome = result.message == QLatin1String("Authentication Failed") ? HealthModel::Poll::Refused
                                                                           : HealthModel::Poll::Failed;
    if (model) {
        QStringList urls;
        for (const RemoteSource &source : sources)
            urls.append(source.baseUrl);
        // The model gets the whole list before the first outcome of the loop below.
        model->setServers(urls);
    }
    for (const RemoteSource &source : sources)
        serverPolled(model, source.baseUrl, outcome, result.messageText());
}

void PollHealth::pollBroke(HealthModel *model, const UrlService &urls, const QString &reason) {
    pollFinished(model, urls, Result::failure(reason));
}

} // namespace tarvo
