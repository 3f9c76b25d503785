#include <cstring>

#include "core/optimal_segment.h"
#include "core/segment_rules.h"
#include "microqr/micro_codewords.h"
#include "microqr/micro_matrix.h"
#include "microqr/micro_qr.h"
#include "microqr/micro_segments.h"
#include "microqr/micro_versions.h"
#include "qrsym/qrsym.h"

namespace qrsym {

namespace {

// szData holds at most 7100 bytes and its terminator; data without a zero
// byte within that span is refused instead of being read further.
constexpr int kMaxDataScan = 7101;

constexpr char kTooLongText[] = "Input data too long";
constexpr char kLevelHText[] = "Error correction level H not available for Micro QR symbols";
constexpr char kNoMemoryText[] = "Not enough memory";

// The result of a failed stage as the driver reports it: no memory, or else
// data too long.
int FailWith(int code) {
    return code == MICRO_OUT_OF_MEMORY ? MICRO_OUT_OF_MEMORY : MICRO_TOO_LONG;
}

}  // namespace

int MicroContentMode(const unsigned char* data, int length) {
    bool digits = true;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = data[i];
        if (MicroAlphanumericValue(c) < 0) return MICRO_MODE_BYTE;
        if (c < '0' || c > '9') digits = false;
    }
    return digits ? MICRO_MODE_NUMERIC : MICRO_MODE_ALPHANUMERIC;
}

int MicroFirstKanjiFault(const unsigned char* data, int length) {
    return FirstNonKanjiPair(data, length);
}

int MicroQREncodeSymbol(MicroQrSymbol* symbol, const char* data) {
    if (symbol->nLevel == 4) return MICRO_LEVEL_H;
    if (symbol->nLevel < 1 || symbol->nLevel > 4) symbol->nLevel = 1;

    int length = 0;
    while (length < kMaxDataScan && data[length] != '\0') ++length;
    if (length == kMaxDataScan) return MICRO_TOO_LONG;

    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    // Empty data keeps its single empty numeric segment.
    if (symbol->bOptimalSegments != 0 && length > 0)
        return MicroQREncodeMixed(symbol, bytes, length, nullptr, nullptr, nullptr);

    // The requested mode is honoured only for Kanji, and only where Kanji
    // mode represents the data exactly; otherwise the content decides.
    int mode = MicroContentMode(bytes, length);
    if (symbol->nModeReq == 4 && MicroFirstKanjiFault(bytes, length) < 0) mode = MICRO_MODE_KANJI;
    return MicroQREncodeSegment(symbol, bytes, length, mode, nullptr);
}

int MicroQREncodeSymbol(MicroQrRequest* request, const char* data) {
    MicroQrSymbol symbol = MicroSymbolFor(*request);
    const int code = MicroQREncodeSymbol(&symbol, data);
    request->nLevel = symbol.nLevel;
    switch (code) {
        case MICRO_OK:
            MicroQRWriteRows(symbol, request);
            break;
        case MICRO_LEVEL_H:
            std::memcpy(request->szError, kLevelHText, sizeof(kLevelHText));
            break;
        case MICRO_OUT_OF_MEMORY:
            std::memcpy(request->szError, kNoMemoryText, sizeof(kNoMemoryText));
            break;
        default:
            std::memcpy(request->szError, kTooLongText, sizeof(kTooLongText));
            break;
    }
    return code;
}

namespace {

// Notes the symbol tried (and, for data too long, the data's size and what
// fits, in characters: a Kanji character is two bytes).
void Explain(EncodeFailure* f, int code, int field, int version, int level, int mode, int length) {
    if (f == nullptr || f->code != QRSYM_OK) return;
    f->code = code;
    f->field = field;
    f->kind = QRSYM_KIND_MICRO;
    f->level = level - 1;
    f->version = version;
    f->mode = ApiModeOf(mode, QRSYM_MODE_AUTO);
    const int unit = mode == MICRO_MODE_KANJI ? 2 : 1;
    f->given = length / unit;
    const int capacity = MicroCapacity(version, level, mode);
    f->capacity = capacity < 0 ? -1 : capacity / unit;
}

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

// Whether the version offers the level at all (in any mode).
bool OffersLevel(int version, int level) {
    return version == 1 ? level == 1 : MicroSymbolNumber(version, level) >= 0;
}

}  // namespace

