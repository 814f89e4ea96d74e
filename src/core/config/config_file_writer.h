#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tarvo {

/// Changes single values of the installation settings file in place, for the settings page.
///
/// Every other line keeps its bytes: comments, blank lines, the order of the keys, the login
/// secret and line endings. A key the file already holds is changed where it stands (every time it
/// appears in its section, so the value read is the new one); a missing key goes at the end of its
/// section, a missing section at the end of the file. The file is replaced atomically, readable by
/// its owner only (it holds the login secret), and only when the result still reads as settings.
class ConfigFileWriter {
public:
    struct Value {
        QString section;
        QString key;
        QString text;
    };

    /// The file a change goes to: the one a start reads, or, when there is none, the first place a
    /// start looks (ConfigFileLocation), so that the next start reads it.
    [[nodiscard]] static QString target();

    /// `content` with each value set. Throws FormatError for a value a settings line cannot hold
    /// (a line break).
    [[nodiscard]] static QByteArray withValues(const QByteArray &content, const QList<Value> &values);

    /// Sets the values in the file at `path` (created when missing; a link is followed). Throws
    /// IoError or FormatError, naming the file; the file is then as it was.
    static void write(const QString &path, const QList<Value> &values);
};

} // namespace tarvo
