// Every write the user asks for reports its real outcome when the disk is full, another
// connection holds the database or the file cannot be written, and leaves the database as it was.

#include "failing_vfs.h"
#include "store_fixture.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using StoreFixture::RawDb;

namespace {

// Wider than the tables of a single save, since the writes below also touch notes, revisions and
// extras.
std::string dump(const QString& path) {
    return StoreFixture::dump(
        path, {"segments", "projects", "clients", "notes", "revisions", "extras", "break_notes"});
}

// A store with one project, client, revision and note to change.
void seed(Store& store) {
    // The project comes first because the revision and the note are attached to its name. The
    // client and the revision each become row 1 of their table, and writes() relies on those ids.
    ASSERT_TRUE(store.createProjectByHand(QStringLiteral("Spot")));
    ASSERT_TRUE(store.addClient(QStringLiteral("Acme"), 80));
    ASSERT_EQ(store.addRevision(QStringLiteral("Spot"), QStringLiteral("Notes from the client"), 1000),
              Store::WriteProblem::none);
    ASSERT_EQ(store.setNote(QStringLiteral("Spot"), QStringLiteral("old")), Store::WriteProblem::none);
}

// The store is passed in at the call, so the same list can run against a new store in each round
// and against one that cannot be written.
struct Write {
    const char* name;
    std::function<Store::WriteProblem(Store&)> run;
};

// The writes behind the sheets and prompts: each gives its outcome.
std::vector<Write> writes() {
    // The seeded rows are the first of their tables (also where the store cannot read).
    const auto clientID = [](Store&) { return qint64(1); };
    // Each entry must succeed on a freshly seeded store and change a dumped table, because the
    // full-disk test runs it again with room and expects a different dump. New entries have to
    // keep to that.
    return {
        {"add extra",
         [](Store& s) {
             Extra e;
             e.project = QStringLiteral("Spot");
             e.kind = ExtraKind::parking;
             e.date = 2000;
             e.amount = 12;
             return s.saveExtra(e);
         }},
        {"new client",
         [](Store& s) {
             // Starts as none, so a call that failed without reporting its reason would show up as
             // a wrong outcome.
             Store::WriteProblem p = Store::WriteProblem::none;
             s.addClient(QStringLiteral("Northwind"), 70, &p);
             return p;
         }},
        {"client editor, new client",
         [](Store& s) {
             Store::WriteProblem p = Store::WriteProblem::none;
             // Without an id the client is added; the next entry passes id 1 and so changes the
             // seeded client.
             s.saveClient(std::nullopt, QStringLiteral("Northwind"), 70, std::nullopt, std::nullopt, &p);
             return p;
         }},
        {"client rate change",
         [clientID](Store& s) {
             Store::WriteProblem p = Store::WriteProblem::none;
             // Keeps the name Acme and raises the rate from 80 to 95, so there is a real change to
             // write.
             s.saveClient(clientID(s), QStringLiteral("Acme"), 95, ShootRules{}, std::nullopt, &p);
             return p;
         }},
        {"project notes", [](Store& s) { return s.setNote(QStringLiteral("Spot"), QStringLiteral("new text")); }},
        {"new project",
         [](Store& s) {
             Store::WriteProblem p = Store::WriteProblem::none;
             s.createProjectByHand(QStringLiteral("Trailer"), &p);
             return p;
         }},
        {"start revision",
         [](Store& s) { return s.addRevision(QStringLiteral("Spot"), QStringLiteral("Second round"), 5000); }},
        {"add 45m admin",
         [](Store& s) {
             Store::WriteProblem p = Store::WriteProblem::none;
             // From 3000 to 5700: 2700 seconds are the 45 minutes in the name.
             s.addManual(QStringLiteral("Spot"), Category::admin, 3000, 3000 + 2700, QString(), 0, false, std::nullopt,
                         &p);
             return p;
         }},
        {"project phases",
         [](Store& s) {
             PhaseQuote quote;
             quote.preOn = true;
             quote.preRate = 60;
             return s.setPhases(QStringLiteral("Spot"), quote);
         }},
        {"move revision", [](Store& s) { return s.moveRevision(1, 1500); }},
        {"delete client", [clientID](Store& s) { return s.deleteClient(clientID(s)); }},
    };
}

class WriteFaults : public ::testing::Test {
protected:
    void SetUp() override { Settings::shared().resetForTesting(); }
};

}  // namespace

// Each write gets its own database, because the second run succeeds and would otherwise change the
// starting point of the next one.
TEST_F(WriteFaults, EveryWriteOnAFullDiskSaysSoAndChangesNothing) {
    for (const Write& w : writes()) {
        SCOPED_TRACE(w.name);
        FailingVfs disk;
        const QString path = StoreFixture::freshDb(QStringLiteral("fault-full"));
        Store store(path);
        seed(store);
        const std::string before = dump(path);
        // Switched on after seeding and off before the dump, so the write under test is the only
        // step that meets the full disk.
        disk.full = true;
        EXPECT_EQ(w.run(store), Store::WriteProblem::full);
        disk.full = false;
        EXPECT_EQ(dump(path), before);
        // With room again the same write goes through.
        EXPECT_EQ(w.run(store), Store::WriteProblem::none);
        // Guards the unchanged check above: a write that never alters the dumped tables would pass
        // that check without proving anything.
        EXPECT_NE(dump(path), before);
    }
}

