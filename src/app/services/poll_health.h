#pragma once

#include <QList>
#include <QString>

#include "data/result.h"
#include "intake/url_service.h"
#include "models/health_model.h"
#include "models/remote_source.h"

namespace tarvo {

/// Tells how the order servers answered a poll: the health model's server rows, and the log once
/// per failure run ("... fine again after N tries" when it ends).
class PollHealth {
public:
    /// One server's poll. `model` may be null (the log is still told).
    static void serverPolled(HealthModel *model, const QString &baseUrl, HealthModel::Poll outcome,
                             const QString &reason);

    /// One result for the whole poll, as the order service gives it: applied to every source of
    /// `urls` (a register that cannot be read names none).
    static void pollFinished(HealthModel *model, const UrlService &urls, const Result &result);
    /// A poll that ended with an error instead of a result (a reply that cannot be read).
    static void pollBroke(HealthModel *model, const UrlService &urls, const QString &reason);
};

} // namespace tarvo
