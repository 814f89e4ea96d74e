#pragma once

#include <QTextStream>

#include <QCoroTask>

#include "intake/auth_service.h"
#include "models/remote_source.h"
#include "storage/url_service.h"

namespace tarvo::bench {

/// Logs in to the order server at `baseUrl` as its server 1 and registers it, as a first start
/// does; false, said on the console, when the server refuses.
inline QCoro::Task<bool> registerSimulator(QString baseUrl) {
    // Named, not braced inside the co_await: GCC 12 destroys an aggregate temporary that is built
    // in a co_await expression twice.
    const RemoteSource source{1, baseUrl, {}, 0};
    const Result login = co_await AuthService().newLogin(source);
    if (!login.success) {
        QTextStream(stderr) << "login to the simulator failed" << Qt::endl;
        co_return false;
    }
    UrlService().save({*login.dataAs<RemoteSource>()});
    co_return true;
}

} // namespace tarvo::bench
