/*
 * Reads, replaces and appends to files, through Qt on Windows and through POSIX calls elsewhere.
 * Writers create the parent folder first, and failures leave as an IoError thrown by fail().
 * replace() fills a temporary file and then moves it over the target, so a failed write leaves the
 * old content in place. appendOrCreate() chooses between its two texts by whether its own open
 * created the file.
 */
#include "services/data_file.h"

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

void ensureParentDirectory(const QString &path) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        fail(QStringLiteral("cannot create the folder of"), path, QStringLiteral("mkpath failed"));
}

#ifndef Q_OS_WIN
// Reads errno, so call it before any other system call can change the value.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Owns one file descriptor and closes it on each way out, including when fail() throws. Copying is
// disabled because two owners would close the same number twice.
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
        const int fd = m_fd;
        // Cleared before closing, so the destructor does not close the number again; by then it
        // might belong to another file. The result matters because some write errors only show up
        // at close.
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
            // A signal interrupted the call before any byte was written, so the same bytes are
            // tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            // A write of 0 bytes sets no errno; setting one gives systemError() a reason to
            // report, and returning keeps the loop from spinning.
            errno = ENOSPC;
            return false;
        }
        // If 4 of 10 bytes were written, the next round starts at byte 4 with 6 left.
        data += written;
        left -= written;
    }
    return true;
}

// The rename itself survives a power cut only once the folder is synced. This is best effort: the
// new file is already in place, so errors are ignored.
void syncDirectory(const QString &path) {
    Descriptor dir(
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

void appendTo(int fd, const QString &path, const QByteArray &content) {
    if (!writeAll(fd, content))
        fail(QStringLiteral("cannot append to"), path, systemError());
}
#endif

} // namespace

// A missing file gives nullopt, while an existing empty one gives an empty array, so callers can
// tell them apart.
std::optional<QByteArray> DataFile::read(const QString &path) {
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read"), path, file.errorString());
    QByteArray content = file.readAll();
    // readAll() returns whatever it got, without signalling an error, so only this check tells a
    // broken read from a complete one.
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("cannot read"), path, file.errorString());
    return content;
}

QString DataFile::keepAside(const QString &path) {
    const QString keptAs = path + QStringLiteral(".bad");
    // QFile::rename() and QFile::copy() refuse to overwrite, so an earlier kept file has to go
    // first; only the latest is kept.
    QFile::remove(keptAs);
    // If the rename fails, a copy is enough, and the original then stays at its path.
    if (!QFile::rename(path, keptAs) && !QFile::copy(path, keptAs))
        fail(QStringLiteral("cannot keep aside"), path, QStringLiteral("no copy could be made as ") + keptAs);
    return keptAs;
}

#ifdef Q_OS_WIN

void DataFile::replace(const QString &path, const QByteArray &content, Access) {
    ensureParentDirectory(path);
    QSaveFile file(path);
    // Buffered QSaveFile reported success with an empty file on a full disk: write unbuffered and check.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(QStringLiteral("cannot write"), path, file.errorString());
    // A short write skips commit(), and QSaveFile then drops its temporary file and leaves the
    // target as it was.
    if (file.write(content) != content.size() || !file.commit())
        fail(QStringLiteral("cannot write"), path, file.errorString());
}

void DataFile::append(const QString &path, const QByteArray &content, Access) {
    ensureParentDirectory(path);
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Unbuffered) || file.write(content) != content.size())
        fail(QStringLiteral("cannot append to"), path, file.errorString());
}

void DataFile::appendOrCreate(const QString &path, const QByteArray &whenCreated,
                              const QByteArray &whenExisting) {
    ensureParentDirectory(path);
    QFile file(path);
    // NewOnly makes the open fail if the file exists. Any failure here leads to append(), which
    // reports its own error if it cannot open the file either.
    if (file.open(QIODevice::NewOnly | QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (file.write(whenCreated) != whenCreated.size())
            fail(QStringLiteral("cannot write"), path, file.errorString());
        return;
    }
    append(path, whenExisting);
}

#else

void DataFile::replace(const QString &path, const QByteArray &content, Access access) {
    ensureParentDirectory(path);
    // The temporary file sits beside the target because rename() cannot cross file systems.
    // mkstemp() writes the chosen name into this array, which is then used for the rename or the
    // removal.
    QByteArray temporary = QFile::encodeName(path) + ".tmp-XXXXXX";
    Descriptor fd(::mkstemp(temporary.data()));
    if (fd.get() < 0)
        fail(QStringLiteral("cannot write"), path, systemError());
    // Callers evaluate systemError() for the argument, so the unlink cannot replace the error
    // being reported.
    const auto discard = [&](const QString &reason) {
        ::unlink(temporary.constData());
        fail(QStringLiteral("cannot write"), path, reason);
    };
    const mode_t mode = access == Access::OwnerOnly ? 0600 : 0644;
    // mkstemp() creates the file for its owner alone, and fchmod() sets the exact mode regardless
    // of the umask. The content is synced before the rename; otherwise a crash could leave the
    // final name on incomplete data.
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
    // The mode counts only when this call creates the file; an existing one keeps its permissions.
    Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode));
    if (fd.get() < 0)
        fail(QStringLiteral("cannot append to"), path, systemError());
    appendTo(fd.get(), path, content);
}

void DataFile::appendOrCreate(const QString &path, const QByteArray &whenCreated,
                              const QByteArray &whenExisting) {
    ensureParentDirectory(path);
    const QByteArray name = QFile::encodeName(path);
    // With O_EXCL, only one of several competing callers creates the file; the others get EEXIST
    // and go on to append.
    Descriptor created(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (created.get() >= 0) {
        appendTo(created.get(), path, whenCreated);
        return;
    }
    if (errno != EEXIST)
        fail(QStringLiteral("cannot create"), path, systemError());
    // O_CREAT is left out on purpose: if the file vanished in between, this fails instead of
    // starting a new file with the text meant for an existing one.
    Descriptor existing(::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (existing.get() < 0)
        fail(QStringLiteral("cannot append to"), path, systemError());
    appendTo(existing.get(), path, whenExisting);
}

#endif

} // namespace tarvo
