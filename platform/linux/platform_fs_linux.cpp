// Linux side of the file-system layer: POSIX calls on byte paths.
#include "platform/platform.h"
#include "platform/platform_fault.h"

#include "raylib.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static bool PathUsable(const char *path, const char *operation)
{
    if (!path) {
        TraceLog(LOG_WARNING, "PLATFORM: %s: no path", operation);
        return false;
    }
    if (strlen(path) >= PLATFORM_PATH_CAPACITY) {
        TraceLog(LOG_WARNING, "PLATFORM: %s: path longer than %d bytes", operation, (int)PLATFORM_PATH_CAPACITY - 1);
        return false;
    }
    return true;
}

static bool IsDirectory(const char *path)
{
    struct stat st{};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Asks the fault plan (tests only) about the operation about to run; true when it must fail
// without running. `uncommitted` tells a folder change to report its commit as failed.
static bool FaultRefused(PlatformFaultOperation kind, const char *path, bool *uncommitted)
{
    PlatformFaultVerdict verdict = PlatformFaultBegin(kind);
    if (uncommitted) *uncommitted = verdict == PLATFORM_FAULT_RUN_UNCOMMITTED;
    if (verdict == PLATFORM_FAULT_REFUSE)
        TraceLog(LOG_WARNING, "PLATFORM: cannot %s %s: injected fault", PlatformFaultOperationName(kind),
                 path ? path : "(no path)");
    return verdict == PLATFORM_FAULT_REFUSE || verdict == PLATFORM_FAULT_REFUSE_SILENT;
}

// Commits the entries of the folder holding `path` (a rename, creation or removal in it) to
// the disk. `refuse` stands in for a failing commit under fault injection.
static bool SyncParentDirectory(const char *path, bool refuse)
{
    char parent[PLATFORM_PATH_CAPACITY];
    size_t length = strlen(path);
    while (length > 1 && path[length - 1] == '/') length--;
    size_t cut = length;
    while (cut > 0 && path[cut - 1] != '/') cut--;
    if (cut == 0) {
        strcpy(parent, ".");
    } else {
        while (cut > 1 && path[cut - 1] == '/') cut--;
        memcpy(parent, path, cut);
        parent[cut] = '\0';
    }
    if (refuse) {
        TraceLog(LOG_WARNING, "PLATFORM: cannot commit folder %s: injected fault", parent);
        return false;
    }
    int fd = open(parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        TraceLog(LOG_WARNING, "PLATFORM: cannot open folder %s to commit it: %s", parent, strerror(errno));
        return false;
    }
    // Some file systems cannot sync a directory; their renames are as durable as they get.
    bool ok = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    if (!ok) TraceLog(LOG_WARNING, "PLATFORM: cannot commit folder %s: %s", parent, strerror(errno));
    close(fd);
    return ok;
}

enum EnvironmentFolder {
    ENVIRONMENT_UNSET,      // unset or empty
    ENVIRONMENT_FOLDER,     // `out` holds it
    ENVIRONMENT_UNUSABLE,   // set, but relative or too long (logged)
};

// An absolute path from an environment variable with `suffix` appended, without trailing
// separators; `out` is empty unless it is usable.
static EnvironmentFolder FolderFromEnvironment(const char *name, const char *suffix, char *out, size_t capacity)
{
    out[0] = '\0';
    const char *value = getenv(name);
    if (!value || value[0] == '\0') return ENVIRONMENT_UNSET;
    if (value[0] != '/') {
        TraceLog(LOG_WARNING, "PLATFORM: %s is not an absolute path; nothing will be saved", name);
        return ENVIRONMENT_UNUSABLE;
    }
    size_t length = strlen(value);
    while (length > 1 && value[length - 1] == '/') length--;
    if (length == 1) length = 0;   // the root: the suffix supplies the separator
    size_t extra = strlen(suffix);
    if (length + extra + 1 > capacity || length + extra + 1 > PLATFORM_PATH_CAPACITY) {
        TraceLog(LOG_WARNING, "PLATFORM: %s is too long for a path; nothing will be saved", name);
        return ENVIRONMENT_UNUSABLE;
    }
    memcpy(out, value, length);
    memcpy(out + length, suffix, extra);
    out[length + extra] = '\0';
    if (out[0] == '\0') strcpy(out, "/");
    return ENVIRONMENT_FOLDER;
}

bool PlatformLocalAppDataDirectory(char *out, size_t capacity)
{
    if (out && capacity > 0) out[0] = '\0';
    if (!out || capacity == 0) {
        TraceLog(LOG_WARNING, "PLATFORM: no room for the LOCALAPPDATA path");
        return false;
    }
    const char *value = getenv("LOCALAPPDATA");
    if (!value || value[0] == '\0') {
        TraceLog(LOG_INFO, "PLATFORM: LOCALAPPDATA is not set; nothing will be saved");
        return false;
    }
    size_t length = strlen(value);
    while (length > 1 && value[length - 1] == '/') length--;
    if (value[0] != '/') {
        TraceLog(LOG_WARNING, "PLATFORM: LOCALAPPDATA is not a usable absolute path; nothing will be saved");
        return false;
    }
    if (length >= capacity || length >= PLATFORM_PATH_CAPACITY) {
        TraceLog(LOG_WARNING, "PLATFORM: LOCALAPPDATA is longer than %d bytes; nothing will be saved",
                 (int)(capacity < PLATFORM_PATH_CAPACITY ? capacity : PLATFORM_PATH_CAPACITY) - 1);
        return false;
    }
    memcpy(out, value, length);
    out[length] = '\0';
    if (!IsDirectory(out)) {
        TraceLog(LOG_WARNING, "PLATFORM: LOCALAPPDATA %s is not a folder; nothing will be saved", out);
        out[0] = '\0';
        return false;
    }
    return true;
}

bool PlatformUserDataDirectory(char *out, size_t capacity)
{
    if (out && capacity > 0) out[0] = '\0';
    if (!out || capacity == 0) {
        TraceLog(LOG_WARNING, "PLATFORM: no room for the data folder path");
        return false;
    }
    // LOCALAPPDATA, when set, wins: it is how tests and Wine-like setups point the game elsewhere.
    const char *local = getenv("LOCALAPPDATA");
    if (local && local[0] != '\0') return PlatformLocalAppDataDirectory(out, capacity);
    // A data folder the player named but that cannot be used is not swapped for the default:
    // progress saved there would seem lost once the named folder works again.
    EnvironmentFolder xdg = FolderFromEnvironment("XDG_DATA_HOME", "", out, capacity);
    if (xdg != ENVIRONMENT_UNSET) return xdg == ENVIRONMENT_FOLDER;
    EnvironmentFolder home = FolderFromEnvironment("HOME", "/.local/share", out, capacity);
    if (home != ENVIRONMENT_UNSET) return home == ENVIRONMENT_FOLDER;
    TraceLog(LOG_WARNING, "PLATFORM: neither XDG_DATA_HOME nor HOME is set; nothing will be saved");
    return false;
}

bool PlatformPathIsSeparator(char c) { return c == '/'; }

PlatformPathKind PlatformPathQuery(const char *path)
{
    if (FaultRefused(PLATFORM_OP_QUERY, path, nullptr)) return PLATFORM_PATH_ERROR;
    PlatformPathKind kind = PLATFORM_PATH_ERROR;
    struct stat st{};
    if (!PathUsable(path, "query")) {
        kind = PLATFORM_PATH_ERROR;
    } else if (stat(path, &st) == 0) {
        kind = S_ISDIR(st.st_mode) ? PLATFORM_PATH_DIRECTORY : PLATFORM_PATH_FILE;
    } else if (errno == ENOENT || errno == ENOTDIR) {
        kind = PLATFORM_PATH_MISSING;
    } else {
        TraceLog(LOG_WARNING, "PLATFORM: cannot query %s: %s", path, strerror(errno));
    }
    PlatformFaultEnd();
    return kind;
}

bool PlatformFileIsPlain(const char *path)
{
    if (FaultRefused(PLATFORM_OP_QUERY, path, nullptr)) return false;
    struct stat st{};
    // lstat: a link is judged as the link, whatever it points at.
    bool plain = PathUsable(path, "query") && lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
    PlatformFaultEnd();
    return plain;
}

static PlatformChange DirectoryCreate(const char *path, bool uncommitted)
{
    if (!PathUsable(path, "create folder")) return PLATFORM_CHANGE_FAILED;
    if (mkdir(path, 0777) == 0) {
        // A new folder's entry lives in its parent; without this a power loss can lose the
        // folder together with everything later committed inside it.
        return SyncParentDirectory(path, uncommitted) ? PLATFORM_CHANGE_COMMITTED : PLATFORM_CHANGE_UNCOMMITTED;
    }
    int error = errno;
    if (IsDirectory(path)) return PLATFORM_CHANGE_COMMITTED;
    TraceLog(LOG_WARNING, "PLATFORM: cannot create folder %s: %s", path, strerror(error));
    return PLATFORM_CHANGE_FAILED;
}

PlatformChange PlatformDirectoryCreate(const char *path)
{
    bool uncommitted = false;
    if (FaultRefused(PLATFORM_OP_CREATE_FOLDER, path, &uncommitted)) return PLATFORM_CHANGE_FAILED;
    PlatformChange result = DirectoryCreate(path, uncommitted);
    PlatformFaultEnd();
    return result;
}

static bool WriteCommitted(const char *path, const void *data, size_t size)
{
    if (!PathUsable(path, "write") || (!data && size > 0)) return false;
    // Only a file made here and now: whatever already has the name (a link planted to aim the
    // write at another file, a pipe, a file another process is writing) is left alone.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        TraceLog(LOG_WARNING, "PLATFORM: cannot create %s: %s", path, strerror(errno));
        return false;
    }
    const char *bytes = (const char *)data;
    size_t done = 0;
    const char *failed = nullptr;
    int error = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = "write";
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += (size_t)n;
    }
    if (!failed && fsync(fd) != 0) {
        failed = "commit";
        error = errno;
    }
    if (close(fd) != 0 && !failed) {
        failed = "close";
        error = errno;
    }
    if (failed) {
        TraceLog(LOG_WARNING, "PLATFORM: cannot %s %s: %s", failed, path, strerror(error));
        unlink(path);
        return false;
    }
    return true;
}

