// qrsym.dll as a Windows host sees it: this program links the import library,
// and also finds the exports by name and loads a second copy of the DLL.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "qrsym/workspace.h"
#include "support/api_requests.h"

namespace {

struct ExportRow {
    const char* name;
    const char* decorated;  // the stdcall symbol on 32-bit x86
    WORD ordinal;           // fixed for good: hosts may import by number
    FARPROC imported;       // the function as the import library resolves it
};

template <typename F>
FARPROC AsFarProc(F* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

const std::vector<ExportRow>& Exports() {
    static const std::vector<ExportRow> rows = {
        {"InitWorkSpace", "InitWorkSpace@4", 1, AsFarProc(&InitWorkSpace)},
        {"FreeWorkSpace", "FreeWorkSpace@0", 2, AsFarProc(&FreeWorkSpace)},
        {"QRCodeEncode2Bitmap", "QRCodeEncode2Bitmap@4", 3, AsFarProc(&QRCodeEncode2Bitmap)},
        {"QRCodeEncode2File", "QRCodeEncode2File@8", 4, AsFarProc(&QRCodeEncode2File)},
        {"MicroQREncode2Bitmap", "MicroQREncode2Bitmap@4", 5, AsFarProc(&MicroQREncode2Bitmap)},
        {"MicroQREncode2File", "MicroQREncode2File@8", 6, AsFarProc(&MicroQREncode2File)},
        {"Encode2File", "Encode2File@20", 7, AsFarProc(&Encode2File)},
        {"qrsym_options_init", "qrsym_options_init@4", 8, AsFarProc(&qrsym_options_init)},
        {"qrsym_error_message", "qrsym_error_message@4", 9, AsFarProc(&qrsym_error_message)},
        {"qrsym_encode", "qrsym_encode@16", 10, AsFarProc(&qrsym_encode)},
        {"qrsym_encode_detailed", "qrsym_encode_detailed@20", 11,
         AsFarProc(&qrsym_encode_detailed)},
        {"qrsym_symbol_free", "qrsym_symbol_free@4", 12, AsFarProc(&qrsym_symbol_free)},
        {"qrsym_symbol_width", "qrsym_symbol_width@4", 13, AsFarProc(&qrsym_symbol_width)},
        {"qrsym_symbol_height", "qrsym_symbol_height@4", 14, AsFarProc(&qrsym_symbol_height)},
        {"qrsym_symbol_modules", "qrsym_symbol_modules@4", 15, AsFarProc(&qrsym_symbol_modules)},
        {"qrsym_symbol_module", "qrsym_symbol_module@12", 16, AsFarProc(&qrsym_symbol_module)},
        {"qrsym_symbol_kind", "qrsym_symbol_kind@4", 17, AsFarProc(&qrsym_symbol_kind)},
        {"qrsym_symbol_version", "qrsym_symbol_version@4", 18, AsFarProc(&qrsym_symbol_version)},
        {"qrsym_symbol_level", "qrsym_symbol_level@4", 19, AsFarProc(&qrsym_symbol_level)},
        {"qrsym_symbol_mask", "qrsym_symbol_mask@4", 20, AsFarProc(&qrsym_symbol_mask)},
        {"qrsym_symbol_segment_count", "qrsym_symbol_segment_count@4", 21,
         AsFarProc(&qrsym_symbol_segment_count)},
        {"qrsym_symbol_segment", "qrsym_symbol_segment@12", 22, AsFarProc(&qrsym_symbol_segment)},
        {"qrsym_bmp_style_init", "qrsym_bmp_style_init@4", 23, AsFarProc(&qrsym_bmp_style_init)},
        {"qrsym_write_bmp", "qrsym_write_bmp@12", 24, AsFarProc(&qrsym_write_bmp)},
        {"qrsym_bmp_to_memory", "qrsym_bmp_to_memory@20", 25, AsFarProc(&qrsym_bmp_to_memory)},
        {"qrsym_rmqr_size", "qrsym_rmqr_size@12", 26, AsFarProc(&qrsym_rmqr_size)},
        {"qrsym_rmqr_version", "qrsym_rmqr_version@8", 27, AsFarProc(&qrsym_rmqr_version)},
        {"qrsym_encode_sequence", "qrsym_encode_sequence@28", 28,
         AsFarProc(&qrsym_encode_sequence)},
    };
    return rows;
}

// An export found by name, as a function pointer of its own type.
template <typename F>
F Lookup(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

HMODULE LoadedLibrary() {
    return GetModuleHandleA("qrsym.dll");
}

std::string TempDir() {
    char buffer[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, buffer);
    return std::string(buffer, n);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A scratch directory of this test program, emptied on first use.
std::string ScratchPath(const std::string& name) {
    static const std::string dir = [] {
        std::string d = TempDir() + "qrsym_dll_test_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(d.c_str(), nullptr);
        return d;
    }();
    return dir + "\\" + name;
}

TEST(DllExports, EveryExportIsFoundByItsPlainNameAndItsOrdinal) {
    HMODULE dll = LoadedLibrary();
    ASSERT_NE(dll, nullptr) << "qrsym.dll is not loaded";
    for (const ExportRow& row : Exports()) {
        FARPROC found = GetProcAddress(dll, row.name);
        EXPECT_NE(found, nullptr) << row.name;
        EXPECT_EQ(found, row.imported) << row.name << ": import library and export differ";
        EXPECT_EQ(GetProcAddress(dll, MAKEINTRESOURCEA(row.ordinal)), found)
            << row.name << " is not ordinal " << row.ordinal;
        EXPECT_EQ(GetProcAddress(dll, row.decorated), nullptr) << row.decorated;
        EXPECT_EQ(GetProcAddress(dll, ("_" + std::string(row.decorated)).c_str()), nullptr)
            << row.decorated;
    }
}

TEST(DllExports, ExportsCalledThroughGetProcAddressKeepTheCallingConvention) {
    HMODULE dll = LoadedLibrary();
    ASSERT_NE(dll, nullptr);
    auto init = Lookup<InitWorkSpaceFn>(dll, "InitWorkSpace");
    auto release = Lookup<FreeWorkSpaceFn>(dll, "FreeWorkSpace");
    ASSERT_NE(init, nullptr);
    ASSERT_NE(release, nullptr);
    // Calls in a loop: a caller-cleans / callee-cleans mismatch would move the
    // stack pointer on every call.
    static WorkSpace ws;
    for (int i = 0; i < 1000; ++i) {
        std::memset(&ws, 0x5A, sizeof ws);
        init(&ws);
        ASSERT_EQ(release(), 0);
    }
    EXPECT_EQ(ws.nVersion, -1);
    EXPECT_EQ(ws.nMode, 4);
    EXPECT_EQ(ws.nEci, -1);
    EXPECT_EQ(ws.nMargin, 10);
    EXPECT_EQ(ws.nModuleSize, 3);
    EXPECT_EQ(ws.crBackground, 0x00FFFFFFu);
    EXPECT_EQ(ws.szData[100], 0);
}

DWORD WINAPI ThreadReturningSeven(LPVOID) {
    return 7;
}

TEST(DllLoading, ASecondCopyLoadsWorksAndUnloads) {
    char dllPath[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(LoadedLibrary(), dllPath, MAX_PATH), 0u);
    const std::string copy = ScratchPath("qrsym_copy.dll");
    ASSERT_TRUE(CopyFileA(dllPath, copy.c_str(), FALSE)) << copy;

    // The entry routine sees process attach here: LoadLibrary fails if it
    // reports failure.
    HMODULE second = LoadLibraryA(copy.c_str());
    ASSERT_NE(second, nullptr) << "LoadLibrary failed: " << GetLastError();
    ASSERT_NE(second, LoadedLibrary());

    // Thread attach and detach notifications while the copy is loaded.
    HANDLE thread = CreateThread(nullptr, 0, ThreadReturningSeven, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(code, 7u);

    // The copy works on its own, its tables filled at load: it writes the
    // same files as the DLL this program was linked with.
    auto encode = Lookup<Encode2FileFn>(second, "Encode2File");
    auto encodeMicro = Lookup<MicroQREncode2FileFn>(second, "MicroQREncode2File");
    ASSERT_NE(encode, nullptr);
    ASSERT_NE(encodeMicro, nullptr);
    const std::string fromCopy = ScratchPath("from_copy.bmp");
    const std::string fromLinked = ScratchPath("from_linked.bmp");
    EXPECT_EQ(encode("loaded twice", 2, 4, 2, fromCopy.c_str()), 1);
    EXPECT_EQ(Encode2File("loaded twice", 2, 4, 2, fromLinked.c_str()), 1);
    std::vector<uint8_t> a = ReadFileBytes(fromCopy);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, ReadFileBytes(fromLinked));

    static WorkSpace ws;
    InitWorkSpace(&ws);
    std::strcpy(ws.szData, "LOADED TWICE");
    EXPECT_EQ(encodeMicro(&ws, fromCopy.c_str()), 1);
    EXPECT_EQ(MicroQREncode2File(&ws, fromLinked.c_str()), 1);
    FreeWorkSpace();
    a = ReadFileBytes(fromCopy);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, ReadFileBytes(fromLinked));
    EXPECT_EQ(Lookup<FreeWorkSpaceFn>(second, "FreeWorkSpace")(), 0);

    EXPECT_TRUE(FreeLibrary(second));
    DeleteFileA(copy.c_str());
    DeleteFileA(fromCopy.c_str());
    DeleteFileA(fromLinked.c_str());
}

TEST(DllFiles, WritingTwiceToOnePathLeavesTheSecondImage) {
    const std::string path = ScratchPath("twice.bmp");
    const std::string fresh = ScratchPath("fresh.bmp");
    ASSERT_EQ(Encode2File("first image, a longer text than the second one", 0, 10, 3, path.c_str()),
              1);
    const std::vector<uint8_t> first = ReadFileBytes(path);
    ASSERT_EQ(Encode2File("second", 0, 10, 3, path.c_str()), 1);
    ASSERT_EQ(Encode2File("second", 0, 10, 3, fresh.c_str()), 1);
    const std::vector<uint8_t> second = ReadFileBytes(path);
    EXPECT_NE(second, first);
    EXPECT_EQ(second, ReadFileBytes(fresh));

    // The WorkSpace exports: Micro QR over QR Code, then QR Code over Micro QR.
    static WorkSpace ws;
    InitWorkSpace(&ws);
    std::strcpy(ws.szData, "12345");
    ws.nVersion = 2;
    ASSERT_EQ(MicroQREncode2File(&ws, path.c_str()), 1);
    ASSERT_EQ(MicroQREncode2File(&ws, fresh.c_str()), 1);
    const std::vector<uint8_t> micro = ReadFileBytes(path);
    EXPECT_NE(micro, second);
    EXPECT_EQ(micro, ReadFileBytes(fresh));
    ASSERT_EQ(QRCodeEncode2File(&ws, path.c_str()), 1);
    ASSERT_EQ(QRCodeEncode2File(&ws, fresh.c_str()), 1);
    EXPECT_NE(ReadFileBytes(path), micro);
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(fresh));
    FreeWorkSpace();
    DeleteFileA(path.c_str());
    DeleteFileA(fresh.c_str());
}

// A read-only file is refused as an ordinary open for writing refuses it; a
// file with a second name is written in place, so both names see the image.
TEST(DllFiles, ReadOnlyFilesAreRefusedAndLinkedFilesWrittenInPlace) {
    const std::string readOnly = ScratchPath("read-only.bmp");
    std::ofstream(readOnly, std::ios::binary) << "earlier file";
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(Encode2File("refused", 0, 10, 3, readOnly.c_str()), 0);
    const std::vector<uint8_t> kept = ReadFileBytes(readOnly);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier file");
    EXPECT_NE(GetFileAttributesA(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(readOnly.c_str());

    const std::string path = ScratchPath("linked.bmp");
    const std::string other = ScratchPath("other-name.bmp");
    std::ofstream(path, std::ios::binary) << "earlier file";
    ASSERT_TRUE(CreateHardLinkA(other.c_str(), path.c_str(), nullptr));
    ASSERT_EQ(Encode2File("linked", 0, 10, 3, path.c_str()), 1);
    const std::vector<uint8_t> image = ReadFileBytes(path);
    EXPECT_GT(image.size(), 54u);
    EXPECT_EQ(ReadFileBytes(other), image);

    // No temporary file stays behind.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(ScratchPath(".qrsym*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    DeleteFileA(path.c_str());
    DeleteFileA(other.c_str());
}

// Bitmaps of one pixel, made until the GDI handle table refuses one.
std::vector<HBITMAP> FillGdiHandleTable() {
    std::vector<HBITMAP> made;
    HDC screen = GetDC(nullptr);
    for (HBITMAP b; (b = CreateCompatibleBitmap(screen, 1, 1)) != nullptr;) made.push_back(b);
    ReleaseDC(nullptr, screen);
    return made;
}

void DeleteBitmaps(std::vector<HBITMAP>* bitmaps, size_t count) {
    for (; count > 0 && !bitmaps->empty(); --count) {
        DeleteObject(bitmaps->back());
        bitmaps->pop_back();
    }
}

// A host writing one file after another: the file exports keep no bitmap.
// Windows counts the process's GDI objects (GetGuiResources), which must stay
// flat over 70,000 files. Where that count is not kept (wine gives 0), the
// room left in the GDI handle table is the count: the table is filled up to
// 1,000 free handles, the files are written, and the same 1,000 must be free
// afterwards (a bitmap kept per file would use them up within 1,000 files).
TEST(DllFiles, FileExportsInALoopHoldNoGdiObjects) {
    static WorkSpace qr, micro;
    InitWorkSpace(&qr);
    std::strcpy(qr.szData, "HOST LOOP");
    qr.bAutoVersion = 1;
    qr.nMargin = 2;
    qr.nModuleSize = 1;
    micro = qr;
    std::strcpy(micro.szData, "12345");
    const std::string path = ScratchPath("loop.bmp");
    const DWORD objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const bool counted = objects != 0;
    constexpr size_t kRoom = 1000;
    std::vector<HBITMAP> filler;
    if (!counted) {
        filler = FillGdiHandleTable();
        ASSERT_GT(filler.size(), kRoom);
        DeleteBitmaps(&filler, kRoom);
    }

    // The QR Code exports print their mask scores: those lines go to NUL.
    std::fflush(stdout);
    const int saved = _dup(1);
    const int nul = _open("NUL", _O_WRONLY);
    ASSERT_GE(saved, 0);
    ASSERT_GE(nul, 0);
    _dup2(nul, 1);
    _close(nul);
    std::string fault;
    const long files = counted ? 70000 : 5000;
    for (long i = 0; i < files && fault.empty(); ++i) {
        const char* to = i % 1000 == 0 ? path.c_str() : "NUL";
        const int result = i % 4 != 0 ? MicroQREncode2File(&micro, to) : QRCodeEncode2File(&qr, to);
        if (result != 1)
            fault = "export failed at file " + std::to_string(i);
        else if (counted && GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) != objects)
            fault = "GDI object count grew at file " + std::to_string(i);
    }
    std::fflush(stdout);
    _dup2(saved, 1);
    _close(saved);
    EXPECT_EQ(fault, "");
    if (!counted) {
        std::vector<HBITMAP> room = FillGdiHandleTable();
        EXPECT_EQ(room.size(), kRoom) << "handles left after the files";
        DeleteBitmaps(&room, room.size());
        DeleteBitmaps(&filler, filler.size());
    }
    EXPECT_GT(ReadFileBytes(path).size(), 54u);
    DeleteFileA(path.c_str());
}

TEST(DllBitmaps, BitmapsAreRealGdiObjectsWithExactColours) {
    struct Case {
        const char* name;
        HBITMAP (*encode)(const WorkSpace*);
        int version;
        int modules;
    };
    const Case cases[] = {
        {"QR Code version 2", [](const WorkSpace* ws) { return QRCodeEncode2Bitmap(ws); }, 2, 25},
        {"Micro QR M2", [](const WorkSpace* ws) { return MicroQREncode2Bitmap(ws); }, 2, 13},
    };
    for (const Case& c : cases) {
        static WorkSpace ws;
        InitWorkSpace(&ws);
        std::strcpy(ws.szData, "12345");
        ws.nVersion = c.version;
        ws.nMargin = 2;
        ws.nModuleSize = 1;
        ws.crBackground = RGB(250, 240, 200);
        ws.crForeground = RGB(10, 20, 90);
        HBITMAP bitmap = c.encode(&ws);
        ASSERT_NE(bitmap, nullptr) << c.name;
        BITMAP info{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info)) << c.name;
        EXPECT_EQ(info.bmWidth, 2 * 2 + c.modules) << c.name;
        EXPECT_EQ(info.bmHeight, 2 * 2 + c.modules) << c.name;

        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        EXPECT_EQ(GetPixel(dc, 0, 0), ws.crBackground) << c.name;  // margin
        EXPECT_EQ(GetPixel(dc, 2, 2), ws.crForeground) << c.name;  // finder pattern corner
        EXPECT_EQ(GetPixel(dc, 3, 3), ws.crBackground) << c.name;  // its light ring
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_EQ(FreeWorkSpace(), 0);
        EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), 0)
            << c.name << ": FreeWorkSpace keeps the bitmap";
    }
}

}  // namespace