int MicroQREncodeSegment(MicroQrSymbol* symbol, const unsigned char* data, int length, int mode,
                         EncodeFailure* f) {
    const int level = symbol->nLevel;
    int version = symbol->nVersion;
    const bool fixed = version >= 1 && version <= 4;
    if (f != nullptr) f->firstVersion = fixed ? version : level == 1 ? 1 : 2;
    if (fixed) {
        // An explicit version must offer the level and the mode and hold the
        // data (M1 offers only L, numeric; M2 no byte or Kanji; neither M2
        // nor M3 offers Q): its capacity is -1 otherwise.
        if (MicroCapacity(version, level, mode) < 0) {
            Explain(f, QRSYM_ERR_UNSUPPORTED,
                    OffersLevel(version, level) ? QRSYM_FIELD_MODE : QRSYM_FIELD_LEVEL, version,
                    level, mode, length);
            return MICRO_TOO_LONG;
        }
    }
    // Beyond the largest symbol at this level.
    if (length > MicroCapacity(4, level, mode)) {
        Explain(f, QRSYM_ERR_TOO_LONG, QRSYM_FIELD_DATA, fixed ? version : 4, level, mode, length);
        return MICRO_TOO_LONG;
    }
    if (fixed) {
        if (length > MicroCapacity(version, level, mode)) {
            Explain(f, QRSYM_ERR_TOO_LONG, QRSYM_FIELD_DATA, version, level, mode, length);
            return MICRO_TOO_LONG;
        }
    } else {
        // The smallest version that holds the data; M1 only at level L.
        version = level == 1 ? 1 : 2;
        while (length > MicroCapacity(version, level, mode)) ++version;
    }

    char stream[kMicroStreamCapacity];
    stream[0] = '\0';
    int code = MicroQRCreateCodewords(stream, data, length, version, mode, level);
    if (code == MICRO_OK) code = MicroQRBuildSymbol(symbol, stream, version, 9 + 2 * version);
    if (code != MICRO_OK) {
        if (f != nullptr && f->code == QRSYM_OK)
            f->code = code == MICRO_OUT_OF_MEMORY ? QRSYM_ERR_NO_MEMORY : QRSYM_ERR_TOO_LONG;
        return FailWith(code);
    }
    return MICRO_OK;
}

int MicroQREncodeMixed(MicroQrSymbol* symbol, const unsigned char* data, int length,
                       DataSegment* used, int* usedCount, EncodeFailure* f,
                       const uint8_t* kanjiMarks) {
    const int level = symbol->nLevel;
    const bool fixed = symbol->nVersion >= 1 && symbol->nVersion <= 4;
    if (f != nullptr) f->firstVersion = fixed ? symbol->nVersion : level == 1 ? 1 : 2;
    if (fixed && !OffersLevel(symbol->nVersion, level)) {
        Explain(f, QRSYM_ERR_UNSUPPORTED, QRSYM_FIELD_LEVEL, symbol->nVersion, level,
                MICRO_MODE_BYTE, length);
        return MICRO_TOO_LONG;
    }
    const int last = fixed ? symbol->nVersion : 4;
    if (length <= kMicroMostBytes) {
        int values[kMicroMostBytes];
        for (int i = 0; i < length; ++i) values[i] = data[i];
        for (int v = fixed ? symbol->nVersion : 1; v <= last; ++v) {
            SegmentCosts costs;
            if (!VersionCosts(v, level, &costs)) continue;
            costs.pKanjiMarks = kanjiMarks;
            DataSegment segments[kMicroMostBytes];
            int bits = 0;
            const int count = OptimalSegments(values, length, costs, segments, &bits);
            if (count == SEGMENTS_NO_MEMORY) {
                if (f != nullptr && f->code == QRSYM_OK) f->code = QRSYM_ERR_NO_MEMORY;
                return MICRO_OUT_OF_MEMORY;
            }
            if (count < 0 || bits > microVersionTable[v - 1].nDataBits[level - 1]) continue;
            char stream[kMicroStreamCapacity];
            stream[0] = '\0';
            int code = MicroQRCreateCodewordsSegments(stream, reinterpret_cast<const char*>(data),
                                                      segments, count, v, level);
            if (code == MICRO_OK) code = MicroQRBuildSymbol(symbol, stream, v, 9 + 2 * v);
            if (code != MICRO_OK) {
                if (f != nullptr && f->code == QRSYM_OK)
                    f->code =
                        code == MICRO_OUT_OF_MEMORY ? QRSYM_ERR_NO_MEMORY : QRSYM_ERR_TOO_LONG;
                return FailWith(code);
            }
            if (used != nullptr)
                for (int k = 0; k < count; ++k) used[k] = segments[k];
            if (usedCount != nullptr) *usedCount = count;
            return MICRO_OK;
        }
    }
    // Nothing fits: explain in bytes against the largest version tried.
    Explain(f, QRSYM_ERR_TOO_LONG, QRSYM_FIELD_DATA, last, level, MICRO_MODE_BYTE, length);
    return MICRO_TOO_LONG;
}

}  // namespace qrsym
