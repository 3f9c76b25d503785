// Storage that fails part way: the file exports run against a file size limit
// and against a full file system. A write that cannot finish returns 0,
// leaves no partial or temporary file, and leaves an earlier file at the same
// path as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "qrsym/workspace.h"
#include "robustness/scratch_dir.h"
#include "support/symbol_images.h"

namespace {

using qrsym_test::ScratchDir;

struct FileExport {
    const char* name;
    std::function<int(const char* path)> write;
    bool micro;  // what to decode the written file as
    const char* data;
};

// Every export draws a symbol whose file is far larger than the room left
// (module size 6), so the write fails after a part of the file is out.
WorkSpace Large(const char* data) {
    WorkSpace ws;
    InitWorkSpace(&ws);
    std::snprintf(ws.szData, sizeof(ws.szData), "%s", data);
    ws.nModuleSize = 6;
    return ws;
}

std::vector<FileExport> Exports() {
    return {
        {"QRCodeEncode2File",
         [](const char* path) {
             WorkSpace ws = Large("QR CODE TO A FULL DISK");
             ws.bAutoVersion = 1;
             return QRCodeEncode2File(&ws, path);
         },
         false, "QR CODE TO A FULL DISK"},
        {"Encode2File", [](const char* path) { return Encode2File("Encode2File", 1, 8, 6, path); },
         false, "Encode2File"},
        {"MicroQREncode2File",
         [](const char* path) {
             WorkSpace ws = Large("MICRO QR 12345");
             return MicroQREncode2File(&ws, path);
         },
         true, "MICRO QR 12345"},
    };
}

// What a file write left: the earlier text, the decoded symbol, or nothing.
std::string Contents(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "(no file)";
    return ScratchDir::ReadText(path);
}

class StorageFailure : public testing::Test {
   protected:
    // Standard output is captured: every QR Code symbol prints its mask scores.
    void SetUp() override { testing::internal::CaptureStdout(); }
    void TearDown() override {
        FreeWorkSpace();
        testing::internal::GetCapturedStdout();
    }
    ScratchDir dir_;
};

// A file size limit of 4000 bytes in a child process (SIGXFSZ ignored, so
// the write reports EFBIG instead of killing it): replacing an earlier file
// and making a new one both fail. The child reports each result in a bit of
// its exit status.
TEST_F(StorageFailure, FileSizeLimit) {
    const std::vector<FileExport> exports = Exports();
    for (size_t i = 0; i < exports.size(); ++i) {
        const FileExport& e = exports[i];
        const std::string existing = dir_.File("existing.bmp");
        const std::string fresh = dir_.File("fresh.bmp");
        ScratchDir::WriteText(existing, "earlier file");
        std::fflush(nullptr);
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {4000, 4000};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
            int status = 0;
            if (e.write(existing.c_str()) != 0) status |= 1;
            if (e.write(fresh.c_str()) != 0) status |= 2;
            FreeWorkSpace();
            _exit(status);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << e.name;
        ASSERT_NE(WEXITSTATUS(status), 100) << e.name << ": setrlimit failed";
        EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << e.name << ": replacing reported success";
        EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << e.name << ": a new file reported success";
        EXPECT_EQ(Contents(existing), "earlier file") << e.name;
        EXPECT_EQ(dir_.Listing(), std::vector<std::string>{"existing.bmp"}) << e.name;

        // Without the limit the same export writes the whole symbol.
        ASSERT_EQ(e.write(existing.c_str()), 1) << e.name;
        qrsym_test::Decoded d = qrsym_test::DecodeZxing(qrsym_test::ReadBmpFile(existing), e.micro);
        EXPECT_TRUE(d.ok) << e.name;
        EXPECT_EQ(d.bytes, e.data) << e.name;
        FreeWorkSpace();
        std::remove(existing.c_str());
    }
}

// A tmpfs of 16 KiB, mounted in the scratch folder, holding an earlier file:
// the new symbol's file needs several times the room left.
TEST_F(StorageFailure, FullFileSystem) {
    if (geteuid() != 0)
        GTEST_SKIP() << "the full file system case mounts a small tmpfs, which needs root; "
                        "the file size limit case covers a short write without it";
    const std::string mountPoint = dir_.File("small");
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0700), 0);
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=16k,mode=0700") != 0) {
        const int error = errno;
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(error)
                     << "), e.g. in a container without CAP_SYS_ADMIN";
    }
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{mountPoint};

    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mountPoint))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::string existing = mountPoint + "/existing.bmp";
    const std::string fresh = mountPoint + "/fresh.bmp";
    for (const FileExport& e : Exports()) {
        // The earlier file takes a page of its own; what is left holds about
        // three more pages.
        ScratchDir::WriteText(existing, std::string(4000, 'e'));
        EXPECT_EQ(e.write(existing.c_str()), 0) << e.name << ": replacing on a full disk";
        EXPECT_EQ(Contents(existing), std::string(4000, 'e')) << e.name;
        FreeWorkSpace();
        EXPECT_EQ(e.write(fresh.c_str()), 0) << e.name << ": a new file on a full disk";
        EXPECT_EQ(listing(), std::vector<std::string>{"existing.bmp"}) << e.name;
        FreeWorkSpace();

        // With room again (the tmpfs grown to 1 MiB), the same export writes
        // the whole symbol at the same place.
        ASSERT_EQ(mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT, "size=1m"), 0);
        ASSERT_EQ(e.write(existing.c_str()), 1) << e.name;
        qrsym_test::Decoded d = qrsym_test::DecodeZxing(qrsym_test::ReadBmpFile(existing), e.micro);
        EXPECT_TRUE(d.ok) << e.name;
        EXPECT_EQ(d.bytes, e.data) << e.name;
        FreeWorkSpace();
        std::remove(existing.c_str());
        ASSERT_EQ(mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT, "size=16k"), 0);
    }
}

}  // namespace