namespace {

// The modules of the fixed bitmap export drawn at one pixel per module,
// read back with GetPixel from the platform's GDI.
std::vector<uint8_t> FixedModules(WorkSpace* ws, bool micro, int* side) {
    ws->nModuleSize = 1;
    ws->nMargin = 0;
    std::fflush(stdout);
    HBITMAP bitmap = micro ? MicroQREncode2Bitmap(ws) : QRCodeEncode2Bitmap(ws);
    std::vector<uint8_t> modules;
    BITMAP info{};
    if (bitmap != nullptr && GetObjectW(bitmap, sizeof info, &info) != 0) {
        *side = info.bmWidth;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = 0; x < info.bmWidth; ++x)
                modules.push_back(GetPixel(dc, x, y) == RGB(0, 0, 0) ? 1 : 0);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    FreeWorkSpace();
    return modules;
}

}  // namespace

// The qrsym API through the DLL: the fixed exports' modules and files, and
// calls through GetProcAddress with the header's function types.
TEST(DllApi, SymbolsAndFilesEqualTheFixedExports) {
    struct Case {
        const char* data;
        bool micro;
        int level;
    } cases[] = {{"HELLO WORLD", false, 0},
                 {"https://example.com/dll?x=1", false, 2},
                 {"12345", true, 0},
                 {"MICRO", true, 1}};
    for (const Case& c : cases) {
        static WorkSpace ws;
        InitWorkSpace(&ws);
        ws.bAutoVersion = 1;
        ws.nEcLevel = c.level;
        std::strcpy(ws.szData, c.data);
        int side = 0;
        const std::vector<uint8_t> fixed = FixedModules(&ws, c.micro, &side);
        ASSERT_FALSE(fixed.empty()) << c.data;

        qrsym_options o;
        qrsym_options_init(&o);
        o.kind = c.micro ? QRSYM_KIND_MICRO : QRSYM_KIND_QR;
        o.level = c.level;
        auto encode = Lookup<qrsym_encode_fn>(LoadedLibrary(), "qrsym_encode");
        ASSERT_NE(encode, nullptr);
        qrsym_symbol* s = nullptr;
        ASSERT_EQ(encode(&o, c.data, std::strlen(c.data), &s), QRSYM_OK) << c.data;
        ASSERT_EQ(qrsym_symbol_width(s), side) << c.data;
        const uint8_t* m = qrsym_symbol_modules(s);
        EXPECT_EQ(std::vector<uint8_t>(m, m + fixed.size()), fixed) << c.data;

        // The BMP files of both interfaces: a margin of 10 pixels is a quiet
        // zone of 2 modules of 5 pixels.
        InitWorkSpace(&ws);
        ws.bAutoVersion = 1;
        ws.nEcLevel = c.level;
        ws.nModuleSize = 5;
        ws.nMargin = 10;
        std::strcpy(ws.szData, c.data);
        const std::string fixedPath = ScratchPath("fixed.bmp");
        const std::string apiPath = ScratchPath("api.bmp");
        std::fflush(stdout);
        ASSERT_EQ(c.micro ? MicroQREncode2File(&ws, fixedPath.c_str())
                          : QRCodeEncode2File(&ws, fixedPath.c_str()),
                  1);
        FreeWorkSpace();
        qrsym_bmp_style style;
        qrsym_bmp_style_init(&style);
        style.module_size = 5;
        style.quiet_zone = 2;
        EXPECT_EQ(qrsym_write_bmp(s, &style, apiPath.c_str()), QRSYM_OK);
        const std::vector<uint8_t> bytes = ReadFileBytes(fixedPath);
        EXPECT_GT(bytes.size(), 54u);
        EXPECT_EQ(ReadFileBytes(apiPath), bytes) << c.data;
        qrsym_symbol_free(s);
        DeleteFileA(fixedPath.c_str());
        DeleteFileA(apiPath.c_str());
    }
}

