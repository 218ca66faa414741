// Demo databases a tour left behind are found by their exact name and removed, nothing else.

#include "onboarding/demo_data.h"
#include "onboarding/demo_files.h"
#include "store/store.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

TEST(DemoFiles, LeftoversAreRemovedByTheirExactNameOnly) {
    const QString dir = TestEnv::freshDir(QStringLiteral("demo-files"));
    const QString uuid = QStringLiteral("0b7c2a4e-1f3d-4c5b-9a8e-7d6c5b4a3f21");
    const QStringList demo = {QStringLiteral("Tarnvelle-tour-%1.db").arg(uuid),
                              QStringLiteral("Tarnvelle-tour-%1.db-wal").arg(uuid),
                              QStringLiteral("Tarnvelle-tour-%1.db-shm").arg(uuid)};
    const QStringList kept = {QStringLiteral("tracker.db"), QStringLiteral("Tarnvelle-tour-notes.db"),
                              QStringLiteral("Tarnvelle-tour-%1.db.bak").arg(uuid)};
    for (const QString& name : demo + kept) {
        QFile f(dir + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A link named like a demo database is left alone, and so is what it points at.
    const QString target = dir + QStringLiteral("/tracker.db");
    const QString link = dir + QStringLiteral("/Tarnvelle-tour-%1.db-journal").arg(uuid);
    ASSERT_TRUE(QFile::link(target, link));

    EXPECT_EQ(DemoFiles::removeLeftovers(dir), 3);
    for (const QString& name : demo)
        EXPECT_FALSE(QFile::exists(dir + QLatin1Char('/') + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(dir + QLatin1Char('/') + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(DemoFiles::removeLeftovers(dir), 0);
}

TEST(DemoFiles, ADemoDatabaseAnotherLiveProcessHoldsIsLeftAloneUntilThatProcessEnds) {
    const QString dir = TestEnv::freshDir(QStringLiteral("demo-held"));
    const QString db = dir + QStringLiteral("/Tarnvelle-tour-1b7c2a4e-1f3d-4c5b-9a8e-7d6c5b4a3f21.db");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The touring copy: takes its lock, writes its companions, says so and waits.
        const bool held = DemoFiles::hold(db);
        for (const char* suffix : {"-wal", "-shm"}) {
            const QByteArray name = QFile::encodeName(db) + suffix;
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0600);
            if (fd >= 0) ::close(fd);
        }
        const char answer = held ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');

    // Another copy's launch: the live tour's files stay.
    EXPECT_FALSE(DemoFiles::hold(db));
    EXPECT_EQ(DemoFiles::removeLeftovers(dir), 0);
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_TRUE(QFile::exists(db + QLatin1String(suffix))) << suffix;

    // The touring copy is killed: its lock goes with it, and the files are leftovers now.
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(DemoFiles::removeLeftovers(dir), 3);
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_FALSE(QFile::exists(db + QLatin1String(suffix))) << suffix;
}

TEST(DemoFiles, TheTourHoldsItsOwnDemoDatabaseUntilItIsDiscarded) {
    const QString dir = TestEnv::freshDir(QStringLiteral("demo-own"));
    std::unique_ptr<Store> demo = DemoData::makeStore(1'780'000'000, {}, dir);
    ASSERT_TRUE(demo && demo->isUsable());
    const QString path = demo->path();
    EXPECT_EQ(DemoFiles::removeLeftovers(dir), 0);
    EXPECT_TRUE(QFile::exists(path));
    DemoData::discard(std::move(demo));
    EXPECT_FALSE(QFile::exists(path));
    // Released: a new hold of that name succeeds.
    EXPECT_TRUE(DemoFiles::hold(path));
    DemoFiles::release(path);
    QFile::remove(path);
}
