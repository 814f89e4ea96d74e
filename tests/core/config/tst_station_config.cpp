#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "config/config_file_writer.h"
#include "config/station_config.h"
#include "errors.h"

using namespace tarvo;

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestStationConfig : public QObject {
    Q_OBJECT

private slots:
    void defaults() {
        const StationConfig config = StationConfig::fromFile(QStringLiteral("/nonexistent/tarvo.ini"));
        QCOMPARE(config.transferTimeout, std::chrono::milliseconds(20000));
        QCOMPARE(config.requestDeadline, std::chrono::milliseconds(20000));
        QCOMPARE(config.maxReplyBytes, 8 * 1024 * 1024);
        QCOMPARE(config.pollInterval, std::chrono::milliseconds(30000));
        QVERIFY(config.printBackend == StationConfig::PrintBackendKind::Cups);
    }

    void readsEveryKey() {
        const StationConfig config = StationConfig::fromIniText(QStringLiteral(
            "; station\n[login]\nname = ab\nsecret = \"s3,cr=t; "
            "x\"\n[server]\ndefaultBaseUrl=https://o.example\n"
            "caFile=/etc/ca.pem\n[network]\ntransferTimeoutMs=500\ndeadlineMs=900\nmaxReplyBytes=1024\n"
            "[printing]\nbackend=Folder\nfolder=/tmp/receipts\n[orders]\npollIntervalMs=200\n"));
        QCOMPARE(config.loginName, QStringLiteral("ab"));
        QCOMPARE(config.loginSecret, QStringLiteral("s3,cr=t; x"));
        QCOMPARE(config.defaultBaseUrl, QStringLiteral("https://o.example"));
        QCOMPARE(config.caFile, QStringLiteral("/etc/ca.pem"));
        QCOMPARE(config.transferTimeout, std::chrono::milliseconds(500));
        QCOMPARE(config.requestDeadline, std::chrono::milliseconds(900));
        QCOMPARE(config.maxReplyBytes, 1024);
        QVERIFY(config.printBackend == StationConfig::PrintBackendKind::Folder);
        QCOMPARE(config.printFolder, QStringLiteral("/tmp/receipts"));
        QCOMPARE(config.pollInterval, std::chrono::milliseconds(200));
    }

    void badValues_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("zero time-out") << "[network]\ntransferTimeoutMs=0\n";
        QTest::newRow("text time-out") << "[network]\ndeadlineMs=soon\n";
        QTest::newRow("unknown backend") << "[printing]\nbackend=fax\n";
        QTest::newRow("line without =") << "[login]\nname\n";
    }

    void badValues() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(FormatError, std::ignore = StationConfig::fromIniText(text));
    }

    void printersFromTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarvo.ini"));
        writeFile(path, "[printing]\nbackend = cups\n"
                        "[printer.Counter]\nbackend = cups\n"
                        "[printer.Kitchen]\nkind = kitchen\ndevice = tcp://10.0.0.7\nwidthDots = 512\n"
                        "except = cola, beer , water,juice\n"
                        "[printer.Bar]\nkind = kitchen\nqueue = Bar_Epson\npaper = 52mm\ncopies = 2\n"
                        "only = cola, beer, water, juice\n"
                        "[printer.Pass]\nkind = receipt\nfolder = /srv/pass\npaper = 52mm\n");
        const QList<PrinterDefinition> printers = StationConfig::fromFile(path).printers();
        QCOMPARE(printers.size(), 4);
        const PrinterDefinition &counter = printers.at(0);
        QCOMPARE(counter.name, QStringLiteral("Counter"));
        QVERIFY(counter.kind == PrinterDefinition::Kind::Receipt && counter.queue.isEmpty());
        QVERIFY(!counter.copies && counter.pageFormat.isEmpty()); // the printer panel's
        const PrinterDefinition &kitchen = printers.at(1);
        QVERIFY(kitchen.kind == PrinterDefinition::Kind::Kitchen);
        QVERIFY(kitchen.backend == PrinterDefinition::Backend::EscPos);
        QCOMPARE(kitchen.widthDots, 512);
        QCOMPARE(kitchen.copies, 1);
        QCOMPARE(kitchen.items, (ItemFilter{ItemFilter::Mode::AllBut, {"cola", "beer", "water", "juice"}}));
        const PrinterDefinition &bar = printers.at(2);
        QVERIFY(bar.backend == PrinterDefinition::Backend::Cups);
        QCOMPARE(bar.queue, QStringLiteral("Bar_Epson"));
        QCOMPARE(bar.pageFormat, QStringLiteral("Page size 52mm"));
        QCOMPARE(bar.copies, 2);
        QCOMPARE(bar.items.mode, ItemFilter::Mode::Only);
        const PrinterDefinition &pass = printers.at(3);
        QVERIFY(pass.backend == PrinterDefinition::Backend::Folder);
        QCOMPARE(pass.folder, QStringLiteral("/srv/pass"));

        // A customer receipt takes the panel's look with its own paper; a kitchen ticket none of it.
        PrinterSetting panel;
        panel.fontSize = 14;
        panel.copies = 3;
        panel.headDots = 384;
        const PrinterSetting passSetting = pass.settingFrom(panel);
        QCOMPARE(passSetting.pageFormat, QStringLiteral("Page size 52mm"));
        QCOMPARE(passSetting.copies, 3.0);
        QCOMPARE(passSetting.fontSize, 14.0);
        const PrinterSetting kitchenSetting = kitchen.settingFrom(panel);
        QCOMPARE(kitchenSetting.headDots, 512);
        QCOMPARE(kitchenSetting.copies, 1.0);
        QVERIFY(kitchenSetting.fitPageToReceipt);
    }

    void singlePrinterSettingsGiveOneCustomerPrinter() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarvo.ini"));
        writeFile(
            path,
            "[login]\nname = n\n[printing]\nbackend = escpos\ndevice = /dev/usb/lp0\nwidthDots = 384\n");
        const StationConfig config = StationConfig::fromFile(path);
        QCOMPARE(config.printers().size(), 1);
        const PrinterDefinition printer = config.printers().front();
        QVERIFY(printer.kind == PrinterDefinition::Kind::Receipt && printer.fromPrintingSection);
        QVERIFY(printer.backend == PrinterDefinition::Backend::EscPos);
        QCOMPARE(printer.device, QStringLiteral("/dev/usb/lp0"));
        QCOMPARE(printer.items.mode, ItemFilter::Mode::All);
        PrinterSetting panel;
        panel.pageFormat = QStringLiteral("Page size 52mm");
        panel.copies = 2;
        QCOMPARE(printer.settingFrom(panel), panel);
        QCOMPARE(StationConfig{}.printers().size(), 1); // no file at all
    }

    void badPrinters_data() {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QString>("told");
        QTest::newRow("unknown kind") << QByteArray("[printer.Bar]\nkind = drinks\nbackend = cups\n")
                                      << "printer.Bar/kind must be receipt or kitchen";
        QTest::newRow("width not a multiple of 8")
            << QByteArray("[printer.Bar]\ndevice = tcp://bar\nwidthDots = 500\n")
            << "printer.Bar/widthDots must be";
        QTest::newRow("width for a PDF printer")
            << QByteArray("[printer.Bar]\nqueue = Bar\nwidthDots = 576\n")
            << "printer.Bar/widthDots is for escpos";
        QTest::newRow("no destination")
            << QByteArray("[printer.Bar]\nkind = kitchen\n") << "printer.Bar has no destination";
        QTest::newRow("escpos without device") << QByteArray("[printer.Bar]\nbackend = escpos\n")
                                               << "printer.Bar has no destination: set device";
        QTest::newRow("two destinations") << QByteArray("[printer.Bar]\nqueue = Bar\nfolder = /tmp/bar\n")
                                          << "printer.Bar names more than one of queue, folder and device";
        QTest::newRow("bad device") << QByteArray("[printer.Bar]\ndevice = lpt1:secret-host\n")
                                    << "printer.Bar/device";
        QTest::newRow("bad paper") << QByteArray("[printer.Bar]\nbackend = cups\npaper = A4\n")
                                   << "printer.Bar/paper must be 80mm or 52mm";
        QTest::newRow("no copies") << QByteArray("[printer.Bar]\nbackend = cups\ncopies = 0\n")
                                   << "printer.Bar/copies must be a whole number from 1 to 9";
        QTest::newRow("only and except")
            << QByteArray("[printer.Bar]\nkind = kitchen\nbackend = cups\nonly = cola\nexcept = beer\n")
            << "printer.Bar sets both only and except";
        QTest::newRow("items on a customer receipt")
            << QByteArray("[printer.Bar]\nbackend = cups\nonly = cola\n")
            << "only and except are for kitchen tickets";
        QTest::newRow("misspelt key") << QByteArray("[printer.Bar]\nbackend = cups\nexcpet = cola\n")
                                      << "printer.Bar/excpet is not a printer setting";
        QTest::newRow("one name twice")
            << QByteArray("[printer.Bar]\nbackend = cups\n[printer.bar]\nbackend = cups\n")
            << "the printers Bar and bar have the same name";
        QTest::newRow("no name") << QByteArray("[printer.]\nbackend = cups\n")
                                 << "[printer.NAME] group needs its name";
    }

    // Told with the file and the key, never with the secret beside them.
    void badPrinters() {
        QFETCH(QByteArray, group);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarvo.ini"));
        writeFile(path, "[login]\nsecret = open-sesame\n" + group);
        try {
            std::ignore = StationConfig::fromFile(path);
            QFAIL("no error");
        } catch (const FormatError &error) {
            QVERIFY2(
                error.text().contains(QStringLiteral("installation settings ") + path + QLatin1Char(':')),
                qPrintable(error.text()));
            QVERIFY2(error.text().contains(told), qPrintable(error.text()));
            QVERIFY(!error.text().contains(QLatin1String("open-sesame")) &&
                    !error.text().contains(QLatin1String("secret-host")));
        }
    }

    void readableByOthersIsNamedOnce_data() {
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("warned");
        QTest::newRow("owner only") << int(QFile::ReadOwner | QFile::WriteOwner) << false;
        QTest::newRow("group") << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) << true;
        QTest::newRow("everyone") << int(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther) << true;
    }

    void readableByOthersIsNamedOnce() {
        QFETCH(int, permissions);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarvo.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[login]\nsecret = open-sesame\n");
        file.close();
        QVERIFY(QFile::setPermissions(path, QFile::Permissions(permissions)));
        const QString warning = StationConfig::exposureWarning(path);
        QTEST(!warning.isEmpty(), "warned");
        if (!warning.isEmpty())
            QVERIFY(warning.contains(path) && !warning.contains(QLatin1String("open-sesame")));
    }

    // The settings page changes its keys where they stand; every other byte of the file stays, the
    // login secret that QSettings would turn into a list among them, and a restart reads the values.
    void panelValuesAreWrittenInPlace_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray login = "; the shop's station\n[login]\nname = counter\nsecret = \"s3,cr=t; \\x\"\n";
        QTest::newRow("keys changed and added in their section")
            << login + "[alert]\n  sound=chime\n# louder at lunch\nvolume = 80\n\n[orders]\nautoAccept = on\n"
            << login + "[alert]\n  sound= bell\n# louder at lunch\nvolume = 35\nescalateAfterMinutes = 5\n\n"
                       "[orders]\nautoAccept = on\n";
        QTest::newRow("no alert section") << login
                                          << login + "\n[alert]\nsound = bell\nvolume = 35\n"
                                                     "escalateAfterMinutes = 5\n";
        QTest::newRow("no line feed at the end")
            << QByteArray("[login]\nname = counter")
            << QByteArray("[login]\nname = counter\n\n[alert]\nsound = bell\nvolume = "
                          "35\nescalateAfterMinutes = 5\n");
        QTest::newRow("no file") << QByteArray()
                                 << QByteArray(
                                        "[alert]\nsound = bell\nvolume = 35\nescalateAfterMinutes = 5\n");
        QTest::newRow("windows line ends")
            << QByteArray("[login]\r\nname = counter\r\n[alert]\r\nvolume = 80\r\n")
            << QByteArray("[login]\r\nname = counter\r\n[alert]\r\nvolume = 35\r\nsound = bell\r\n"
                          "escalateAfterMinutes = 5\r\n");
        QTest::newRow("a key given twice reads as the last")
            << QByteArray("[alert]\nvolume = 80\n[alert]\nvolume = 90\n")
            << QByteArray(
                   "[alert]\nvolume = 35\n[alert]\nvolume = 35\nsound = bell\nescalateAfterMinutes = 5\n");
    }

    void panelValuesAreWrittenInPlace() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarvo/tarvo.ini"));
        const StationConfig old = StationConfig::fromIniText(QString::fromUtf8(before));
        if (!before.isEmpty()) {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("tarvo"))));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        ConfigFileWriter::write(
            path, {{QStringLiteral("alert"), QStringLiteral("sound"), QStringLiteral("bell")},
                   {QStringLiteral("alert"), QStringLiteral("volume"), QStringLiteral("35")},
                   {QStringLiteral("alert"), QStringLiteral("escalateAfterMinutes"), QStringLiteral("5")}});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), after);
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const StationConfig restarted = StationConfig::fromFile(path);
        QCOMPARE(restarted.alertSound, QStringLiteral("bell"));
        QCOMPARE(restarted.alertVolume, 35);
        QCOMPARE(restarted.escalateAfter, std::chrono::minutes(5));
        QCOMPARE(restarted.loginSecret, old.loginSecret);
        QCOMPARE(restarted.autoAccept, old.autoAccept);
    }

    // A path the reader would unquote is written quoted and reads back as it was; one that
    // cannot stand on a line, or a file the next start would refuse, leaves the file as it was.
    void awkwardValuesReadBackOrWriteNothing_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<bool>("written");
        QTest::newRow("quotes around") << QByteArray("[alert]\n") << "\"ding\"" << true;
        QTest::newRow("equals and semicolon") << QByteArray("[alert]\n") << "/srv/a=b;c #1.wav" << true;
        QTest::newRow("line break") << QByteArray("[alert]\n") << "/srv/a\n[login]\nsecret=x" << false;
        QTest::newRow("file broken elsewhere") << QByteArray("[login]\nname\n") << "bell" << false;
    }

    void awkwardValuesReadBackOrWriteNothing() {
        QFETCH(QByteArray, before);
        QFETCH(QString, sound);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarvo.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
        file.close();
        const auto write = [&] {
            ConfigFileWriter::write(path, {{QStringLiteral("alert"), QStringLiteral("sound"), sound}});
        };
        if (!written) {
            try {
                write();
                QFAIL("written");
            } catch (const FormatError &error) {
                QVERIFY2(error.text().contains(path), qPrintable(error.text()));
            }
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
            return;
        }
        write();
        QCOMPARE(StationConfig::fromFile(path).alertSound, sound);
    }

    // A settings file reached through a link stays a link; its target changes.
    void aLinkedFileIsChangedThroughItsLink() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("shared.ini"));
        const QString link = dir.filePath(QStringLiteral("tarvo.ini"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[alert]\nvolume = 80\n");
        file.close();
        QVERIFY(QFile::link(target, link));
        ConfigFileWriter::write(link,
                                {{QStringLiteral("alert"), QStringLiteral("volume"), QStringLiteral("20")}});
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(StationConfig::fromFile(target).alertVolume, 20);
    }
};

QTEST_GUILESS_MAIN(TestStationConfig)
#include "tst_station_config.moc"
