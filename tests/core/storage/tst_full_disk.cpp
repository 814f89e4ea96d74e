/*
 * Mounts a small tmpfs on a temporary directory, fills it, and checks that whole-file saves and
 * appends report the full disk and keep what was already stored. The tests write their starting
 * data first, use up the rest with a filler file, try the failing writes and then delete the
 * filler, which gives the next test its room. Where mounting is not possible, the tests are
 * skipped.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

#include "errors.h"
#include "reporting/log_service.h"
#include "storage/local_data_service.h"
#include "storage/settings_service.h"
#include "storage/url_service.h"
#include "system/data_file.h"
#include "system/json.h"

using namespace tarvo;

// Runs the data files on a tmpfs of 64 KiB, so that the disk fills up for real.
class TestFullDisk : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;

    QString path(const char *name) const {
        return m_mountPoint.path() + QLatin1Char('/') + QLatin1String(name);
    }

    // Writes blocks of 4096 bytes until one is refused. The flush after each block is needed:
    // QFile buffers writes, so without it write() could go on succeeding on a full disk.
    void fillUp() const {
        QFile filler(path("filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

private slots:
    void initTestCase() {
        if (geteuid() != 0)
            QSKIP("the full-disk test mounts a tmpfs and needs root; skipped");
        const int status = QProcess::execute(QStringLiteral("mount"),
                                             {"-t", "tmpfs", "-o", "size=64k", "tmpfs", m_mountPoint.path()});
        // QProcess::execute gives -2 when the program cannot be started and -1 when it crashes, so
        // a missing mount command skips too.
        if (status != 0)
            QSKIP("cannot mount a tmpfs here (no privilege in this container); skipped");
        m_mounted = true;
    }

    void cleanupTestCase() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_mountPoint.path()});
    }

    void wholeFileWriteFailsAndKeepsTheOldFile() {
        const SettingService settings(path("settings.json"));
        QVERIFY(settings.save(SettingsModel{}));
        const SettingsModel before = settings.get();
        fillUp();
        QVERIFY(!settings.save(SettingsModel{PrinterSetting{18.0, true, "Page size 52mm", 3.0, true}}));
        QCOMPARE(settings.get(), before);

        const UrlService urls(path("urls.json"));
        // 70000 characters are more than the whole 65536 bytes, so this save cannot fit whatever
        // the filler left.
        QVERIFY_THROWS_EXCEPTION(IoError, urls.save({RemoteSource{1, QString(70000, 'u'), "t", 1}}));
        QVERIFY(!QFile::exists(path("urls.json")));
        QFile::remove(path("filler"));
    }

    // The journal's last page has room for part of a line: a torn line would be kept for the next
    // append to end. The append reports the full disk and leaves the file as it was.
    void appendCutShortLeavesNoTornLine() {
        const QByteArray first = QByteArrayLiteral("{\"orderId\":\"1\"}\n");
        DataFile::append(path("print_journal.jsonl"), first);
        fillUp();
        QVERIFY_THROWS_EXCEPTION(IoError,
                                 DataFile::append(path("print_journal.jsonl"), QByteArray(8192, '2') + '\n'));
        QCOMPARE(DataFile::read(path("print_journal.jsonl")).value_or(QByteArray()), first);
        // The failed append may leave a file that did not exist before, but only an empty one.
        QVERIFY_THROWS_EXCEPTION(IoError, DataFile::append(path("logs.txt"), QByteArray(8192, 'x')));
        QVERIFY(!QFile::exists(path("logs.txt")) || QFileInfo(path("logs.txt")).size() == 0);
        QFile::remove(path("filler"));
    }
};

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_full_disk.moc"
