// The program under hostile conditions: endless input, closed standard
// streams, signals in the middle of a write, file names at the length limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "cli_support.h"

namespace qrsym_test {
namespace {

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

std::string FileText(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Input without end, or far more than a symbol holds, is refused as too long
// after reading one byte past the most a symbol can take: in moments and in
// little memory. An unbounded reader would run into the time or memory limit.
TEST(QrsymInput, EndlessInputStopsAtTheLimit) {
    struct Case {
        const char* name;
        std::string command;  // {} stands for the program
        std::string message;
    };
    const Case cases[] = {
        {"yes into QR Code", "yes | {} -o out.png",
         "in automatic mode: more than 7100 bytes given, at most 2953 fit"},
        {"/dev/zero into QR Code", "{} -8 -r /dev/zero -o out.svg",
         "in byte mode: more than 7100 bytes given, at most 2953 fit"},
        {"yes into Micro QR", "yes | {} -M",
         "in byte mode: more than 35 bytes given, at most 15 fit"},
        {"digits into Micro QR", "yes 1 | tr -d '\\n' | {} -M -l M",
         "in numeric mode: more than 35 digits given, at most 30 fit"},
    };
    // Address-space limits and the sanitizers' shadow memory do not mix.
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit = "";
#else
    const std::string limit = "ulimit -v 262144; ";
#endif
    for (const Case& c : cases) {
        ScratchDir dir;
        std::string command = c.command;
        command.replace(command.find("{}"), 2, "timeout 20 " + Quoted(QRSYM_CLI_PATH));
        const auto start = std::chrono::steady_clock::now();
        int status =
            RunShell("cd " + Quoted(dir.path()) + " && (" + limit + command + ") 2> err.txt");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(status, 1) << c.name;
        EXPECT_LT(seconds, 5.0) << c.name;
        const std::string err = FileText(dir.File("err.txt"));
        EXPECT_NE(err.find("qrsym: data too long"), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"err.txt"}) << c.name;
    }
}

// The bound is one byte past the most a symbol holds: data of exactly that
// length is still read whole and judged on its own.
TEST(QrsymInput, DataAtTheLimitIsReadWhole) {
    ScratchDir dir;
    RunResult r = RunQrsym({"-M", "-o", "m.png"}, dir.path(), std::string(35, '7'));
    EXPECT_EQ(r.status, 0) << r.err;
    Decoded d = DecodeZxing(ReadPngFile(dir.File("m.png")), true);
    EXPECT_EQ(d.bytes, std::string(35, '7'));
    r = RunQrsym({"-M"}, dir.path(), std::string(36, '7'));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("more than 35 digits given, at most 35 fit"), std::string::npos) << r.err;
    r = RunQrsym({"--mode", "numeric", "-o", "q.png"}, dir.path(), std::string(7100, '7'));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("7100 digits given, at most 7089 fit"), std::string::npos) << r.err;
}

// A standard stream the program was started without never takes the place
// of a file: with standard output closed a file is still written; with
// standard error closed no diagnostic line lands in the image on standard
// output; with standard input closed there is no data.
TEST(QrsymStreams, ClosedStandardStreams) {
    ScratchDir dir;
    const std::string program = Quoted(QRSYM_CLI_PATH);
    const std::string cd = "cd " + Quoted(dir.path()) + " && ";
    ASSERT_EQ(RunShell(cd + program + " -o out.png 'stdout closed' >&- 2> err.txt"), 0)
        << FileText(dir.File("err.txt"));
    EXPECT_EQ(DecodeZxing(ReadPngFile(dir.File("out.png"))).bytes, "stdout closed");

    for (const char* form : {"bmp", "utf8"}) {
        const std::string args = std::string(" -t ") + form + " -o - 'stderr closed'";
        ASSERT_EQ(RunShell(cd + program + " --verbose" + args + " > verbose.out 2>&-"), 0) << form;
        ASSERT_EQ(RunShell(cd + program + args + " > plain.out 2> err.txt"), 0) << form;
        EXPECT_EQ(FileText(dir.File("verbose.out")), FileText(dir.File("plain.out"))) << form;
        EXPECT_EQ(FileText(dir.File("err.txt")), "") << form;
    }

    EXPECT_EQ(RunShell(cd + program + " -o in.png <&- 2> err.txt"), 1);
    EXPECT_EQ(FileText(dir.File("err.txt")), "qrsym: no input data\n");
}

