// Bodies of the fuzz targets. Each takes the fuzzer's bytes, drives one entry
// point of the library and checks what must hold whatever the input: a clean
// result, a bitmap or file of a possible size, nothing leaked, nothing held
// that should not be. A broken promise aborts with a message, which libFuzzer
// reports as a finding. The same bodies replay the seed corpus (corpus/) and
// the saved findings (regressions/<target>/, one file per input that once
// failed) in the ordinary test suite.
#ifndef QRSYM_TESTS_FUZZ_FUZZ_TARGETS_H
#define QRSYM_TESTS_FUZZ_FUZZ_TARGETS_H

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/library_state.h"
#include "base/allocation.h"
#include "base/bit_string.h"
#include "qr/encode/auto_segment.h"
#include "qr/encode/input_prep.h"
#include "qr/encode/optimal_encode.h"
#include "qr/encode/request.h"
#include "qr/encode/segments.h"
#include "qrsym/qrsym.h"
#include "qrsym/workspace.h"
#include "rmqr/rmqr_encode.h"

namespace qrsym_fuzz {

// The fuzzers abort on a broken check; the test suite's replay defines
// QRSYM_FUZZ_CHECK_THROWS to see it as a failed test instead.
inline void Require(bool holds, const char* what) {
    if (holds) return;
#ifdef QRSYM_FUZZ_CHECK_THROWS
    throw std::runtime_error(std::string("fuzz check failed: ") + what);
#else
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
#endif
}

// The mask scores printed for every QR Code symbol would flood the output.
inline void SilenceStdout() {
    std::fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

// A private folder for the file exports, removed at exit.
inline const std::string& ScratchDir() {
    static std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qrsym-fuzz-XXXXXX";
        Require(mkdtemp(pattern.data()) != nullptr, "cannot make a scratch folder");
        return pattern;
    }();
    static bool cleanup = [] {
        std::atexit([] {
            std::string out = ScratchDir() + "/out.bmp";
            std::remove(out.c_str());
            rmdir(ScratchDir().c_str());
        });
        return true;
    }();
    (void)cleanup;
    return dir;
}

inline std::string OutputPath() {
    return ScratchDir() + "/out.bmp";
}

// Names in the scratch folder other than "." and "..".
inline std::vector<std::string> ScratchListing() {
    std::vector<std::string> names;
    DIR* d = opendir(ScratchDir().c_str());
    if (d == nullptr) return names;
    while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    closedir(d);
    return names;
}

// The WorkSpace is taken field by field from the fuzzer's bytes, with the
// data last so that a short input still sets every setting: bytes 0 to 34
// are offsets 0 to 34 (nVersion to bAutoVersion), bytes 35 to 50 offsets
// 7136 to 7151 (nDataLength to crForeground), and the bytes from 51 on fill
// szData. What the input does not reach stays zero; a full input of 7152
// bytes sets all of them.
constexpr size_t kHeadBytes = 35;
constexpr size_t kTailOffset = 7136;
constexpr size_t kTailBytes = sizeof(WorkSpace) - kTailOffset;
static_assert(offsetof(WorkSpace, szData) == kHeadBytes, "data follows the head fields");
static_assert(offsetof(WorkSpace, nDataLength) == kTailOffset, "tail fields follow the data");

inline void FillWorkSpace(WorkSpace* ws, const uint8_t* data, size_t size) {
    auto* out = reinterpret_cast<uint8_t*>(ws);
    std::memset(ws, 0, sizeof(*ws));
    size_t head = std::min(size, kHeadBytes);
    if (head > 0) std::memcpy(out, data, head);
    size_t tail = size > kHeadBytes ? std::min(size - kHeadBytes, kTailBytes) : 0;
    if (tail > 0) std::memcpy(out + kTailOffset, data + kHeadBytes, tail);
    size_t rest = kHeadBytes + kTailBytes;
    if (size > rest)
        std::memcpy(out + kHeadBytes, data + rest, std::min(size - rest, sizeof(ws->szData)));
}

// Keeps drawings small: a large module size or margin only makes a large
// bitmap (up to 45645 pixels a side, which the GDI layer then refuses or
// spends its time filling) without reaching any other code. Sides stay below
// 6 * 177 + 2 * 23 pixels.
inline void BoundDrawing(WorkSpace* ws) {
    ws->nModuleSize = static_cast<uint8_t>(ws->nModuleSize % 6);
    ws->nMargin = static_cast<uint8_t>(ws->nMargin % 24);
}

inline bool IsBitmap(HBITMAP bitmap, BITMAP* info) {
    return bitmap != nullptr && GetObjectW(bitmap, sizeof(BITMAP), info) != 0;
}

// Module (x, y) of a drawn symbol is dark when its top-left pixel holds the
// foreground colour (the bitmap keeps a colour's red, green and blue bytes).
class ModuleReader {
   public:
    ModuleReader(HBITMAP bitmap, const WorkSpace& ws)
        : dc_(CreateCompatibleDC(nullptr)),
          old_(SelectObject(dc_, bitmap)),
          m_(ws.nMargin),
          s_(ws.nModuleSize),
          fg_(ws.crForeground & 0xFFFFFF) {}
    ~ModuleReader() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    ModuleReader(const ModuleReader&) = delete;
    ModuleReader& operator=(const ModuleReader&) = delete;
    bool Dark(int x, int y) const { return GetPixel(dc_, m_ + x * s_, m_ + y * s_) == fg_; }
    COLORREF Pixel(int x, int y) const { return GetPixel(dc_, x, y); }

