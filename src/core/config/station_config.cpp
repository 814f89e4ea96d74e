/*
 * Turns the INI text of the installation settings into a StationConfig and holds the one the
 * process runs with. load() finds the file, fromFile() reads it, and fromIniText() has parseIni()
 * flatten it into a hash keyed "section/key", from which small readers pick, check and convert the
 * values. A refused value ends the whole read with a FormatError, so no half-filled configuration
 * gets out. Order counts: the backend is settled before the checks that depend on it. current()
 * loads on first use and shares one stored object with setCurrent() and reloadLogin().
 */
#include "config/station_config.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QSysInfo>

#include "config/config_file_location.h"
#include "errors.h"
#include "models/printer_device.h"
#include "models/time_span.h"

namespace tarvo {
namespace {

using IniValues = QHash<QString, QString>; // "section/key" -> value

// Takes off one pair of quotes, so that a value can keep outer spaces or quotes of its own: `" a
// "` gives ` a `, and `""x""` gives `"x"`. The length check keeps a lone `"` as it is.
// ConfigFileWriter quotes values by the same rule, so the two must change together.
QString unquote(const QString &value) {
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

// Used by badLine() alone, to decide which key names an error message may show. It does not limit
// what parseIni() accepts; a new setting left out here still reads, but its broken lines are
// reported by number only.
const QStringList knownKeys = {
    QStringLiteral("name"),
    QStringLiteral("secret"),
    QStringLiteral("defaultBaseUrl"),
    QStringLiteral("caFile"),
    QStringLiteral("transferTimeoutMs"),
    QStringLiteral("deadlineMs"),
    QStringLiteral("maxReplyBytes"),
    QStringLiteral("backend"),
    QStringLiteral("folder"),
    QStringLiteral("device"),
    QStringLiteral("widthDots"),
    QStringLiteral("pollIntervalMs"),
    QStringLiteral("presenceMs"),
    QStringLiteral("database"),
    QStringLiteral("station"),
    QStringLiteral("keepDays"),
    QStringLiteral("reprintMark"),
    QStringLiteral("sound"),
    QStringLiteral("volume"),
    QStringLiteral("escalateAfterMinutes"),
    QStringLiteral("autoAccept"),
    QStringLiteral("kind"),
    QStringLiteral("queue"),
    QStringLiteral("paper"),
    QStringLiteral("copies"),
    QStringLiteral("only"),
    QStringLiteral("except"),
};

// A line without "=" is named by its number, and by its key only when it starts with one of ours
// ("secret: ..."): whatever else it holds may be a secret typed in the wrong place.
[[noreturn]] void badLine(int number, const QString &line) {
    QString key;
    for (const QString &known : knownKeys) {
        // The character after the key must end the word: "volume 80" is reported with the key
        // volume, "volumes 80" by its number only.
        if (line.startsWith(known) &&
            (line.size() == known.size() || !line.at(known.size()).isLetterOrNumber()))
            key = known;
    }
    throw FormatError(
        key.isEmpty()
            ? QStringLiteral("installation settings: line %1 has no '='").arg(number)
            : QStringLiteral("installation settings: line %1 (key %2) has no '='").arg(number).arg(key));
}

// A deliberately small INI reader: QSettings would turn a secret holding a comma into a list.
// `sections`, when given, gets each section's name once, in the order the text names them.
IniValues parseIni(const QString &text, QStringList *sections = nullptr) {
    IniValues values;
    QString section;
    int number = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Counted before blank lines and comments are skipped, so the number in an error matches
        // the line in the file.
        ++number;
        // Trimming also drops the '\r' of a CRLF file, which splitting at '\n' leaves behind.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        // Both brackets are needed. A header that lost one, such as "[alert", is taken for a
        // setting and refused for want of an '='.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (sections && !sections->contains(section))
                sections->append(section);
            continue;
        }
        // The first '=' divides the line, so a secret may hold more of them: "secret=a=b" gives
        // "a=b". At index 0 there is no key, and the line is refused too.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            badLine(number, line);
        const QString key = line.left(equals).trimmed();
        // A key given twice in a section keeps its last value, since insert() replaces. Trimming
        // comes before unquoting, or quoted outer spaces would be lost. There are no trailing
        // comments: in "volume = 80 ; loud" everything after the '=' is the value.
        values.insert(section + QLatin1Char('/') + key, unquote(line.mid(equals + 1).trimmed()));
    }
    return values;
}

// Only a missing key gives the fallback. A key left empty is refused, unlike in numberIn(), and so
// are 0, "1.5" and a number too large for 64 bits. There is no upper limit, so a caller that
// narrows the result must bound it first.
qint64 positiveNumber(const IniValues &values, const QString &key, qint64 fallback) {
    const auto it = values.find(key);
    if (it == values.end())
        return fallback;
    bool ok = false;
    const qint64 number = it->toLongLong(&ok);
    if (!ok || number <= 0)
        throw FormatError(
            QStringLiteral("installation settings: %1 must be a positive whole number").arg(key));
    return number;
}

// The device is read whatever the backend, so a typing error shows before anyone switches to it.
void readEscPos(const IniValues &values, StationConfig &config) {
    // Trimmed once more, because quotes can bring outer spaces past parseIni(). The parse below
    // serves only as a check; the text itself is what is kept.
    config.printDevice = values.value(QStringLiteral("printing/device")).trimmed();
    if (!config.printDevice.isEmpty())
        std::ignore = PrinterDevice::parse(config.printDevice);
    else if (config.printBackend == StationConfig::PrintBackendKind::EscPos)
        throw FormatError(QStringLiteral("installation settings: printing/device must be set for the "
                                         "escpos backend (tcp://HOST:9100 or a device file)"));
    // Left empty, as the example file has it: the page format decides.
    const QString widthKey = QStringLiteral("printing/widthDots");
    // An empty value must not reach positiveNumber(), which would refuse it. The 0 used instead
    // passes the check below, as 0 % 8 is 0, while a typed 0 is refused. 576 passes (72 * 8); 580
    // leaves a remainder of 4 and fails.
    const qint64 dots = values.value(widthKey).isEmpty() ? 0 : positiveNumber(values, widthKey, 0);
    if (dots % 8 != 0 || dots > PrinterDevice::maxWidthDots)
        throw FormatError(QStringLiteral("installation settings: printing/widthDots must be a multiple of 8 "
                                         "from 8 to %1")
                              .arg(PrinterDevice::maxWidthDots));
    config.printWidthDots = static_cast<int>(dots);
}

// A missing or empty value gives the fallback, and case does not matter. Any other word, "1" and
// "0" included, is an error rather than a silent default.
bool yesOrNo(const IniValues &values, const QString &key, bool fallback) {
    const QString word = values.value(key).trimmed().toLower();
    if (word.isEmpty())
        return fallback;
    if (word == QLatin1String("yes") || word == QLatin1String("true") || word == QLatin1String("on"))
        return true;
    if (word == QLatin1String("no") || word == QLatin1String("false") || word == QLatin1String("off"))
        return false;
    throw FormatError(QStringLiteral("installation settings: %1 must be yes or no").arg(key));
}

// Both bounds are allowed values, and an empty value counts as not given. The fallback is returned
// without a range check, so the caller must pass a fitting one.
qint64 numberIn(const IniValues &values, const QString &key, qint64 fallback, qint64 low, qint64 high) {
    const QString text = values.value(key).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < low || number > high)
        throw FormatError(QStringLiteral("installation settings: %1 must be a whole number from %2 to %3")
                              .arg(key)
                              .arg(low)
                              .arg(high));
    return number;
}

