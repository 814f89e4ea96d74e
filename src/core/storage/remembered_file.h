#pragma once

#include <functional>
#include <optional>

#include <QString>

namespace tarvo {

/// A small file's text kept in memory while the file stays as it was: every poll asks for the
/// register of servers, and a look at the file's inode, size and time costs one system call where
/// reading it costs seven. A file replaced or edited (by hand too) is read again.
class RememberedFile {
public:
    using Reader = std::function<std::optional<QString>()>;

    /// The text of `path`, from memory when the file is unchanged since `read` last gave it.
    [[nodiscard]] static std::optional<QString> text(const QString &path, const Reader &read);
    /// Forgets `path`'s text: the next text() reads it.
    static void forget(const QString &path);
};

} // namespace tarvo