   private:
    HDC dc_;
    HGDIOBJ old_;
    int m_, s_;
    COLORREF fg_;
};

// The finder pattern with its top-left module at (fx, fy): rings dark, light,
// dark, with a dark 3 x 3 centre.
inline bool FinderAt(const ModuleReader& r, int fx, int fy) {
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i) {
            const int ring = std::max(std::abs(i - 3), std::abs(j - 3));
            if (r.Dark(fx + i, fy + j) != (ring != 2)) return false;
        }
    return true;
}

// The function patterns every symbol of its kind has: finders, separators,
// timing patterns and, for QR Code, the dark module.
inline void CheckFunctionPatterns(const ModuleReader& r, int n, bool micro) {
    Require(FinderAt(r, 0, 0), "no finder pattern at the top left");
    if (micro) {
        for (int k = 0; k <= 7; ++k)
            Require(!r.Dark(7, k) && !r.Dark(k, 7), "Micro QR separator not light");
        for (int k = 8; k < n; ++k)
            Require(r.Dark(k, 0) == (k % 2 == 0) && r.Dark(0, k) == (k % 2 == 0),
                    "Micro QR timing pattern broken");
        return;
    }
    Require(FinderAt(r, n - 7, 0), "no finder pattern at the top right");
    Require(FinderAt(r, 0, n - 7), "no finder pattern at the bottom left");
    for (int k = 0; k <= 7; ++k)
        Require(!r.Dark(7, k) && !r.Dark(k, 7) && !r.Dark(n - 8, k) && !r.Dark(n - 1 - k, 7) &&
                    !r.Dark(k, n - 8) && !r.Dark(7, n - 1 - k),
                "QR Code separator not light");
    for (int k = 8; k <= n - 9; ++k)
        Require(r.Dark(k, 6) == (k % 2 == 0) && r.Dark(6, k) == (k % 2 == 0),
                "QR Code timing pattern broken");
    Require(r.Dark(8, n - 8), "QR Code dark module not dark");
}

// A returned bitmap is square, of the side of a symbol with one of the
// allowed widths, with the margin in the background colour and the function
// patterns of its kind in place.
inline void CheckSymbolBitmap(HBITMAP bitmap, const WorkSpace& ws, bool micro, int fixedModules) {
    BITMAP info{};
    Require(IsBitmap(bitmap, &info), "the returned handle is no bitmap");
    Require(info.bmWidth == info.bmHeight, "bitmap not square");
    Require(qrsym::g_hMemDC == nullptr, "a drawing context is still held");
    const int side = info.bmWidth;
    const COLORREF bg = ws.crBackground & 0xFFFFFF;
    const COLORREF fg = ws.crForeground & 0xFFFFFF;
    ModuleReader reader(bitmap, ws);
    if (ws.nMargin > 0)
        Require(reader.Pixel(0, 0) == bg && reader.Pixel(side - 1, side - 1) == bg,
                "margin not in the background colour");
    Require(ws.nModuleSize != 0, "module size 0 drew a bitmap without a symbol");
    const int inner = side - 2 * ws.nMargin;
    Require(inner > 0 && inner % ws.nModuleSize == 0, "side is no whole number of modules");
    const int n = inner / ws.nModuleSize;
    if (micro)
        Require(n >= 11 && n <= 17 && n % 2 == 1, "no Micro QR width");
    else
        Require(n >= 21 && n <= 177 && (n - 17) % 4 == 0, "no QR Code width");
    if (fixedModules > 0) Require(n == fixedModules, "not the version asked for");
    if (fg != bg) CheckFunctionPatterns(reader, n, micro);
}

// After a file export: 1 means a whole BMP file of the held bitmap's size;
// 0 means no file. Either way no temporary file stays behind.
inline void CheckFileResult(int result, const std::string& path, HBITMAP held) {
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    Require(result == 0 || result == 1, "file export result neither 0 nor 1");
    if (result == 1) {
        Require(exists, "file export reported success without a file");
        if (held != nullptr) {
            BITMAP info{};
            Require(IsBitmap(held, &info), "the bitmap of the request is not valid");
            const long stride = (long(info.bmWidth) * 3 + 3) & ~3L;
            Require(st.st_size == 54 + stride * info.bmHeight, "file size does not fit the bitmap");
        }
        FILE* f = std::fopen(path.c_str(), "rb");
        char magic[2] = {0, 0};
        Require(
            f != nullptr && std::fread(magic, 1, 2, f) == 2 && magic[0] == 'B' && magic[1] == 'M',
            "file does not start with BM");
        std::fclose(f);
    } else {
        Require(!exists, "failed file export left a file");
    }
    std::vector<std::string> names = ScratchListing();
    Require(names.size() <= (exists ? 1u : 0u), "a temporary file stayed behind");
}