// The sound is kept as written, a bundled name or a path; whether such a file exists is not
// checked here. AlertSounds::fileOf() tells the two apart.
void readAlert(const IniValues &values, StationConfig &config) {
    const QString sound = values.value(QStringLiteral("alert/sound")).trimmed();
    if (!sound.isEmpty())
        config.alertSound = sound;
    // The range starts at 1, so a volume of 0 is refused rather than read as a silent alert.
    config.alertVolume =
        static_cast<int>(numberIn(values, QStringLiteral("alert/volume"), config.alertVolume, 1, 100));
    // Accepts 0 to 1440 minutes, which is one day.
    config.escalateAfter = std::chrono::minutes(numberIn(values, QStringLiteral("alert/escalateAfterMinutes"),
                                                         config.escalateAfter.count(), 0, 24 * 60));
}

// "off", "on" (the time ordered for) or the minutes of one of the manual accept's spans.
void readAutoAccept(const IniValues &values, StationConfig &config) {
    const QString key = QStringLiteral("orders/autoAccept");
    const QString text = values.value(key).trimmed();
    bool ok = false;
    const int minutes = text.toInt(&ok);
    // Text that is not a number goes to yesOrNo(), where an empty value means off. A plain "0" is
    // a number, so it is not read as "off" but has to match a span like any other. On this path
    // autoAcceptSpan keeps its default.
    if (!ok) {
        config.autoAccept = yesOrNo(values, key, false);
        return;
    }
    // Gathered while searching, so that the error can list every span when none matches.
    QStringList allowed;
    for (const TimeSpanModel &span : TimeSpanModel::all()) {
        const auto spanMinutes = std::chrono::duration_cast<std::chrono::minutes>(span.duration);
        allowed.append(QString::number(spanMinutes.count()));
        if (spanMinutes.count() == minutes) {
            config.autoAccept = true;
            config.autoAcceptSpan = spanMinutes;
            return;
        }
    }
    throw FormatError(QStringLiteral("installation settings: %1 must be off, on or one of the minutes %2")
                          .arg(key, allowed.join(QStringLiteral(", "))));
}

