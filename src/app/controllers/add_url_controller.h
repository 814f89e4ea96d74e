#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "storage/url_service.h"

namespace tarvo {

class DialogService;

/// The first-run form: registers the first order server once a login to it succeeded. A failure
/// says which it was: no URL, no secure connection, no order server reached, or the login refused.
class AddUrlController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString urlText READ urlText WRITE setUrlText NOTIFY urlTextChanged)

public:
    explicit AddUrlController(QObject *parent = nullptr);
    AddUrlController(UrlService urls, DialogService *dialogs, QObject *parent = nullptr);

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

    UrlService m_urls;
    DialogService *m_dialogs;
    bool m_isLoading = false;
    QString m_urlText;
};

} // namespace tarvo
