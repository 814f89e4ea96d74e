#include "storage/remembered_file.h"

#include <mutex>

#include <QFile>
#include <QHash>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace tarvo {
namespace {

struct Stamp {
    qint64 inode = -1;
    qint64 size = -1;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    bool operator==(const Stamp &) const = default;
};

struct Kept {
    Stamp stamp;
    std::optional<QString> text;
};

std::mutex &lock() {
    static std::mutex mutex;
    return mutex;
}

QHash<QString, Kept> &kept() {
    static QHash<QString, Kept> files;
    return files;
}

// None where the file cannot be looked at: it is then read every time.
std::optional<Stamp> stampOf(const QString &path) {
#if defined(Q_OS_UNIX)
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Stamp{qint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
                 qint64(info.st_mtim.tv_nsec)};
#else
    Q_UNUSED(path);
    return std::nullopt;
#endif
}

} // namespace

std::optional<QString> RememberedFile::text(const QString &path, const Reader &read) {
    const std::optional<Stamp> stamp = stampOf(path);
    if (!stamp)
        return read();
    {
        const std::lock_guard guard(lock());
        const auto it = kept().constFind(path);
        if (it != kept().cend() && it->stamp == *stamp)
            return it->text;
    }
    std::optional<QString> text = read();
    // Kept only when the file is still the one looked at: a write in between is read next time.
    if (stampOf(path) == stamp) {
        const std::lock_guard guard(lock());
        kept().insert(path, {*stamp, text});
    }
    return text;
}

void RememberedFile::forget(const QString &path) {
    const std::lock_guard guard(lock());
    kept().remove(path);
}

} // namespace tarvo
