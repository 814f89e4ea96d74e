#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include "models/remote_source.h"
#include "platform/auto_launch.h"
#include "storage/url_service.h"

namespace tarvo {

class DialogService;
class WindowControl;

/// The start gate: sets the window up, registers auto start, renews every source's token and then
/// tells the home page whether to show the main layout or the first-run form.
class HomeController : public QObject {
    Q_OBJECT
    /// The gate is still finding out what to show.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    /// At least one order server is registered; settled once, when the check ends.
    Q_PROPERTY(bool hasRemoteSource READ hasRemoteSource NOTIFY hasRemoteSourceChanged)
    /// The server whose login the gate waits for now; empty when it waits for none.
    Q_PROPERTY(QString waitingFor READ waitingFor NOTIFY waitingForChanged)

public:
    /// Hears the base URL of each server just before the renewal logs it in.
    using Progress = std::function<void(const QString &baseUrl)>;
    /// Logs every source in again and stores the new tokens; its outcome is not looked at.
    using TokenRenewal = std::function<QCoro::Task<void>(QList<RemoteSource>, Progress)>;

    HomeController(UrlService urls, TokenRenewal renewTokens, AutoLaunch autoLaunch, WindowControl *window,
                   DialogService *dialogs, QObject *parent = nullptr);

    /// Starts the window set-up, the start-up check and the auto-start registration, each without
    /// waiting for the others. Only the first call does anything.
    void start();

    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool hasRemoteSource() const { return m_hasRemoteSource; }
    [[nodiscard]] const QString &waitingFor() const { return m_waitingFor; }

signals:
    void isLoadingChanged();
    void hasRemoteSourceChanged();
    void waitingForChanged();

private:
    void windowSetup();
    QCoro::Task<void> handleRemoteSource();
    void enableAutoLaunch();
    /// Keeps a register that cannot be read aside and tells the operator; the gate then opens the form.
    void reportUnreadableRegister(const QString &reason);
    void settle(bool exists);
    void storeDrawnIds();
    void setWaitingFor(const QString &baseUrl);

    UrlService m_urls;
    TokenRenewal m_renewTokens;
    AutoLaunch m_autoLaunch;
    QPointer<WindowControl> m_window;
    QPointer<DialogService> m_dialogs;
    bool m_started = false;
    bool m_isLoading = true;
    bool m_hasRemoteSource = false;
    QString m_waitingFor;
};

} // namespace tarvo