bool PlatformFileWriteCommitted(const char *path, const void *data, size_t size)
{
    if (FaultRefused(PLATFORM_OP_WRITE, path, nullptr)) return false;
    bool ok = WriteCommitted(path, data, size);
    PlatformFaultEnd();
    return ok;
}

static PlatformChange Replace(const char *from, const char *to, bool uncommitted)
{
    if (!PathUsable(from, "replace") || !PathUsable(to, "replace")) return PLATFORM_CHANGE_FAILED;
    if (rename(from, to) != 0) {
        TraceLog(LOG_WARNING, "PLATFORM: cannot move %s to %s: %s", from, to, strerror(errno));
        return PLATFORM_CHANGE_FAILED;
    }
    // The new file is in place from here on, whatever the commit says.
    return SyncParentDirectory(to, uncommitted) ? PLATFORM_CHANGE_COMMITTED : PLATFORM_CHANGE_UNCOMMITTED;
}

PlatformChange PlatformFileReplace(const char *from, const char *to)
{
    bool uncommitted = false;
    if (FaultRefused(PLATFORM_OP_REPLACE, to, &uncommitted)) return PLATFORM_CHANGE_FAILED;
    PlatformChange result = Replace(from, to, uncommitted);
    PlatformFaultEnd();
    return result;
}

