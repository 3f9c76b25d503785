// qrsym_write_file: each promise of the library's file writer, kept for the
// bytes a host hands over, as an ordinary user would see it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include <sys/resource.h>

#include "robustness/scratch_dir.h"
#include "support/api_symbols.h"
#include "support/ordinary_user.h"
#endif

namespace {

TEST(QrsymWriteFile, RefusesMissingArguments) {
    EXPECT_EQ(qrsym_write_file(nullptr, "x", 1), QRSYM_ERR_ARGUMENT);
    // The size is 1, so the null pointer claims a byte that is not there.
    EXPECT_EQ(qrsym_write_file("unused-name", nullptr, 1), QRSYM_ERR_ARGUMENT);
}

#ifndef _WIN32

using qrsym_test::AsOrdinaryUser;
using qrsym_test::kOtherGroup;
using qrsym_test::kOtherUser;
using qrsym_test::ScratchDir;

// Nine bytes, shorter than the longer earlier texts below, so a writer that forgets to cut the
// file leaves a visible tail.
const std::string kNew = "new bytes";
// What the writer under test puts in the file.
std::string g_written;

// lstat looks at a link itself and not at its target, which the link cases depend on. If the path
// is missing, st stays zero and the comparisons with a mode fail.
struct stat LstatOf(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
}

// One promise: what is there before, the write (as an ordinary user or as
// the tests' user), and what must hold after; each returns "" or a failure.
struct Promise {
    const char* name;
    bool asOrdinaryUser;
    std::function<std::string(const std::string& folder)> before;  // returns the path to write
    int expected;                                                  // QRSYM_OK or QRSYM_ERR_IO
    int expectedErrno;                                             // after QRSYM_ERR_IO
    std::function<std::string(const std::string& folder, const std::string& path)> after;
};

// The result is compared with "", so a broken promise prints its own description.
std::string Expect(bool held, const std::string& what) {
    return held ? "" : what;
}

class QrsymWriteFileTest : public testing::Test {
   protected:
    // The scratch folder gets mode 0755 so another user can pass through it. Only root can give
    // files away; without root, the tests' user already is the ordinary user and owns the folder.
    void SetUp() override {
        // The ordinary user owns the folder the cases write in.
        ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
        folder_ = dir_.File("user");
        ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(folder_.c_str(), kOtherUser, kOtherGroup), 0);
        }
    }
    // Makes path with text, owned by the ordinary user, with mode.
    static void Make(const std::string& path, const std::string& text, mode_t mode) {
        ScratchDir::WriteText(path, text);
        if (geteuid() == 0) {
            EXPECT_EQ(chown(path.c_str(), kOtherUser, kOtherGroup), 0);
        }
        // The mode comes last: changing the owner can clear the set-user-ID and set-group-ID bits,
        // which one case needs, and chmod is not subject to the umask.
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
    }
    ScratchDir dir_;
    std::string folder_;
};

