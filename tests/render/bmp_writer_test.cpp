// The BMP writer: exact bytes, and what a failed write leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/allocation.h"
#include "api/qr_drawing.h"
#include "support/symbol_images.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using qrsym::WriteBitmapFile;
using qrsym_test::ReadFileBytes;

// Checks WriteBitmapFile from the outside: a bitmap is painted pixel by pixel or rendered from a
// symbol, written into a temporary folder, and then the file's bytes, the folder's listing and the
// bitmap itself are examined. Pattern computes a colour from a position, so the same function
// paints the source and predicts the bytes read back. The fixture creates a folder for each test
// and removes it afterwards. The failure tests put a known file in place first, to see that a
// failed write leaves it as it was and adds nothing beside it.
COLORREF Pattern(int x, int y) {
    // The channels use different factors, so exchanged axes or channels change the result: pixel
    // (10, 10) has red 290 & 255 = 34, green 410 & 255 = 154 and blue 260 & 255 = 4.
    return RGB((x * 29) & 0xFF, (y * 41) & 0xFF, (x + y) * 13 & 0xFF);
}

// The caller owns the returned bitmap and deletes it. It is made compatible with the screen, since
// in GDI a new memory context holds a monochrome bitmap and would pass that format on.
HBITMAP MakeBitmap(int w, int h, COLORREF (*colour)(int, int) = Pattern) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HDC dc = CreateCompatibleDC(screen);
    SelectObject(dc, bitmap);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(dc, x, y, colour(x, y));
    // Deleting the context also frees the bitmap from it, which matters because the writer refuses
    // a bitmap that is selected elsewhere.
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// Little-endian. The top byte is widened before its shift, so a value of 0x80 or more does not run
// into the sign bit of an int.
uint32_t Le32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t Le16(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8;
}

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the next call opens it.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class BmpWriterTest : public testing::Test {
   protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qrsym-bmp-XXXXXX";
        // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
        // after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        fs::remove_all(dir_);
        // Zero disarms the countdown, so a test that stopped early does not make allocations fail
        // in the tests after it.
        qrsym::SetAllocationFailureCountdown(0);
    }
    std::string Path(const char* name) const { return dir_ + "/" + name; }
    // The names in the folder, to see that no temporary file stays behind.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        // The order of a directory iteration is unspecified; sorting lets the tests compare with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir_;
};