static PlatformChange Move(const char *from, const char *to, bool uncommitted)
{
    if (!PathUsable(from, "move") || !PathUsable(to, "move")) return PLATFORM_CHANGE_FAILED;
    int error = 0;
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) {
        error = errno;
        // File systems without the flag: a new name that fails if taken, then the old one goes.
        if (error == EINVAL || error == ENOSYS) {
            error = link(from, to) == 0 ? 0 : errno;
            if (error == 0 && unlink(from) != 0) {
                error = errno;
                unlink(to);
            }
        }
    }
    if (error != 0) {
        TraceLog(LOG_WARNING, "PLATFORM: cannot move %s to %s: %s", from, to, strerror(error));
        return PLATFORM_CHANGE_FAILED;
    }
    return SyncParentDirectory(to, uncommitted) ? PLATFORM_CHANGE_COMMITTED : PLATFORM_CHANGE_UNCOMMITTED;
}

PlatformChange PlatformFileMove(const char *from, const char *to)
{
    bool uncommitted = false;
    if (FaultRefused(PLATFORM_OP_MOVE, to, &uncommitted)) return PLATFORM_CHANGE_FAILED;
    PlatformChange result = Move(from, to, uncommitted);
    PlatformFaultEnd();
    return result;
}

// Opens a regular file for reading without ever blocking: a pipe or a device is refused before
// it is opened (stat) and again after (fstat), in case the name changed in between. -1 when
// missing (`*missing` set) or refused, with one log line.
static int OpenRegular(const char *path, bool *missing)
{
    *missing = false;
    struct stat st{};
    int fd = -1;
    int error = 0;
    if (stat(path, &st) != 0) {
        error = errno;
    } else if (S_ISREG(st.st_mode)) {
        fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) error = errno;
        else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            fd = -1;
        }
    }
    if (fd >= 0) return fd;
    if (error != 0) {
        *missing = error == ENOENT || error == ENOTDIR;
        TraceLog(*missing ? LOG_INFO : LOG_WARNING, "PLATFORM: cannot open %s: %s", path, strerror(error));
    } else {
        TraceLog(LOG_WARNING, "PLATFORM: %s is not a regular file; left alone", path);
    }
    return -1;
}

