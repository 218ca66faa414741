// Backups and bulk changes under real faults: a process killed midway, a disk that fills up,
// a disk without room, damaged backups, and another thread's writes while a change runs.
#include "store/bulk_change.h"
#include "store/store.h"

#include "failing_vfs.h"
#include "foundation/data_directory.h"
#include "store_fixture.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <condition_variable>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <utime.h>

namespace {

using StoreFixture::RawDb;

// Every file of the data folder, hidden ones included.
QStringList dataFiles() {
    return QDir(dataDirectory()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class BackupFaults : public ::testing::Test {
protected:
    // A database of about 12 MB: 60,000 segments of 20 projects, with notes and a projects row each.
    void build(const QString& file) {
        { Store create(file); }
        RawDb raw(file);
        ASSERT_TRUE(raw.exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 60000) "
                             "INSERT INTO segments(project, category, start, end, note) "
                             "SELECT 'P' || (x % 20), 'Editing', x * 100.0, x * 100.0 + 50, hex(randomblob(80)) "
                             "FROM n"));
        ASSERT_TRUE(raw.exec("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 19) "
                             "INSERT INTO projects(project, asked) SELECT 'P' || x, 1 FROM n"));
        ASSERT_TRUE(raw.exec("INSERT INTO notes(project, text, updated) SELECT project, 'note', 0 FROM projects"));
    }
    // What a bulk change touches, counted on a connection of its own.
    static std::string contents(const QString& file) {
        RawDb raw(file);
        return raw.one("SELECT (SELECT COUNT(*) FROM segments) || '/' || (SELECT COUNT(*) FROM projects) || '/' || "
                       "(SELECT COUNT(*) FROM notes) || '/' || (SELECT COUNT(DISTINCT project) FROM segments)");
    }

    // Each test stamps its backups with instants of its own, so no two meet the same name.
    static double instant(int day, int second = 0) { return StoreFixture::local(2026, 5, day, 10, 0, second); }
};

// A child process stops midway through the backup or the change and is killed there (kill -9).
TEST_F(BackupFaults, AKilledChangeLeavesTheDataAsItWasAndNoHalfBackup) {
    struct Case {
        const char* what;
        const char* step;
        bool backupWhole;  // the backup was complete before the kill
    };
    const Case cases[] = {
        {"reset", "backup", false},
        {"reset", "change", true},
        {"remove:P3", "change", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " killed during the " + c.step);
        const QString file = StoreFixture::freshDb(QStringLiteral("killed"));
        build(file);
        const std::string before = contents(file);
        const QStringList filesBefore = dataFiles();

        QProcess child;
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bulk_change_child"),
                    {file, QString::fromUtf8(c.what), QString::fromUtf8(c.step)});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray out;
        while (!out.contains("held") && child.state() == QProcess::Running) {
            child.waitForReadyRead(60000);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("held")) << child.readAllStandardError().toStdString();
        child.kill();
        ASSERT_TRUE(child.waitForFinished());

        // All or nothing: every row is where it was.
        EXPECT_EQ(contents(file), before);
        const auto addedSince = [&] {
            QStringList now = dataFiles();
            for (const QString& name : filesBefore) now.removeAll(name);
            return now;
        };
        const QStringList left = addedSince();
        // The next start clears away a half-written backup and its journal.
        Store store(file);
        EXPECT_TRUE(store.isUsable());
        const QStringList added = addedSince();
        QStringList finals = added.filter(QRegularExpression(QStringLiteral("^Backup before .*\\.db$")));
        if (c.backupWhole) {
            // The backup was complete: it is the one offered, and it holds everything.
            ASSERT_EQ(finals.size(), 1);
            EXPECT_EQ(Store::newestBackup(), dataDirectory() + QLatin1Char('/') + finals[0]);
            EXPECT_EQ(contents(dataDirectory() + QLatin1Char('/') + finals[0]), before);
        } else {
            // Only a hidden temporary file was left, which no one is offered, with its journal;
            // the start cleared both away.
            EXPECT_TRUE(finals.isEmpty()) << added.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(left.filter(QStringLiteral(".partial-")), left);
            EXPECT_EQ(left.filter(QRegularExpression(QStringLiteral("\\.partial-\\d+$"))).size(), 1)
                << left.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(left.filter(QRegularExpression(QStringLiteral("\\.partial-\\d+-journal$"))).size(), 1)
                << left.join(QLatin1Char(',')).toStdString();
            EXPECT_TRUE(added.isEmpty()) << added.join(QLatin1Char(',')).toStdString();
            const std::optional<QString> newest = Store::newestBackup();
            if (newest) {
                EXPECT_TRUE(filesBefore.contains(QFileInfo(*newest).fileName()));
            }
            store.setClock([] { return instant(1); });
            const std::optional<QString> next = store.resetAll();
            ASSERT_TRUE(next);
            EXPECT_TRUE(dataFiles().filter(QStringLiteral(".partial-")).isEmpty());
            QFile::remove(*next);
        }
        for (const QString& name : finals) QFile::remove(dataDirectory() + QLatin1Char('/') + name);
    }
}