// Whether two bitmaps show the same picture: every pixel of small ones, one
// pixel of every module of larger ones (which keeps the target fast).
inline bool SamePicture(HBITMAP a, HBITMAP b, const WorkSpace& ws) {
    BITMAP ia{}, ib{};
    if (!IsBitmap(a, &ia) || !IsBitmap(b, &ib)) return false;
    if (ia.bmWidth != ib.bmWidth || ia.bmHeight != ib.bmHeight) return false;
    const bool every = long(ia.bmWidth) * ia.bmHeight <= 20000 || ws.nModuleSize == 0;
    const int step = every ? 1 : ws.nModuleSize;
    const int first = every ? 0 : ws.nMargin;
    ModuleReader ra(a, ws), rb(b, ws);
    for (int y = first; y < ia.bmHeight; y += step)
        for (int x = first; x < ia.bmWidth; x += step)
            if (ra.Pixel(x, y) != rb.Pixel(x, y)) return false;
    return true;
}

// QR Code exports. Byte 0 picks the export, the rest is the WorkSpace:
//   0 QRCodeEncode2Bitmap, 1 QRCodeEncode2File, 2 Encode2File with the
//   WorkSpace's text, level, margin and module size, 3 QRCodeEncode2Bitmap
//   twice (the first bitmap passes to the host and must stay valid).
inline int QrExportOne(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int selector = data[0] % 4;
    WorkSpace ws;
    FillWorkSpace(&ws, data + 1, size - 1);
    BoundDrawing(&ws);
    // A fixed version outside 1 to 40 or a level outside 0 to 3 must fail.
    const bool fixedVersion = ws.bAutoVersion == 0;
    const bool refused = (fixedVersion && (ws.nVersion < 1 || ws.nVersion > 40)) ||
                         ws.nEcLevel < 0 || ws.nEcLevel > 3;
    const int fixed = fixedVersion && !refused ? 17 + 4 * ws.nVersion : 0;
    FreeWorkSpace();
    const long live = qrsym::LiveBlockCount();
    const std::string path = OutputPath();
    std::remove(path.c_str());

    if (selector == 0) {
        HBITMAP bitmap = QRCodeEncode2Bitmap(&ws);
        Require(qrsym::g_hBitmap == bitmap, "the returned bitmap is not the held one");
        if (bitmap != nullptr) CheckSymbolBitmap(bitmap, ws, false, fixed);
        if (refused) Require(bitmap == nullptr, "a request out of range gave a symbol");
    } else if (selector == 1) {
        int result = QRCodeEncode2File(&ws, path.c_str());
        Require(qrsym::g_hBitmap == nullptr, "a file export kept its bitmap");
        // The file is the bitmap the same request draws.
        HBITMAP drawn = result == 1 ? QRCodeEncode2Bitmap(&ws) : nullptr;
        if (result == 1) Require(drawn != nullptr, "a written request fails as a bitmap");
        CheckFileResult(result, path, drawn);
        if (drawn != nullptr) CheckSymbolBitmap(drawn, ws, false, fixed);
    } else if (selector == 2) {
        char text[QRSYM_MAX_DATA + 1];
        std::memcpy(text, ws.szData, QRSYM_MAX_DATA);
        text[QRSYM_MAX_DATA] = '\0';
        int result = Encode2File(text, ws.nEcLevel, ws.nMargin, ws.nModuleSize, path.c_str());
        Require(qrsym::g_hBitmap == nullptr, "Encode2File left a bitmap held");
        CheckFileResult(result, path, nullptr);
    } else {
        HBITMAP first = QRCodeEncode2Bitmap(&ws);
        HBITMAP second = QRCodeEncode2Bitmap(&ws);
        if (first != nullptr) {
            Require(second != nullptr, "the same request failed the second time");
            Require(first != second, "two encodes returned one handle");
            Require(qrsym::g_hBitmap == second, "the second bitmap is not the held one");
            Require(SamePicture(first, second, ws), "the same request drew another picture");
            Require(DeleteObject(first) != 0, "the host cannot delete the bitmap it was left");
        } else {
            Require(second == nullptr, "the same request succeeded only the second time");
        }
    }
    FreeWorkSpace();
    std::remove(path.c_str());
    Require(qrsym::LiveBlockCount() == live, "heap blocks leaked");
    return 0;
}