// The dot belongs to the prefix: "[printer.Bar]" defines the printer "Bar", while "[printer]" and
// "[printers]" define none.
const QString printerPrefix = QStringLiteral("printer.");

// The only keys a [printer.NAME] section may hold; readPrinter() refuses the rest. A new printer
// key must be added here before it can be used, and to knownKeys for badLine() to name it.
const QStringList printerKeys = {
    QStringLiteral("kind"),      QStringLiteral("backend"), QStringLiteral("queue"),
    QStringLiteral("folder"),    QStringLiteral("device"),  QStringLiteral("paper"),
    QStringLiteral("widthDots"), QStringLiteral("copies"),  QStringLiteral("only"),
    QStringLiteral("except"),
};

// Joins the two texts without a separator, so `what` brings its own: "/" before a key, or a space
// or colon before a sentence. "printer.Bar" with "/paper must be 80mm or 52mm" reads
// "printer.Bar/paper must be 80mm or 52mm".
[[noreturn]] void badPrinter(const QString &section, const QString &what) {
    throw FormatError(QStringLiteral("installation settings: %1%2").arg(section, what));
}

// Keys left empty, as an example file has them, count as not given.
QString givenValue(const IniValues &values, const QString &section, const QString &key) {
    return values.value(section + QLatin1Char('/') + key).trimmed();
}

