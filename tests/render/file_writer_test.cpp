// The file writer: a write is allowed exactly where an ordinary open for
// writing would be, and a replaced file stays what it was (owner, group,
// links, mount) or is written in place.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "render/file_writer.h"
#include "robustness/scratch_dir.h"
#include "support/ordinary_user.h"

namespace {

using qrsym_test::ScratchDir;

using qrsym_test::AsOrdinaryUser;
using qrsym_test::kOtherGroup;
using qrsym_test::kOtherUser;

const std::string kNew = "new picture";

bool PutText(void* context, qrsym::FileSink* sink) {
    const std::string* text = static_cast<const std::string*>(context);
    return qrsym::FileSinkWrite(sink, text->data(), text->size());
}

bool Put(const std::string& path, const std::string& text = kNew) {
    std::string copy = text;
    return qrsym::WriteOutputFile(path.c_str(), PutText, &copy);
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

class FileWriterTest : public testing::Test {
   protected:
    void SetUp() override {
        // An ordinary user reaches the scratch folder and owns a folder in it.
        ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
        user_ = dir_.File("user");
        ASSERT_EQ(mkdir(user_.c_str(), 0755), 0);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(user_.c_str(), kOtherUser, kOtherGroup), 0);
        }
    }
    ScratchDir dir_;
    std::string user_;  // a folder of the ordinary user
};

// Each case: a file made beforehand (as the tests' user), then written by an
// ordinary user. The writer must agree with open(O_WRONLY) on that file.
TEST_F(FileWriterTest, AFileIsRefusedExactlyWhereAnOrdinaryOpenRefusesIt) {
    const bool root = geteuid() == 0;
    struct Case {
        const char* name;
        const char* folder;  // "user": the ordinary user's folder; "shared": root's 0755
        mode_t mode;
        bool othersFile;  // owned by root, not by the ordinary user
        bool writable;
    };
    const Case cases[] = {
        {"own file, read-only", "user", 0444, false, false},
        {"own file, no permissions", "user", 0000, false, false},
        {"own file, writable", "user", 0644, false, true},
        {"another user's file, no write permission", "user", 0644, true, false},
        {"another user's file, writable by all", "user", 0666, true, true},
        {"another user's read-only file in a folder of the writer", "user", 0444, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.othersFile && !root) continue;  // needs a second user
        const std::string path = user_ + "/target.bmp";
        ScratchDir::WriteText(path, "earlier file");
        if (root && !c.othersFile) {
            ASSERT_EQ(chown(path.c_str(), kOtherUser, kOtherGroup), 0);
        }
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const struct stat before = StatOf(path);

        const std::string failure = AsOrdinaryUser([&]() -> std::string {
            const int fd = open(path.c_str(), O_WRONLY);
            if ((fd >= 0) != c.writable) return "the case does not hold: open says otherwise";
            if (fd >= 0) close(fd);
            if (Put(path) != c.writable) return "the writer disagrees with open";
            return "";
        });
        EXPECT_EQ(failure, "");
        const std::string now = ScratchDir::ReadText(path);
        EXPECT_EQ(now, c.writable ? kNew : "earlier file");
        const struct stat after = StatOf(path);
        EXPECT_EQ(after.st_uid, before.st_uid) << "owner kept";
        EXPECT_EQ(after.st_gid, before.st_gid) << "group kept";
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        std::filesystem::remove(path);
    }
}

