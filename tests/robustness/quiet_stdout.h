// Standard output sent to /dev/null for a scope: the QR Code exports print
// the mask scores of every symbol, which long loops would pour into the log.
#ifndef QRSYM_TESTS_ROBUSTNESS_QUIET_STDOUT_H
#define QRSYM_TESTS_ROBUSTNESS_QUIET_STDOUT_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace qrsym_test {

class QuietStdout {
   public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
    ~QuietStdout() {
        std::fflush(stdout);
        if (saved_ >= 0) {
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
        }
    }
    bool Ok() const { return saved_ >= 0; }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

   private:
    int saved_;
};

}  // namespace qrsym_test

#endif