static PlatformReadResult ReadChecked(const char *path, void *buffer, size_t capacity, size_t *size)
{
    if (!PathUsable(path, "read") || (!buffer && capacity > 0)) return PLATFORM_READ_ERROR;
    bool missing = false;
    int fd = OpenRegular(path, &missing);
    if (fd < 0) return missing ? PLATFORM_READ_MISSING : PLATFORM_READ_ERROR;
    char *bytes = (char *)buffer;
    size_t done = 0;
    const char *failed = nullptr;
    bool tooLong = false;
    while (true) {
        char extra;
        // Once the buffer is full, one more byte means the file is too long.
        bool full = done == capacity;
        ssize_t n = full ? read(fd, &extra, 1) : read(fd, bytes + done, capacity - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failed = strerror(errno);
            break;
        }
        if (n == 0) break;
        if (full) {
            failed = "longer than expected";
            tooLong = true;
            break;
        }
        done += (size_t)n;
    }
    if (close(fd) != 0 && !failed) failed = strerror(errno);
    if (failed) {
        TraceLog(LOG_WARNING, "PLATFORM: cannot read %s: %s", path, failed);
        if (!tooLong) return PLATFORM_READ_ERROR;
        *size = capacity;
        return PLATFORM_READ_TOO_LONG;
    }
    *size = done;
    return PLATFORM_READ_OK;
}

PlatformReadResult PlatformFileReadChecked(const char *path, void *buffer, size_t capacity, size_t *size)
{
    size_t got = 0;
    PlatformReadResult result = PLATFORM_READ_ERROR;
    if (!FaultRefused(PLATFORM_OP_READ, path, nullptr)) {
        result = ReadChecked(path, buffer, capacity, &got);
        PlatformFaultEnd();
    }
    if (size) *size = got;
    return result;
}

bool PlatformFileRead(const char *path, void *buffer, size_t capacity, size_t *size)
{
    size_t got = 0;
    bool ok = PlatformFileReadChecked(path, buffer, capacity, &got) == PLATFORM_READ_OK;
    if (size) *size = ok ? got : 0;
    return ok;
}

FILE *PlatformFileOpenRead(const char *path)
{
    if (FaultRefused(PLATFORM_OP_READ, path, nullptr)) return nullptr;
    FILE *file = nullptr;
    bool missing = false;
    int fd = PathUsable(path, "read") ? OpenRegular(path, &missing) : -1;
    if (fd >= 0) {
        // Reads of a regular file never wait; the flag only mattered while opening.
        int flags = fcntl(fd, F_GETFL);
        if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        file = fdopen(fd, "rb");
        if (!file) {
            TraceLog(LOG_WARNING, "PLATFORM: cannot read %s: %s", path, strerror(errno));
            close(fd);
        }
    }
    PlatformFaultEnd();
    return file;
}

