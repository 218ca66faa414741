// Files the app writes whole: on a full disk (a small tmpfs filled to the last byte) a write
// says why it failed, leaves no file behind and keeps the one that was there.

#include "foundation/whole_file.h"

#include "small_tmpfs.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(WholeFile, AWriteOntoAFullDiskFailsAndKeepsWhatWasThere) {
    SmallTmpfs disk(TestEnv::freshDir(QStringLiteral("whole-file")));
    if (!disk.mounted()) GTEST_SKIP() << "needs a tmpfs mount (root)";
    const QString kept = disk.dir() + QStringLiteral("/logo.png");
    const QString fresh = disk.dir() + QStringLiteral("/entry.desktop");
    ASSERT_FALSE(writeWholeFile(kept, QByteArray("before")));
    ASSERT_TRUE(disk.fill());
    // A few bytes are the case buffering hid: they only reach the disk at the commit.
    for (const qsizetype size : {qsizetype(16), qsizetype(200'000)}) {
        SCOPED_TRACE(size);
        const QByteArray bytes(size, 'n');
        EXPECT_TRUE(writeWholeFile(kept, bytes));
        EXPECT_TRUE(writeWholeFile(fresh, bytes));
        EXPECT_EQ(contents(kept), QByteArray("before"));
        EXPECT_EQ(disk.files(), QStringList{QStringLiteral("logo.png")});
    }
    disk.makeRoom();
    EXPECT_FALSE(writeWholeFile(kept, QByteArray("after")));
    EXPECT_EQ(contents(kept), QByteArray("after"));
}
