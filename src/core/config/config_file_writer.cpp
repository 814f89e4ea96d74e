#include "config/config_file_writer.h"

#include <optional>

#include <QFileInfo>

#include "config/config_file_location.h"
#include "config/station_config.h"
#include "errors.h"
#include "system/data_file.h"

namespace tarvo {
namespace {

// One line of the file as StationConfig's reader sees it; the bytes stay as they were.
struct Line {
    QByteArray bytes;               ///< without its '\n', with a '\r' it may end with
    std::optional<QString> section; ///< set on a section header
    QString key;                    ///< set on a key line
};

QList<Line> linesOf(const QByteArray &content) {
    QList<Line> lines;
    for (const QByteArray &bytes : content.split('\n')) {
        Line line{bytes, std::nullopt, QString()};
        const QString text = QString::fromUtf8(bytes).trimmed();
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
            line.section = text.mid(1, text.size() - 2).trimmed();
        } else if (!text.startsWith(QLatin1Char(';')) && !text.startsWith(QLatin1Char('#'))) {
            const qsizetype equals = text.indexOf(QLatin1Char('='));
            if (equals > 0)
                line.key = text.left(equals).trimmed();
        }
        lines.append(line);
    }
    return lines;
}

// The reader trims a value and takes off one pair of quotes: a value that would lose something to
// either is written quoted.
QByteArray valueText(const QString &value) {
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        throw FormatError(QStringLiteral("installation settings: a value cannot hold a line break"));
    const bool quoted =
        value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
    if (quoted || value != value.trimmed())
        return '"' + value.toUtf8() + '"';
    return value.toUtf8();
}

QByteArray keyLine(const ConfigFileWriter::Value &value, bool crlf) {
    return value.key.toUtf8() + " = " + valueText(value.text) + (crlf ? "\r" : "");
}

// Sets one value: in place wherever its section holds the key, else after the section's last
// setting, else in a new section at the end.
void setValue(QList<Line> &lines, const ConfigFileWriter::Value &value, bool crlf) {
    QString section;
    bool found = false;
    qsizetype lastInSection = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Line &line = lines[i];
        if (line.section) {
            section = *line.section;
            if (section == value.section)
                lastInSection = i;
            continue;
        }
        if (section != value.section || line.key.isEmpty())
            continue;
        lastInSection = i;
        if (line.key != value.key)
            continue;
        // What stands before the '=' stays: the key's spelling and its indent.
        const qsizetype equals = line.bytes.indexOf('=');
        const bool ownCr = line.bytes.endsWith('\r');
        line.bytes = line.bytes.left(equals + 1) + ' ' + valueText(value.text) + (ownCr ? "\r" : "");
        found = true;
    }
    if (found)
        return;
    const Line added{keyLine(value, crlf), std::nullopt, value.key};
    if (lastInSection >= 0) {
        lines.insert(lastInSection + 1, added);
        return;
    }
    // The file ends with a line feed, which leaves an empty last line; the new section goes before it,
    // set apart from the settings above by a blank line.
    if (lines.isEmpty() || !lines.last().bytes.isEmpty())
        lines.append(Line{});
    const QByteArray end = crlf ? "\r" : "";
    if (lines.size() > 1 && !lines.at(lines.size() - 2).bytes.trimmed().isEmpty())
        lines.insert(lines.size() - 1, Line{end, std::nullopt, QString()});
    lines.insert(lines.size() - 1, Line{'[' + value.section.toUtf8() + ']' + end, value.section, QString()});
    lines.insert(lines.size() - 1, added);
}

} // namespace

QString ConfigFileWriter::target() {
    const ConfigFileLocation location = ConfigFileLocation::find();
    return location.path().isEmpty() ? location.places().value(0) : location.path();
}

QByteArray ConfigFileWriter::withValues(const QByteArray &content, const QList<Value> &values) {
    QList<Line> lines = linesOf(content);
    const bool crlf = content.contains("\r\n");
    for (const Value &value : values)
        setValue(lines, value, crlf);
    QByteArrayList bytes;
    for (const Line &line : std::as_const(lines))
        bytes.append(line.bytes);
    return bytes.join('\n');
}

void ConfigFileWriter::write(const QString &path, const QList<Value> &values) {
    // A link stays a link: its target is what changes.
    const QFileInfo info(path);
    const QString file = info.isSymLink() ? info.symLinkTarget() : path;
    QByteArray changed;
    try {
        changed = withValues(DataFile::read(file).value_or(QByteArray()), values);
        // Never leave a file that the next start would refuse.
        std::ignore = StationConfig::fromIniText(QString::fromUtf8(changed));
    } catch (const FormatError &error) {
        throw FormatError(error.text().replace(QStringLiteral("installation settings:"),
                                               QStringLiteral("installation settings %1:").arg(file)));
    }
    DataFile::replace(file, changed, DataFile::Access::OwnerOnly);
}

} // namespace tarvo