// Where the printer prints: the backend named, or the one its destination key implies.
void readDestination(const IniValues &values, const QString &section, PrinterDefinition &printer) {
    using Backend = PrinterDefinition::Backend;
    printer.queue = givenValue(values, section, QStringLiteral("queue"));
    printer.folder = givenValue(values, section, QStringLiteral("folder"));
    printer.device = givenValue(values, section, QStringLiteral("device"));
    const int destinations =
        int(!printer.queue.isEmpty()) + int(!printer.folder.isEmpty()) + int(!printer.device.isEmpty());
    // Refused even when backend names one of them. With at most one destination left, the choice
    // of an implied backend below cannot be ambiguous.
    if (destinations > 1)
        badPrinter(section, QStringLiteral(" names more than one of queue, folder and device"));
    const QString backend = givenValue(values, section, QStringLiteral("backend")).toLower();
    if (backend.isEmpty() && destinations == 0)
        badPrinter(section, QStringLiteral(" has no destination: set backend = cups (the default printer), "
                                           "queue (a CUPS printer), folder or device (ESC/POS)"));
    // A named backend decides by itself; a destination key implies one only while backend is
    // empty. So "queue = Bar" alone means cups, and "backend = cups" alone means the default
    // printer.
    if (backend == QLatin1String("cups") || (backend.isEmpty() && !printer.queue.isEmpty()))
        printer.backend = Backend::Cups;
    else if (backend == QLatin1String("folder") || (backend.isEmpty() && !printer.folder.isEmpty()))
        printer.backend = Backend::Folder;
    else if (backend == QLatin1String("escpos") || (backend.isEmpty() && !printer.device.isEmpty()))
        printer.backend = Backend::EscPos;
    else
        badPrinter(section, QStringLiteral("/backend must be cups, folder or escpos"));
    // An implied backend fits by its nature; this catches a named one beside a foreign key, such
    // as backend = cups with folder set.
    const bool fits =
        (printer.backend == Backend::Cups && printer.folder.isEmpty() && printer.device.isEmpty()) ||
        (printer.backend == Backend::Folder && printer.queue.isEmpty() && printer.device.isEmpty()) ||
        (printer.backend == Backend::EscPos && printer.queue.isEmpty() && printer.folder.isEmpty());
    if (!fits)
        badPrinter(section, QStringLiteral(": queue is for cups, folder for folder and device for escpos"));
    // Reached when the backend is named without its destination. Cups is left out, since it may go
    // without a queue.
    if (printer.backend == Backend::Folder && printer.folder.isEmpty())
        badPrinter(section, QStringLiteral(" has no destination: set folder for the folder backend"));
    if (printer.backend == Backend::EscPos && printer.device.isEmpty())
        badPrinter(section, QStringLiteral(" has no destination: set device for the escpos backend "
                                           "(tcp://HOST:9100 or a device file)"));
    if (!printer.device.isEmpty()) {
        try {
            std::ignore = PrinterDevice::parse(printer.device);
        } catch (const FormatError &error) {
            // The parser's message speaks of printing/device, the key of the [printing] section.
            // The swap points to this printer's own key instead, such as "printer.Bar/device".
            throw FormatError(
                error.text().replace(QStringLiteral("printing/device"), section + QStringLiteral("/device")));
        }
    }
}

// Needs printer.backend, so readDestination() must have run. Without a paper setting pageFormat is
// left alone, which readKindAndItems() relies on for its kitchen default.
void readPaper(const IniValues &values, const QString &section, PrinterDefinition &printer) {
    const QString paper = givenValue(values, section, QStringLiteral("paper")).toLower();
    if (paper == QLatin1String("80mm"))
        printer.pageFormat = QStringLiteral("Page size 80mm");
    else if (paper == QLatin1String("52mm"))
        printer.pageFormat = QStringLiteral("Page size 52mm");
    else if (!paper.isEmpty())
        badPrinter(section, QStringLiteral("/paper must be 80mm or 52mm"));
    const QString width = givenValue(values, section, QStringLiteral("widthDots"));
    if (width.isEmpty())
        return;
    if (printer.backend != PrinterDefinition::Backend::EscPos)
        badPrinter(section, QStringLiteral("/widthDots is for escpos printers; set paper for the others"));
    bool ok = false;
    const int dots = width.toInt(&ok);
    if (!ok || dots <= 0 || dots % 8 != 0 || dots > PrinterDevice::maxWidthDots)
        badPrinter(section,
                   QStringLiteral("/widthDots must be a multiple of 8 from 8 to %1 (576 for an 80 mm "
                                  "roll, 384 for 58 mm)")
                       .arg(PrinterDevice::maxWidthDots));
    printer.widthDots = dots;
}

