#pragma once

// A small tmpfs mounted on a folder for the scope (unmounted at its end), to fill to the last
// byte: a full disk for real. mounted() is false where the test may not mount (not root).

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>

class SmallTmpfs {
public:
    explicit SmallTmpfs(QString dir) : dir_(std::move(dir)) {
        mounted_ = ::mount("tmpfs", dir_.toUtf8().constData(), "tmpfs", 0, "size=4m") == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount2(dir_.toUtf8().constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    const QString& dir() const { return dir_; }

    // Fills it to the last byte, then takes the pages the file system's counts still give
    // out, one file at a time, until new files get none. False when it could not write.
    bool fill() {
        const int fd = ::open(filler(0).toUtf8().constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0) return false;
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), block.size()) > 0) {}
        while (::write(fd, block.constData(), 1) > 0) {}
        ::close(fd);
        for (int n = 1, refused = 0; refused < 8 && n < 1000; ++n) {
            const int more = ::open(filler(n).toUtf8().constData(), O_WRONLY | O_CREAT, 0600);
            if (more < 0) break;
            const bool took = ::write(more, "x", 1) == 1 && ::fsync(more) == 0;
            ::close(more);
            refused = took ? 0 : refused + 1;
            fillers_ = n + 1;
        }
        return true;
    }
    void makeRoom() {
        for (int n = 0; n < std::max(fillers_, 1); ++n) QFile::remove(filler(n));
    }
    // Every file in it but the fillers.
    QStringList files() const {
        QStringList names = QDir(dir_).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeIf([](const QString& name) { return name.startsWith(QStringLiteral("filler")); });
        return names;
    }

private:
    QString filler(int n) const { return dir_ + QStringLiteral("/filler") + QString::number(n); }
    QString dir_;
    bool mounted_ = false;
    int fillers_ = 0;
};