static PlatformChange Remove(const char *path, bool uncommitted)
{
    if (!PathUsable(path, "remove")) return PLATFORM_CHANGE_FAILED;
    if (unlink(path) == 0)
        return SyncParentDirectory(path, uncommitted) ? PLATFORM_CHANGE_COMMITTED : PLATFORM_CHANGE_UNCOMMITTED;
    if (errno == ENOENT) return PLATFORM_CHANGE_COMMITTED;
    TraceLog(LOG_WARNING, "PLATFORM: cannot remove %s: %s", path, strerror(errno));
    return PLATFORM_CHANGE_FAILED;
}

PlatformChange PlatformFileRemove(const char *path)
{
    bool uncommitted = false;
    if (FaultRefused(PLATFORM_OP_REMOVE, path, &uncommitted)) return PLATFORM_CHANGE_FAILED;
    PlatformChange result = Remove(path, uncommitted);
    PlatformFaultEnd();
    return result;
}

// [SECTION] Folder listing

bool PlatformFolderOpen(PlatformFolderScan &scan, const char *folder)
{
    scan = {};
    if (FaultRefused(PLATFORM_OP_LIST, folder, nullptr)) return false;
    DIR *dir = PathUsable(folder, "list") ? opendir(folder) : nullptr;
    if (!dir && folder && strlen(folder) < PLATFORM_PATH_CAPACITY)
        TraceLog(LOG_WARNING, "PLATFORM: cannot list %s: %s", folder, strerror(errno));
    scan.handle = dir;
    PlatformFaultEnd();
    return dir != nullptr;
}

bool PlatformFolderNext(PlatformFolderScan &scan, char *name, size_t capacity)
{
    if (!scan.handle || !name || capacity == 0) return false;
    while (const dirent *entry = readdir((DIR *)scan.handle)) {
        const char *n = entry->d_name;
        if (strcmp(n, ".") == 0 || strcmp(n, "..") == 0 || strlen(n) >= capacity) continue;
        strcpy(name, n);
        return true;
    }
    return false;
}

void PlatformFolderClose(PlatformFolderScan &scan)
{
    if (scan.handle) closedir((DIR *)scan.handle);
    scan = {};
}

// [SECTION] Lock

PlatformLockResult PlatformLockAcquire(PlatformLock &lock, const char *path)
{
    PlatformLockRelease(lock);
    if (FaultRefused(PLATFORM_OP_LOCK, path, nullptr)) return PLATFORM_LOCK_FAILED;
    PlatformLockResult result = PLATFORM_LOCK_FAILED;
    int fd = -1;
    if (PathUsable(path, "lock")) {
        // Non-blocking open: a pipe planted under the name must not stall the start.
        fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        struct stat st{};
        if (fd < 0) {
            TraceLog(LOG_WARNING, "PLATFORM: cannot open the lock %s: %s", path, strerror(errno));
        } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            TraceLog(LOG_WARNING, "PLATFORM: the lock %s is not a regular file; left alone", path);
        } else if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            result = PLATFORM_LOCK_HELD;
        } else if (errno == EWOULDBLOCK) {
            TraceLog(LOG_WARNING, "PLATFORM: %s is held by another process", path);
            result = PLATFORM_LOCK_BUSY;
        } else {
            TraceLog(LOG_WARNING, "PLATFORM: cannot lock %s: %s", path, strerror(errno));
        }
    }
    if (result == PLATFORM_LOCK_HELD) {
        lock.handle = fd;
        lock.held = true;
    } else if (fd >= 0) {
        close(fd);
    }
    PlatformFaultEnd();
    return result;
}

void PlatformLockRelease(PlatformLock &lock)
{
    // Closing the descriptor drops the lock with it.
    if (lock.held) close((int)lock.handle);
    lock = {};
}

uint32_t PlatformProcessId() { return (uint32_t)getpid(); }