// Replacing never hands on set-user-ID, set-group-ID or sticky bits, and the
// replacement keeps the owner and group. Root rewriting another user's files
// is the case that matters; an ordinary user rewrites its own.
TEST_F(FileWriterTest, TheReplacementKeepsOwnerAndGroupButNoSpecialBits) {
    const bool root = geteuid() == 0;
    const uid_t owner = root ? kOtherUser : geteuid();
    const gid_t group = root ? kOtherGroup : getegid();
    struct Case {
        const char* name;
        mode_t mode;
        mode_t expected;
    };
    const Case cases[] = {
        {"set-user-ID", 04755, 0755}, {"set-group-ID", 02775, 0775}, {"sticky", 01644, 0644},
        {"all three", 07750, 0750},   {"plain", 0640, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = user_ + "/" + c.name;
        ScratchDir::WriteText(path, "earlier file");
        ASSERT_EQ(chown(path.c_str(), owner, group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        ASSERT_EQ(StatOf(path).st_mode & 07777, c.mode);
        ASSERT_TRUE(Put(path));
        EXPECT_EQ(ScratchDir::ReadText(path), kNew);
        const struct stat st = StatOf(path);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
    }
}

// Where a rename would make the name another file, the file is written in
// place: the same inode, seen through every name it has.
TEST_F(FileWriterTest, FilesARenameWouldChangeAreWrittenInPlace) {
    // Other hard links.
    const std::string path = dir_.File("linked.bmp");
    const std::string other = dir_.File("other-name.bmp");
    ScratchDir::WriteText(path, "earlier file, longer than the new one");
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    const ino_t inode = StatOf(path).st_ino;
    ASSERT_TRUE(Put(path));
    EXPECT_EQ(ScratchDir::ReadText(other), kNew) << "truncated and written through both names";
    EXPECT_EQ(StatOf(path).st_ino, inode);
    EXPECT_EQ(StatOf(path).st_nlink, 2u);

    // A folder the writer may not add to, holding a file it may write; and,
    // as root, a sticky folder of root's holding root's file writable by all,
    // where the writer can make a file but neither give it to root nor
    // rename it over root's.
    const std::string locked = user_ + "/locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    const std::string inLocked = locked + "/target.bmp";
    ScratchDir::WriteText(inLocked, "earlier file");
    const std::string sticky = dir_.File("sticky");
    const std::string inSticky = sticky + "/target.bmp";
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(locked.c_str(), kOtherUser, kOtherGroup), 0);
        ASSERT_EQ(chown(inLocked.c_str(), kOtherUser, kOtherGroup), 0);
        ASSERT_EQ(mkdir(sticky.c_str(), 0755), 0);
        ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
        ScratchDir::WriteText(inSticky, "earlier file");
        ASSERT_EQ(chmod(inSticky.c_str(), 0666), 0);
    }
    ASSERT_EQ(chmod(inLocked.c_str(), 0644), 0);
    const ino_t lockedInode = StatOf(inLocked).st_ino;
    const std::string failure = AsOrdinaryUser([&]() -> std::string {
        if (chmod(locked.c_str(), 0555) != 0) return "cannot lock the folder";
        if (!Put(inLocked)) return "a locked folder's writable file was refused";
        if (root && !Put(inSticky)) return "root's writable file in a sticky folder was refused";
        return "";
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ScratchDir::ReadText(inLocked), kNew);
    EXPECT_EQ(StatOf(inLocked).st_ino, lockedInode);
    if (root) {
        EXPECT_EQ(ScratchDir::ReadText(inSticky), kNew);
        EXPECT_EQ(StatOf(inSticky).st_uid, 0u) << "still root's";
        EXPECT_EQ(ScratchDir::Listing(sticky), std::vector<std::string>{"target.bmp"});
    }
    EXPECT_EQ(ScratchDir::Listing(locked), std::vector<std::string>{"target.bmp"});
    chmod(locked.c_str(), 0755);
}

// A file bound over another (a mount point) is written in place: the name
// stays the mount and the bound file receives the bytes.
TEST_F(FileWriterTest, AMountPointIsWrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "binding a file over another needs root";
    const std::string source = dir_.File("source.bmp");
    const std::string target = dir_.File("target.bmp");
    ScratchDir::WriteText(source, "bound file");
    ScratchDir::WriteText(target, "file beneath");
    if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        const int error = errno;
        GTEST_SKIP() << "cannot bind-mount here (" << std::strerror(error) << ")";
    }
    const bool written = Put(target);
    const std::string seen = ScratchDir::ReadText(target);
    umount2(target.c_str(), MNT_DETACH);
    EXPECT_TRUE(written);
    EXPECT_EQ(seen, kNew);
    EXPECT_EQ(ScratchDir::ReadText(source), kNew);
    EXPECT_EQ(ScratchDir::ReadText(target), "file beneath");
    EXPECT_EQ(dir_.Listing(), (std::vector<std::string>{"source.bmp", "target.bmp", "user"}));
}

// A write in place still reports a short write (a file size limit stands in
// for a full disk).
TEST_F(FileWriterTest, AShortWriteInPlaceFails) {
    const std::string path = dir_.File("linked.bmp");
    ScratchDir::WriteText(path, "earlier file");
    ASSERT_EQ(link(path.c_str(), dir_.File("other.bmp").c_str()), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        const std::string big(1000, 'x');
        _exit(Put(path, big) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the short write must be reported";
}

// Temporary names are short, random and gone afterwards: every name made in
// the folder while files are written (seen through inotify) is the target's
// or one temporary name a replacement, and a new name needs none (an unnamed
// file until it is complete).
TEST_F(FileWriterTest, TemporaryNamesAreShortRandomAndRemoved) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir_.path().c_str(), IN_CREATE | IN_MOVED_FROM), 0);
    // The names created in the folder since the last call.
    auto created = [watch]() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                const inotify_event* e = reinterpret_cast<const inotify_event*>(at);
                if ((e->mask & IN_CREATE) != 0 && e->len > 0) names.push_back(e->name);
                at += sizeof(inotify_event) + e->len;
            }
        return names;
    };
    auto producer = [](void*, qrsym::FileSink* sink) { return qrsym::FileSinkWrite(sink, "x", 1); };
    const std::string path = dir_.File("target.bmp");
    ASSERT_TRUE(qrsym::WriteOutputFile(path.c_str(), producer, nullptr));
    EXPECT_EQ(created(), std::vector<std::string>{"target.bmp"})
        << "a new name needs no temporary name";
    std::vector<std::string> temporary;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(qrsym::WriteOutputFile(path.c_str(), producer, nullptr));
        const std::vector<std::string> names = created();
        ASSERT_EQ(names.size(), 1u) << "one temporary file per replacement";
        temporary.push_back(names[0]);
    }
    close(watch);
    EXPECT_EQ(std::set<std::string>(temporary.begin(), temporary.end()).size(), 20u)
        << "no name used twice";
    for (const std::string& name : temporary) {
        EXPECT_LE(name.size(), 16u) << name;
        EXPECT_NE(name, "target.bmp");
    }
    EXPECT_EQ(dir_.Listing(), (std::vector<std::string>{"target.bmp", "user"}));

    // A failing producer leaves the earlier file and nothing else.
    auto failing = [](void*, qrsym::FileSink* sink) {
        qrsym::FileSinkWrite(sink, "partial", 7);
        return false;
    };
    EXPECT_FALSE(qrsym::WriteOutputFile(path.c_str(), failing, nullptr));
    EXPECT_FALSE(qrsym::WriteOutputFile(dir_.File("fresh.bmp").c_str(), failing, nullptr));
    EXPECT_EQ(ScratchDir::ReadText(path), "x");
    EXPECT_EQ(dir_.Listing(), (std::vector<std::string>{"target.bmp", "user"}));
}

