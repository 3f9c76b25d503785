// WorkSpace defaults, FreeWorkSpace and the library's exported names.
#include "qrsym/workspace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "api/library_state.h"
#include "support/symbol_images.h"

namespace {

using qrsym::g_hBitmap;
using qrsym::g_hMemDC;

// GetObjectW returns the number of bytes it stored, and 0 when the handle names no live object, so
// the call serves as a probe for deletion. What it writes into info is not used.
bool IsLiveBitmap(HBITMAP bitmap) {
    BITMAP info;
    return GetObjectW(bitmap, sizeof(info), &info) != 0;
}

// The record is filled with 0xAB first, so a byte that InitWorkSpace fails to write shows up as a
// difference, padding bytes included.
TEST(InitWorkSpace, LeavesTheDefaultByteImage) {
    WorkSpace ws;
    std::memset(&ws, 0xAB, sizeof(ws));
    InitWorkSpace(&ws);

    // Everything is zero except the bytes patched below. The offsets are literal, so the test
    // fixes the layout of WorkSpace along with its values: moving, resizing or inserting a field
    // breaks it.
    unsigned char expected[sizeof(WorkSpace)] = {};
    const unsigned char minusOne[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(expected + 0, minusOne, 4);                   // nVersion -1
    expected[8] = 4;                                          // nMode automatic
    std::memcpy(expected + 12, minusOne, 4);                  // nEci -1
    expected[7140] = 10;                                      // nMargin
    expected[7141] = 3;                                       // nModuleSize
    // Byte 7147 stays 0: white is the little-endian form of 0x00FFFFFF, three 0xFF bytes and then
    // a zero.
    expected[7144] = expected[7145] = expected[7146] = 0xFF;  // crBackground white

    const auto* bytes = reinterpret_cast<const unsigned char*>(&ws);
    int wrong = 0;
    // wrong counts every differing byte, but only the first ten are reported one by one, so a
    // shifted layout does not flood the log with thousands of failures.
    for (size_t i = 0; i < sizeof(ws); ++i)
        if (bytes[i] != expected[i] && ++wrong <= 10)
            ADD_FAILURE() << "byte " << i << " is " << int(bytes[i]) << ", expected "
                          << int(expected[i]);
    EXPECT_EQ(wrong, 0);
    // The same defaults read through the fields, which ties the literal offsets above to the
    // members they are meant for.
    EXPECT_EQ(ws.nVersion, -1);
    EXPECT_EQ(ws.nEci, -1);
    EXPECT_EQ(ws.crBackground, RGB(255, 255, 255));
}

// The defaults name no QR Code version (nVersion -1, bAutoVersion 0), so they
// alone encode no QR Code symbol; either setting makes one. Micro QR reads
// nVersion -1 as automatic.
TEST(InitWorkSpace, DefaultsAloneNameNoQrCodeVersion) {
    WorkSpace ws;
    InitWorkSpace(&ws);
    std::strcpy(ws.szData, "12345");
    // Whatever the encoders print is captured and dropped, which keeps it out of the test log.
    // GoogleTest allows one capture at a time, so each start needs its matching get.
    testing::internal::CaptureStdout();
    EXPECT_EQ(QRCodeEncode2Bitmap(&ws), nullptr);
    ws.bAutoVersion = 1;
    EXPECT_NE(QRCodeEncode2Bitmap(&ws), nullptr);
    // The successful call left a bitmap held. Releasing it here lets the next attempt start with
    // nothing held.
    FreeWorkSpace();
    // Automatic choice goes off again before version 1 is named, so the next success can come only
    // from nVersion.
    ws.bAutoVersion = 0;
    ws.nVersion = 1;
    EXPECT_NE(QRCodeEncode2Bitmap(&ws), nullptr);
    testing::internal::GetCapturedStdout();
    FreeWorkSpace();
    // bAutoVersion is still 0 here, so the Micro QR success rests on nVersion -1 alone.
    ws.nVersion = -1;
    EXPECT_NE(MicroQREncode2Bitmap(&ws), nullptr);
    FreeWorkSpace();
}

// A real bitmap is put in the global handle to stand for an earlier result. InitWorkSpace may
// reset only the record it is given: it must neither clear the handle nor delete the bitmap. The
// closing FreeWorkSpace also cleans up for the tests that follow in the same process.
TEST(InitWorkSpace, LeavesTheHeldBitmapAlone) {
    HDC screen = GetDC(nullptr);
    HBITMAP held = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    g_hBitmap = held;
    WorkSpace ws;
    InitWorkSpace(&ws);
    EXPECT_EQ(g_hBitmap, held);
    EXPECT_TRUE(IsLiveBitmap(held));
    EXPECT_EQ(FreeWorkSpace(), 0);
}

// The handles are globals shared by every test in the process, so the two assertions at the start
// also depend on earlier tests having released what they held.
TEST(FreeWorkSpace, ReturnsZeroWithNothingHeldAndWhenCalledTwice) {
    ASSERT_EQ(g_hBitmap, nullptr);
    ASSERT_EQ(g_hMemDC, nullptr);
    EXPECT_EQ(FreeWorkSpace(), 0);
    EXPECT_EQ(FreeWorkSpace(), 0);
    EXPECT_EQ(g_hBitmap, nullptr);
    EXPECT_EQ(g_hMemDC, nullptr);
}

// GDI does not allow a bitmap to be deleted while it is selected into a context, so FreeWorkSpace
// has to end the selection, or delete the context, before it deletes the bitmap. Clearing the two
// globals alone would not pass, because both objects are probed afterwards through local copies of
// their handles.
TEST(FreeWorkSpace, DeletesTheHeldBitmapAndContext) {
    // The worst state the library could be left in: a context that still
    // holds the bitmap.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    // SelectObject returns the object it replaced. A new memory context already holds a default
    // bitmap, so a null result means that the selection failed.
    ASSERT_NE(SelectObject(dc, bitmap), nullptr);
    g_hBitmap = bitmap;
    g_hMemDC = dc;

    EXPECT_EQ(FreeWorkSpace(), 0);
    EXPECT_EQ(g_hBitmap, nullptr);
    EXPECT_EQ(g_hMemDC, nullptr);
    EXPECT_FALSE(IsLiveBitmap(bitmap));
    // DeleteDC gives 0 for a context that no longer exists. A nonzero result would mean that this
    // very call had deleted it and FreeWorkSpace had not.
    EXPECT_EQ(DeleteDC(dc), 0) << "the context must be gone";
    EXPECT_EQ(FreeWorkSpace(), 0);
}

// The bitmap is deleted before its handle is stored, so the global is stale from the start.
// FreeWorkSpace must still return 0 and clear the handle, or the stale value would stay behind for
// later calls.
TEST(FreeWorkSpace, ToleratesABitmapTheHostAlreadyDeleted) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 2);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(DeleteObject(bitmap));
    g_hBitmap = bitmap;
    EXPECT_EQ(FreeWorkSpace(), 0);
    EXPECT_EQ(g_hBitmap, nullptr);
}

