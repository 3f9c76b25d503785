/*
 * Turns an output path into a target and puts a regular file in place by writing a temporary one
 * beside it and renaming it over the final name. ResolveOutput comes first and sorts the path into
 * standard output, an open descriptor, a device or a regular file. For a regular file,
 * CreateTemporary then opens the stream to write, and CommitTemporary or DiscardTemporary ends the
 * job. In between, a global record names the temporary file, so that a signal handler can delete
 * it if the program is ended; code that changes the record holds those signals back.
 */
#include "output.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace qrsym_cli {

namespace {

// The temporary file must be in the target's own directory for the rename to work: "out.png" gives
// ".", "/out.png" gives "/", "a/b.png" gives "a".
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CannotWrite(const std::string& path, int err) {
    return "cannot write '" + path + "': " + std::strerror(err);
}

// The temporary file a signal must remove: its directory and name, kept in
// plain storage that the handler reads without allocating.
constexpr size_t kTempNameRoom = 32;
// There is room for one file, so a temporary file must be committed or discarded before the next
// is created; otherwise the handler forgets the first.
int g_signalDirectory = -1;
char g_signalName[kTempNameRoom];
volatile std::sig_atomic_t g_signalArmed = 0;

constexpr int kCleanupSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void RemoveTemporaryAndDie(int sig) {
    if (g_signalArmed) unlinkat(g_signalDirectory, g_signalName, 0);
    // Ends the program with the signal's own status.
    std::signal(sig, SIG_DFL);
    // The signal is blocked while its handler runs, so this one stays pending and ends the program
    // when the handler returns.
    raise(sig);
}

// Installed once, for the signals that end the program; a signal the
// program was started with ignored stays ignored.
void InstallCleanupHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    CatchEndingSignals(RemoveTemporaryAndDie);
}

// Holds the cleanup signals back while the record of the temporary file
// changes, so that the handler never sees it half made.
class SignalsHeld {
   public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kCleanupSignals) sigaddset(&set, sig);
        // Saving the old mask lets holders nest: an inner one restores a mask in which the signals
        // are still blocked.
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

   private:
    sigset_t previous_;
};

// Closes the directory, so any unlinkat or renameat through it must come first. The record is
// disarmed before the close because the descriptor number may be reused afterwards.
void Disarm(TemporaryFile* temp) {
    SignalsHeld held;
    g_signalArmed = 0;
    if (temp->directory >= 0) close(temp->directory);
    temp->directory = -1;
    temp->name.clear();
}

// ".qrsym" and eight random letters or digits.
void RandomName(char* name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[8];
    // On failure or a short read, the bytes come from a generator seeded with time, process id and
    // clock. A clash is tolerable, as CreateTemporary refuses existing names and tries again.
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        unsigned long seed = static_cast<unsigned long>(std::time(nullptr)) ^
                             (static_cast<unsigned long>(getpid()) << 16) ^
                             static_cast<unsigned long>(std::clock());
        for (unsigned char& b : bytes) {
            seed = seed * 6364136223846793005ul + 1442695040888963407ul;
            b = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::memcpy(name, ".qrsym", 6);
    // A byte of 255 gives 255 % 36 = 3, the letter 'd'.
    for (int i = 0; i < 8; ++i) name[6 + i] = kLetters[bytes[i] % 36];
    name[14] = '\0';
}

}  // namespace