// Runs after readPaper(): a kitchen printer gets the 80mm format only where no paper was chosen,
// and run earlier this would hide that choice.
void readKindAndItems(const IniValues &values, const QString &section, PrinterDefinition &printer) {
    const QString kind = givenValue(values, section, QStringLiteral("kind")).toLower();
    if (kind == QLatin1String("kitchen"))
        printer.kind = PrinterDefinition::Kind::Kitchen;
    else if (kind.isEmpty() || kind == QLatin1String("receipt"))
        printer.kind = PrinterDefinition::Kind::Receipt;
    else
        badPrinter(section, QStringLiteral("/kind must be receipt or kitchen"));
    const QString copies = givenValue(values, section, QStringLiteral("copies"));
    if (!copies.isEmpty()) {
        bool ok = false;
        const int count = copies.toInt(&ok);
        if (!ok || count < 1 || count > 9)
            badPrinter(section, QStringLiteral("/copies must be a whole number from 1 to 9"));
        // Without a copies setting a kitchen printer gets 1, and a receipt printer keeps the
        // default of PrinterDefinition.
        printer.copies = count;
    } else if (printer.kind == PrinterDefinition::Kind::Kitchen) {
        printer.copies = 1;
    }
    if (printer.kind == PrinterDefinition::Kind::Kitchen && printer.pageFormat.isEmpty())
        printer.pageFormat = QStringLiteral("Page size 80mm");
    // A list without words counts as not set, so an empty "only =" beside a filled "except =" is
    // accepted. With both empty the printer keeps its default item filter.
    const QStringList only = ItemFilter::wordsOf(values.value(section + QStringLiteral("/only")));
    const QStringList except = ItemFilter::wordsOf(values.value(section + QStringLiteral("/except")));
    if (!only.isEmpty() && !except.isEmpty())
        badPrinter(section, QStringLiteral(" sets both only and except: a printer takes one of them"));
    if ((!only.isEmpty() || !except.isEmpty()) && printer.kind == PrinterDefinition::Kind::Receipt)
        badPrinter(section, QStringLiteral(": only and except are for kitchen tickets; a customer receipt "
                                           "shows the whole order"));
    if (!only.isEmpty())
        printer.items = {ItemFilter::Mode::Only, only};
    else if (!except.isEmpty())
        printer.items = {ItemFilter::Mode::AllBut, except};
}

PrinterDefinition readPrinter(const IniValues &values, const QString &section) {
    // A misspelt key in a printer section stops the read, whereas unknown keys in other sections
    // pass unnoticed. The '/' in the comparison keeps the keys of "printer.Bar2" out of the check
    // for "printer.Bar". The hash has no order, so of several wrong keys any one may be reported.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString key = it.key().mid(section.size() + 1);
        if (it.key().startsWith(section + QLatin1Char('/')) && !printerKeys.contains(key))
            badPrinter(section, QStringLiteral("/%1 is not a printer setting (%2)")
                                    .arg(key, printerKeys.join(QStringLiteral(", "))));
    }
    PrinterDefinition printer;
    // Cutting by length works however the prefix is capitalised. For "[printer.]" nothing is left,
    // which is refused.
    printer.name = section.mid(printerPrefix.size()).trimmed();
    if (printer.name.isEmpty())
        throw FormatError(QStringLiteral("installation settings: a [printer.NAME] group needs its name"));
    // These three run in this order: paper checks the backend, and the kitchen defaults look at
    // the paper.
    readDestination(values, section, printer);
    readPaper(values, section, printer);
    readKindAndItems(values, section, printer);
    return printer;
}