TEST_F(BmpWriterTest, HeadersAndRowsAreExact) {
    struct Case {
        const char* name;
        int width, height;
        uint32_t stride;
    };
    // The stride is three bytes a pixel rounded up to a multiple of 4: 83 x 3 = 249 becomes 252,
    // while 104 x 3 = 312 stays.
    const Case cases[] = {
        {"83 wide", 83, 83, 252},
        {"104 wide, no padding", 104, 3, 312},
        {"1 pixel", 1, 1, 4},
        {"2 wide", 2, 5, 8},
        {"3 wide", 3, 2, 12},
        {"4 wide", 4, 1, 12},
        // Large images go out in bands of rows: many bands with a shorter
        // last one, and rows each longer than a band.
        {"601 x 500", 601, 500, 1804},
        {"30001 x 3", 30001, 3, 90004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HBITMAP bitmap = MakeBitmap(c.width, c.height);
        std::string path = Path("image.bmp");
        ASSERT_EQ(WriteBitmapFile(bitmap, path.c_str()), 1);
        Bytes b = ReadFileBytes(path);
        // A file header of 14 bytes and an info header of 40 come before the rows: 83 x 83 pixels
        // take 54 + 252 x 83 = 20970 bytes.
        ASSERT_EQ(b.size(), 54 + size_t(c.stride) * c.height);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(Le32(b, 2), b.size()) << "file size";
        EXPECT_EQ(Le32(b, 6), 0u) << "reserved";
        EXPECT_EQ(Le32(b, 10), 54u) << "pixel offset";
        EXPECT_EQ(Le32(b, 14), 40u) << "header size";
        EXPECT_EQ(Le32(b, 18), uint32_t(c.width));
        EXPECT_EQ(Le32(b, 22), uint32_t(c.height)) << "positive: bottom-up";
        EXPECT_EQ(Le16(b, 26), 1u) << "planes";
        EXPECT_EQ(Le16(b, 28), 24u) << "bits per pixel";
        // Six fields: compression, image size, the two resolutions and the two colour counts.
        // Zeros stand for uncompressed rows with no stated resolution.
        for (size_t at = 30; at < 54; at += 4) EXPECT_EQ(Le32(b, at), 0u) << "field at " << at;
        for (int row = 0; row < c.height; ++row) {
            const uint8_t* p = &b[54 + size_t(row) * c.stride];
            int y = c.height - 1 - row;  // the bottom row comes first
            for (int x = 0; x < c.width; ++x) {
                COLORREF want = Pattern(x, y);
                // A BMP pixel is stored as blue, green, red, the reverse of the order in RGB().
                ASSERT_EQ(p[3 * x], GetBValue(want)) << "pixel " << x << "," << y;
                ASSERT_EQ(p[3 * x + 1], GetGValue(want)) << "pixel " << x << "," << y;
                ASSERT_EQ(p[3 * x + 2], GetRValue(want)) << "pixel " << x << "," << y;
            }
            for (size_t i = size_t(c.width) * 3; i < c.stride; ++i)
                EXPECT_EQ(p[i], 0) << "padding of row " << row;
        }
        EXPECT_TRUE(DeleteObject(bitmap)) << "the bitmap is selected nowhere afterwards";
    }
}

TEST_F(BmpWriterTest, ADefaultSymbolGivesTheExpectedFile) {
    auto* matrix =
        static_cast<qrsym::ModuleMatrix*>(qrsym::AllocateBlock(sizeof(qrsym::ModuleMatrix)));
    matrix->nVersion = 1;
    matrix->nWidth = matrix->nHeight = 21;
    for (int x = 0; x < 21; ++x)
        for (int y = 0; y < 21; ++y)
            matrix->cells[x][y] = (x + 2 * y) % 3 == 0 ? qrsym::DATA_DARK : qrsym::DATA_LIGHT;
    // A margin of 10 on both sides and 21 modules of 3 pixels make 20 + 63 = 83 pixels a side.
    HBITMAP bitmap = qrsym::RenderQRCodeBitmap({10, 3, 0xFFFFFF, 0}, matrix);
    ASSERT_NE(bitmap, nullptr);
    std::string path = Path("symbol.bmp");
    ASSERT_EQ(WriteBitmapFile(bitmap, path.c_str()), 1);
    Bytes b = ReadFileBytes(path);
    ASSERT_EQ(b.size(), 20970u);
    EXPECT_EQ(Bytes(b.begin() + 54, b.begin() + 57), Bytes({0xFF, 0xFF, 0xFF}))
        << "the bottom-left pixel is margin";
    // Pixel (10, 10) is module (0, 0), dark: file row 82 - 10 from the bottom.
    size_t at = 54 + size_t(82 - 10) * 252 + 10 * 3;
    EXPECT_EQ(Bytes(b.begin() + at, b.begin() + at + 3), Bytes({0, 0, 0}));

    // What GetPixel reads and what the file holds agree pixel for pixel.
    qrsym_test::GrayImage viaGetPixel = qrsym_test::BitmapToImage(bitmap);
    qrsym_test::GrayImage viaFile = qrsym_test::ReadBmpFile(path);
    EXPECT_EQ(viaFile.width, 83);
    EXPECT_EQ(viaFile.height, 83);
    EXPECT_EQ(viaGetPixel.pixels, viaFile.pixels);
    EXPECT_TRUE(DeleteObject(bitmap)) << "the bitmap stays the caller's";
}

TEST_F(BmpWriterTest, WritingAgainReplacesTheImageAndTheBitmapStaysUsable) {
    HBITMAP big = MakeBitmap(30, 20);
    HBITMAP small = MakeBitmap(5, 4, [](int, int) { return RGB(9, 8, 7); });
    std::string path = Path("again.bmp");
    ASSERT_EQ(WriteBitmapFile(big, path.c_str()), 1);
    ASSERT_EQ(WriteBitmapFile(small, path.c_str()), 1);
    Bytes b = ReadFileBytes(path);
    // Rows of 5 pixels take 15 bytes, padded to 16. Bytes left over from the 30 x 20 image would
    // make the file longer.
    ASSERT_EQ(b.size(), 54u + 16 * 4) << "the second image, nothing of the first";
    // The first pixel byte is blue, the 7 of RGB(9, 8, 7).
    EXPECT_EQ(b[54], 7);
    ASSERT_EQ(WriteBitmapFile(big, Path("big.bmp").c_str()), 1) << "written again";
    EXPECT_EQ(ReadFileBytes(Path("big.bmp")).size(), 54u + 92 * 20);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_NE(SelectObject(dc, big), nullptr) << "selected into no context after the call";
    EXPECT_EQ(GetPixel(dc, 3, 2), Pattern(3, 2)) << "and unchanged";
    DeleteDC(dc);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"again.bmp", "big.bmp"}));
    DeleteObject(big);
    DeleteObject(small);
}