// At the start only the temporary backups whose writer is gone are removed: one named after a
// running process stays, and so do files that only look like one.
TEST_F(BackupFaults, TheStartRemovesOnlyAbandonedHalfBackups) {
    const QString file = StoreFixture::freshDb(QStringLiteral("abandoned"));
    { Store create(file); }
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted());
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());

    const QString stem = QStringLiteral(".Backup before reset 2026-05-01 100000.db.partial-");
    const QString alive = stem + QString::number(running.processId());
    const QString dead = stem + QString::number(gone);
    const QStringList kept = {alive, alive + QStringLiteral("-journal"), stem + QStringLiteral("x12"),
                              stem + QString::number(gone) + QStringLiteral("-notes"),
                              QStringLiteral("Backup before reset 2026-05-01 100000.db")};
    const QStringList removed = {dead, dead + QStringLiteral("-journal"),
                                 // this very process, in an earlier run under the same id
                                 stem + QString::number(QCoreApplication::applicationPid())};
    for (const QString& name : kept + removed) {
        QFile f(dataDirectory() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write("pages");
    }

    Store store(file);
    const QStringList files = dataFiles();
    for (const QString& name : kept) EXPECT_TRUE(files.contains(name)) << name.toStdString();
    for (const QString& name : removed) EXPECT_FALSE(files.contains(name)) << name.toStdString();

    running.kill();
    running.waitForFinished();
    for (const QString& name : kept) QFile::remove(dataDirectory() + QLatin1Char('/') + name);
}

// The disk fills up halfway through the backup, or while the change commits.
TEST_F(BackupFaults, ADiskThatFillsUpLeavesNothingBehind) {
    const BulkChange::Step steps[] = {BulkChange::Step::backup, BulkChange::Step::change};
    int second = 0;
    for (const BulkChange::Step fullAt : steps) {
        SCOPED_TRACE(fullAt == BulkChange::Step::backup ? "full during the backup" : "full during the change");
        const QString file = StoreFixture::freshDb(QStringLiteral("filling"));
        build(file);
        const std::string before = contents(file);
        const QStringList filesBefore = dataFiles();

        Store store(file);
        store.setClock([&] { return instant(2, second); });
        ++second;
        FailingVfs vfs;
        const auto change = store.resetChange();
        ASSERT_TRUE(change);
        change->setOnProgress([&](BulkChange::Step step, double fraction) {
            if (step == fullAt && fraction > 0) vfs.full = true;
        });
        EXPECT_FALSE(change->run());
        vfs.full = false;
        EXPECT_FALSE(change->backup());
        EXPECT_EQ(change->problem(), QStringLiteral("The disk is full"));
        EXPECT_EQ(dataFiles(), filesBefore);
        EXPECT_EQ(contents(file), before);
        EXPECT_EQ(store.segments(0, 1e12).size(), 60000u);
    }
}

// A small tmpfs as the data folder, with less room than the database needs.
TEST_F(BackupFaults, NotEnoughRoomIsRefusedBeforeAnythingIsWritten) {
    const QString file = StoreFixture::freshDb(QStringLiteral("no-room"));
    build(file);
    const std::string before = contents(file);
    const QByteArray folder = dataDirectory().toUtf8();
    if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=6m,mode=0700") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{folder};

    Store store(file);
    store.setClock([] { return instant(3); });
    QString problem;
    EXPECT_FALSE(store.resetAll(&problem));
    EXPECT_TRUE(problem.startsWith(QStringLiteral("Not enough free space for a backup ("))) << problem.toStdString();
    EXPECT_TRUE(problem.endsWith(QStringLiteral(" MB needed)"))) << problem.toStdString();
    EXPECT_TRUE(dataFiles().isEmpty());
    EXPECT_EQ(contents(file), before);
}

