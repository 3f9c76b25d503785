// The qrsym API's BMP writer: the fixed file exports' bytes for the same
// modules and settings, in a file or in memory, with the same file rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "qrsym/workspace.h"
#include "support/api_symbols.h"
#include "support/symbol_images.h"

namespace {

using qrsym_test::ReadFileBytes;
using qrsym_test::SymbolPtr;

// 0xRRGGBB as a COLORREF (0x00BBGGRR).
COLORREF AsColorref(uint32_t rgb) {
    // Red, the top byte of the input, becomes the lowest byte of the result: 0x123456 splits into
    // 0x12, 0x34 and 0x56 and gives 0x00563412.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// One request for both writers. quietZone counts modules, and quietZone * moduleSize must stay
// within 255 because the fixed export takes the margin as 8-bit pixels. The colours are 0xRRGGBB,
// and data must be shorter than szData.
struct Picture {
    bool micro;
    int level, moduleSize, quietZone;
    uint32_t foreground, background;
    std::string data;
};

// The file of the fixed export and the API's file and memory bytes for the
// same picture.
void ExpectSameBytes(const Picture& p, const std::string& name) {
    const std::string fixedPath = qrsym_test::TestTempPath("_fixed.bmp");
    const std::string apiPath = qrsym_test::TestTempPath("_api.bmp");
    WorkSpace ws;
    InitWorkSpace(&ws);
    ws.bAutoVersion = 1;
    ws.nEcLevel = p.level;
    ws.nModuleSize = static_cast<uint8_t>(p.moduleSize);
    // nMargin is in pixels while the API counts the quiet zone in modules. The largest table case,
    // 51 modules of 5 pixels, gives 255 and just fits the byte.
    ws.nMargin = static_cast<uint8_t>(p.quietZone * p.moduleSize);
    ws.crForeground = AsColorref(p.foreground);
    ws.crBackground = AsColorref(p.background);
    // No terminator is copied; the zeros that InitWorkSpace left in szData end the string.
    std::memcpy(ws.szData, p.data.data(), p.data.size());
    testing::internal::CaptureStdout();
    const int written = p.micro ? MicroQREncode2File(&ws, fixedPath.c_str())
                                : QRCodeEncode2File(&ws, fixedPath.c_str());
    testing::internal::GetCapturedStdout();
    // Released before the assertion below, which returns from this function on failure and would
    // otherwise leave the library's state to the next picture.
    FreeWorkSpace();
    ASSERT_EQ(written, 1) << name;

    // Only kind and level are set. Version and mask stay at the API's defaults, so the two sides
    // must also choose the same symbol for the bytes to agree.
    qrsym_options o;
    qrsym_options_init(&o);
    o.kind = p.micro ? QRSYM_KIND_MICRO : QRSYM_KIND_QR;
    o.level = p.level;
    SymbolPtr s = qrsym_test::Encode(o, p.data);
    ASSERT_NE(s, nullptr) << name;
    qrsym_bmp_style style;
    qrsym_bmp_style_init(&style);
    style.module_size = p.moduleSize;
    style.quiet_zone = p.quietZone;
    style.foreground = p.foreground;
    style.background = p.background;
    ASSERT_EQ(qrsym_write_bmp(s.get(), &style, apiPath.c_str()), QRSYM_OK) << name;
    const std::vector<uint8_t> fixedBytes = ReadFileBytes(fixedPath);
    EXPECT_EQ(ReadFileBytes(apiPath), fixedBytes) << name;

    // A null buffer of capacity 0 is a size query and succeeds. The second call then gets a buffer
    // of exactly that size, the smallest that can work.
    size_t size = 0;
    ASSERT_EQ(qrsym_bmp_to_memory(s.get(), &style, nullptr, 0, &size), QRSYM_OK) << name;
    ASSERT_EQ(size, fixedBytes.size()) << name;
    std::vector<uint8_t> memory(size);
    ASSERT_EQ(qrsym_bmp_to_memory(s.get(), &style, memory.data(), memory.size(), &size), QRSYM_OK);
    EXPECT_EQ(memory, fixedBytes) << name;
    std::remove(fixedPath.c_str());
    std::remove(apiPath.c_str());
}

// Picked edge cases run first, then 60 generated pictures. A failed ASSERT inside ExpectSameBytes
// ends only that picture, so the remaining ones still run.
TEST(QrsymBmp, BytesEqualTheFixedFileExports) {
    const Picture table[] = {
        {false, 0, 3, 4, 0x000000, 0xFFFFFF, "HELLO WORLD"},
        {false, 3, 1, 0, 0x000000, 0xFFFFFF, "module size 1, no quiet zone"},
        {false, 1, 2, 1, 0x123456, 0xFEDCBA, "colours and odd row padding"},
        {false, 2, 5, 51, 0xFFFFFF, 0x000000, "wide quiet zone, inverted"},
        {false, 0, 1, 0, 0x000000, 0xFFFFFF, std::string(2900, 'x')},  // version 40
        {true, 0, 3, 2, 0x000000, 0xFFFFFF, "12345"},
        {true, 1, 4, 0, 0x00FF00, 0x0000FF, "MICRO QR"},
        {true, 2, 7, 3, 0x000000, 0xFFFFFF, "123456789012"},
    };
    // The cut keeps the 2900-character payload out of the failure messages; shorter payloads serve
    // whole as their own names.
    for (const Picture& p : table) ExpectSameBytes(p, p.data.substr(0, 30));

    // The constant seed makes "random 17" the same picture in each run. Adding, removing or
    // reordering a draw below changes the pictures that follow.
    std::mt19937 rng(77);
    for (int i = 0; i < 60; ++i) {
        Picture p;
        p.micro = rng() % 3 == 0;
        // Levels 0 to 2 suit both kinds, since Micro QR has no fourth level; the table covers
        // level 3 for QR Code.
        p.level = static_cast<int>(rng() % 3);
        p.moduleSize = 1 + static_cast<int>(rng() % 9);
        // The bound keeps the margin within 8 bits: module size 9 allows 0 to 28 modules, and 28 *
        // 9 is 252.
        p.quietZone = static_cast<int>(rng() % (255 / p.moduleSize + 1));
        p.foreground = rng() & 0xFFFFFF;
        p.background = rng() & 0xFFFFFF;
        // Eight characters fit the largest Micro QR symbol at each of the three levels even in
        // byte mode, so a generated picture is not refused for its length.
        const int length = 1 + static_cast<int>(rng() % (p.micro ? 8 : 300));
        // Gives the characters '0' (48) to 'Z' (90). The range includes signs such as ';' and '@'
        // that alphanumeric mode cannot hold, so the payloads vary in the modes they need.
        for (int k = 0; k < length; ++k) p.data += static_cast<char>('0' + rng() % 43);
        ExpectSameBytes(p, "random " + std::to_string(i));
    }
}

TEST(QrsymBmp, FilesReadBackAndDecode) {
    qrsym_options o;
    qrsym_options_init(&o);
    SymbolPtr s = qrsym_test::Encode(o, "read back");
    qrsym_bmp_style style;
    qrsym_bmp_style_init(&style);
    // A UTF-8 name beyond ASCII.
    const std::string path = qrsym_test::TestTempPath("_\xC3\xA9t\xC3\xA9_\xE2\x9C\x93.bmp");
    ASSERT_EQ(qrsym_write_bmp(s.get(), &style, path.c_str()), QRSYM_OK);
    qrsym_test::GrayImage image = qrsym_test::ReadBmpFile(path);
    // Nine bytes fit version 1, which is 21 modules wide. The default style adds 4 modules on each
    // side and draws 3 pixels per module: 87 pixels.
    EXPECT_EQ(image.width, (21 + 8) * 3);
    EXPECT_EQ(qrsym_test::DecodeZxing(image).bytes, "read back");
    std::remove(path.c_str());
}

TEST(QrsymBmp, RefusalsAndTheFileRules) {
    qrsym_options o;
    qrsym_options_init(&o);
    SymbolPtr s = qrsym_test::Encode(o, "rules");
    qrsym_bmp_style style;
    qrsym_bmp_style_init(&style);
    const std::string path = qrsym_test::TestTempPath(".bmp");

    struct Case {
        const char* name;
        void (*set)(qrsym_bmp_style*);
    } badStyles[] = {
        {"module size 0", [](qrsym_bmp_style* st) { st->module_size = 0; }},
        {"module size 256", [](qrsym_bmp_style* st) { st->module_size = 256; }},
        {"quiet zone -1", [](qrsym_bmp_style* st) { st->quiet_zone = -1; }},
        {"quiet zone 256", [](qrsym_bmp_style* st) { st->quiet_zone = 256; }},
        {"colour above 0xFFFFFF", [](qrsym_bmp_style* st) { st->foreground = 0x1000000; }},
        {"record too small", [](qrsym_bmp_style* st) { st->size = 4; }},
    };
    // Each case spoils one field of a fresh copy of the valid style, so a refusal can only come
    // from that field.
    for (const Case& c : badStyles) {
        qrsym_bmp_style bad = style;
        c.set(&bad);
        size_t size = 0;
        EXPECT_EQ(qrsym_write_bmp(s.get(), &bad, path.c_str()), QRSYM_ERR_ARGUMENT) << c.name;
        // The null buffer is valid as a size query, which leaves the style as the reason for the
        // refusal.
        EXPECT_EQ(qrsym_bmp_to_memory(s.get(), &bad, nullptr, 0, &size), QRSYM_ERR_ARGUMENT)
            << c.name;
    }
    EXPECT_EQ(qrsym_write_bmp(nullptr, &style, path.c_str()), QRSYM_ERR_ARGUMENT);
    EXPECT_EQ(qrsym_write_bmp(s.get(), nullptr, path.c_str()), QRSYM_ERR_ARGUMENT);
    EXPECT_EQ(qrsym_write_bmp(s.get(), &style, nullptr), QRSYM_ERR_ARGUMENT);
    // One check serves all the refused writes above, because they share this path.
    EXPECT_TRUE(ReadFileBytes(path).empty()) << "no file for a refused call";

    // A buffer too small gets nothing but the size.
    size_t size = 0;
    // The 0xAA fill makes a partial write visible in the comparison below.
    std::vector<uint8_t> small(100, 0xAA);
    EXPECT_EQ(qrsym_bmp_to_memory(s.get(), &style, small.data(), small.size(), &size),
              QRSYM_ERR_ARGUMENT);
    // The size is set although the call failed. The headers take 14 + 40 = 54 bytes; a row is 87 *
    // 3 = 261 bytes, padded to a multiple of 4, so the total is 23022.
    EXPECT_EQ(size, 54u + 264u * 87u);  // 87 pixels square, rows padded to 264 bytes
    EXPECT_EQ(small, std::vector<uint8_t>(100, 0xAA));

    // No folder: an I/O failure. A read-only file is refused and kept where
    // an ordinary open refuses it (a superuser's open does not).
    const std::string missing = qrsym_test::TestTempPath("_missing") + "/x.bmp";
    EXPECT_EQ(qrsym_write_bmp(s.get(), &style, missing.c_str()), QRSYM_ERR_IO);
    { std::ofstream(path) << "earlier"; }
    namespace fs = std::filesystem;
    // Without an option argument the permissions are replaced, not added to, so the owner loses
    // write access.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Mode "r+b" asks for write access without truncating, so the probe leaves the "earlier" text
    // in place for the check below.
    std::FILE* probe = std::fopen(path.c_str(), "r+b");
    const bool openable = probe != nullptr;
    if (probe != nullptr) std::fclose(probe);
    const int result = qrsym_write_bmp(s.get(), &style, path.c_str());
    if (!openable) {
        EXPECT_EQ(result, QRSYM_ERR_IO);
        EXPECT_EQ(ReadFileBytes(path), std::vector<uint8_t>({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    }
    // Write access must come back before the replacement below can be expected to succeed.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    // An existing file is replaced.
    ASSERT_EQ(qrsym_write_bmp(s.get(), &style, path.c_str()), QRSYM_OK);
    // size still holds the 23022 bytes reported by the memory call, so the file must have exactly
    // the in-memory length.
    EXPECT_EQ(ReadFileBytes(path).size(), size);
    std::remove(path.c_str());
}

}  // namespace
