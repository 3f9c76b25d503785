// Writing a file at a caller's path (see file_writer.h for what is promised).
//
// The replacement is made beside the target, under a short random name
// created exclusively, and renamed over it once every byte is out and the
// file is closed. Before that the target is opened for writing as it is, so
// that a file the caller may not write is refused exactly where an ordinary
// open would refuse it; the same descriptor writes the file in place when a
// rename would change what the file is. On POSIX hosts the work is done
// relative to the target's folder (openat, renameat), so every path an
// ordinary open takes is taken. On Linux the bytes first go into an unnamed
// file of the folder, linked in under the name when the name is new (the
// common case of a batch, with no look-up of the name to wait for); when the
// name exists they are carried from there the usual way.
#ifdef _WIN32
#define _CRT_RAND_S  // rand_s, the system's random numbers
#endif

#include "render/file_writer.h"

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/random.h>
#include <sys/vfs.h>
#endif
#endif

#include "base/allocation.h"

namespace qrsym {

struct FileSink {
    int fd;
    bool failed;
};

namespace {

#ifdef _WIN32
int CloseFile(int fd) {
    return _close(fd);
}
long ReadChunk(int fd, void* to, size_t count) {
    return _read(fd, to, unsigned(count > 0x40000000 ? 0x40000000 : count));
}
#else
int CloseFile(int fd) {
    return close(fd);
}
long ReadChunk(int fd, void* to, size_t count) {
    ssize_t n;
    do n = read(fd, to, count);
    while (n < 0 && errno == EINTR);
    return long(n);
}
#endif

// Runs the producer into the descriptor and closes it; true when every byte
// went out and the close reported no error.
bool ProduceAndClose(int fd, FileProducer produce, void* context) {
    FileSink sink{fd, false};
    const bool ok = produce(context, &sink) && !sink.failed;
    return CloseFile(fd) == 0 && ok;
}

// Copies the file open for reading at `from` to the descriptor `to`, then
// closes both; true when every byte was copied.
bool CopyAndClose(int from, int to) {
    constexpr size_t kChunk = 64 * 1024;
    void* chunk = AllocateBlock(kChunk);
    FileSink sink{to, chunk == nullptr};
    for (long n; !sink.failed;) {
        n = ReadChunk(from, chunk, kChunk);
        if (n <= 0) {
            sink.failed = n < 0;
            break;
        }
        FileSinkWrite(&sink, chunk, size_t(n));
    }
    ReleaseBlock(chunk);
    CloseFile(from);
    return CloseFile(to) == 0 && !sink.failed;
}

// Temporary names: a fixed prefix and random letters, short so that a target
// name of any length that the folder takes leaves room for them.
constexpr char kTempPrefix[] = ".qrsym";
constexpr int kTempRandomChars = 10;
constexpr size_t kTempNameBytes = sizeof kTempPrefix - 1 + kTempRandomChars + 1;
constexpr int kTempAttempts = 64;

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// 64 random bits from the system; where it has none to give, the clock, the
// process, a stack address and the attempt number, mixed.
uint64_t RandomBits(int attempt) {
#ifdef _WIN32
    unsigned high = 0, low = 0;
    if (rand_s(&high) == 0 && rand_s(&low) == 0) return uint64_t(high) << 32 | low;
    uint64_t seed = uint64_t(GetCurrentProcessId()) << 32 ^ GetTickCount();
    LARGE_INTEGER counter;
    if (QueryPerformanceCounter(&counter)) seed ^= Mix(uint64_t(counter.QuadPart));
#else
#ifdef __linux__
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == ssize_t(sizeof bits)) return bits;
#endif
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t seed = uint64_t(getpid()) << 32 ^ uint64_t(now.tv_sec) ^ Mix(uint64_t(now.tv_nsec));
#endif
    int local = attempt;
    return Mix(seed ^ Mix(uint64_t(reinterpret_cast<uintptr_t>(&local)) + uint64_t(attempt)));
}

// Writes the temporary name (kTempNameBytes with its terminator) to name.
void MakeTempName(char* name, int attempt) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz012345";
    std::memcpy(name, kTempPrefix, sizeof kTempPrefix - 1);
    uint64_t bits = RandomBits(attempt);
    char* at = name + sizeof kTempPrefix - 1;
    for (int i = 0; i < kTempRandomChars; ++i, bits >>= 5) at[i] = kLetters[bits & 31];
    at[kTempRandomChars] = '\0';
}

}  // namespace