#ifndef _WIN32
// libqrsym.so only; the Windows tests check the export table of qrsym.dll.
// The shared library exports the library interface and the GDI layer, and
// nothing else: an internal name must never collide with a host's.
// A null record or path is a failure of every export, before anything is
// encoded: no file, and the held bitmap stays held (Encode2File, which keeps
// nothing, still releases it).
TEST(NullArguments, EveryExportRefusesThem) {
    WorkSpace ws;
    InitWorkSpace(&ws);
    std::strcpy(ws.szData, "12345");
    ws.bAutoVersion = 1;
    const std::string path = qrsym_test::TestTempPath(".bmp");
    // One row per refused call. The call is wrapped to give an int, 0 for failure, so exports that
    // return a bitmap and exports that return a status share one check. keepsHeld says whether the
    // bitmap held before the call must survive it.
    struct Case {
        const char* name;
        int (*call)(const WorkSpace* ws, const char* path);
        bool keepsHeld;
    };
    const Case cases[] = {
        {"QRCodeEncode2Bitmap(NULL)",
         [](const WorkSpace*, const char*) {
             return QRCodeEncode2Bitmap(nullptr) != nullptr ? 1 : 0;
         },
         true},
        {"QRCodeEncode2File(NULL, path)",
         [](const WorkSpace*, const char* p) { return QRCodeEncode2File(nullptr, p); }, true},
        {"QRCodeEncode2File(ws, NULL)",
         [](const WorkSpace* w, const char*) { return QRCodeEncode2File(w, nullptr); }, true},
        {"MicroQREncode2Bitmap(NULL)",
         [](const WorkSpace*, const char*) {
             return MicroQREncode2Bitmap(nullptr) != nullptr ? 1 : 0;
         },
         true},
        {"MicroQREncode2File(NULL, path)",
         [](const WorkSpace*, const char* p) { return MicroQREncode2File(nullptr, p); }, true},
        {"MicroQREncode2File(ws, NULL)",
         [](const WorkSpace* w, const char*) { return MicroQREncode2File(w, nullptr); }, true},
        {"Encode2File(NULL, ...)",
         [](const WorkSpace*, const char* p) { return Encode2File(nullptr, 0, 10, 3, p); }, false},
        {"Encode2File(..., NULL)",
         [](const WorkSpace*, const char*) { return Encode2File("12345", 0, 10, 3, nullptr); },
         false},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        // Each row starts with a good encode, so there is a held bitmap for the refused call to
        // keep or release.
        HBITMAP held = QRCodeEncode2Bitmap(&ws);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(held, nullptr);
        // A file left by an earlier run would look like output of this call. The result is ignored
        // because usually there is nothing to remove.
        std::remove(path.c_str());
        EXPECT_EQ(c.call(&ws, path.c_str()), 0) << c.name;
        EXPECT_TRUE(qrsym_test::ReadFileBytes(path).empty()) << c.name << ": no file";
        // Both checks are needed: the global could still carry the handle of a deleted bitmap, or
        // be cleared while the bitmap leaks.
        EXPECT_EQ(g_hBitmap, c.keepsHeld ? held : nullptr) << c.name;
        EXPECT_EQ(IsLiveBitmap(held), c.keepsHeld) << c.name;
        FreeWorkSpace();
    }
}