// Micro QR exports. Byte 0 picks the export, the rest is the WorkSpace:
//   0 MicroQREncode2Bitmap, 1 MicroQREncode2File, 2 MicroQREncode2Bitmap
//   twice (the first bitmap is deleted by the second call).
inline int MicroExportOne(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int selector = data[0] % 3;
    WorkSpace ws;
    FillWorkSpace(&ws, data + 1, size - 1);
    BoundDrawing(&ws);
    const int fixed = ws.nVersion >= 1 && ws.nVersion <= 4 ? 9 + 2 * ws.nVersion : 0;
    FreeWorkSpace();
    const long live = qrsym::LiveBlockCount();
    const std::string path = OutputPath();
    std::remove(path.c_str());

    if (selector == 0) {
        HBITMAP bitmap = MicroQREncode2Bitmap(&ws);
        Require(qrsym::g_hBitmap == bitmap, "the returned bitmap is not the held one");
        if (bitmap != nullptr) CheckSymbolBitmap(bitmap, ws, true, fixed);
        if (ws.nEcLevel == 3) Require(bitmap == nullptr, "a Micro QR symbol at level H");
    } else if (selector == 1) {
        int result = MicroQREncode2File(&ws, path.c_str());
        Require(qrsym::g_hBitmap == nullptr, "a file export kept its bitmap");
        HBITMAP drawn = result == 1 ? MicroQREncode2Bitmap(&ws) : nullptr;
        if (result == 1) Require(drawn != nullptr, "a written request fails as a bitmap");
        CheckFileResult(result, path, drawn);
        if (drawn != nullptr) CheckSymbolBitmap(drawn, ws, true, fixed);
    } else {
        HBITMAP first = MicroQREncode2Bitmap(&ws);
        HBITMAP second = MicroQREncode2Bitmap(&ws);
        BITMAP info{};
        Require(first == nullptr || !IsBitmap(first, &info),
                "the first bitmap outlived the next call");
        Require((first == nullptr) == (second == nullptr), "the same request gave another outcome");
        if (second != nullptr) CheckSymbolBitmap(second, ws, true, fixed);
    }
    FreeWorkSpace();
    std::remove(path.c_str());
    Require(qrsym::LiveBlockCount() == live, "heap blocks leaked");
    return 0;
}

// Tilde expansion of arbitrary data (at most the 7100 bytes a request
// carries): never longer than the data, the same twice, the identity on data
// without a tilde, and the ECI marks released.
inline int TildeOne(const uint8_t* data, size_t size) {
    size = std::min<size_t>(size, QRSYM_MAX_DATA);
    const long live = qrsym::LiveBlockCount();
    static qrsym::QrRequest request;
    std::memset(&request, 0, sizeof(request));
    if (size > 0) std::memcpy(request.szData, data, size);
    request.nDataLength = int(size);
    const auto* bytes = reinterpret_cast<const unsigned char*>(request.szData);

    int length = int(size);
    const unsigned char* out = qrsym::QRCodeExpandTilde(&request, bytes, &length);
    Require(out != nullptr, "expansion failed without an allocation failure");
    Require(length >= 0 && size_t(length) <= size, "expansion longer than the data");
    Require(request.pEciMarks != nullptr, "no ECI mark list");
    for (int i = 0; i <= length; ++i)
        Require(request.pEciMarks[i] >= -1 && request.pEciMarks[i] <= 999999,
                "ECI mark out of range");
    std::vector<unsigned char> first(out, out + length);
    if (size == 0 || std::memchr(data, '~', size) == nullptr)
        Require(size_t(length) == size && std::equal(first.begin(), first.end(), data),
                "data without a tilde changed");

    int again = int(size);
    out = qrsym::QRCodeExpandTilde(&request, bytes, &again);
    Require(out != nullptr && again == length && std::equal(first.begin(), first.end(), out),
            "the same data expanded differently");
    qrsym::QRCodeReleaseEciMarks(&request);
    Require(request.pEciMarks == nullptr, "ECI marks still set after release");
    Require(qrsym::LiveBlockCount() == live, "heap blocks leaked");
    return 0;
}