TEST_F(QrsymWriteFileTest, KeepsEveryPromiseOfTheFileWriter) {
    const bool root = geteuid() == 0;
    const std::vector<Promise> promises = {
        {"a new name is made whole, with nothing beside it", true,
         [](const std::string& f) { return f + "/new.png"; }, QRSYM_OK, 0,
         [](const std::string& f, const std::string& p) {
             // Listing the whole folder also catches a temporary file left beside the result.
             return Expect(ScratchDir::Listing(f) == std::vector<std::string>{"new.png"} &&
                               ScratchDir::ReadText(p) == g_written,
                           "not the one new file");
         }},
        {"a read-only file is refused and kept", true,
         [](const std::string& f) {
             // The user owns the folder and could replace the file by a rename, so the refusal has
             // to come from the file's own mode. Root would pass the permission check, which is
             // why this case runs as the ordinary user.
             Make(f + "/ro.png", "earlier", 0444);
             return f + "/ro.png";
         },
         QRSYM_ERR_IO, EACCES,
         [](const std::string& f, const std::string& p) {
             return Expect(ScratchDir::ReadText(p) == "earlier" &&
                               (LstatOf(p).st_mode & 07777) == 0444 &&
                               ScratchDir::Listing(f) == std::vector<std::string>{"ro.png"},
                           "the read-only file changed");
         }},
        {"set-user-ID and set-group-ID are never carried", false,
         [](const std::string& f) {
             Make(f + "/suid.png", "earlier", 06755);
             return f + "/suid.png";
         },
         QRSYM_OK, 0,
         [](const std::string&, const std::string& p) {
             // The mask 07777 keeps the special bits in the comparison. The message gives the mode
             // in decimal: 0755 shows as 493, 06755 as 3565.
             return Expect(
                 ScratchDir::ReadText(p) == g_written && (LstatOf(p).st_mode & 07777) == 0755,
                 "mode " + std::to_string(LstatOf(p).st_mode & 07777));
         }},
        {"the owner and group are kept", false,
         [](const std::string& f) {
             Make(f + "/owned.png", "earlier", 0640);
             return f + "/owned.png";
         },
         QRSYM_OK, 0,
         [root](const std::string&, const std::string& p) {
             // Under root the writer is not the owner, so a new file put in place without
             // restoring its owner would belong to root and fail here.
             const struct stat st = LstatOf(p);
             return Expect(ScratchDir::ReadText(p) == g_written &&
                               st.st_uid == (root ? kOtherUser : geteuid()) &&
                               st.st_gid == (root ? kOtherGroup : getegid()) &&
                               (st.st_mode & 07777) == 0640,
                           "owner, group or mode changed");
         }},
        {"a hard link sees the new bytes", true,
         [](const std::string& f) {
             Make(f + "/linked.png", "earlier, and longer than the new bytes", 0644);
             // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda has to
             // return a path.
             EXPECT_EQ(link((f + "/linked.png").c_str(), (f + "/other.png").c_str()), 0);
             return f + "/linked.png";
         },
         QRSYM_OK, 0,
         [](const std::string& f, const std::string& p) {
             // Both names must still have one inode: replacing the file by a rename would leave
             // other.png with the old one.
             return Expect(ScratchDir::ReadText(f + "/other.png") == g_written &&
                               LstatOf(p).st_ino == LstatOf(f + "/other.png").st_ino,
                           "the other link kept the old bytes");
         }},
        {"a dangling link is written through and stays", true,
         [](const std::string& f) {
             // The target is relative, so it is resolved from the link's folder and not from the
             // working directory.
             EXPECT_EQ(symlink("made.png", (f + "/dangling.png").c_str()), 0);
             return f + "/dangling.png";
         },
         QRSYM_OK, 0,
         [](const std::string& f, const std::string& p) {
             return Expect(
                 S_ISLNK(LstatOf(p).st_mode) &&
                     ScratchDir::ReadText(f + "/made.png") == g_written &&
                     ScratchDir::Listing(f) == std::vector<std::string>{"dangling.png", "made.png"},
                 "the link was replaced or its file not made");
         }},
        {"a link to a file writes the file and stays", true,
         [](const std::string& f) {
             Make(f + "/file.png", "earlier", 0600);
             EXPECT_EQ(symlink((f + "/file.png").c_str(), (f + "/link.png").c_str()), 0);
             return f + "/link.png";
         },
         QRSYM_OK, 0,
         [](const std::string& f, const std::string& p) {
             // The mode is read from file.png because LstatOf(p) describes the link. It has to
             // stay 0600, as for a file written under its own name.
             return Expect(S_ISLNK(LstatOf(p).st_mode) &&
                               ScratchDir::ReadText(f + "/file.png") == g_written &&
                               (LstatOf(f + "/file.png").st_mode & 07777) == 0600,
                           "the link was replaced or its file not written");
         }},
        {"a folder is refused", true,
         [](const std::string& f) {
             EXPECT_EQ(mkdir((f + "/folder.png").c_str(), 0755), 0);
             return f + "/folder.png";
         },
         QRSYM_ERR_IO, EISDIR, [](const std::string&, const std::string&) { return ""; }},
        {"a missing folder is refused", true,
         [](const std::string& f) { return f + "/missing/x.png"; }, QRSYM_ERR_IO, ENOENT,
         [](const std::string& f, const std::string&) {
             // The writer must not make the missing parent folder either.
             return Expect(ScratchDir::Listing(f).empty(), "something was made");
         }},
    };
    // The writers: the host's bytes, and every format drawn to a file.
    qrsym_options options;
    qrsym_options_init(&options);
    const qrsym_test::SymbolPtr symbol = qrsym_test::Encode(options, "file promises");
    ASSERT_NE(symbol, nullptr);
    qrsym_style style;
    qrsym_style_init(&style);
    // -1 stands for qrsym_write_file with the host's bytes; from 0 on, the number is a format
    // written by qrsym_draw_file. Formats that are not built in are skipped.
    for (int format = -1; format < QRSYM_FORMAT_COUNT; ++format) {
        qrsym_format_info info{};
        info.size = sizeof info;
        if (format >= 0 && (qrsym_format_get(format, &info) != QRSYM_OK || !info.built)) continue;
        const std::string writer = format < 0 ? "qrsym_write_file" : std::string(info.name);
        g_written = kNew;
        if (format >= 0) {
            size_t size = 0;
            // The first call has no buffer and just asks for the size; the second fills g_written.
            // The file drawn later has to match these bytes. The after functions read g_written,
            // so it must be set before the promises run.
            ASSERT_EQ(qrsym_draw(symbol.get(), &style, format, nullptr, 0, &size, nullptr),
                      QRSYM_OK);
            g_written.resize(size);
            ASSERT_EQ(qrsym_draw(symbol.get(), &style, format, &g_written[0], size, &size, nullptr),
                      QRSYM_OK);
        }
        for (const Promise& c : promises) {
            SCOPED_TRACE(writer + ": " + c.name);
            // Each case needs an empty folder, since the checks list everything in it. The new
            // folder belongs to the tests' user, so under root it is given away again.
            std::filesystem::remove_all(folder_);
            ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
            if (root) {
                ASSERT_EQ(chown(folder_.c_str(), kOtherUser, kOtherGroup), 0);
            }
            const std::string path = c.before(folder_);
            // Returns "" or the failure as text, so the outcome has the same form whether it runs
            // directly or through AsOrdinaryUser.
            auto write = [&]() -> std::string {
                errno = 0;
                const int code =
                    format < 0
                        ? qrsym_write_file(path.c_str(), g_written.data(), g_written.size())
                        : qrsym_draw_file(symbol.get(), &style, format, path.c_str(), nullptr);
                // Saved at once, before building a message can change errno.
                const int error = errno;
                if (code != c.expected) return "returned " + std::to_string(code);
                if (code != QRSYM_OK && error != c.expectedErrno)
                    return std::string("errno ") + std::strerror(error);
                return "";
            };
            // Only the write changes user; before and after run as the tests' user and can set up
            // and inspect files without its limits.
            EXPECT_EQ(c.asOrdinaryUser ? AsOrdinaryUser(write) : write(), "");
            EXPECT_EQ(c.after(folder_, path), "");
        }
    }
}