// A module size of 0 would draw the margin alone: every export fails then,
// and no file is written.
TEST(NothingToDraw, ModuleSizeZeroFailsForBothKinds) {
    WorkSpace ws;
    InitWorkSpace(&ws);
    std::strcpy(ws.szData, "12345");
    ws.bAutoVersion = 1;
    // The module size is the only setting that can make these calls fail; the data and the
    // automatic version are good.
    ws.nModuleSize = 0;
    const std::string path = qrsym_test::TestTempPath(".bmp");
    struct Case {
        const char* name;
        int (*call)(const WorkSpace* ws, const char* path);
    };
    // The file exports already have the signature of call and go in directly; the others need a
    // wrapper. In the last row 256 is 0x100, whose low byte is 0, so it must fail just as 0 does.
    const Case cases[] = {
        {"QRCodeEncode2Bitmap",
         [](const WorkSpace* w, const char*) { return QRCodeEncode2Bitmap(w) != nullptr ? 1 : 0; }},
        {"QRCodeEncode2File", QRCodeEncode2File},
        {"MicroQREncode2Bitmap",
         [](const WorkSpace* w, const char*) {
             return MicroQREncode2Bitmap(w) != nullptr ? 1 : 0;
         }},
        {"MicroQREncode2File", MicroQREncode2File},
        {"Encode2File, module size 0",
         [](const WorkSpace*, const char* p) { return Encode2File("12345", 0, 10, 0, p); }},
        {"Encode2File, module size 256 (low 8 bits: 0)",
         [](const WorkSpace*, const char* p) { return Encode2File("12345", 0, 10, 256, p); }},
    };
    for (const Case& c : cases) {
        std::remove(path.c_str());
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.call(&ws, path.c_str()), 0) << c.name;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(g_hBitmap, nullptr) << c.name;
        EXPECT_TRUE(qrsym_test::ReadFileBytes(path).empty()) << c.name << ": no file";
        FreeWorkSpace();
    }
}