TEST_F(WriteFaults, EveryWriteWhileAnotherConnectionHoldsTheLockSaysBusyAndChangesNothing) {
    for (const Write& w : writes()) {
        SCOPED_TRACE(w.name);
        const QString path = StoreFixture::freshDb(QStringLiteral("fault-busy"));
        Store store(path);
        seed(store);
        const std::string before = dump(path);
        {
            RawDb other(path);
            // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing anything. The
            // store's write then finds the lock held, and the rollback gives it back before the
            // write is tried again.
            ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
            EXPECT_EQ(w.run(store), Store::WriteProblem::busy);
            ASSERT_TRUE(other.exec("ROLLBACK"));
        }
        EXPECT_EQ(dump(path), before);
        // The refusal must not stick: the same store writes normally once the lock is gone.
        EXPECT_EQ(w.run(store), Store::WriteProblem::none);
    }
}

TEST_F(WriteFaults, EveryWriteOnAReadOnlyDatabaseSaysItCantBeWritten) {
    // A read-only mount of the folder: refused even for root, unlike a file mode.
    const QString dir = TestEnv::freshDir(QStringLiteral("fault-ro"));
    // The same folder is reached by two paths: rw stays writable for seeding and for the dumps,
    // while ro is the one the store is tested on.
    const QString source = dir + QStringLiteral("/rw");
    const QString mounted = dir + QStringLiteral("/ro");
    ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(mounted));
    {
        // Seeded in its own scope, so the database is closed before the folder is mounted
        // read-only.
        Store store(source + QStringLiteral("/test.db"));
        seed(store);
    }
    // Linux ignores the read-only flag on the call that creates a bind mount, so it takes two
    // calls: this one binds the folder and the remount after it adds the flag.
    if (::mount(source.toUtf8().constData(), mounted.toUtf8().constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "needs a bind mount (root)";
    ::mount(nullptr, mounted.toUtf8().constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
    const QString path = mounted + QStringLiteral("/test.db");
    const std::string before = dump(source + QStringLiteral("/test.db"));
    {
        // One store serves for the whole list, as no write is expected to land. Its scope ends
        // before the unmount, which would be refused as busy while a file on the mount is open.
        Store store(path);
        for (const Write& w : writes()) {
            SCOPED_TRACE(w.name);
            // A read-only file is neither full nor busy, so it must come out as the general
            // failure and not suggest freeing space or trying again.
            EXPECT_EQ(w.run(store), Store::WriteProblem::failed);
        }
        EXPECT_EQ(Store::problemText(Store::WriteProblem::failed), QStringLiteral("The database can't be written"));
    }
    ::umount(mounted.toUtf8().constData());
    EXPECT_EQ(dump(source + QStringLiteral("/test.db")), before);
}

TEST_F(WriteFaults, ReasonsInWords) {
    // No problem gives an empty text; Qt treats a null and an empty string as equal here.
    EXPECT_EQ(Store::problemText(Store::WriteProblem::none), QString());
    EXPECT_EQ(Store::problemText(Store::WriteProblem::full), QStringLiteral("The disk is full"));
    EXPECT_EQ(Store::problemText(Store::WriteProblem::busy), QStringLiteral("The database is busy \u2013 try again"));
}

TEST_F(WriteFaults, AFullDiskAtOpeningIsToldApartFromAForeignFile) {
    const QString dir = TestEnv::freshDir(QStringLiteral("fault-open"));
    // A small tmpfs of 256 KB can really be filled within the test, so the store meets the
    // system's own out-of-space error rather than a simulated one.
    if (::mount("tmpfs", dir.toUtf8().constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "needs a tmpfs mount (root)";
    {
        // Filled to the last byte.
        const int fd = ::open((dir + QStringLiteral("/filler")).toUtf8().constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'x');
        // Whole blocks go in until one is refused, then single bytes take up what is left. A
        // remainder smaller than a block could otherwise still give the store some room.
        while (::write(fd, block.constData(), block.size()) > 0) {}
        while (::write(fd, block.constData(), 1) > 0) {}
        ::close(fd);
    }
    {
        // There is no database here yet, so the store has to create one and cannot. It must name
        // the full disk as the reason, and it is closed by its scope before the unmount.
        Store store(dir + QStringLiteral("/tracker.db"));
        EXPECT_FALSE(store.isUsable());
        EXPECT_EQ(store.openProblem(), Store::OpenProblem::full);
    }
    ::umount(dir.toUtf8().constData());
}