// Pipes and the names of open descriptors are written as they are: the
// reader at the other end receives the bytes, and nothing is made beside.
TEST_F(QrsymWriteFileTest, PipesAndDescriptorNamesAreWrittenDirectly) {
    const std::string fifo = folder_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const char* name : {"a FIFO", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        SCOPED_TRACE(name);
        // The first entry is a label and does not begin with a slash; the others are real paths
        // that name descriptor 1.
        const bool isFifo = name[0] != '/';
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        // The writer needs its own process: opening a FIFO to write waits for a reader, and
        // redirecting descriptor 1 here would take the test's own output.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(pipeFds[0]);
            if (!isFifo) dup2(pipeFds[1], 1);
            const std::string path = isFifo ? fifo : name;
            // _exit skips the exit handlers and the flushing of buffers copied from the parent,
            // which could add stray output to the pipe.
            _exit(qrsym_write_file(path.c_str(), kNew.data(), kNew.size()) == QRSYM_OK ? 0 : 1);
        }
        // The parent's copy of the write end has to be closed first, or read would wait for an end
        // of file that does not come.
        close(pipeFds[1]);
        std::string got;
        // Opening the FIFO to read waits until the child opens it to write, so the two meet here
        // whichever comes first.
        const int from = isFifo ? open(fifo.c_str(), O_RDONLY) : pipeFds[0];
        char chunk[64];
        for (ssize_t n; (n = read(from, chunk, sizeof chunk)) > 0;) got.append(chunk, size_t(n));
        if (isFifo) close(from);
        close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(got, kNew);
        // The FIFO must still be a FIFO, not a regular file put in its place. It is also the one
        // entry expected in the folder when a descriptor name is written.
        EXPECT_TRUE(S_ISFIFO(LstatOf(fifo).st_mode));
        EXPECT_EQ(ScratchDir::Listing(folder_), std::vector<std::string>{"fifo"});
    }
}

// Standard output sent to a regular file is that file's open descriptor:
// written in it (the same file, not a new one under its name).
TEST_F(QrsymWriteFileTest, StandardOutputOnAFileWritesThatFile) {
    const std::string path = folder_ + "/out.txt";
    Make(path, "earlier, and longer than the new bytes", 0644);
    const ino_t inode = LstatOf(path).st_ino;
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Opened without O_TRUNC, so the 38 earlier bytes are still there when the writer starts;
        // leaving them uncut would show after the 9 new ones.
        const int fd = open(path.c_str(), O_WRONLY);
        // Exit code 2 marks a failed setup, apart from 1 for a failed write.
        if (fd < 0 || dup2(fd, 1) < 0) _exit(2);
        _exit(qrsym_write_file("/dev/stdout", kNew.data(), kNew.size()) == QRSYM_OK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ScratchDir::ReadText(path), kNew);
    EXPECT_EQ(LstatOf(path).st_ino, inode);
    EXPECT_EQ(ScratchDir::Listing(folder_), std::vector<std::string>{"out.txt"});
}

// A failing write leaves the earlier file as it was and nothing beside it,
// with the system's reason in errno (a file size limit stands in for a full
// disk).
TEST_F(QrsymWriteFileTest, AFailedReplacementLeavesTheEarlierFile) {
    const std::string path = folder_ + "/target.png";
    Make(path, "earlier", 0644);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // By default this signal ends the process. Ignored, it lets the write fail with EFBIG,
        // which the writer can report.
        signal(SIGXFSZ, SIG_IGN);
        // The limit is lowered in the child, so the parent's later writes are unaffected. Of the
        // 1000 bytes the first 100 would fit, so a writer working directly in target.png would
        // have destroyed the earlier text before failing.
        struct rlimit limit = {100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        const std::string big(1000, 'x');
        errno = 0;
        const int code = qrsym_write_file(path.c_str(), big.data(), big.size());
        _exit(code == QRSYM_ERR_IO && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to compare, so this has to hold first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "QRSYM_ERR_IO with errno EFBIG";
    EXPECT_EQ(ScratchDir::ReadText(path), "earlier");
    EXPECT_EQ(ScratchDir::Listing(folder_), std::vector<std::string>{"target.png"});
}

#endif

}  // namespace
