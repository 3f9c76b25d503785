/*
 * Holds the encode requests as data and turns one row at a time into a BMP file through the export
 * that the row names. The row's name becomes the file name, so files written by different builds
 * can be matched by path alone. Encode2File gets its settings as arguments, while the other two
 * exports read them from a workspace that is filled afresh for each row. The export's result goes
 * back unchanged, for the caller to compare with the row's expected value.
 */
#include "windows/symbol_requests.h"

#include <cstdio>
#include <cstring>

namespace qrsym_test {

namespace {

#define QRSYM_TEN_DIGITS "3141592653"
// A macro and not a constant, because only adjacent literals join at compile time: ten copies of
// ten digits make 100 characters, and qr_auto_H_digits joins three of these into 300.
#define QRSYM_HUNDRED_DIGITS                                                             \
    QRSYM_TEN_DIGITS QRSYM_TEN_DIGITS QRSYM_TEN_DIGITS QRSYM_TEN_DIGITS QRSYM_TEN_DIGITS \
        QRSYM_TEN_DIGITS QRSYM_TEN_DIGITS QRSYM_TEN_DIGITS QRSYM_TEN_DIGITS QRSYM_TEN_DIGITS
#define QRSYM_SENTENCE "The quick brown fox jumps over the lazy dog 0123456789. "
// The sentence has 56 characters with its final space, so the paragraph has 560.
#define QRSYM_PARAGRAPH                                                                       \
    QRSYM_SENTENCE QRSYM_SENTENCE QRSYM_SENTENCE QRSYM_SENTENCE QRSYM_SENTENCE QRSYM_SENTENCE \
        QRSYM_SENTENCE QRSYM_SENTENCE QRSYM_SENTENCE QRSYM_SENTENCE

constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kBlack = 0x00000000;
constexpr COLORREF kPaleYellow = 0x00C0F8FF;  // 0x00BBGGRR
// Blue comes first: blue 0x60, green 0x20, red 0x10.
constexpr COLORREF kNavy = 0x00602010;
constexpr COLORREF kMint = 0x00D0FFE0;
constexpr COLORREF kDarkRed = 0x00000080;

constexpr int kAlnum = 0, kByte = 1, kNumeric = 2, kAuto = 4;
constexpr int kL = 0, kM = 1, kQ = 2, kH = 3;

using E = SymbolExport;

}  // namespace

// Names must stay unique, or one row would overwrite another's file. In Encode2File rows the mode,
// version, auto, eci and colour columns have no effect, since that call does not take them. The
// literal in qr_auto_Q_eci_utf8 is split after \x9F because a hex escape takes in every hex digit
// that follows, and the next letter, e, is one.
const SymbolRequest kSymbolRequests[] = {
    // name, export, data, level, mode, version, auto, eci, margin, size, bg, fg, result
    {"qr_v1_L_numeric", E::kQRCodeEncode2File, "01234567", kL, kNumeric, 1, false, -1, 10, 3,
     kWhite, kBlack, 1},
    {"qr_v2_M_alphanumeric", E::kQRCodeEncode2File, "HELLO WORLD $%*+-./:", kM, kAlnum, 2, false,
     -1, 4, 4, kWhite, kBlack, 1},
    {"qr_v4_Q_byte", E::kQRCodeEncode2File, "qrsym writes the same file everywhere", kQ, kByte, 4,
     false, -1, 0, 2, kWhite, kBlack, 1},
    {"qr_v5_H_auto_colours", E::kQRCodeEncode2File, "Mixed 12345678901234 DATA and text", kH, kAuto,
     5, false, -1, 6, 3, kPaleYellow, kNavy, 1},
    {"qr_v7_M_version_info", E::kQRCodeEncode2File, QRSYM_HUNDRED_DIGITS "ABCDEFGH", kM, kAuto, 7,
     false, -1, 2, 1, kWhite, kBlack, 1},
    {"qr_auto_L_paragraph", E::kQRCodeEncode2File, QRSYM_PARAGRAPH, kL, kAuto, -1, true, -1, 8, 2,
     kMint, kDarkRed, 1},
    {"qr_auto_H_digits", E::kQRCodeEncode2File,
     QRSYM_HUNDRED_DIGITS QRSYM_HUNDRED_DIGITS QRSYM_HUNDRED_DIGITS, kH, kNumeric, 1, true, -1, 4,
     1, kWhite, kBlack, 1},
    {"qr_auto_Q_eci_utf8", E::kQRCodeEncode2File,
     "Gr\xC3\xBC\xC3\x9F"
     "e aus K\xC3\xB6ln",
     kQ, kByte, -1, true, 26, 10, 2, kWhite, kBlack, 1},
    {"qr_v25_Q_large", E::kQRCodeEncode2File, QRSYM_PARAGRAPH, kQ, kAuto, 25, false, -1, 3, 1,
     kWhite, kNavy, 1},
    {"qr_v1_H_too_long", E::kQRCodeEncode2File, QRSYM_PARAGRAPH, kH, kByte, 1, false, -1, 10, 3,
     kWhite, kBlack, 0},
    {"encode2file_M", E::kEncode2File, "https://example.com/qrsym?id=42", kM, kAuto, -1, true, -1,
     266, 4, kWhite, kBlack, 1},
    {"encode2file_H", E::kEncode2File, "ENCODE2FILE 0123456789", kH, kAuto, -1, true, -1, 0, 5,
     kWhite, kBlack, 1},
    {"micro_M1_numeric", E::kMicroQREncode2File, "12345", kL, kNumeric, 1, false, -1, 2, 4, kWhite,
     kBlack, 1},
    {"micro_M2_L_alphanumeric", E::kMicroQREncode2File, "AB-12", kL, kAlnum, 2, false, -1, 4, 3,
     kWhite, kBlack, 1},
    {"micro_M3_M_byte", E::kMicroQREncode2File, "qrsym", kM, kByte, 3, false, -1, 10, 3, kWhite,
     kBlack, 1},
    {"micro_M4_Q_colours", E::kMicroQREncode2File, "MICRO QR 123", kQ, kAuto, 4, false, -1, 3, 5,
     kPaleYellow, kNavy, 1},
    {"micro_auto_L", E::kMicroQREncode2File, "0123456789012345", kL, kAuto, -1, false, -1, 0, 2,
     kWhite, kBlack, 1},
    {"micro_auto_M_text", E::kMicroQREncode2File, "Micro text", kM, kAuto, 0, false, -1, 6, 1,
     kMint, kDarkRed, 1},
    {"micro_H_refused", E::kMicroQREncode2File, "12345", kH, kAuto, -1, false, -1, 2, 3, kWhite,
     kBlack, 0},
};

// Has to be computed here, after the initializer: the header declares the array without a size, so
// sizeof cannot be applied to it there.
const std::size_t kSymbolRequestCount = sizeof(kSymbolRequests) / sizeof(kSymbolRequests[0]);

std::string SymbolPath(const std::string& dir, const SymbolRequest& r) {
    return dir + "/" + r.name + ".bmp";
}

int WriteSymbol(const std::string& dir, const SymbolRequest& r) {
    const std::string path = SymbolPath(dir, r);
    // Without this, a refused request could leave an earlier run's file behind and look as if it
    // had been written. A missing file is the normal case, so the result is ignored.
    std::remove(path.c_str());
    if (r.call == E::kEncode2File)
        return Encode2File(r.data, r.ecLevel, r.margin, r.moduleSize, path.c_str());

    // One workspace serves all calls, so calls must not overlap; InitWorkSpace clears the previous
    // row's settings before new ones go in.
    static WorkSpace ws;
    InitWorkSpace(&ws);
    ws.nEcLevel = r.ecLevel;
    ws.nMode = r.mode;
    ws.nVersion = r.version;
    ws.bAutoVersion = r.autoVersion ? 1 : 0;
    ws.nEci = r.eci;
    // The cast keeps only the low 8 bits: a margin of 266 would become 10 here. The row with that
    // value uses Encode2File, which receives the full int.
    ws.nMargin = static_cast<uint8_t>(r.margin);
    ws.nModuleSize = static_cast<uint8_t>(r.moduleSize);
    ws.crBackground = r.background;
    ws.crForeground = r.foreground;
    std::snprintf(ws.szData, sizeof ws.szData, "%s", r.data);
    // Measured on the copy, so the length still matches the buffer if snprintf had to cut the
    // text. It counts bytes, not characters: the UTF-8 row has 14 characters but gives 17.
    ws.nDataLength = static_cast<int32_t>(std::strlen(ws.szData));
    const int result = r.call == E::kMicroQREncode2File ? MicroQREncode2File(&ws, path.c_str())
                                                        : QRCodeEncode2File(&ws, path.c_str());
    FreeWorkSpace();
    return result;
}

}  // namespace qrsym_test
