#pragma once

// A SQLite file layer over the real one whose writes can be made to fail as on a full disk.
// Registered as the default while it lives, so every connection opened meanwhile goes
// through it; set `full` and every write of those connections ends in SQLITE_FULL.

#include <sqlite3.h>

#include <atomic>

class FailingVfs {
public:
    FailingVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.zName = "tarnvelle-failing";
        vfs_.pNext = nullptr;
        vfs_.pAppData = this;
        vfs_.xOpen = &FailingVfs::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FailingVfs() { sqlite3_vfs_unregister(&vfs_); }
    FailingVfs(const FailingVfs&) = delete;
    FailingVfs& operator=(const FailingVfs&) = delete;

    // While true, every write fails as on a full disk.
    std::atomic<bool> full{false};
    // While 0 or more: that many more writes go through, every one after them fails as on a
    // full disk (the disk fills up midway through a commit).
    std::atomic<int> writesLeft{-1};

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        FailingVfs* owner;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static const sqlite3_io_methods* m(sqlite3_file* f) { return real(f)->pMethods; }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        auto* self = static_cast<FailingVfs*>(vfs->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->owner = self;
        const int rc = self->real_->xOpen(self->real_, name, file->real, flags, outFlags);
        file->base.pMethods = file->real->pMethods ? &methods : nullptr;
        return rc;
    }

    static int close(sqlite3_file* f) { return m(f)->xClose(real(f)); }
    static int read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return m(f)->xRead(real(f), p, n, at); }
    static int write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
        FailingVfs* owner = reinterpret_cast<File*>(f)->owner;
        if (owner->full) return SQLITE_FULL;
        if (owner->writesLeft.load() >= 0 && owner->writesLeft.fetch_sub(1) <= 0) {
            owner->writesLeft = 0;
            return SQLITE_FULL;
        }
        return m(f)->xWrite(real(f), p, n, at);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) { return m(f)->xTruncate(real(f), size); }
    static int sync(sqlite3_file* f, int flags) { return m(f)->xSync(real(f), flags); }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size) { return m(f)->xFileSize(real(f), size); }
    static int lock(sqlite3_file* f, int level) { return m(f)->xLock(real(f), level); }
    static int unlock(sqlite3_file* f, int level) { return m(f)->xUnlock(real(f), level); }
    static int checkReserved(sqlite3_file* f, int* out) { return m(f)->xCheckReservedLock(real(f), out); }
    static int fileControl(sqlite3_file* f, int op, void* arg) { return m(f)->xFileControl(real(f), op, arg); }
    static int sectorSize(sqlite3_file* f) { return m(f)->xSectorSize(real(f)); }
    static int device(sqlite3_file* f) { return m(f)->xDeviceCharacteristics(real(f)); }
    static int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return m(f)->xShmMap(real(f), page, size, extend, out);
    }
    static int shmLock(sqlite3_file* f, int offset, int n, int flags) { return m(f)->xShmLock(real(f), offset, n, flags); }
    static void shmBarrier(sqlite3_file* f) { m(f)->xShmBarrier(real(f)); }
    static int shmUnmap(sqlite3_file* f, int deleteFlag) { return m(f)->xShmUnmap(real(f), deleteFlag); }
    static int fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return m(f)->xFetch(real(f), at, n, out); }
    static int unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return m(f)->xUnfetch(real(f), at, p); }

    static inline const sqlite3_io_methods methods = {
        3,         &close,     &read,      &write,      &truncate,   &sync,  &fileSize, &lock,    &unlock,
        &checkReserved, &fileControl, &sectorSize, &device, &shmMap, &shmLock, &shmBarrier, &shmUnmap, &fetch,
        &unfetch,
    };

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};