// Reads the data segments of a QR Code bit stream back into values (one per
// byte, Kanji characters as their two Shift JIS bytes); false when the
// stream is not a sequence of whole segments. fnc1: alphanumeric segments
// carry each '%' doubled, and a single one (a separator) is no data.
inline bool ParseSegments(const qrsym::BitString& bits, int version, bool fnc1,
                          std::vector<int>* out) {
    const int group = version <= 9 ? 0 : version <= 26 ? 1 : 2;
    const int numericBits[3] = {10, 12, 14};
    const int alnumBits[3] = {9, 11, 13};
    const int byteBits[3] = {8, 16, 16};
    const int kanjiBits[3] = {8, 10, 12};
    static const char alnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    int pos = 0;
    const int end = bits.nLength;
    auto take = [&](int n, int* value) {
        if (end - pos < n) return false;
        int v = 0;
        for (int i = 0; i < n; ++i) v = v << 1 | qrsym::BitStringAt(&bits, pos++);
        *value = v;
        return true;
    };
    while (pos < end) {
        int mode = 0, count = 0, v = 0;
        if (!take(4, &mode)) return false;
        if (mode == 1) {
            if (!take(numericBits[group], &count)) return false;
            for (int left = count; left > 0; left -= 3) {
                const int digits = std::min(left, 3);
                if (!take(digits == 3 ? 10 : digits == 2 ? 7 : 4, &v)) return false;
                if (v >= (digits == 3 ? 1000 : digits == 2 ? 100 : 10)) return false;
                char text[4];
                std::snprintf(text, sizeof(text), "%0*d", digits, v);
                for (int i = 0; i < digits; ++i) out->push_back(text[i]);
            }
        } else if (mode == 2) {
            if (!take(alnumBits[group], &count)) return false;
            std::string chars;
            for (int left = count; left > 0; left -= 2) {
                if (left >= 2) {
                    if (!take(11, &v) || v >= 45 * 45) return false;
                    chars += alnum[v / 45];
                    chars += alnum[v % 45];
                } else {
                    if (!take(6, &v) || v >= 45) return false;
                    chars += alnum[v];
                }
            }
            // Under FNC1 "%%" is a '%' and a lone '%' the separator GS.
            for (size_t i = 0; i < chars.size(); ++i) {
                if (fnc1 && chars[i] == '%' && (i + 1 == chars.size() || chars[i + 1] != '%')) {
                    out->push_back(0x1D);
                    continue;
                }
                if (fnc1 && chars[i] == '%') ++i;
                out->push_back(chars[i]);
            }
        } else if (mode == 4) {
            if (!take(byteBits[group], &count)) return false;
            for (int i = 0; i < count; ++i) {
                if (!take(8, &v)) return false;
                out->push_back(v);
            }
        } else if (mode == 8) {
            if (!take(kanjiBits[group], &count)) return false;
            for (int i = 0; i < count; ++i) {
                if (!take(13, &v)) return false;
                int pair = (v / 0xC0) << 8 | v % 0xC0;
                pair += pair + 0x8140 <= 0x9FFC ? 0x8140 : 0xC140;
                out->push_back(pair >> 8);
                out->push_back(pair & 0xFF);
            }
        } else {
            return false;
        }
    }
    return true;
}

// Automatic segmentation of an arbitrary array of byte values, by the
// look-ahead rules and by the optimal search. Byte 0 gives the version (1 to
// 40) and, in its quotient by 40, FNC1 (odd); the rest are the values.
// Whenever no segment can pass its count field (at most 255 values for
// versions 1 to 9, 2047 for 10 to 26; half as many characters under FNC1,
// where a '%' takes two) and the streams fit, their segments must read back
// as the values, and the optimal stream is never the longer.
inline int AutoSegmentOne(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int version = data[0] % 40 + 1;
    const bool fnc1 = data[0] / 40 % 2 == 1;
    const int count = int(std::min<size_t>(size - 1, QRSYM_MAX_DATA));
    static int values[QRSYM_MAX_DATA];
    for (int i = 0; i < count; ++i) values[i] = data[1 + i];
    static qrsym::BitString bits;
    qrsym::BitStringClear(&bits);
    const long live = qrsym::LiveBlockCount();
    Require(qrsym::QRCodeEncodeAuto(values, count, version, fnc1, &bits),
            "segmentation failed without an allocation failure");
    Require(qrsym::LiveBlockCount() == live, "heap blocks leaked");
    Require(bits.nLength >= 0 && bits.nLength <= qrsym::kBitStringCapacity, "stream length");
    if (count == 0) Require(bits.nLength == 0, "segments written for no data");
    static qrsym::BitString optimal;
    qrsym::BitStringClear(&optimal);
    Require(qrsym::QRCodeEncodeOptimal(values, count, version, fnc1, true, nullptr, &optimal),
            "optimal segmentation failed without an allocation failure");
    Require(qrsym::LiveBlockCount() == live, "heap blocks leaked");
    const int fits = (version <= 9 ? 255 : version <= 26 ? 2047 : QRSYM_MAX_DATA) / (fnc1 ? 2 : 1);
    if (count <= fits && !bits.bOverflow && !optimal.bOverflow) {
        for (const qrsym::BitString* stream : {&bits, &optimal}) {
            std::vector<int> back;
            Require(ParseSegments(*stream, version, fnc1, &back),
                    "the stream is no sequence of segments");
            Require(back == std::vector<int>(values, values + count),
                    "the segments do not read back as the data");
        }
        Require(optimal.nLength <= bits.nLength, "the optimal stream is longer");
    }
    return 0;
}

// The qrsym API. Byte 0 picks what runs (bit 0 asks for the details, bit 1
// a BMP in memory, bit 2 a BMP file, bit 3 a diagnostic callback, bit 4 GS1
// input with a warning callback: bit 5 in parentheses, bit 6 unchecked; bit 7
// UTF-8 text in Kanji mode); the next
// kApiOptionBytes are the options record as it lies in memory, its size field
// included, up to the callback fields, which the target sets itself; then
// four style bytes (module size, quiet zone, foreground and background
// grey); the rest is the data.
constexpr size_t kApiOptionBytes = offsetof(qrsym_options, rmqr_max_width) + sizeof(int32_t);
constexpr size_t kApiHeadBytes = 1 + kApiOptionBytes + 4;

