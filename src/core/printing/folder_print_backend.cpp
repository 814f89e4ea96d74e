#include "printing/folder_print_backend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "errors.h"
#include "system/ascii.h"

namespace tarvo {
namespace {

QString safeFileStem(const QString &jobName) {
    // Each character outside A-Z, a-z, 0-9, "_", "." and "-" becomes one "_", a character
    // written as two UTF-16 units too.
    QString stem;
    stem.reserve(jobName.size());
    for (qsizetype at = 0; at < jobName.size(); ++at) {
        const QChar c = jobName[at];
        const bool safe = Ascii::isLetter(c) || Ascii::isDigit(c) || c == u'_' || c == u'.' || c == u'-';
        stem += safe ? c : QLatin1Char('_');
        if (c.isHighSurrogate() && at + 1 < jobName.size() && jobName[at + 1].isLowSurrogate())
            ++at;
    }
    return stem.isEmpty() || stem.startsWith(QLatin1Char('.')) ? QStringLiteral("job") + stem : stem;
}

// The job is written under a hidden temporary name first, so nobody sees half a document.
void writeWhole(QTemporaryFile &file, const QByteArray &bytes) {
    if (!file.open())
        throw IoError(QStringLiteral("cannot write a print job in %1: %2")
                          .arg(file.fileTemplate(), file.errorString()));
    const bool complete = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!complete || file.error() != QFileDevice::NoError)
        throw IoError(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

// Renaming never replaces an existing file, so two jobs cannot take the same number.
QString publish(const QString &partPath, const QDir &folder, const QString &stem) {
    for (int number = 1; number < 1000000; ++number) {
        const QString target =
            folder.filePath(QStringLiteral("%1-%2.pdf").arg(stem).arg(number, 4, 10, QLatin1Char('0')));
        if (!QFile::exists(target) && QFile::rename(partPath, target))
            return target;
    }
    throw IoError(QStringLiteral("no free file name for a print job in %1").arg(folder.path()));
}

} // namespace

FolderPrintBackend::FolderPrintBackend(QString folder)
    : m_folder(std::move(folder)) {}

QCoro::Task<QList<PrinterInfo>> FolderPrintBackend::listPrinters() {
    // The one printer is there only while jobs can be written into its folder, so the start-up
    // probe and the configuration check tell a folder that cannot be used before any order comes.
    const QFileInfo folder(m_folder);
    if (folder.exists() && !folder.isDir())
        throw IoError(QStringLiteral("cannot create the print folder %1: a file is in its place")
                          .arg(QDir::toNativeSeparators(m_folder)));
    if (folder.isDir() && !folder.isWritable())
        throw IoError(
            QStringLiteral("cannot write in the print folder %1").arg(QDir::toNativeSeparators(m_folder)));
    co_return QList<PrinterInfo>{{m_folder, QDir::toNativeSeparators(m_folder), true}};
}

QCoro::Task<> FolderPrintBackend::printPdf(QString printerId, QByteArray pdf, QString jobName, QSizeF) {
    // A file keeps the page size inside the document itself.
    const QDir folder(printerId);
    if (!folder.mkpath(QStringLiteral(".")))
        throw IoError(QStringLiteral("cannot create the print folder %1").arg(printerId));
    const QString stem = safeFileStem(jobName);
    QTemporaryFile part(folder.filePath(QStringLiteral(".job-XXXXXX.part")));
    writeWhole(part, pdf);
    publish(part.fileName(), folder, stem);
    co_return;
}

} // namespace tarvo