// Goes by the list of section names because the hash keeps neither their order nor a section
// without keys. An empty [printer.Bar] is therefore still seen, and refused for having no
// destination. A section that appears twice is listed once, with its keys merged.
QList<PrinterDefinition> readPrinters(const IniValues &values, const QStringList &sections) {
    QList<PrinterDefinition> printers;
    for (const QString &section : sections) {
        if (!section.startsWith(printerPrefix, Qt::CaseInsensitive))
            continue;
        PrinterDefinition printer = readPrinter(values, section);
        for (const PrinterDefinition &earlier : printers) {
            // Tickets say "also at: Bar": two printers a person cannot tell apart are one mistake.
            if (earlier.name.compare(printer.name, Qt::CaseInsensitive) == 0)
                throw FormatError(
                    QStringLiteral("installation settings: the printers %1 and %2 have the same "
                                   "name")
                        .arg(earlier.name, printer.name));
        }
        printers.append(printer);
    }
    return printers;
}

// The one configuration of the process, empty until current() or setCurrent() fills it. Returning
// a reference lets both work on the same object.
std::optional<StationConfig> &processConfig() {
    static std::optional<StationConfig> config;
    return config;
}

} // namespace

QString StationConfig::configFilePath() {
    return ConfigFileLocation::find().path();
}

// When no settings file is found the path is empty, and fromFile() then returns the defaults.
StationConfig StationConfig::load() {
    return fromFile(configFilePath());
}

StationConfig StationConfig::fromFile(const QString &path) {
    QFile file(path);
    // A missing file means the defaults, but one that exists and cannot be opened is an error:
    // running on defaults would hide the settings someone made.
    if (!file.exists())
        return StationConfig{};
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(
            QStringLiteral("cannot read installation settings %1: %2").arg(path, file.errorString()));
    try {
        return fromIniText(QString::fromUtf8(file.readAll()));
    } catch (const FormatError &error) {
        // Name the file; the message itself never carries a value.
        throw FormatError(error.text().replace(QStringLiteral("installation settings:"),
                                               QStringLiteral("installation settings %1:").arg(path)));
    }
}

QString StationConfig::exposureWarning(const QString &path) {
#ifdef Q_OS_WIN
    Q_UNUSED(path)
    return {};
#else
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // Either read bit is enough: mode 0640 gives the warning, 0600 does not. For a link the
    // target's permissions count.
    const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther;
    if ((info.permissions() & others) == 0)
        return {};
    return QStringLiteral(
               "The installation settings %1 can be read by other users of this computer; it holds "
               "the login secret. Make it readable by the station's user only (chmod 600).")
        .arg(path);
#endif
}