// A UTF-8 path reaches the wide file calls: a name outside any ANSI code
// page (Greek and CJK letters) is made exactly.
TEST(DllApi, Utf8PathsNameFilesOutsideTheAnsiCodePage) {
    qrsym_options o;
    qrsym_options_init(&o);
    qrsym_symbol* s = nullptr;
    ASSERT_EQ(qrsym_encode(&o, "wide", 4, &s), QRSYM_OK);
    qrsym_bmp_style style;
    qrsym_bmp_style_init(&style);
    const std::string folder = ScratchPath("");
    const std::string utf8 = folder + "\xCE\xB1\xE4\xB8\xAD.bmp";  // alpha, zhong
    wchar_t wide[MAX_PATH];
    ASSERT_GT(MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide, MAX_PATH), 0);
    EXPECT_EQ(qrsym_write_bmp(s, &style, utf8.c_str()), QRSYM_OK);
    EXPECT_NE(GetFileAttributesW(wide), INVALID_FILE_ATTRIBUTES);
    // Written again: the replacement takes the same wide name.
    EXPECT_EQ(qrsym_write_bmp(s, &style, utf8.c_str()), QRSYM_OK);
    EXPECT_TRUE(DeleteFileW(wide));
    // Bytes that are not UTF-8 name no file.
    const std::string notUtf8 = folder + "\xFF\xFE.bmp";
    EXPECT_EQ(qrsym_write_bmp(s, &style, notUtf8.c_str()), QRSYM_ERR_IO);
    qrsym_symbol_free(s);
}