TEST_F(BmpWriterTest, FailuresReturnZeroAndKeepWhatWasThere) {
    HBITMAP bitmap = MakeBitmap(10, 10);
    HBITMAP deleted = MakeBitmap(4, 4);
    // The handle value is kept after the deletion, to be passed to the writer as a stale one.
    DeleteObject(deleted);
    HBITMAP heldElsewhere = MakeBitmap(4, 4);
    HDC hostDc = CreateCompatibleDC(nullptr);
    SelectObject(hostDc, heldElsewhere);
    std::string existing = Path("existing.bmp");

    struct Case {
        const char* name;
        HBITMAP bitmap;
        std::string path;
        long failAllocation;
    };
    const Case cases[] = {
        {"missing directory", bitmap, Path("no/such/dir.bmp"), 0},
        {"a directory", bitmap, dir_, 0},
        {"empty path", bitmap, "", 0},
        {"deleted bitmap", deleted, existing, 0},
        {"null bitmap", nullptr, existing, 0},
        {"bitmap selected elsewhere", heldElsewhere, existing, 0},
        {"no memory for the copy", bitmap, existing, 1},
    };
    for (const Case& c : cases) {
        // Written anew for each case, so one case cannot hide the damage done by another.
        WriteText(existing, "earlier file");
        qrsym::SetAllocationFailureCountdown(c.failAllocation);
        EXPECT_EQ(WriteBitmapFile(c.bitmap, c.path.c_str()), 0) << c.name;
        // Disarmed before the checks, which should run with normal allocation.
        qrsym::SetAllocationFailureCountdown(0);
        Bytes kept = ReadFileBytes(existing);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier file") << c.name;
        EXPECT_EQ(Listing(), std::vector<std::string>{"existing.bmp"}) << c.name;
    }
    // Kept out of the table because its paths are std::string, which cannot hold a null pointer.
    EXPECT_EQ(WriteBitmapFile(bitmap, nullptr), 0);
    DeleteDC(hostDc);
    DeleteObject(heldElsewhere);
    DeleteObject(bitmap);
}

// A write that runs out of room (a file size limit stands in for a full
// disk) fails and leaves the earlier file, or no file, and no temporary file.
TEST_F(BmpWriterTest, AShortWriteFailsAndLeavesNoPartialFile) {
    std::string existing = Path("existing.bmp");
    std::string fresh = Path("fresh.bmp");
    WriteText(existing, "earlier file");
    // A file size limit holds for the whole process and a lowered hard limit cannot normally be
    // raised again, so the writes happen in a child.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Passing the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
        // the write call returns an error instead.
        signal(SIGXFSZ, SIG_IGN);
        // 1000 bytes hold the headers and a few rows of the 20970-byte file, so the write breaks
        // off in the middle of the pixels.
        struct rlimit limit = {1000, 1000};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        HBITMAP bitmap = MakeBitmap(83, 83);
        int replaced = WriteBitmapFile(bitmap, existing.c_str());
        int made = WriteBitmapFile(bitmap, fresh.c_str());
        // _exit skips destructors and exit handlers, so the child does not run the parent's
        // teardown and remove the folder still being checked.
        _exit(replaced == 0 && made == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "both writes must report failure";
    Bytes kept = ReadFileBytes(existing);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier file");
    EXPECT_EQ(Listing(), std::vector<std::string>{"existing.bmp"});
}

TEST_F(BmpWriterTest, PermissionsOfAReplacedFileAreKept) {
    std::string path = Path("mode.bmp");
    WriteText(path, "x");
    // 0640 differs from the 0644 a new file gets under the common umask 022, so a lost mode would
    // show.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    HBITMAP bitmap = MakeBitmap(3, 3);
    ASSERT_EQ(WriteBitmapFile(bitmap, path.c_str()), 1);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    DeleteObject(bitmap);
}

TEST_F(BmpWriterTest, ALinkIsWrittenThroughAndStaysALink) {
    std::string target = Path("target.bmp");
    std::string link = Path("link.bmp");
    WriteText(target, "old");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    HBITMAP bitmap = MakeBitmap(4, 2);
    ASSERT_EQ(WriteBitmapFile(bitmap, link.c_str()), 1);
    EXPECT_TRUE(fs::is_symlink(link));
    // The target holds the new image, two rows of 4 x 3 = 12 bytes after the headers, so the write
    // went through the link.
    EXPECT_EQ(ReadFileBytes(target).size(), 54u + 12 * 2);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"link.bmp", "target.bmp"}));
    DeleteObject(bitmap);
}

TEST_F(BmpWriterTest, DevicesAndPipesAreWrittenDirectly) {
    HBITMAP bitmap = MakeBitmap(83, 83);
    std::string reference = Path("reference.bmp");
    ASSERT_EQ(WriteBitmapFile(bitmap, reference.c_str()), 1);

    ASSERT_EQ(WriteBitmapFile(bitmap, "/dev/null"), 1);
    struct stat info;
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "/dev/null must still be the device";

    std::string fifo = Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Bytes received;
    // Opening a pipe for writing waits until a reader opens it, so the reading has to run in a
    // thread of its own.
    std::thread reader([&] { received = ReadFileBytes(fifo); });
    // A failure here must not leave the test: destroying a thread that has not been joined ends
    // the whole program.
    EXPECT_EQ(WriteBitmapFile(bitmap, fifo.c_str()), 1);
    reader.join();
    EXPECT_EQ(received, ReadFileBytes(reference));
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe must not be replaced by a file";
    DeleteObject(bitmap);
}

}  // namespace
