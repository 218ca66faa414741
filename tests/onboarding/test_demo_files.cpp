// Demo databases a tour left behind are found by their exact name and removed, nothing else.

#include "onboarding/demo_files.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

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