namespace {

struct ThreadJob {
    const std::vector<qrsym_test::ApiRequest>* table;
    const std::vector<qrsym_test::ApiOutcome>* serial;
    int index;
    long iterations;
    long mismatches;
};

unsigned __stdcall RunThreadJob(void* p) {
    ThreadJob* job = static_cast<ThreadJob*>(p);
    const size_t n = job->table->size();
    for (long i = 0; i < job->iterations; ++i) {
        const size_t k = (size_t(i) + size_t(job->index) * 7) % n;
        if (!(qrsym_test::RunApiRequest((*job->table)[k]) == (*job->serial)[k])) ++job->mismatches;
    }
    return 0;
}

}  // namespace

// Sixteen threads of the C run-time (_beginthreadex) encode the mixed table
// at once; every result equals the result of the request made alone.
TEST(DllApi, SixteenRunTimeThreadsGiveTheSerialResults) {
    const std::vector<qrsym_test::ApiRequest> table = qrsym_test::MixedApiRequests();
    std::vector<qrsym_test::ApiOutcome> serial;
    for (const auto& r : table) serial.push_back(qrsym_test::RunApiRequest(r));
    constexpr int kThreads = 16;
    ThreadJob jobs[kThreads];
    HANDLE threads[kThreads];
    for (int t = 0; t < kThreads; ++t) {
        jobs[t] = ThreadJob{&table, &serial, t, 10000, 0};
        threads[t] = reinterpret_cast<HANDLE>(
            _beginthreadex(nullptr, 0, RunThreadJob, &jobs[t], 0, nullptr));
        ASSERT_NE(threads[t], nullptr);
    }
    WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
    long mismatches = 0;
    for (int t = 0; t < kThreads; ++t) {
        CloseHandle(threads[t]);
        mismatches += jobs[t].mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}
