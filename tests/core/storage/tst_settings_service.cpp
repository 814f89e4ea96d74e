/*
 * Exercises SettingService on a real settings file in a scratch data directory, checking both the
 * model it returns and the exact bytes on disk. Raw text is put in place or read back around the
 * service, so a mistake shared by its reader and writer cannot cancel itself out. Slots ending in
 * _data fill the table for the slot of the same name, which Qt Test then runs once per row. The
 * tests share no state but the data directory, which is reset before each run.
 */
#include <QtTest>
#include <unistd.h>

#include "config/data_directory.h"
#include "errors.h"
#include "scratch_data_dir.h"
#include "storage/settings_service.h"

using namespace tarvo;
using tarvo::test::readRaw;
using tarvo::test::writeRaw;

class TestSettingsService : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The first test depends on
    // it: a settings file left from an earlier run would hide the defaults.
    void init() { test::resetDataDirectory(); }

    // Reading is not allowed to create the file, so the existence check has to come after get().
    void missingFileGivesDefaultsAndStaysMissing() {
        const SettingsModel model = SettingService().get();
        // Comparing with a default-constructed model alone would still pass if a default changed
        // in the struct. The literal values below pin the defaults themselves.
        QCOMPARE(model, SettingsModel{});
        QCOMPARE(model.printerSetting.fontSize, 10.0);
        QCOMPARE(model.printerSetting.pageFormat, QStringLiteral("Page size 80mm"));
        QCOMPARE(model.printerSetting.copies, 1.0);
        QVERIFY(!QFileInfo::exists(DataDirectory::settingsFile()));
    }

    // The initialisers follow the member order of PrinterSetting, not the key order of the file:
    // the second value is fontBold, which the file writes after showUnderLine. In "changed",
    // {12.0, false, ..., 2.0, true} therefore means not bold, underlined.
    void savesExactBytesAndReadsThemBack_data() {
        QTest::addColumn<PrinterSetting>("setting");
        QTest::addColumn<QByteArray>("bytes");
        // Whole numbers keep their ".0". The reader refuses an integer fontSize, so a writer that
        // shortened 10.0 to 10 would produce a file it could not load again.
        QTest::newRow("defaults")
            << PrinterSetting{}
            << QByteArray("{\"printerSetting\":{\"fontSize\":10.0,\"pageFormat\":\"Page size 80mm\","
                          "\"copies\":1.0,\"showUnderLine\":false,\"fontBold\":false}}");
        QTest::newRow("changed")
            << PrinterSetting{12.0, false, "Page size 52mm", 2.0, true}
            << QByteArray("{\"printerSetting\":{\"fontSize\":12.0,\"pageFormat\":\"Page size 52mm\","
                          "\"copies\":2.0,\"showUnderLine\":true,\"fontBold\":false}}");
        // Stored only when on, so a file saved with it off is what stations without it write.
        QTest::newRow("page fitted to the receipt")
            << PrinterSetting{12.0, false, "Page size 52mm", 2.0, true, true}
            << QByteArray(
                   "{\"printerSetting\":{\"fontSize\":12.0,\"pageFormat\":\"Page size 52mm\","
                   "\"copies\":2.0,\"showUnderLine\":true,\"fontBold\":false,\"fitPageToReceipt\":true}}");
        // The two optional keys are independent: fitPageToReceipt is off and left out while
        // headDots is written. The rows above leave headDots at its default and expect no such
        // key. 384 dots make 48 whole bytes.
        QTest::newRow("head width chosen")
            << PrinterSetting{10.0, false, "Page size 80mm", 1.0, false, false, 384}
            << QByteArray("{\"printerSetting\":{\"fontSize\":10.0,\"pageFormat\":\"Page size 80mm\","
                          "\"copies\":1.0,\"showUnderLine\":false,\"fontBold\":false,\"headDots\":384}}");
        QTest::newRow("fractions keep their shortest form")
            << PrinterSetting{10.5, true, "x", 1.5, false}
            << QByteArray("{\"printerSetting\":{\"fontSize\":10.5,\"pageFormat\":\"x\",\"copies\":1.5,"
                          "\"showUnderLine\":false,\"fontBold\":true}}");
    }

    // The bytes are compared before the file is read back. A round trip alone would pass even if
    // key order or number format changed, and other readers of the file would notice.
    void savesExactBytesAndReadsThemBack() {
        QFETCH(PrinterSetting, setting);
        QFETCH(QByteArray, bytes);
        const SettingService settings;
        QVERIFY(settings.save(SettingsModel{setting}));
        QCOMPARE(readRaw(DataDirectory::settingsFile()), bytes);
        QCOMPARE(settings.get().printerSetting, setting);
    }

    // The input also has its keys in another order and writes copies as 1e0. An exponent makes it
    // a floating-point number in JSON, so it is accepted as 1.0 where a plain integer would not
    // be.
    void extraKeysAreDroppedAtTheNextSave() {
        writeRaw(DataDirectory::settingsFile(),
                 "{\"theme\":\"dark\",\"printerSetting\":{\"fontBold\":true,\"showUnderLine\":false,"
                 "\"copies\":1e0,"
                 "\"pageFormat\":\"Page size 52mm\",\"fontSize\":14.0,\"printer\":\"x\"}}");
        const SettingService settings;
        const SettingsModel model = settings.get();
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE(model.printerSetting, (PrinterSetting{14.0, true, "Page size 52mm", 1.0, false}));
        QVERIFY(settings.save(model));
        QVERIFY(!readRaw(DataDirectory::settingsFile()).contains("theme"));
    }

    // Each row is a file that exists but cannot be used. Unlike a missing file, it must raise an
    // error and not fall back to defaults, even when it is empty.
    void unusableFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("not JSON") << QByteArray("{");
        QTest::newRow("not an object") << QByteArray("[]");
        QTest::newRow("no printerSetting") << QByteArray("{}");
        QTest::newRow("printerSetting not an object") << QByteArray("{\"printerSetting\":1}");
        // Only the missing fraction is wrong here: 12 is refused where 12.0 would be read.
        QTest::newRow("integer fontSize")
            << QByteArray("{\"printerSetting\":{\"fontSize\":12,\"pageFormat\":\"p\",\"copies\":1.0,"
                          "\"showUnderLine\":false,\"fontBold\":false}}");
        QTest::newRow("missing fontBold")
            << QByteArray("{\"printerSetting\":{\"fontSize\":12.0,\"pageFormat\":\"p\",\"copies\":1.0,"
                          "\"showUnderLine\":false}}");
        QTest::newRow("copies as text")
            << QByteArray("{\"printerSetting\":{\"fontSize\":12.0,\"pageFormat\":\"p\",\"copies\":\"1.0\","
                          "\"showUnderLine\":false,\"fontBold\":false}}");
        QTest::newRow("fit page as text")
            << QByteArray("{\"printerSetting\":{\"fontSize\":12.0,\"pageFormat\":\"p\",\"copies\":1.0,"
                          "\"showUnderLine\":false,\"fontBold\":false,\"fitPageToReceipt\":\"yes\"}}");
        // 380 / 8 = 47.5, so the last byte of a dot row would be half used. The value is refused,
        // not rounded to 376 or 384.
        QTest::newRow("head width not in whole bytes")
            << QByteArray("{\"printerSetting\":{\"fontSize\":12.0,\"pageFormat\":\"p\",\"copies\":1.0,"
                          "\"showUnderLine\":false,\"fontBold\":false,\"headDots\":380}}");
        // Numbers are not converted to booleans, so 0 does not count as false.
        QTest::newRow("bold as number")
            << QByteArray("{\"printerSetting\":{\"fontSize\":12.0,\"pageFormat\":\"p\",\"copies\":1.0,"
                          "\"showUnderLine\":false,\"fontBold\":0}}");
    }

    void unusableFiles() {
        QFETCH(QByteArray, content);
        writeRaw(DataDirectory::settingsFile(), content);
        // A failed read must leave the file as it was, so its content can still be inspected or
        // repaired. The next line checks this byte for byte.
        QVERIFY_THROWS_EXCEPTION(TarvoError, std::ignore = SettingService().get());
        QCOMPARE(readRaw(DataDirectory::settingsFile()), content);
    }

    // Needs a good file first, so that there is something to lose when the second save fails.
    void failedSaveReportsFalseAndKeepsTheOldFile() {
        const SettingService settings;
        QVERIFY(settings.save(SettingsModel{}));
        const QByteArray before = readRaw(DataDirectory::settingsFile());
        // A read-only folder refuses the temporary file that every save starts with.
        QFile(DataDirectory::path()).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        // Root ignores the missing write permission, so the save would succeed. The permission is
        // given back before QSKIP, because QSKIP leaves the function at once.
        if (geteuid() == 0) {
            QFile(DataDirectory::path())
                .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("root writes into read-only folders; the full-disk test covers failed writes");
        }
        // These values differ from the saved defaults, so an overwrite would show in the final
        // comparison. save() turns the failure into false, while saveOrThrow() lets it out as an
        // IoError.
        QVERIFY(!settings.save(SettingsModel{PrinterSetting{18.0, true, "p", 3.0, true}}));
        QVERIFY_THROWS_EXCEPTION(IoError, settings.saveOrThrow(SettingsModel{}));
        QFile(DataDirectory::path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readRaw(DataDirectory::settingsFile()), before);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSettingsService)
#include "tst_settings_service.moc"
