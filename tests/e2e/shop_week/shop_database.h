#pragma once

#include <QList>
#include <QString>

namespace tarvo::week {

/// The shop's private PostgreSQL server, run by the shop tests' fixture script in a folder of the
/// harness's own: stopped and started again, or frozen (every process of it stopped by SIGSTOP).
class ShopDatabase {
public:
    ShopDatabase(QString fixtureScript, QString folder);
    ~ShopDatabase();
    ShopDatabase(const ShopDatabase &) = delete;
    ShopDatabase &operator=(const ShopDatabase &) = delete;

    /// What the stations connect with, the password included (the server trusts the socket, so any
    /// password does; it is there to be kept out of every log).
    [[nodiscard]] QString connection(const QString &password) const;
    [[nodiscard]] const QString &folder() const { return m_folder; }

    void stop();
    void resume();
    void freeze();
    void thaw();
    [[nodiscard]] bool away() const { return m_stopped || m_frozen; }

private:
    bool run(const QString &action) const;
    [[nodiscard]] QList<int> processes() const;

    QString m_script;
    QString m_folder;
    bool m_stopped = false;
    bool m_frozen = false;
};

} // namespace tarvo::week