// Opening such a name anew would truncate or replace what the descriptor
// leads to, so the program writes to the descriptor itself.
int DescriptorNamed(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
        const size_t n = std::strlen(folder);
        // At most nine digits are accepted, which keeps fd within an int. "/dev/fd/3" gives 3; a
        // bare "/dev/fd/" or a ten-digit number ends as -1 and is treated as an ordinary path.
        if (path.compare(0, n, folder) != 0 || path.size() == n || path.size() > n + 9) continue;
        int fd = 0;
        for (size_t i = n; i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9') return -1;
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return -1;
}

void CatchEndingSignals(void (*handler)(int)) {
    for (int sig : kCleanupSignals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        // Zeroed flags leave out SA_RESTART, so a blocking call interrupted by the handler can
        // fail with EINTR.
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

bool ResolveOutput(const std::string& path, OutputTarget* target, std::string* error) {
    if (path == "-") {
        target->kind = TargetKind::kStandardOutput;
        return true;
    }
    const int fd = DescriptorNamed(path);
    if (fd >= 0) {
        // Asking for the flags fails on a descriptor that is not open, so the error is reported
        // before any output is made.
        if (fcntl(fd, F_GETFL) == -1) {
            *error = CannotWrite(path, errno);
            return false;
        }
        target->kind = TargetKind::kDescriptor;
        target->descriptor = fd;
        return true;
    }
    target->path = path;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Write through the link, so that the link itself stays.
        if (char* real = realpath(path.c_str(), nullptr)) {
            target->path = real;
            std::free(real);
        }
    }
    if (stat(target->path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            *error = "cannot write '" + path + "': it is a directory";
            return false;
        }
        if (access(target->path.c_str(), W_OK) != 0) {
            *error = CannotWrite(path, errno);
            return false;
        }
        target->kind = S_ISREG(st.st_mode) ? TargetKind::kRegularFile : TargetKind::kDevice;
        // A device is written directly, so its directory need not be writable.
        if (target->kind == TargetKind::kDevice) return true;
    } else if (errno != ENOENT) {
        *error = CannotWrite(path, errno);
        return false;
    }
    target->kind = TargetKind::kRegularFile;
    std::string dir = DirectoryOf(target->path);
    // Creating and renaming an entry needs write and search permission on the directory, even when
    // the target file itself is writable.
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        *error = CannotWrite(path, errno);
        return false;
    }
    return true;
}

bool CreateTemporary(const OutputTarget& target, TemporaryFile* temp, std::string* error) {
    InstallCleanupHandlers();
    int dir = open(DirectoryOf(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        *error = CannotWrite(target.path, errno);
        return false;
    }
    int fd = -1;
    int err = EEXIST;
    {
        SignalsHeld held;
        // O_EXCL makes openat fail on a name already taken. Only that error leads to another try,
        // and err starts as EEXIST to let the first one run.
        for (int attempt = 0; attempt < 100 && fd < 0 && err == EEXIST; ++attempt) {
            RandomName(g_signalName);
            fd = openat(dir, g_signalName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            err = errno;
        }
        // From here temp owns the directory descriptor, and the handler's record holds the same
        // number.
        if (fd >= 0) {
            g_signalDirectory = dir;
            g_signalArmed = 1;
            temp->directory = dir;
            temp->name = g_signalName;
        }
    }
    if (fd < 0) {
        close(dir);
        *error = CannotWrite(target.path, err);
        return false;
    }
    temp->stream = fdopen(fd, "wb");
    if (temp->stream == nullptr) {
        *error = CannotWrite(target.path, errno);
        // A failed fdopen leaves fd open, and DiscardTemporary closes only a stream, so fd is
        // closed here.
        close(fd);
        DiscardTemporary(temp);
        return false;
    }
    return true;
}

bool CommitTemporary(TemporaryFile* temp, const OutputTarget& target, std::string* error) {
    // The new file gets what a new file would get, or keeps the permissions
    // of the file it replaces (the temporary file was made private).
    mode_t mask = umask(0);
    umask(mask);
    // With a umask of 022 this gives 0644.
    mode_t mode = 0666 & ~mask;
    const std::string base = BaseOf(target.path);
    struct stat st;
    if (fstatat(temp->directory, base.c_str(), &st, 0) == 0) mode = st.st_mode & 07777;
    if (temp->stream != nullptr) {
        bool failed = std::fflush(temp->stream) != 0 || std::ferror(temp->stream) != 0;
        int err = errno != 0 ? errno : EIO;
        if (!failed && fchmod(fileno(temp->stream), mode) != 0) {
            failed = true;
            err = errno;
        }
        // Runs even after an earlier failure, to release the stream, but the first error is the
        // one reported. Buffered data may fail to reach the file only now, so the result counts.
        if (std::fclose(temp->stream) != 0 && !failed) {
            failed = true;
            err = errno != 0 ? errno : EIO;
        }
        temp->stream = nullptr;
        if (failed) {
            *error = CannotWrite(target.path, err);
            DiscardTemporary(temp);
            return false;
        }
    }
    // Covers both the rename and Disarm, so the handler cannot run while the record still names a
    // file that has already moved.
    SignalsHeld held;
    if (renameat(temp->directory, temp->name.c_str(), temp->directory, base.c_str()) != 0) {
        *error = CannotWrite(target.path, errno);
        DiscardTemporary(temp);
        return false;
    }
    Disarm(temp);
    return true;
}

// Accepts a partly filled record: a null stream, a negative directory or an empty name skips its
// step. The unlink goes before Disarm, which closes the directory and clears the name.
void DiscardTemporary(TemporaryFile* temp) {
    if (temp->stream != nullptr) std::fclose(temp->stream);
    temp->stream = nullptr;
    if (temp->directory >= 0 && !temp->name.empty())
        unlinkat(temp->directory, temp->name.c_str(), 0);
    Disarm(temp);
}

}  // namespace qrsym_cli
