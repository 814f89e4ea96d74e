#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "intake/auth_service.h"
#include "intake/url_service.h"

namespace tarvo {

class DialogService;

/// The first-run form: registers the first order server once a login to it succeeded.
class AddUrlController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString urlText READ urlText WRITE setUrlText NOTIFY urlTextChanged)

public:
    explicit AddUrlController(QObject *parent = nullptr);
    AddUrlController(AuthService auth, UrlService urls, DialogService *dialogs, QObject *parent = nullptr);

    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] QString urlText() const { return m_urlText; }
    void setUrlText(const QString &text);

    Q_INVOKABLE void save();
    QCoro::Task<> saveTask();

signals:
    void isLoadingChanged();
    void urlTextChanged();
    /// The server is stored: the main layout opens.
    void registered();

private:
    void setLoading(bool loading);

    AuthService m_auth;
    UrlService m_urls;
    DialogService *m_dialogs;
    bool m_isLoading = false;
    QString m_urlText;
};

} // namespace tarvo
