/*
 * Reads, replaces and appends to files given by path, and moves unusable ones aside; a failed
 * read, write or move is thrown as IoError through fail(). Both writers first make the parent
 * folder, then differ by platform: Qt's file classes on Windows, plain descriptors and errno
 * elsewhere. There a replacement is written to a temporary sibling, flushed, closed and only then
 * renamed over the target, while an append writes in place and truncates back on failure. No state
 * is kept between calls.
 */
#include "system/data_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "errors.h"

#ifdef Q_OS_WIN
#include <QSaveFile>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvo {
namespace {

[[noreturn]] void fail(const QString &what, const QString &path, const QString &reason) {
    throw IoError(QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path), reason));
}

// A folder made here holds the station's data (tokens among it): its owner alone may look in.
void ensureParentDirectory(const QString &path) {
    const QString dir = QFileInfo(path).absolutePath();
    // A folder that already exists keeps whatever permissions it has.
    if (QFileInfo::exists(dir))
        return;
    if (!QDir().mkpath(dir))
        fail(QStringLiteral("cannot create the folder of"), path, QStringLiteral("mkpath failed"));
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString nextFreeAsidePath(const QString &path) {
    QString candidate = path + QStringLiteral(".bad");
    // exists() follows links and is false for a dangling one, so the link test keeps that name
    // from being taken for free. With "a.bad" and "a.bad.2" present the result is "a.bad.3".
    for (int number = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++number)
        candidate = path + QStringLiteral(".bad.%1").arg(number);
    return candidate;
}

#ifndef Q_OS_WIN
// Call it straight after the failed call, before another one overwrites errno.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Owns a descriptor and closes it on every way out of the scope, also when fail() throws. Copies
// are barred because two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool closeChecked() {
        // Ownership is given up before close(), so the destructor does not close the number again
        // even when this close reports an error.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// write(2) may write less than asked (a full disk shows up exactly like that): loop and check.
bool writeAll(int fd, const QByteArray &content) {
    const char *data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            // A write of zero bytes sets no errno, so one is supplied for the message that
            // systemError() builds.
            errno = ENOSPC;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// A rename is a change to the folder, so the folder needs its own fsync to survive a power cut.
// Failures are ignored: the new content is already in place by then.
void syncDirectory(const QString &path) {
    Descriptor dir(
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

// A write cut short (a full disk) would leave half an entry, which a reader takes for a whole one
// ("999999" torn to "99"): the file is cut back to where it ended before.
void appendTo(int fd, const QString &path, const QByteArray &content) {
    struct stat before {};
    if (::fstat(fd, &before) != 0)
        fail(QStringLiteral("cannot append to"), path, systemError());
    if (writeAll(fd, content))
        return;
    // Taken before ftruncate(), which may change errno. If 2 of 7 bytes reached a file of 120, it
    // is cut back to 120.
    const QString reason = systemError();
    if (::ftruncate(fd, before.st_size) != 0)
        fail(QStringLiteral("cannot append to"), path,
             reason + QStringLiteral(" (and the torn entry could not be cut back)"));
    fail(QStringLiteral("cannot append to"), path, reason);
}
#endif

} // namespace

std::optional<QByteArray> DataFile::read(const QString &path) {
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read"), path, file.errorString());
    QByteArray content = file.readAll();
    // readAll() returns what it got even when reading broke off, so only the error state tells a
    // partial content from a whole one.
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("cannot read"), path, file.errorString());
    return content;
}

// When the rename is refused, a copy under the new name also counts as success; the original then
// still stands at `path`.
QString DataFile::keepAside(const QString &path) {
    const QString keptAs = nextFreeAsidePath(path);
    // QDir::rename moves a folder standing in the file's place as well as a file.
    if (!QDir().rename(path, keptAs) && !QFile::copy(path, keptAs))
        fail(QStringLiteral("cannot keep aside"), path, QStringLiteral("no copy could be made as ") + keptAs);
    return keptAs;
}

// The six wildcards stand for the six characters that mkstemp() puts in place of XXXXXX in
// replace().
QStringList DataFile::temporaryPatterns() {
    return {QStringLiteral("*.tmp-??????")};
}

int DataFile::removeLeftovers(const QString &folder, const QStringList &patterns) {
    const QDir dir(folder);
    int removed = 0;
    for (const QFileInfo &entry : dir.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System)) {
        // A file that cannot be deleted is passed over and not counted.
        if (QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}

#ifdef Q_OS_WIN

void DataFile::replace(const QString &path, const QByteArray &content, Access) {
    ensureParentDirectory(path);
    QSaveFile file(path);
    // Buffered QSaveFile reported success with an empty file on a full disk: write unbuffered and check.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(QStringLiteral("cannot write"), path, file.errorString());
    // Throwing before a successful commit() makes QSaveFile drop its temporary file, so the old
    // content stays.
    if (file.write(content) != content.size() || !file.commit())
        fail(QStringLiteral("cannot write"), path, file.errorString());
}

void DataFile::append(const QString &path, const QByteArray &content, Access) {
    ensureParentDirectory(path);
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Unbuffered))
        fail(QStringLiteral("cannot append to"), path, file.errorString());
    const qint64 before = file.size();
    if (file.write(content) != content.size()) {
        const QString reason = file.errorString();
        file.resize(before);
        fail(QStringLiteral("cannot append to"), path, reason);
    }
}

#else

void DataFile::replace(const QString &path, const QByteArray &content, Access access) {
    ensureParentDirectory(path);
    QByteArray temporary = QFile::encodeName(path) + ".tmp-XXXXXX";
    // mkstemp() writes the chosen name into `temporary`, which the unlink and the rename below
    // rely on. The file lies beside the target because rename() is atomic only within one file
    // system.
    Descriptor fd(::mkstemp(temporary.data()));
    if (fd.get() < 0)
        fail(QStringLiteral("cannot write"), path, systemError());
    const auto discard = [&](const QString &reason) {
        ::unlink(temporary.constData());
        fail(QStringLiteral("cannot write"), path, reason);
    };
    const mode_t mode = access == Access::OwnerOnly ? 0600 : 0644;
    // The order matters: the content must be on disk before the rename, or a crash could leave the
    // new name with missing data. The chain stops at the first failure, so errno still belongs to
    // it when discard() gets its text, ahead of the unlink.
    if (::fchmod(fd.get(), mode) != 0 || !writeAll(fd.get(), content) || ::fsync(fd.get()) != 0 ||
        !fd.closeChecked())
        discard(systemError());
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        discard(systemError());
    syncDirectory(path);
}

void DataFile::append(const QString &path, const QByteArray &content, Access access) {
    ensureParentDirectory(path);
    const mode_t mode = access == Access::OwnerOnly ? 0600 : 0644;
    Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode));
    if (fd.get() < 0)
        fail(QStringLiteral("cannot append to"), path, systemError());
    // A file made before it was kept private is narrowed the first time it is written again.
    struct stat status {};
    // The mode given to open() counts only for a file it creates. Here 0644 & 077 is 044, so an
    // existing file is narrowed; 0600 gives 0 and is left alone.
    if (access == Access::OwnerOnly && ::fstat(fd.get(), &status) == 0 && (status.st_mode & 077) != 0)
        ::fchmod(fd.get(), 0600);
    appendTo(fd.get(), path, content);
}

#endif

} // namespace tarvo