inline void CountApiLine(void* context, const char* line) {
    Require(line != nullptr && std::strchr(line, '\n') == nullptr, "a diagnostic line");
    ++*static_cast<int*>(context);
}

inline void CountApiWarning(void* context, const char* sentence) {
    Require(sentence != nullptr && sentence[0] != '\0', "a warning sentence");
    ++*static_cast<int*>(context);
}

inline int ApiEncodeOne(const uint8_t* data, size_t size) {
    if (size < kApiHeadBytes) return 0;
    const int selector = data[0];
    qrsym_options o;
    std::memset(&o, 0, sizeof o);
    std::memcpy(&o, data + 1, kApiOptionBytes);
    int lines = 0;
    o.diagnostic = (selector & 8) != 0 ? CountApiLine : nullptr;
    o.diagnostic_context = &lines;
    int warnings = 0;
    if ((selector & 16) != 0) {
        o.size = sizeof o;
        o.gs1 = (selector & 32) != 0 ? QRSYM_GS1_PARENTHESES : QRSYM_GS1_BRACKETS;
        o.gs1_check = (selector & 64) != 0 ? 0 : 1;
        o.warning = CountApiWarning;
        o.warning_context = &warnings;
    }
    // Kanji from UTF-8 comes with a whole record of this version.
    if ((selector & 128) != 0) {
        o.size = sizeof o;
        o.utf8_kanji = QRSYM_UTF8_KANJI_AUTO;
    }
    const uint8_t* style = data + 1 + kApiOptionBytes;
    const uint8_t* text = data + kApiHeadBytes;
    const size_t length = size - kApiHeadBytes;
    const long live = qrsym::LiveBlockCount();

    qrsym_error_details details;
    std::memset(&details, 0xEE, sizeof details);
    details.size = sizeof details;
    qrsym_symbol* symbol = reinterpret_cast<qrsym_symbol*>(&details);
    const int code = (selector & 1) != 0
                         ? qrsym_encode_detailed(&o, text, length, &symbol, &details)
                         : qrsym_encode(&o, text, length, &symbol);
    Require(code >= QRSYM_OK && code <= QRSYM_ERR_GS1 && code != QRSYM_ERR_NOT_BUILT,
            "an unknown code");
    Require((code == QRSYM_OK) == (symbol != nullptr), "a symbol with a failure or none without");
    if (code != QRSYM_OK) {
        if ((selector & 1) != 0) {
            Require(details.code == code, "the details name another code");
            Require(std::memchr(details.message, 0, sizeof details.message) != nullptr &&
                        details.message[0] != '\0',
                    "no message");
        }
        Require(qrsym::LiveBlockCount() == live, "heap blocks leaked by a failure");
        return 0;
    }

    const int kind = qrsym_symbol_kind(symbol);
    const int version = qrsym_symbol_version(symbol);
    const int side = qrsym_symbol_width(symbol);  // rMQR: the width
    const int height = qrsym_symbol_height(symbol);
    int rmqrHeight = 0;
    int rmqrWidth = 0;
    if (kind == QRSYM_KIND_RMQR)
        Require(qrsym_rmqr_size(version, &rmqrHeight, &rmqrWidth) == 1 && rmqrHeight == height &&
                    rmqrWidth == side,
                "an rMQR size");
    else
        Require(side == height, "a symbol that is not square");
    if (kind == QRSYM_KIND_QR)
        Require(version >= 1 && version <= 40 && side == 17 + 4 * version, "a QR Code size");
    else if (kind != QRSYM_KIND_RMQR)
        Require(kind == QRSYM_KIND_MICRO && version >= 1 && version <= 4 && side == 9 + 2 * version,
                "a Micro QR size");
    const int mask = qrsym_symbol_mask(symbol);
    Require(
        kind == QRSYM_KIND_RMQR ? mask == 0 : mask >= 0 && mask < (kind == QRSYM_KIND_QR ? 8 : 4),
        "a mask");
    Require(qrsym_symbol_data_bits(symbol) >= 0 &&
                qrsym_symbol_data_bits(symbol) <= qrsym_symbol_capacity_bits(symbol),
            "the data bits within the capacity");
    const uint8_t* modules = qrsym_symbol_modules(symbol);
    for (int i = 0; i < side * height; ++i) Require(modules[i] <= 1, "a module neither 0 nor 1");
    for (int i = 0; i < 7; ++i)
        Require(modules[i] == 1 && modules[size_t(i) * side] == 1, "the finder's top and left");
    for (int i = 0; i < qrsym_symbol_segment_count(symbol); ++i) {
        qrsym_segment segment;
        Require(qrsym_symbol_segment(symbol, i, &segment) == QRSYM_OK, "a listed segment");
        Require(segment.mode >= QRSYM_MODE_NUMERIC && segment.mode <= QRSYM_MODE_ECI &&
                    segment.count >= 0,
                "a segment's mode and count");
    }
    // A record shorter than the callback fields has no callback for the
    // library, and one shorter than the mask field an automatic mask.
    const bool hasCallback = o.size >= offsetof(qrsym_options, diagnostic_context) + sizeof(void*);
    const bool autoMask =
        o.size < offsetof(qrsym_options, mask) + sizeof(int32_t) || o.mask == QRSYM_MASK_AUTO;
    if (!hasCallback)
        Require(lines == 0, "diagnostic lines for a record without a callback");
    else if (kind == QRSYM_KIND_QR && o.diagnostic != nullptr && autoMask)
        Require(lines == 8, "eight mask-score lines");

    qrsym_bmp_style bmp;
    qrsym_bmp_style_init(&bmp);
    bmp.module_size = 1 + style[0] % 8;
    bmp.quiet_zone = style[1] % 9;
    bmp.foreground = style[2] * 0x010101u;
    bmp.background = style[3] * 0x010101u;
    const int64_t pixels =
        2 * int64_t(bmp.quiet_zone) * bmp.module_size + int64_t(bmp.module_size) * side;
    const int64_t rows =
        2 * int64_t(bmp.quiet_zone) * bmp.module_size + int64_t(bmp.module_size) * height;
    const size_t fileBytes = 54 + size_t((pixels * 3 + 3) / 4 * 4 * rows);
    if ((selector & 2) != 0) {
        size_t need = 0;
        Require(
            qrsym_bmp_to_memory(symbol, &bmp, nullptr, 0, &need) == QRSYM_OK && need == fileBytes,
            "the BMP's size");
        std::vector<uint8_t> bytes(need);
        Require(qrsym_bmp_to_memory(symbol, &bmp, bytes.data(), bytes.size(), &need) == QRSYM_OK,
                "a BMP in memory");
        Require(bytes[0] == 'B' && bytes[1] == 'M', "the BMP signature");
    }
    if ((selector & 4) != 0) {
        const std::string path = OutputPath();
        Require(qrsym_write_bmp(symbol, &bmp, path.c_str()) == QRSYM_OK, "a BMP file");
        struct stat info {};
        Require(stat(path.c_str(), &info) == 0 && size_t(info.st_size) == fileBytes,
                "the BMP file's size");
        Require(ScratchListing().size() == 1, "a temporary file left behind");
        std::remove(path.c_str());
    }
    qrsym_symbol_free(symbol);
    Require(qrsym::LiveBlockCount() == live, "heap blocks leaked");
    return 0;
}

