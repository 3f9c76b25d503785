#include <cstring>

#include "microqr/micro_codewords.h"
#include "microqr/micro_matrix.h"
#include "microqr/micro_qr.h"
#include "microqr/micro_segments.h"
#include "microqr/micro_versions.h"

namespace qrsym {

namespace {

// szData holds at most 7100 bytes and its terminator; data without a zero
// byte within that span is refused instead of being read further.
constexpr int kMaxDataScan = 7101;

constexpr char kTooLongText[] = "Input data too long";
constexpr char kLevelHText[] = "Error correction level H not available for Micro QR symbols";
constexpr char kNoMemoryText[] = "Not enough memory";

int Fail(MicroQrRequest* request, int code, const char* text, std::size_t bytes) {
    std::memcpy(request->szError, text, bytes);
    return code;
}

int FailWith(MicroQrRequest* request, int code) {
    if (code == MICRO_OUT_OF_MEMORY)
        return Fail(request, code, kNoMemoryText, sizeof(kNoMemoryText));
    return Fail(request, MICRO_TOO_LONG, kTooLongText, sizeof(kTooLongText));
}

// The mode the content allows: numeric for digits only (the empty text
// too), alphanumeric within the 45-character set, byte otherwise.
int ContentMode(const char* data, int length) {
    bool digits = true;
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (MicroAlphanumericValue(c) < 0) return MICRO_MODE_BYTE;
        if (c < '0' || c > '9') digits = false;
    }
    return digits ? MICRO_MODE_NUMERIC : MICRO_MODE_ALPHANUMERIC;
}

// Kanji mode can carry the data only as whole byte pairs of its ranges.
bool KanjiCarries(const char* data, int length) {
    if (length % 2 != 0) return false;
    for (int i = 0; i < length; i += 2)
        if (!MicroIsKanjiPair(static_cast<unsigned char>(data[i]),
                              static_cast<unsigned char>(data[i + 1])))
            return false;
    return true;
}

// The most bytes any Micro QR symbol holds (M4-L numeric).
constexpr int kMostMicroBytes = 35;

// The optimal costs of a version at the level: its mode indicator and count
// widths; false when the version does not offer the level.
bool VersionCosts(int version, int level, SegmentCosts* costs) {
    const MicroVersionInfo& info = microVersionTable[version - 1];
    if (info.nDataBits[level - 1] == 0) return false;
    *costs = SegmentCosts{};
    costs->nModeBits = info.nModeBits;
    for (int mode = 0; mode < 4; ++mode) costs->nCountBits[mode] = info.nCountBits[mode];
    costs->bKanji = true;
    return true;
}

// The smallest version (or the fixed one) whose shortest mix of segments
// fits, and its stream.
int EncodeOptimal(MicroQrRequest* request, const char* data, int length, char* stream,
                  int* version) {
    if (length > kMostMicroBytes) return MICRO_TOO_LONG;
    int values[kMostMicroBytes];
    for (int i = 0; i < length; ++i) values[i] = static_cast<unsigned char>(data[i]);
    const int level = request->nLevel;
    const bool fixed = request->nVersion >= 1 && request->nVersion <= 4;
    for (int v = fixed ? request->nVersion : 1; v <= (fixed ? request->nVersion : 4); ++v) {
        SegmentCosts costs;
        if (!VersionCosts(v, level, &costs)) continue;
        DataSegment segments[kMostMicroBytes];
        int bits = 0;
        const int count = OptimalSegments(values, length, costs, segments, &bits);
        if (count == SEGMENTS_NO_MEMORY) return MICRO_OUT_OF_MEMORY;
        if (count < 0 || bits > microVersionTable[v - 1].nDataBits[level - 1]) continue;
        *version = v;
        return MicroQRCreateCodewordsSegments(stream, data, segments, count, v, level);
    }
    return MICRO_TOO_LONG;
}

}  // namespace

int MicroQREncodeSymbol(MicroQrRequest* request, const char* data) {
    if (request->nLevel == 4) return Fail(request, MICRO_LEVEL_H, kLevelHText, sizeof(kLevelHText));
    if (request->nLevel < 1 || request->nLevel > 4) request->nLevel = 1;
    const int level = request->nLevel;

    int length = 0;
    while (length < kMaxDataScan && data[length] != '\0') ++length;
    if (length == kMaxDataScan) return FailWith(request, MICRO_TOO_LONG);

    char stream[kMicroStreamCapacity];
    stream[0] = '\0';
    // Empty data keeps its single empty numeric segment.
    if (request->bOptimalSegments != 0 && length > 0) {
        int version = 0;
        int code = EncodeOptimal(request, data, length, stream, &version);
        if (code == MICRO_OK) code = MicroQRBuildSymbol(request, stream, version, 9 + 2 * version);
        return code == MICRO_OK ? MICRO_OK : FailWith(request, code);
    }

    // The requested mode is honoured only for Kanji, and only where Kanji
    // mode represents the data exactly; otherwise the content decides.
    int mode = ContentMode(data, length);
    if (request->nModeReq == 4 && KanjiCarries(data, length)) mode = MICRO_MODE_KANJI;

    // Beyond the largest symbol at this level.
    if (length > MicroCapacity(4, level, mode)) return FailWith(request, MICRO_TOO_LONG);

    int version = request->nVersion;
    if (version >= 1 && version <= 4) {
        // An explicit version must offer the level and the mode and hold the
        // data (M1 offers only L, numeric; M2 no byte or Kanji; neither M2
        // nor M3 offers Q): its capacity is -1 otherwise.
        if (length > MicroCapacity(version, level, mode)) return FailWith(request, MICRO_TOO_LONG);
    } else {
        // The smallest version that holds the data; M1 only at level L.
        version = level == 1 ? 1 : 2;
        while (length > MicroCapacity(version, level, mode)) ++version;
    }

    int code = version == 1   ? MicroQRCreateCodewordsM1(stream, data)
               : version == 2 ? MicroQRCreateCodewordsM2(stream, data, mode, level)
               : version == 3 ? MicroQRCreateCodewordsM3(stream, data, mode, level)
                              : MicroQRCreateCodewordsM4(stream, data, mode, level);
    if (code != MICRO_OK) return FailWith(request, code);

    code = MicroQRBuildSymbol(request, stream, version, 9 + 2 * version);
    if (code != MICRO_OK) return FailWith(request, code);
    return MICRO_OK;
}

}  // namespace qrsym
