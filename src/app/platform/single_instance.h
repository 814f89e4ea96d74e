#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tarvo {

/// Keeps the station to one running instance per user and data directory.
///
/// The first instance listens on a local pipe; a later start connects to it, hands over its
/// arguments as a JSON array of strings and is told to exit.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    /// `name` is the pipe's base name; see pipeName().
    explicit SingleInstance(QString name = QStringLiteral("instance_checker"), QObject *parent = nullptr);

    /// True when this process is the only instance and now listens for later starts. False when
    /// another instance runs and has been handed `arguments`: the caller exits.
    [[nodiscard]] bool ensureSingle(const QStringList &arguments);

    /// The pipe's full name: the base name, then one per user and data folder. The folder counts by
    /// its canonical path, so every spelling of one folder (a trailing "/", "/.", a link) names one
    /// station.
    [[nodiscard]] QString pipeName() const;

    /// The longest message a later start may send; anything longer is dropped.
    static constexpr qint64 maxMessageBytes = 64 * 1024;

signals:
    /// A later start sent its argument list.
    void secondStart(const QStringList &arguments);

private:
    bool handOver(const QStringList &arguments) const;
    bool listen();
    void accept();

    QString m_name;
    QLocalServer m_server;
};

} // namespace tarvo