// The names that nm lists are compared in both directions: each one must be in a permitted set,
// and the required ones must be present. A new export therefore needs an entry in the set below
// or, for a qrsym_ name, in the export list.
TEST(SharedLibrary, ExportsOnlyTheInterfaceNames) {
    const char* dir = std::getenv("QRSYM_TEST_BINARY_DIR");
    ASSERT_NE(dir, nullptr) << "QRSYM_TEST_BINARY_DIR is not set";
    std::string command =
        "nm -D --defined-only --format=posix '" + std::string(dir) + "/lib/libqrsym.so' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        std::string text(line);
        // In the posix format the symbol name comes first on the line and ends at a space, so
        // "GetDC T 1f40 20" gives "GetDC".
        names.insert(text.substr(0, text.find(' ')));
    }
    // Error text from nm is folded into the same pipe and would have been stored as names, so the
    // exit status is checked before the set is used.
    ASSERT_EQ(pclose(pipe), 0) << "nm failed on " << dir << "/lib/libqrsym.so";

    const std::set<std::string> interface = {"InitWorkSpace",
                                             "FreeWorkSpace",
                                             "QRCodeEncode2Bitmap",
                                             "QRCodeEncode2File",
                                             "MicroQREncode2Bitmap",
                                             "MicroQREncode2File",
                                             "Encode2File",
                                             "GetDC",
                                             "ReleaseDC",
                                             "CreateCompatibleDC",
                                             "CreateCompatibleBitmap",
                                             "CreateDCW",
                                             "CreateDIBSection",
                                             "SelectObject",
                                             "SetPixel",
                                             "GetPixel",
                                             "GetObjectW",
                                             "BitBlt",
                                             "DeleteDC",
                                             "DeleteObject"};
    // The qrsym API (qrsym/qrsym.h): every qrsym_ name of the DLL's export
    // list, whose ordinals fix the interface on Windows.
    std::set<std::string> api;
    std::FILE* def = std::fopen(QRSYM_EXPORTS_FILE, "r");
    ASSERT_NE(def, nullptr) << QRSYM_EXPORTS_FILE;
    char word[256];
    // The width 255 leaves room in word for the terminating null.
    while (std::fscanf(def, "%255s", word) == 1) {
        std::string w(word);
        // rfind with position 0 tests for the prefix only. An ordinal attached to the name is cut
        // off: "qrsym_encode@12" gives "qrsym_encode", and a word without '@' is kept whole.
        if (w.rfind("qrsym_", 0) == 0) api.insert(w.substr(0, w.find('@')));
    }
    std::fclose(def);
    // With an empty set the next loop would pass without checking anything, so one known name must
    // have been found.
    EXPECT_EQ(api.count("qrsym_encode"), 1u) << "the export list was not read";
    for (const std::string& name : api)
        EXPECT_EQ(names.count(name), 1u) << name << " is not exported";
    // Names every shared object carries.
    const std::set<std::string> linker = {"_init", "_fini", "_edata", "_end", "__bss_start"};
    for (const std::string& name : names)
        EXPECT_TRUE(interface.count(name) != 0 || api.count(name) != 0 || linker.count(name) != 0)
            << "unexpected export " << name;
    // The loop above accepts a permitted name that is absent, so the presence of these is checked
    // separately.
    for (const char* name :
         {"InitWorkSpace", "FreeWorkSpace", "GetDC", "ReleaseDC", "CreateCompatibleDC",
          "CreateCompatibleBitmap", "CreateDCW", "CreateDIBSection", "SelectObject", "SetPixel",
          "GetPixel", "GetObjectW", "BitBlt", "DeleteDC", "DeleteObject"})
        EXPECT_EQ(names.count(name), 1u) << name << " is not exported";
}

#endif  // _WIN32

}  // namespace