// The names of the program's own descriptors write to the descriptor where
// it stands, whether it leads to a file or a pipe; output that would go
// nowhere is an error.
TEST(QrsymStreams, DescriptorNamesAsOutput) {
    ScratchDir dir;
    const std::string program = Quoted(QRSYM_CLI_PATH);
    const std::string cd = "cd " + Quoted(dir.path()) + " && ";
    for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        RunResult r = RunQrsym({"-o", name, "-t", "utf8", "to a file"}, dir.path());
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(DecodeRows(TextToRows(r.out, true), false).bytes, "to a file") << name;

        ASSERT_EQ(
            RunShell(cd + program + " -o " + name + " -t ascii 'through a pipe' | cat > p.txt"), 0)
            << name;
        EXPECT_EQ(DecodeRows(TextToRows(FileText(dir.File("p.txt")), false), false).bytes,
                  "through a pipe")
            << name;

        EXPECT_EQ(RunShell(cd + program + " -o " + name + " -t ascii x >&- 2> err.txt"), 1) << name;
        EXPECT_EQ(FileText(dir.File("err.txt")), std::string("qrsym: cannot write to '") + name +
                                                     "': standard output is closed\n");
    }
    EXPECT_EQ(RunShell(cd + program + " -t ascii x >&- 2> err.txt"), 1);
    EXPECT_NE(FileText(dir.File("err.txt")).find("standard output is closed"), std::string::npos);
    // A descriptor the program does not have.
    RunResult r = RunQrsym({"-o", "/dev/fd/9", "-t", "utf8", "x"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write '/dev/fd/9'"), std::string::npos) << r.err;
}

// Binary images never go to a terminal, by whatever name the terminal is
// given; text does.
TEST(QrsymStreams, NoBinaryImageOnATerminal) {
    ScratchDir dir;
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"-t", "png", "x"}, 2},
        {{"-t", "bmp", "-o", "-", "x"}, 2},
        {{"-t", "png", "-o", "/dev/stdout", "x"}, 2},
        {{"-t", "bmp", "-o", "/proc/self/fd/1", "x"}, 2},
        {{"-t", "ascii", "-o", "/dev/fd/1", "x"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), QRSYM_CLI_PATH);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string err = dir.File("err.txt");
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            int out = open(terminal.c_str(), O_WRONLY | O_NOCTTY);
            int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || errFd < 0) _exit(127);
            dup2(out, 1);
            dup2(errFd, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        // Keeps the terminal from filling up while the text is written.
        std::vector<char> drain(65536);
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(pid, &status, WNOHANG)) == 0) {
            struct pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, 10) > 0 && read(master, drain.data(), drain.size()) < 0) {
                done = waitpid(pid, &status, 0);  // the terminal was closed: the end
                break;
            }
        }
        ASSERT_EQ(done, pid);
        ASSERT_TRUE(WIFEXITED(status)) << args[2];
        EXPECT_EQ(WEXITSTATUS(status), c.status) << args[2] << " " << args.back();
        if (c.status == 2) {
            EXPECT_NE(FileText(err).find("will not write a binary image to a terminal"),
                      std::string::npos)
                << FileText(err);
        }
    }
    close(master);
}

// TERM or INT at any moment of a run ends the program with that signal, or
// after the file it is writing is complete: the folder then holds the
// earlier file or the whole new one, never a partial file or a temporary
// file beside it.
TEST(QrsymOutputFiles, SignalDuringWriteLeavesNoTemporaryFile) {
    // Version 40 at 30 pixels a module: a BMP of 92 MB, long enough to write
    // that the signals land before, during and after the write.
    const std::vector<std::string> args = {
        QRSYM_CLI_PATH, "-v", "40", "--fixed-version", "-s", "30", "-o", "big.bmp", "x"};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // 177 + 2 * 4 modules of 30 pixels a side, rows padded to 4 bytes.
    constexpr size_t kWholeSize = 54 + (5550 * 3 + 2) * size_t(5550);
    int signalled = 0, finished = 0;
    for (int sig : {SIGTERM, SIGINT}) {
        for (int delayMs : {0, 5, 20, 50, 100, 200, 400, 800}) {
            ScratchDir dir;
            WriteFileBytes(dir.File("big.bmp"), "old");
            std::fflush(nullptr);
            pid_t pid = fork();
            if (pid == 0) {
                signal(SIGTERM, SIG_DFL);
                signal(SIGINT, SIG_DFL);
                if (chdir(dir.path().c_str()) != 0) _exit(127);
                execv(argv[0], argv.data());
                _exit(127);
            }
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            kill(pid, sig);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            const std::string where =
                std::to_string(sig) + " after " + std::to_string(delayMs) + " ms";
            if (WIFSIGNALED(status)) {
                EXPECT_EQ(WTERMSIG(status), sig) << where;
                ++signalled;
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where;
                ++finished;
            }
            EXPECT_EQ(dir.Entries(), std::vector<std::string>{"big.bmp"}) << where;
            const size_t size = FileText(dir.File("big.bmp")).size();
            EXPECT_TRUE(size == 3 || size == kWholeSize) << where << ": " << size << " bytes";
        }
    }
    EXPECT_GT(signalled, 0) << "no run was ended by its signal";
}

// The temporary name is short, so names up to the file system's 255 bytes
// work, new and replaced.
TEST(QrsymOutputFiles, LongestFileNames) {
    for (size_t length : {249u, 255u}) {
        for (const char* ext : {".svg", ".bmp"}) {
            ScratchDir dir;
            const std::string name = std::string(length - 4, 'n') + ext;
            for (const char* data : {"first", "second"}) {
                RunResult r = RunQrsym({"-o", name, data}, dir.path());
                EXPECT_EQ(r.status, 0) << length << ext << ": " << r.err;
            }
            EXPECT_EQ(dir.Entries(), std::vector<std::string>{name}) << length << ext;
        }
    }
}

}  // namespace
}  // namespace qrsym_test
