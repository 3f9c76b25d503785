// The Micro QR exports: the request they fill, the bitmap they hand back and
// the life of the bitmap the library holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "api/library_state.h"
#include "base/allocation.h"
#include "qrsym/workspace.h"
#include "support/symbol_images.h"

namespace {

// Drives the two Micro QR exports and checks their results by decoding, by single pixels and by
// the library's own state. A test fills the fixture's WorkSpace, calls an export, then compares
// the returned handle with qrsym::g_hBitmap and reads the symbol back through ZXing. That global
// outlives a test, so the fixture releases it before and after. IsBitmap asks GDI whether a handle
// still names an object, which is how the tests see that a bitmap was deleted.
bool IsBitmap(HBITMAP bitmap) {
    BITMAP info{};
    return bitmap != nullptr && GetObjectW(bitmap, sizeof(info), &info) != 0;
}

int Side(HBITMAP bitmap) {
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof(info), &info) == 0) return -1;
    EXPECT_EQ(info.bmWidth, info.bmHeight);
    return info.bmWidth;
}

bool FileExists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f != nullptr) std::fclose(f);
    return f != nullptr;
}

class MicroExports : public ::testing::Test {
   protected:
    void SetUp() override {
        InitWorkSpace(&ws);
        FreeWorkSpace();
    }
    void TearDown() override { FreeWorkSpace(); }
    // Cuts the text to the array and ends it with a zero byte, so the data cannot itself hold a
    // zero. nDataLength stays as InitWorkSpace set it.
    void SetData(const char* data) { std::snprintf(ws.szData, sizeof(ws.szData), "%s", data); }
    std::string TempPath(const char* name) const {
        return ::testing::TempDir() + "qrsym_micro_" + name + ".bmp";
    }
    WorkSpace ws;
};

TEST_F(MicroExports, BitmapReadsBackWithTheDefaults) {
    struct Case {
        const char* name;
        const char* data;
        int nEcLevel, nMode, nVersion;
        int modules;
        const char* level;
    };
    // Apart from Kanji (3), the requested mode does not bind the Micro export: AB-12 with numeric
    // (2) still encodes, as a 13-module M2.
    const Case cases[] = {
        {"M1 digits", "50041", 0, 4, -1, 11, "L"},
        {"M2-M letters", "MICRO", 1, 4, -1, 13, "M"},
        {"M4-Q", "QR", 2, 4, -1, 17, "Q"},
        {"version asked", "123", 0, 4, 4, 17, "L"},
        {"Kanji asked", "\x93\x5F\xE4\xAA", 0, 3, -1, 15, "L"},
        {"numeric asked for letters", "AB-12", 0, 2, -1, 13, "L"},
        {"byte data", "micro qr", 0, 1, -1, 15, "L"},
    };
    for (const Case& c : cases) {
        SetData(c.data);
        ws.nEcLevel = c.nEcLevel;
        ws.nMode = c.nMode;
        ws.nVersion = c.nVersion;
        HBITMAP bitmap = MicroQREncode2Bitmap(&ws);
        ASSERT_NE(bitmap, nullptr) << c.name;
        EXPECT_EQ(bitmap, qrsym::g_hBitmap) << c.name;
        // The default margin of 10 pixels and 3 pixels a module give 20 + 33 = 53 for M1 and 20 +
        // 51 = 71 for M4.
        EXPECT_EQ(Side(bitmap), 2 * 10 + 3 * c.modules) << c.name;
        qrsym_test::Decoded d = qrsym_test::DecodeZxing(qrsym_test::BitmapToImage(bitmap), true);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.bytes, c.data) << c.name;
        EXPECT_EQ(d.ecLevel, c.level) << c.name;
    }
}

TEST_F(MicroExports, MarginModuleSizeAndColours) {
    SetData("12345");
    ws.nMargin = 4;
    ws.nModuleSize = 5;
    ws.crForeground = RGB(0x20, 0x00, 0x80);
    ws.crBackground = RGB(0xFF, 0xFF, 0xC0);
    HBITMAP bitmap = MicroQREncode2Bitmap(&ws);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(Side(bitmap), 2 * 4 + 5 * 11);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Margin 4 puts the symbol's first pixel at 4, so 3 is the last margin pixel. The symbol is 55
    // pixels wide and ends at 4 + 55 - 1 = 58.
    EXPECT_EQ(GetPixel(dc, 0, 0), ws.crBackground);
    EXPECT_EQ(GetPixel(dc, 3, 3), ws.crBackground);
    EXPECT_EQ(GetPixel(dc, 4, 4), ws.crForeground);               // finder corner
    EXPECT_EQ(GetPixel(dc, 4 + 5 * 11 - 1, 4), ws.crForeground);  // timing, column 10
    // GDI lets a bitmap be selected into one DC at a time, so it is taken out before BitmapToImage
    // reads it and before the DC goes.
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(qrsym_test::DecodeZxing(qrsym_test::BitmapToImage(bitmap), true).ok);
}