// Long names and long paths that an ordinary open takes are taken: a 255-byte
// file name, and a path of almost PATH_MAX bytes through deep folders.
TEST_F(FileWriterTest, LongNamesAndPathsThatOpenTakesAreTaken) {
    // Folders of 200 bytes until a 200-byte name makes the path PATH_MAX - 1
    // bytes long, the most an ordinary open takes.
    std::string path = dir_.path();
    for (size_t room; (room = size_t(PATH_MAX) - 202 - path.size()) > 1;) {
        path += "/" + std::string(std::min<size_t>(200, room - 1), 'd');
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << std::strerror(errno);
    }
    const std::string longName(255, 'n');
    const std::vector<std::string> targets = {
        dir_.File(longName),
        dir_.File(std::string(249, 'm') + ".bmp"),
        path + "/" + std::string(PATH_MAX - 2 - path.size(), 'p'),
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target.size());
        ASSERT_LT(target.size(), size_t(PATH_MAX));
        for (int round = 0; round < 2; ++round) {  // made, then replaced
            const std::string text = kNew + std::to_string(round);
            EXPECT_TRUE(Put(target, text));
            const int fd = open(target.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0) << std::strerror(errno);
            char buffer[64] = {};
            EXPECT_EQ(read(fd, buffer, sizeof buffer), ssize_t(text.size()));
            close(fd);
            EXPECT_EQ(std::string(buffer), text);
        }
    }
}

}  // namespace
