#pragma once

#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "config/station_config.h"
#include "escpos/escpos_print_backend.h"
#include "fake_escpos_printer.h"
#include "printing/print_backend_factory.h"
#include "printing/printer_service.h"
#include "scratch_data_dir.h"

namespace tarvo::test {

/// The installation settings of one station that names its printers, written as a file and read
/// back as the station reads it: "{folder}" stands for a folder of the printer's own, "{escpos}"
/// for a fake ESC/POS printer (or `escpos`, one that another installation reaches too).
class PrinterInstallation {
public:
    explicit PrinterInstallation(const QString &printers, FakeEscPosPrinter *escpos = nullptr) {
        PrintBackendFactory::installEscPosMaker(
            [](const StationConfig &config) -> std::shared_ptr<PrintBackend> {
                return EscPosPrintBackend::fromConfig(config);
            });
        static const QRegularExpression group(QStringLiteral("^\\[printer\\.(.*)\\]$"));
        QString ini = QStringLiteral("[login]\nname = n\nsecret = s\n");
        QString current;
        for (const QString &line : printers.split(QLatin1Char('\n'))) {
            if (const auto m = group.match(line); m.hasMatch())
                current = m.captured(1);
            QString resolved = line;
            if (line.contains(QLatin1String("{folder}"))) {
                m_folders.insert(current, m_dir.filePath(current));
                resolved.replace(QLatin1String("{folder}"), m_dir.filePath(current));
            } else if (line.contains(QLatin1String("{escpos}"))) {
                if (!escpos) {
                    m_fakes.push_back(std::make_unique<FakeEscPosPrinter>());
                    escpos = m_fakes.back().get();
                }
                m_escpos.insert(current, escpos);
                resolved.replace(QLatin1String("{escpos}"), escpos->device());
                escpos = nullptr;
            }
            ini += resolved + QLatin1Char('\n');
        }
        const QString path = m_dir.filePath(QStringLiteral("tarvo.ini"));
        writeRaw(path, ini.toUtf8());
        config = StationConfig::fromFile(path);
    }

    /// What `printer` (a folder printer) received, as its PDF files in the order they came.
    [[nodiscard]] QList<QByteArray> files(const QString &printer) const {
        QList<QByteArray> files;
        const QDir dir(m_folders.value(printer));
        for (const QString &name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                files.append(file.readAll());
        }
        return files;
    }
    [[nodiscard]] FakeEscPosPrinter *escpos(const QString &printer) const { return m_escpos.value(printer); }

    StationConfig config;

private:
    QTemporaryDir m_dir;
    QHash<QString, QString> m_folders;
    QHash<QString, FakeEscPosPrinter *> m_escpos;
    std::vector<std::unique_ptr<FakeEscPosPrinter>> m_fakes;
};

/// The text of a PDF, as poppler reads it, on one line.
inline QString pdfText(const QByteArray &pdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ticket.pdf"));
    writeRaw(path, pdf);
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("pdftotext failed: %s", process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

/// The journal's lines at `path`, as objects.
inline QList<QJsonObject> journalLines(const QString &path) {
    QList<QJsonObject> lines;
    for (const QByteArray &line : readRaw(path).split('\n')) {
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

} // namespace tarvo::test