TEST_F(MicroExports, EachEncodeDeletesTheHeldBitmap) {
    SetData("12345");
    HBITMAP first = MicroQREncode2Bitmap(&ws);
    ASSERT_TRUE(IsBitmap(first));
    HBITMAP second = MicroQREncode2Bitmap(&ws);
    ASSERT_TRUE(IsBitmap(second));
    // A host must not keep a Micro QR handle across calls: the next encode makes it invalid.
    EXPECT_FALSE(IsBitmap(first));

    // A failed encode deletes it too.
    ws.nEcLevel = 3;
    EXPECT_EQ(MicroQREncode2Bitmap(&ws), nullptr);
    EXPECT_FALSE(IsBitmap(second));
    EXPECT_EQ(qrsym::g_hBitmap, nullptr);
    EXPECT_EQ(qrsym::g_hMemDC, nullptr);
}

TEST_F(MicroExports, FailuresGiveNoBitmap) {
    struct Case {
        const char* name;
        const char* data;
        int nEcLevel, nMode, nVersion;
    };
    // The digit strings are one longer than level L allows: M4 holds 35 digits and M3 holds 23.
    // Level Q exists in M4 alone.
    const Case cases[] = {
        {"level H", "1", 3, 4, -1},
        {"36 digits", "123456789012345678901234567890123456", 0, 4, -1},
        {"M1 with letters", "ABC", 0, 4, 1},
        {"M2 at level Q", "1", 2, 4, 2},
        {"M3 with 24 digits", "123456789012345678901234", 0, 4, 3},
    };
    for (const Case& c : cases) {
        InitWorkSpace(&ws);
        SetData(c.data);
        ws.nEcLevel = c.nEcLevel;
        ws.nMode = c.nMode;
        ws.nVersion = c.nVersion;
        EXPECT_EQ(MicroQREncode2Bitmap(&ws), nullptr) << c.name;
        EXPECT_EQ(qrsym::g_hBitmap, nullptr) << c.name;
    }
    // szData without a zero byte.
    InitWorkSpace(&ws);
    std::memset(ws.szData, '1', sizeof(ws.szData));
    EXPECT_EQ(MicroQREncode2Bitmap(&ws), nullptr);
}

// Every allocation of an encode (the encoder itself makes none, the drawing
// makes the bitmap) may fail: the export then gives no bitmap and holds none.
TEST_F(MicroExports, FailedAllocationGivesNoBitmap) {
    SetData("01234567");
    const long before = qrsym::AllocationCount();
    // A successful run measures how many allocations there are to fail; the loop then fails them
    // one at a time, counting from 1.
    ASSERT_NE(MicroQREncode2Bitmap(&ws), nullptr);
    const long allocations = qrsym::AllocationCount() - before;
#ifdef _WIN32
    EXPECT_EQ(allocations, 0) << "the platform's GDI holds the pixels";
#else
    ASSERT_GE(allocations, 1) << "the bitmap's pixels";
#endif
    for (long failing = 1; failing <= allocations; ++failing) {
        qrsym::SetAllocationFailureCountdown(failing);
        HBITMAP bitmap = MicroQREncode2Bitmap(&ws);
        // The countdown is switched off before the checks, so that it cannot reach into the encode
        // after the loop.
        qrsym::SetAllocationFailureCountdown(0);
        EXPECT_EQ(bitmap, nullptr) << "allocation " << failing;
        EXPECT_EQ(qrsym::g_hBitmap, nullptr) << "allocation " << failing;
    }
    EXPECT_NE(MicroQREncode2Bitmap(&ws), nullptr);
}

TEST_F(MicroExports, FileOfTheSymbol) {
    const std::string path = TempPath("file");
    std::remove(path.c_str());
    SetData("HELLO 42");
    ws.nEcLevel = 1;
    ASSERT_EQ(MicroQREncode2File(&ws, path.c_str()), 1);
    EXPECT_EQ(qrsym::g_hBitmap, nullptr) << "the bitmap drawn for the file is not kept";
    qrsym_test::Decoded d = qrsym_test::DecodeZxing(qrsym_test::ReadBmpFile(path), true);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, "HELLO 42");
    EXPECT_EQ(d.ecLevel, "M");
    std::remove(path.c_str());

    EXPECT_EQ(MicroQREncode2File(&ws, (::testing::TempDir() + "no/such/dir/x.bmp").c_str()), 0);
    EXPECT_EQ(qrsym::g_hBitmap, nullptr) << "nor when the file cannot be made";
}

TEST_F(MicroExports, LevelHWritesNoFile) {
    const std::string path = TempPath("level_h");
    // A file left by an earlier run would make the check below fail even though the export wrote
    // nothing.
    std::remove(path.c_str());
    SetData("1");
    ws.nEcLevel = 3;
    EXPECT_EQ(MicroQREncode2File(&ws, path.c_str()), 0);
    EXPECT_FALSE(FileExists(path));
}

}  // namespace