// A half-written backup, one that is not a database, and an empty one, each newer than a good one.
TEST_F(BackupFaults, OnlyABackupThatOpensAndChecksIsOffered) {
    const QString file = StoreFixture::freshDb(QStringLiteral("damaged-backups"));
    build(file);
    Store store(file);
    store.setClock([] { return instant(4); });
    const std::optional<QString> good = store.resetAll();
    ASSERT_TRUE(good);
    // Newer than every backup other tests wrote.
    const qint64 goodTime = QDateTime::currentSecsSinceEpoch() + 30;
    struct utimbuf stamp {};
    stamp.actime = stamp.modtime = goodTime;
    ASSERT_EQ(::utime(good->toUtf8().constData(), &stamp), 0);
    QFile goodFile(*good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();

    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"the first half of a copy", bytes.left(bytes.size() / 2)},
        {"not a database", QByteArray(64 * 1024, 'x')},
        {"empty", QByteArray()},
        {"pages overwritten in the middle",
         bytes.left(bytes.size() / 3) + QByteArray(8 * 4096, char(0xA5)) + bytes.mid(bytes.size() / 3 + 8 * 4096)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString damaged = dataDirectory() + QStringLiteral("/Backup before reset 2026-05-04 110000.db");
        {
            QFile f(damaged);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.content);
        }
        // Clearly newer than the good one.
        struct utimbuf later {};
        later.actime = later.modtime = goodTime + 60;
        ASSERT_EQ(::utime(damaged.toUtf8().constData(), &later), 0);
        EXPECT_EQ(Store::newestBackup(), *good);
        QFile::remove(damaged);
    }
    // Dated ahead: it would be offered in place of the backups later tests write.
    QFile::remove(*good);
}

// Backups are as private as the database, whatever the umask.
TEST_F(BackupFaults, ABackupHasTheDatabasesMode) {
    const mode_t oldMask = ::umask(022);
    int second = 0;
    for (const mode_t mode : {mode_t(0600), mode_t(0640)}) {
        const QString file = StoreFixture::freshDb(QStringLiteral("mode"));
        Store store(file);
        store.insertSegment(QStringLiteral("A"), Category::editing, 0, 10);
        ASSERT_EQ(::chmod(file.toUtf8().constData(), mode), 0);
        store.setClock([&] { return instant(5, second); });
        ++second;
        const std::optional<QString> backup = store.removeProject(QStringLiteral("A"), false);
        ASSERT_TRUE(backup);
        struct stat st {};
        ASSERT_EQ(::stat(backup->toUtf8().constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
    }
    ::umask(oldMask);
}

// While a change runs on another thread the store answers reads from the data as it was, and
// its writes are refused as busy (the tracker keeps them); after the commit the reads follow.
TEST_F(BackupFaults, TheStoreGoesOnAnsweringWhileAChangeRunsElsewhere) {
    const QString file = StoreFixture::freshDb(QStringLiteral("elsewhere"));
    build(file);
    Store store(file);
    store.setClock([] { return instant(6); });
    ASSERT_EQ(store.projectNames().size(), 20);

    std::mutex lock;
    std::condition_variable wake;
    bool held = false;
    bool release = false;
    const auto change = store.resetChange();
    ASSERT_TRUE(change);
    change->setOnProgress([&](BulkChange::Step step, double fraction) {
        if (step != BulkChange::Step::change || fraction <= 0 || fraction >= 1) return;
        std::unique_lock guard(lock);
        held = true;
        wake.notify_all();
        wake.wait(guard, [&] { return release; });
    });
    std::thread worker([&] { change->run(); });
    {
        std::unique_lock guard(lock);
        wake.wait(guard, [&] { return held; });
    }
    // Segments are already deleted inside the change's transaction; nobody else sees it yet.
    EXPECT_EQ(change->step(), BulkChange::Step::change);
    EXPECT_EQ(store.projectNames().size(), 20);
    EXPECT_EQ(store.segments(0, 1e12).size(), 60000u);
    Store::WriteProblem problem = Store::WriteProblem::none;
    EXPECT_FALSE(store.insertSegment(QStringLiteral("Live"), Category::editing, 1e9, 1e9 + 2, &problem));
    EXPECT_EQ(problem, Store::WriteProblem::busy);
    {
        std::lock_guard guard(lock);
        release = true;
    }
    wake.notify_all();
    worker.join();
    ASSERT_TRUE(change->backup());
    EXPECT_TRUE(store.projectNames().isEmpty());
    EXPECT_TRUE(store.segments(0, 1e12).empty());
    EXPECT_TRUE(store.insertSegment(QStringLiteral("Live"), Category::editing, 1e9, 1e9 + 2));
}

}  // namespace
