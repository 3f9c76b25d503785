/*
 * Tells which output paths name an open descriptor or a device rather than a plain file, and
 * writes a finished buffer to a path, handing back the reason when that fails.
 */
#include "output.h"

#include <pthread.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "qrsym/qrsym.h"

namespace qrsym_cli {

int DescriptorNamed(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
        const size_t n = std::strlen(folder);
        // At most nine digits are taken, so the sum below cannot overflow an int.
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

bool NamesDevice(const std::string& path) {
    if (DescriptorNamed(path) >= 0) return true;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool WriteFileBytes(const std::string& path, const void* bytes, size_t size, std::string* error) {
    sigset_t ending, previous;
    sigemptyset(&ending);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, sig);
    // A signal that arrives during the write stays pending for this thread until the old mask
    // returns, so it cannot end the program here halfway through.
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    const int code = qrsym_write_file(path.c_str(), bytes, size);
    // Saved at once, since later calls may change errno before the message is built.
    const int err = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (code == QRSYM_OK) return true;
    *error = "cannot write '" + path +
             "': " + (err == EISDIR ? std::string("it is a directory") : std::strerror(err));
    return false;
}

}  // namespace qrsym_cli