// rMQR encoder. Bytes 0 to 9 are the request's settings (level, version,
// mode, ECI, FNC1, application indicator, height, widest width), some just
// outside their ranges; the rest is the data. A symbol has the size asked
// for, segments that cover the data in order in modes that carry it, a
// stream within its capacity, and the same modules the second time and
// through the qrsym API; a too-long failure reports less room than data (-1
// when the headers alone do not fit).
inline void CheckRmqrApi(const qrsym::RmqrRequest& r, int status, const qrsym::RmqrSymbol& symbol);

inline int RmqrOne(const uint8_t* data, size_t size) {
    using namespace qrsym;
    if (size < 10) return 0;
    RmqrRequest r;
    RmqrRequestInit(&r);
    r.nLevel = data[0] % 3;     // 2 is refused
    r.nVersion = data[1] % 34;  // 33 is refused
    r.nMode = data[2] % 6;      // 5 is refused
    r.nEci = data[3] < 128 ? -1 : (data[4] << 12 | data[5] << 4 | (data[3] & 15)) % 1000002;
    r.nFnc1 = data[6] % 4;
    r.nAppIndicator = data[7];
    r.nHeight = data[8] % 4 == 0 ? 0 : data[8] % 20;
    r.nMaxWidth = data[9] % 2 == 0 ? 0 : data[9] % 150;
    r.pData = data + 10;
    r.nLength = static_cast<int32_t>(size - 10);
    const long live = LiveBlockCount();
    static RmqrSymbol symbol;
    static RmqrSymbol again;
    RmqrFailure failure;
    const int status = RmqrEncode(&r, &symbol, &failure);
    Require(status >= RMQR_OK && status <= RMQR_ERR_NO_MEMORY, "status out of range");
    Require(LiveBlockCount() == live, "heap blocks leaked");
    CheckRmqrApi(r, status, symbol);
    Require(LiveBlockCount() == live, "heap blocks leaked through the API");
    if (status == RMQR_ERR_MODE_DATA) Require(r.nMode != 0, "automatic mode refused a byte");
    if (status == RMQR_ERR_TOO_LONG)
        Require(failure.nGiven > failure.nCapacity, "too long, with room for the data");
    if (status != RMQR_OK) return 0;

    const RmqrVersion& v = rmqrVersions[symbol.nIndex];
    Require(symbol.nIndex >= 0 && symbol.nIndex < kRmqrVersionCount, "version index");
    if (r.nVersion != 0) Require(symbol.nIndex == r.nVersion - 1, "not the version asked for");
    if (r.nVersion == 0 && r.nHeight != 0) Require(v.nHeight == r.nHeight, "not the height asked");
    if (r.nVersion == 0 && r.nMaxWidth != 0) Require(v.nWidth <= r.nMaxWidth, "too wide");
    Require(symbol.matrix.nHeight == v.nHeight && symbol.matrix.nWidth == v.nWidth, "matrix size");
    int at = 0;
    int bits = 0;
    for (int k = 0; k < symbol.nSegmentCount; ++k) {
        const RmqrSegment& s = symbol.segments[k];
        const int b = RmqrSegmentBits(s, symbol.nIndex);
        Require(b >= 0, "a count past its field");
        bits += b;
        if (s.nMode >= RMQR_FNC1_FIRST) continue;
        Require(s.nStart == at && s.nLength > 0, "segments do not cover the data in order");
        if (r.nMode != 0) Require(s.nMode == r.nMode, "not the mode asked for");
        for (int i = 0; i < s.nLength; ++i) {
            const int c = r.pData[s.nStart + i];
            if (s.nMode == RMQR_NUMERIC) Require(IsNumeric(c), "numeric segment holds a non-digit");
            if (s.nMode == RMQR_ALPHANUMERIC)
                Require(IsAlphanumeric(c) || (r.nFnc1 != 0 && c == kGroupSeparator),
                        "alphanumeric segment holds another character");
            if (s.nMode == RMQR_KANJI && i % 2 == 0)
                Require(i + 1 < s.nLength && IsKanji(c << 8 | r.pData[s.nStart + i + 1]),
                        "Kanji segment holds another pair");
        }
        at += s.nLength;
    }
    Require(at == r.nLength, "segments do not cover the data");
    Require(bits <= 8 * v.level[r.nLevel].nDataCodewords, "stream past the capacity");
    for (int bit = 0; bit < 15; ++bit) {
        const int32_t word = RmqrFormatWord(symbol.nIndex, r.nLevel, false);
        const uint8_t cell = symbol.matrix.cell[(1 + bit % 5) * v.nWidth + 8 + bit / 5];
        Require(((cell & RMQR_DARK) != 0) == (((word >> bit) & 1) != 0), "left format word");
    }
    const int count = RmqrEncode(&r, &again, &failure);
    Require(count == RMQR_OK && again.nIndex == symbol.nIndex &&
                std::memcmp(again.matrix.cell, symbol.matrix.cell,
                            static_cast<size_t>(v.nHeight * v.nWidth)) == 0,
            "the same request gave another symbol");
    return 0;
}