// Throws at the first value it refuses. ConfigFileWriter::write() also runs new text through here
// before it replaces the file, so a stricter check here also stops the settings page from saving a
// file that breaks it.
StationConfig StationConfig::fromIniText(const QString &text) {
    QStringList sections;
    const IniValues values = parseIni(text, &sections);
    StationConfig config;
    // The fallback applies only to a missing key; "name =" with nothing after it sets an empty
    // name.
    config.loginName = values.value(QStringLiteral("login/name"), config.loginName);
    config.loginSecret = values.value(QStringLiteral("login/secret"), config.loginSecret);
    config.defaultBaseUrl = values.value(QStringLiteral("server/defaultBaseUrl"), config.defaultBaseUrl);
    config.caFile = values.value(QStringLiteral("server/caFile"), config.caFile);
    config.transferTimeout = std::chrono::milliseconds(
        positiveNumber(values, QStringLiteral("network/transferTimeoutMs"), config.transferTimeout.count()));
    config.requestDeadline = std::chrono::milliseconds(
        positiveNumber(values, QStringLiteral("network/deadlineMs"), config.requestDeadline.count()));
    config.maxReplyBytes =
        positiveNumber(values, QStringLiteral("network/maxReplyBytes"), config.maxReplyBytes);
    config.pollInterval = std::chrono::milliseconds(
        positiveNumber(values, QStringLiteral("orders/pollIntervalMs"), config.pollInterval.count()));
    config.operatorPresence = std::chrono::milliseconds(
        positiveNumber(values, QStringLiteral("orders/presenceMs"), config.operatorPresence.count()));

    // A missing key means cups, but one left empty matches none of the three words and is refused.
    const QString backend =
        values.value(QStringLiteral("printing/backend"), QStringLiteral("cups")).toLower();
    if (backend == QLatin1String("cups"))
        config.printBackend = PrintBackendKind::Cups;
    else if (backend == QLatin1String("folder"))
        config.printBackend = PrintBackendKind::Folder;
    else if (backend == QLatin1String("escpos"))
        config.printBackend = PrintBackendKind::EscPos;
    else
        throw FormatError(
            QStringLiteral("installation settings: printing/backend must be cups, folder or escpos"));
    config.printFolder = values.value(QStringLiteral("printing/folder"), config.printFolder);
    // Must follow the choice of printBackend: an empty printing/device is an error for escpos
    // only.
    readEscPos(values, config);
    config.shopDatabase = values.value(QStringLiteral("shop/database"));
    config.shopStation = values.value(QStringLiteral("shop/station")).trimmed();
    if (config.shopStation.isEmpty())
        config.shopStation = QSysInfo::machineHostName();
    // The limit is applied in 64 bits before the cast to int, so 99999999999 becomes 36500 and
    // cannot wrap to some other number.
    config.historyDays = static_cast<int>(std::min<qint64>(
        positiveNumber(values, QStringLiteral("history/keepDays"), config.historyDays), 36500));
    config.reprintMark = yesOrNo(values, QStringLiteral("printing/reprintMark"), true);
    readAlert(values, config);
    readAutoAccept(values, config);
    // Needs the section names besides the values, to keep the printers in the order of the file.
    config.namedPrinters = readPrinters(values, sections);
    return config;
}

QList<PrinterDefinition> StationConfig::printers() const {
    // Named printers replace the one of the [printing] section entirely; the two are not combined.
    // Either way the list has at least one entry.
    if (!namedPrinters.isEmpty())
        return namedPrinters;
    PrinterDefinition printer;
    printer.name = QString::fromLatin1(PrinterDefinition::printingSectionName);
    printer.backend = printBackend;
    printer.folder = printFolder;
    printer.device = printDevice;
    printer.widthDots = printWidthDots;
    // Marks the entry as built from [printing] rather than from a [printer.NAME] section. Kind,
    // copies, page format and item filter stay at the defaults of PrinterDefinition.
    printer.fromPrintingSection = true;
    return {printer};
}

const StationConfig &StationConfig::current() {
    auto &config = processConfig();
    // Reads the file on the first call only. If load() throws, nothing is stored and the next call
    // tries again.
    if (!config)
        config = load();
    return *config;
}

void StationConfig::setCurrent(const StationConfig &config) {
    // Once a configuration is stored, this assigns into the same object, so references from
    // current() stay valid and show the new values. Called before the first current(), it spares
    // the process reading the file.
    processConfig() = config;
}

void StationConfig::reloadLogin() {
    const QString path = configFilePath();
    // Without a file fromFile() would return defaults, and those would overwrite the login in use.
    if (path.isEmpty() || !QFile::exists(path))
        return;
    // The whole file must read without error, though only the login is taken from it. A throw here
    // leaves the current configuration as it was.
    const StationConfig read = fromFile(path);
    // Works on a copy of the running configuration, so other settings edited in the file do not
    // take effect through this call.
    StationConfig config = current();
    config.loginName = read.loginName;
    config.loginSecret = read.loginSecret;
    setCurrent(config);
}

} // namespace tarvo