bool FileSinkWrite(FileSink* sink, const void* bytes, size_t count) {
    const char* at = static_cast<const char*>(bytes);
    while (!sink->failed && count > 0) {
#ifdef _WIN32
        const int n = _write(sink->fd, at, unsigned(count > 0x40000000 ? 0x40000000 : count));
#else
        const ssize_t n = write(sink->fd, at, count);
        if (n < 0 && errno == EINTR) continue;
#endif
        if (n <= 0) {
            if (n == 0) errno = EIO;  // nothing written and no reason given
            sink->failed = true;
            break;
        }
        at += n;
        count -= size_t(n);
    }
    return !sink->failed;
}

namespace {

struct Buffer {
    const void* bytes;
    size_t count;
};

bool ProduceBuffer(void* context, FileSink* sink) {
    const Buffer* b = static_cast<const Buffer*>(context);
    return FileSinkWrite(sink, b->bytes, b->count);
}

#ifdef _WIN32

// Paths are wide on Windows, whichever encoding the caller's path had, so
// that names outside the ANSI code page work where the caller gives UTF-8.

// What an ordinary open for writing does: create or truncate, then write.
bool PlainWrite(const wchar_t* path, FileProducer produce, void* context) {
    const int fd = _wopen(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    return fd >= 0 && ProduceAndClose(fd, produce, context);
}

// The existing file truncated and written through an ordinary open.
bool WriteInPlace(const wchar_t* path, FileProducer produce, void* context) {
    const int fd = _wopen(path, _O_WRONLY | _O_TRUNC | _O_BINARY);
    return fd >= 0 && ProduceAndClose(fd, produce, context);
}

// Makes a new file under a random name in path's folder; its descriptor, or
// -1 (errno set) when none could be made. temp receives the name.
int CreateTemp(const wchar_t* path, wchar_t* temp) {
    size_t folder = 0;
    for (size_t i = 0; path[i] != L'\0'; ++i)
        if (path[i] == L'\\' || path[i] == L'/' || path[i] == L':') folder = i + 1;
    std::memcpy(temp, path, folder * sizeof(wchar_t));
    char name[kTempNameBytes];
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        MakeTempName(name, attempt);
        for (size_t i = 0; i < kTempNameBytes; ++i) temp[folder + i] = wchar_t(name[i]);
        const int fd =
            _wopen(temp, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAtPath(const wchar_t* path, FileProducer produce, void* context) {
    HANDLE h =
        CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool exists = h != INVALID_HANDLE_VALUE;
    bool linked = false;
    if (exists) {
        const DWORD type = GetFileType(h);
        BY_HANDLE_FILE_INFORMATION info;
        const bool known = GetFileInformationByHandle(h, &info) != 0;
        CloseHandle(h);
        if (type != FILE_TYPE_DISK || !known) return PlainWrite(path, produce, context);
        // A read-only file is refused as an ordinary open refuses it, also
        // where the platform would let this process open it.
        if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return false;
        linked = info.nNumberOfLinks > 1;
    } else {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) {
            // A folder, a path that names nothing reachable: the ordinary open
            // decides. A file this process may not write is refused.
            const DWORD attributes = GetFileAttributesW(path);
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                return false;
            return PlainWrite(path, produce, context);
        }
    }
    if (linked) return WriteInPlace(path, produce, context);

    wchar_t* temp =
        static_cast<wchar_t*>(AllocateBlock((wcslen(path) + kTempNameBytes) * sizeof(wchar_t)));
    if (temp == nullptr) return false;
    bool ok = false;
    const int fd = CreateTemp(path, temp);
    if (fd < 0) {
        // The folder takes no new file: an existing file is written in
        // place, a new name is left to the ordinary open.
        ok = exists ? WriteInPlace(path, produce, context) : PlainWrite(path, produce, context);
    } else if (!ProduceAndClose(fd, produce, context)) {
        DeleteFileW(temp);
    } else if (MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING) != 0) {
        ok = true;
    } else {
        // The target could not be replaced (held open, in use): its content
        // is, from the finished copy.
        const int from = exists ? _wopen(temp, _O_RDONLY | _O_BINARY) : -1;
        const int to = from >= 0 ? _wopen(path, _O_WRONLY | _O_TRUNC | _O_BINARY) : -1;
        if (to >= 0) {
            ok = CopyAndClose(from, to);
        } else if (from >= 0) {
            _close(from);
        }
        DeleteFileW(temp);
    }
    ReleaseBlock(temp);
    return ok;
}

// Converts a path of the code page (CP_ACP for the 8-bit paths of the fixed
// exports, CP_UTF8 for the qrsym API) and writes there; a path that does not
// convert is refused.
bool WriteAtCodePagePath(const char* path, unsigned codePage, FileProducer produce, void* context) {
    const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int count = MultiByteToWideChar(codePage, flags, path, -1, nullptr, 0);
    if (count <= 0) return false;
    wchar_t* wide = static_cast<wchar_t*>(AllocateBlock(size_t(count) * sizeof(wchar_t)));
    if (wide == nullptr) return false;
    bool ok = MultiByteToWideChar(codePage, flags, path, -1, wide, count) == count &&
              WriteAtPath(wide, produce, context);
    ReleaseBlock(wide);
    return ok;
}

#else  // POSIX

bool PlainWrite(const char* path, FileProducer produce, void* context) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    return fd >= 0 && ProduceAndClose(fd, produce, context);
}

// The folder of a path, open for the *at calls, and the name in it.
struct Folder {
    int fd;  // AT_FDCWD for a bare name
    const char* name;
};

// Opens path's folder; false (errno set) when it cannot be opened.
bool OpenFolder(const char* path, Folder* folder) {
    const char* slash = std::strrchr(path, '/');
    folder->fd = AT_FDCWD;
    folder->name = slash == nullptr ? path : slash + 1;
    if (slash == nullptr) return true;
    const size_t length = slash == path ? 1 : size_t(slash - path);
    char* copy = static_cast<char*>(AllocateBlock(length + 1));
    if (copy == nullptr) {
        errno = ENOMEM;
        return false;
    }
    std::memcpy(copy, path, length);
    copy[length] = '\0';
#ifdef O_PATH
    constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    folder->fd = open(copy, kFolderFlags);
    ReleaseBlock(copy);
    return folder->fd >= 0;
}

void CloseFolder(const Folder& folder) {
    if (folder.fd != AT_FDCWD) close(folder.fd);
}

int CreateTemp(const Folder& folder, char* name, mode_t mode) {
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        MakeTempName(name, attempt);
        const int fd = openat(
            folder.fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Whether the regular file open at fd is the root of a mount (a file bound
// over another): a rename would fail there, or replace what lies beneath.
bool IsMountPoint(const Folder& folder, int fd, const struct stat& target) {
#if defined(__linux__) && defined(STATX_ATTR_MOUNT_ROOT)
    struct statx extended {};
    if (statx(fd, "", AT_EMPTY_PATH, 0, &extended) == 0 &&
        (extended.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
        return (extended.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
#else
    (void)fd;
#endif
    // Without the kernel's answer: a file on another device than its folder.
    struct stat parent {};
    return fstatat(folder.fd, ".", &parent, 0) != 0 || parent.st_dev != target.st_dev;
}

// Gives the new file at fd the target's owner, group and permission bits
// (set-user-ID, set-group-ID and sticky left out); false when the owner or
// group cannot be given.
bool TakeOwnerAndMode(int fd, const struct stat& target) {
    struct stat made {};
    if (fstat(fd, &made) != 0) return false;
    if ((made.st_uid != target.st_uid || made.st_gid != target.st_gid) &&
        fchown(fd, target.st_uid, target.st_gid) != 0)
        return false;
    return fchmod(fd, target.st_mode & 0777) == 0;
}

// Truncates and writes the file open at fd, as an ordinary open would have.
bool WriteInPlace(int fd, const struct stat& target, FileProducer produce, void* context) {
    // A writer that is not the owner loses these bits on its first write; so
    // does every other writer here.
    if ((target.st_mode & (S_ISUID | S_ISGID)) != 0)
        (void)fchmod(fd, target.st_mode & 0777 & ~mode_t(S_ISUID | S_ISGID));
    if (ftruncate(fd, 0) != 0) {
        close(fd);
        return false;
    }
    return ProduceAndClose(fd, produce, context);
}

// Whether a rename failed because of what the target or its folder is (a
// mount point, a sticky folder, a file in use) rather than because the
// replacement could not be made.
bool RenameRefusedForTarget(int error) {
    return error == EBUSY || error == EXDEV || error == EPERM || error == EACCES ||
           error == ETXTBSY;
}

#if defined(__linux__) && defined(O_TMPFILE)
// Whether /proc lets an unnamed file be given a name (linkat through
// /proc/self/fd); looked at once.
bool CanNameUnnamedFiles() {
    static const bool can = access("/proc/self/fd", X_OK) == 0;
    return can;
}

// A new name written as an unnamed file in the folder and linked into place
// once complete: one change to the folder, and nothing that a signal or a
// crash could leave behind. 1 written, -1 failed (errno set), 0 when the
// folder takes no unnamed file (nothing was produced).
int WriteNewUnnamed(const Folder& folder, FileProducer produce, void* context) {
    if (!CanNameUnnamedFiles()) return 0;
    const int fd = openat(folder.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? 0 : -1;
    // A second descriptor keeps the file for the link after the first closes.
    const int keep = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (keep < 0) {
        close(fd);
        return -1;
    }
    int result = -1;
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", keep);
    if (ProduceAndClose(fd, produce, context)) {
        if (linkat(AT_FDCWD, self, folder.fd, folder.name, AT_SYMLINK_FOLLOW) == 0) {
            result = 1;
        } else if (errno == EEXIST) {
            // The name was made meanwhile: replaced as a named temporary
            // file would replace it.
            char temp[kTempNameBytes];
            for (int attempt = 0; attempt < kTempAttempts && result < 0; ++attempt) {
                MakeTempName(temp, attempt);
                if (linkat(AT_FDCWD, self, folder.fd, temp, AT_SYMLINK_FOLLOW) != 0) {
                    if (errno == EEXIST) continue;
                    break;
                }
                if (renameat(folder.fd, temp, folder.fd, folder.name) == 0) {
                    result = 1;
                } else {
                    const int error = errno;
                    unlinkat(folder.fd, temp, 0);
                    errno = error;
                    break;
                }
            }
        }
    }
    const int error = errno;
    close(keep);
    errno = error;
    return result;
}
#endif

// A name that does not exist yet: a new file under a temporary name (or
// none), renamed into place.
bool WriteNew(const char* path, const Folder& folder, FileProducer produce, void* context) {
#if defined(__linux__) && defined(O_TMPFILE)
    const int unnamed = WriteNewUnnamed(folder, produce, context);
    if (unnamed != 0) return unnamed > 0;
#endif
    char temp[kTempNameBytes];
    const int fd = CreateTemp(folder, temp, 0666);
    if (fd < 0) return PlainWrite(path, produce, context);
    const bool ok = ProduceAndClose(fd, produce, context) &&
                    renameat(folder.fd, temp, folder.fd, folder.name) == 0;
    if (!ok) {
        const int error = errno;
        unlinkat(folder.fd, temp, 0);
        errno = error;
    }
    return ok;
}

// An existing regular file: opened for writing first (refused where an
// ordinary open refuses), then replaced or written in place.
#if defined(__linux__) && defined(O_TMPFILE)
bool ProduceMade(void* context, FileSink* sink);

// Gives the unnamed file open at fd a short random name in the folder (temp
// receives it); false (errno set) when none can be given.
bool LinkUnder(const Folder& folder, int fd, char* temp) {
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        MakeTempName(temp, attempt);
        if (linkat(AT_FDCWD, self, folder.fd, temp, AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}
#endif

bool WriteExisting(const char* path, const Folder& folder, FileProducer produce, void* context) {
    const int fd = openat(folder.fd, folder.name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat target {};
    if (fstat(fd, &target) != 0) {
        close(fd);
        return false;
    }
    if (!S_ISREG(target.st_mode)) {  // it changed since it was looked at
        close(fd);
        return PlainWrite(path, produce, context);
    }
    if (target.st_nlink > 1 || IsMountPoint(folder, fd, target))
        return WriteInPlace(fd, target, produce, context);

    char temp[kTempNameBytes];
#if defined(__linux__) && defined(O_TMPFILE)
    if (produce == ProduceMade) {
        // The bytes are ready in an unnamed file of the folder: it becomes
        // the replacement under a temporary name.
        const int unnamed = *static_cast<const int*>(context);
        if (!TakeOwnerAndMode(unnamed, target) || !LinkUnder(folder, unnamed, temp))
            return WriteInPlace(fd, target, produce, context);
    } else
#endif
    {
        const int made = CreateTemp(folder, temp, 0600);
        if (made < 0) return WriteInPlace(fd, target, produce, context);
        if (!TakeOwnerAndMode(made, target)) {
            close(made);
            unlinkat(folder.fd, temp, 0);
            return WriteInPlace(fd, target, produce, context);
        }
        if (!ProduceAndClose(made, produce, context)) {
            unlinkat(folder.fd, temp, 0);
            close(fd);
            return false;
        }
    }
    bool ok = renameat(folder.fd, temp, folder.fd, folder.name) == 0;
    if (ok) {
        close(fd);
        return true;
    }
    if (RenameRefusedForTarget(errno)) {
        // The finished copy goes into the file itself.
        const int from = openat(folder.fd, temp, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if ((target.st_mode & (S_ISUID | S_ISGID)) != 0)
            (void)fchmod(fd, target.st_mode & 0777 & ~mode_t(S_ISUID | S_ISGID));
        if (from >= 0 && ftruncate(fd, 0) == 0) {
            ok = CopyAndClose(from, fd);
            unlinkat(folder.fd, temp, 0);
            return ok;
        }
        if (from >= 0) close(from);
    }
    unlinkat(folder.fd, temp, 0);
    close(fd);
    return false;
}

// The path the link at `link` names (its text, taken from the link's folder
// when relative), in a new block; nullptr (errno set) when it cannot be read.
char* LinkTarget(const char* link, const Folder& folder) {
    char* text = static_cast<char*>(AllocateBlock(PATH_MAX));
    if (text == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    const ssize_t n = readlinkat(folder.fd, folder.name, text, PATH_MAX - 1);
    if (n <= 0) {
        if (n == 0) errno = ENOENT;
        ReleaseBlock(text);
        return nullptr;
    }
    text[n] = '\0';
    const size_t folderLength = text[0] == '/' ? 0 : size_t(folder.name - link);
    char* target = nullptr;
    if (folderLength + size_t(n) >= PATH_MAX) {
        errno = ENAMETOOLONG;
    } else if ((target = static_cast<char*>(AllocateBlock(folderLength + size_t(n) + 1)))) {
        std::memcpy(target, link, folderLength);
        std::memcpy(target + folderLength, text, size_t(n) + 1);
    } else {
        errno = ENOMEM;
    }
    ReleaseBlock(text);
    return target;
}

// Whether the folder is the system's process folder, whose links
// (/proc/self/fd/N, reached from /dev/stdout and /dev/fd/N) name open
// descriptors: those are opened as they are, never replaced.
bool IsProcessFolder(const Folder& folder) {
#ifdef __linux__
    struct statfs info {};
    const int status = folder.fd == AT_FDCWD ? statfs(".", &info) : fstatfs(folder.fd, &info);
    return status == 0 && info.f_type == PROC_SUPER_MAGIC;
#else
    (void)folder;
    return false;
#endif
}

// Links followed before the path counts as a loop, as the system counts them.
constexpr int kLinkDepth = 40;

#if defined(__linux__) && defined(O_TMPFILE)
// Reads the unnamed file open at *context back from its start into the sink.
bool ProduceMade(void* context, FileSink* sink) {
    const int fd = *static_cast<const int*>(context);
    constexpr size_t kChunk = 64 * 1024;
    void* chunk = AllocateBlock(kChunk);
    if (chunk == nullptr) {
        errno = ENOMEM;
        return false;
    }
    bool ok = true;
    for (off_t at = 0; ok;) {
        const ssize_t n = pread(fd, chunk, kChunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = FileSinkWrite(sink, chunk, size_t(n));
        at += n;
    }
    ReleaseBlock(chunk);
    return ok;
}

// Whether the system's name cache already holds the name as an existing
// entry (then the usual way costs no wait); false when it holds it as
// missing, when it does not hold it, or where the kernel cannot say.
bool KnownToExist(const Folder& folder) {
#ifdef SYS_openat2
    struct open_how how {};
    how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_CACHED | RESOLVE_NO_MAGICLINKS;
    const int fd = int(syscall(SYS_openat2, folder.fd, folder.name, &how, sizeof how));
    if (fd < 0) return false;
    close(fd);
    return true;
#else
    (void)folder;
    return false;
#endif
}

// A name that is most likely new (the next file of a batch) is written into
// an unnamed file of its folder and linked in under the name, with no look
// at the name first: looking up a name that is not there takes the folder's
// lock, which many writers into one folder would queue for. 1: written;
// -1: failed (errno set); 0: not written here (the name exists, or the
// folder takes no unnamed file), with *made the descriptor of the bytes
// already produced, or -1 when the producer was not called.
int LinkNewName(const Folder& folder, FileProducer produce, void* context, int* made) {
    *made = -1;
    if (!CanNameUnnamedFiles()) return 0;
    const int fd = openat(folder.fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) return 0;  // the usual way decides
    FileSink sink{fd, false};
    if (!produce(context, &sink) || sink.failed) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, self, folder.fd, folder.name, AT_SYMLINK_FOLLOW) == 0)
        return close(fd) == 0 ? 1 : -1;
    *made = fd;
    return 0;
}
#endif

// Writes at path; `links` counts the links followed to reach it.
bool WriteAtPath(const char* path, FileProducer produce, void* context, int links) {
    Folder folder;
    if (!OpenFolder(path, &folder)) return errno != ENOMEM && PlainWrite(path, produce, context);
#if defined(__linux__) && defined(O_TMPFILE)
    int made = -1;
    if (links == 0 && folder.name[0] != '\0' && produce != ProduceMade && !KnownToExist(folder)) {
        const int linked = LinkNewName(folder, produce, context, &made);
        if (linked != 0 || made >= 0) {
            // Written, failed, or the bytes are ready for the usual way.
            bool ok = linked > 0;
            if (made >= 0) ok = WriteAtPath(path, ProduceMade, &made, 0);
            const int error = errno;
            if (made >= 0) close(made);
            CloseFolder(folder);
            errno = error;
            return ok;
        }
    }
#endif
    bool ok = false;
    struct stat info {};
    if (folder.name[0] == '\0' || IsProcessFolder(folder)) {
        ok = PlainWrite(path, produce, context);  // a folder's path is refused there
    } else if (fstatat(folder.fd, folder.name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        ok = errno == ENOENT ? WriteNew(path, folder, produce, context)
                             : PlainWrite(path, produce, context);
    } else if (S_ISLNK(info.st_mode)) {
        // The file the link names is written, one link at a time, and the
        // link stays; a dangling link makes the file it names as a new name
        // is made.
        if (links >= kLinkDepth) {
            errno = ELOOP;
        } else if (char* target = LinkTarget(path, folder)) {
            ok = WriteAtPath(target, produce, context, links + 1);
            ReleaseBlock(target);
        }
    } else if (!S_ISREG(info.st_mode)) {
        ok = PlainWrite(path, produce, context);
    } else {
        ok = WriteExisting(path, folder, produce, context);
    }
    const int error = errno;
    CloseFolder(folder);
    errno = error;
    return ok;
}

#endif

}  // namespace

bool WriteOutputFile(const char* path, FileProducer produce, void* context) {
    if (path == nullptr || produce == nullptr) return false;
#ifdef _WIN32
    return WriteAtCodePagePath(path, CP_ACP, produce, context);
#else
    return WriteAtPath(path, produce, context, 0);
#endif
}

bool WriteOutputFileUtf8(const char* path, FileProducer produce, void* context) {
    if (path == nullptr || produce == nullptr) return false;
#ifdef _WIN32
    return WriteAtCodePagePath(path, CP_UTF8, produce, context);
#else
    return WriteAtPath(path, produce, context, 0);
#endif
}

bool WriteOutputBytesUtf8(const char* path, const void* bytes, size_t count) {
    Buffer buffer{bytes, count};
    return WriteOutputFileUtf8(path, ProduceBuffer, &buffer);
}

}  // namespace qrsym