// The same request through the qrsym API gives the same outcome and, on
// success, the same modules.
inline void CheckRmqrApi(const qrsym::RmqrRequest& r, int status, const qrsym::RmqrSymbol& symbol) {
    using namespace qrsym;
    qrsym_options o;
    qrsym_options_init(&o);
    o.kind = QRSYM_KIND_RMQR;
    o.level = r.nLevel == RMQR_LEVEL_M   ? QRSYM_LEVEL_M
              : r.nLevel == RMQR_LEVEL_H ? QRSYM_LEVEL_H
                                         : QRSYM_LEVEL_L;
    o.version = r.nVersion;
    o.fixed_version = r.nVersion != 0 ? 1 : 0;
    o.mode = r.nMode;
    o.eci = r.nEci;
    o.fnc1 = r.nFnc1;
    o.app_indicator = r.nAppIndicator;
    o.rmqr_height = r.nHeight;
    o.rmqr_max_width = r.nMaxWidth;
    qrsym_symbol* s = nullptr;
    const int code = qrsym_encode(&o, r.pData, static_cast<size_t>(r.nLength), &s);
    Require((code == QRSYM_OK) == (status == RMQR_OK), "the API and the encoder disagree");
    if (status == RMQR_ERR_TOO_LONG) Require(code == QRSYM_ERR_TOO_LONG, "API: not too long");
    if (status == RMQR_ERR_MODE_DATA) Require(code == QRSYM_ERR_MODE_DATA, "API: not mode data");
    if (code != QRSYM_OK) return;
    const RmqrMatrix& m = symbol.matrix;
    Require(qrsym_symbol_width(s) == m.nWidth && qrsym_symbol_height(s) == m.nHeight &&
                qrsym_symbol_version(s) == symbol.nIndex + 1,
            "API: another size");
    const uint8_t* modules = qrsym_symbol_modules(s);
    for (int k = 0; k < m.nWidth * m.nHeight; ++k)
        Require(modules[k] == (m.cell[k] & RMQR_DARK), "API: other modules");
    qrsym_symbol_free(s);
}

}  // namespace qrsym_fuzz

#endif
