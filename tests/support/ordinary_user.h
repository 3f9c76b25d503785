// Running a check as an ordinary user, so that permission bits count also
// where the tests run as root (POSIX hosts).
#ifndef QRSYM_TESTS_SUPPORT_ORDINARY_USER_H
#define QRSYM_TESTS_SUPPORT_ORDINARY_USER_H

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace qrsym_test {

constexpr uid_t kOtherUser = 65534;  // nobody
constexpr gid_t kOtherGroup = 65534;

// Runs body in a child process as an ordinary user (nobody when the tests run
// as root); its text, empty when every check held, comes back through a pipe.
inline std::string AsOrdinaryUser(const std::function<std::string()>& body) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        std::string failure;
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kOtherGroup) != 0 || setuid(kOtherUser) != 0))
            failure = "cannot become an ordinary user";
        else
            failure = body();
        (void)!write(pipeFds[1], failure.data(), failure.size());
        _exit(0);
    }
    close(pipeFds[1]);
    std::string text;
    char chunk[256];
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "the child did not finish";
    return text;
}

}  // namespace qrsym_test

#endif
