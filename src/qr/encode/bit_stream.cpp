#include "qr/encode/bit_stream.h"

#include <cstring>

#include "base/allocation.h"
#include "base/utf8.h"
#include "core/segment_rules.h"
#include "core/stream_rules.h"
#include "qr/ecc/version_tables.h"
#include "qr/encode/auto_segment.h"
#include "qr/encode/input_prep.h"
#include "qr/encode/optimal_encode.h"
#include "qr/encode/segments.h"

namespace qrsym {

namespace {

constexpr int kMaxDataLength = 7100;

// The capacityTable column of a mode's character capacity.
int CapacityColumn(int mode) {
    switch (mode) {
        case MODE_ALPHANUMERIC:
            return CAPACITY_ALPHANUMERIC;
        case MODE_BYTE:
            return CAPACITY_BYTE;
        case MODE_NUMERIC:
            return CAPACITY_NUMERIC;
        default:
            return CAPACITY_KANJI;
    }
}

// The prepared data of one request: the value array over the (expanded)
// data bytes and the ECI marks of the escapes (null without escapes).
struct PreparedData {
    int* pValues;
    int nLength;                 // data bytes after expansion
    int nKanjiCount;             // values of a Kanji-mode array
    const int32_t* pMarks;       // entries 0 .. nLength, or null
    const uint8_t* pKanjiMarks;  // QrSettings::kanjiMarks where automatic mode reads them
};

// The data as the host gave it, for pointing at a byte in failure details.
struct GivenData {
    const unsigned char* bytes;
    int length;
    bool tilde;
    int64_t Source(int offset, bool escape) const {
        return tilde ? QRCodeTildeSource(bytes, length, offset, escape) : offset;
    }
};

// Records which byte (or pair) a fixed mode cannot carry.
bool FailModeData(EncodeFailure* f, const GivenData& given, int mode, int reason, int offset,
                  int64_t inputOffset) {
    if (f == nullptr || f->code != QRSYM_OK) return false;
    f->code = QRSYM_ERR_MODE_DATA;
    f->field = QRSYM_FIELD_DATA;
    f->kind = QRSYM_KIND_QR;
    f->mode = ApiModeOf(mode, QRSYM_MODE_AUTO);
    f->reason = reason;
    f->offset = offset;
    f->inputOffset = inputOffset >= 0 ? inputOffset : given.Source(offset, false);
    return false;
}

// Whether a fixed mode carries every part of the data unchanged: numeric and
// alphanumeric need values of their class, Kanji mode whole representable
// pairs in every part between ECI escapes. On failure f tells the first
// byte or pair that breaks the rule.
bool FixedModeCarries(int mode, const PreparedData& d, const GivenData& given, EncodeFailure* f) {
    auto fail = [&](int reason, int offset, int value, int pair, int64_t inputOffset = -1) {
        if (f != nullptr && f->code == QRSYM_OK) {
            f->value = value;
            f->pair = pair;
        }
        return FailModeData(f, given, mode, reason, offset, inputOffset);
    };
    switch (mode) {
        case MODE_NUMERIC:
        case MODE_ALPHANUMERIC: {
            const int k = FirstUncarried(mode, d.pValues, d.nLength, false);
            if (k < 0) return true;
            return fail(
                mode == MODE_NUMERIC ? QRSYM_REASON_NOT_NUMERIC : QRSYM_REASON_NOT_ALPHANUMERIC, k,
                d.pValues[k], -1);
        }
        case MODE_KANJI:
            for (int k = 0; k < d.nKanjiCount; ++k) {
                const int value = d.pValues[k];
                if (2 * k + 1 == d.nLength)
                    return fail(QRSYM_REASON_HALF_KANJI, 2 * k, value >> 8, -1);
                if (!IsKanji(value)) return fail(QRSYM_REASON_NOT_KANJI, 2 * k, value >> 8, value);
                if (d.pMarks != nullptr && d.pMarks[2 * k + 1] >= 0)
                    return fail(QRSYM_REASON_ESCAPE_SPLITS_KANJI, 2 * k, value >> 8, value,
                                given.Source(2 * k + 1, true));
            }
            return true;
        default:
            return true;
    }
}

// Whether the symbol carries an FNC1 indicator (first or second position),
// under which a '%' in alphanumeric segments is written doubled.
bool HasFnc1(const QrRequest* request) {
    return request->nFnc1 == 1 || request->nFnc1 == 2;
}

// The segments of automatic mode for values[0 .. n - 1], read under ECI eci
// (negative: none): the one place where the segmentation asked for is chosen.
bool WriteAutomaticPart(const QrRequest* request, const int* values, const uint8_t* kanjiMarks,
                        int n, int eci, int version, BitString* bits) {
    if (request->bOptimalSegments != 0)
        return QRCodeEncodeOptimal(values, n, version, HasFnc1(request), EciReadsKanji(eci),
                                   kanjiMarks, bits);
    return QRCodeEncodeAuto(values, n, version, HasFnc1(request), bits);
}

// Writes the bytes [from, to) of the data, read under ECI eci, as segments
// of the request's mode.
bool WriteDataPart(const QrRequest* request, const PreparedData& d, int from, int to, int eci,
                   int version, BitString* bits) {
    const int n = to - from;
    switch (request->nMode) {
        case MODE_AUTOMATIC:
            return WriteAutomaticPart(request, d.pValues + from,
                                      d.pKanjiMarks != nullptr ? d.pKanjiMarks + from : nullptr, n,
                                      eci, version, bits);
        case MODE_ALPHANUMERIC:
            if (HasFnc1(request))
                QRCodeEncodeAlphanumericFnc1(d.pValues, from, n, version, bits);
            else
                QRCodeEncodeAlphanumeric(d.pValues, from, n, version, bits);
            return true;
        case MODE_BYTE:
            QRCodeEncodeByte(d.pValues, from, n, version, bits);
            return true;
        case MODE_NUMERIC:
            QRCodeEncodeNumeric(d.pValues, from, n, version, bits);
            return true;
        case MODE_KANJI:
            QRCodeEncodeKanji(d.pValues, from / 2, n / 2, version, bits);
            return true;
        default:
            return true;  // no data segment for a mode outside the list
    }
}

// One pass of the bit stream for a version: headers, then the data, cut at
// every ECI escape into parts that each get their own segments.
bool WriteStream(const QrRequest* request, const PreparedData& d, int version, BitString* bits) {
    BitStringClear(bits);
    QRCodeEncodeStructuredAppend(request, bits, d.pValues, d.nLength);
    QRCodeEncodeEci(request, bits);
    if (request->nFnc1 == 1) {  // HasFnc1 names both positions
        BitStringAppend(bits, 5, 4);
    } else if (request->nFnc1 == 2) {
        BitStringAppend(bits, 9, 4);
        BitStringAppend(bits, request->nAppIndicator & 0xFF, 8);
    }
    if (d.pMarks == nullptr) {
        if (!WriteDataPart(request, d, 0, d.nLength, request->nEci, version, bits)) return false;
    } else {
        // Empty parts (escapes at the ends or side by side) write no segment.
        int from = 0;
        int eci = request->nEci;
        for (int p = 0; p <= d.nLength; ++p) {
            if (d.pMarks[p] < 0) continue;
            if (p > from && !WriteDataPart(request, d, from, p, eci, version, bits)) return false;
            QRCodeEncodeEciNumber(d.pMarks[p], bits);
            eci = d.pMarks[p];
            from = p;
        }
        if (d.nLength > from && !WriteDataPart(request, d, from, d.nLength, eci, version, bits))
            return false;
    }
    return !bits->bOverflow;
}

bool HasMarks(const int32_t* marks, int length) {
    for (int p = 0; p <= length; ++p)
        if (marks[p] >= 0) return true;
    return false;
}

// Checks of the request that need no data preparation.
bool RequestInBounds(const QrRequest* request, int length, EncodeFailure* f) {
    if (request->nEcLevel < 0 || request->nEcLevel > 3)
        return Fail(f, QRSYM_ERR_OPTION, QRSYM_FIELD_LEVEL);
    if (request->bAutoVersion == 0 && (request->nVersion < 1 || request->nVersion > 40))
        return Fail(f, QRSYM_ERR_OPTION, QRSYM_FIELD_VERSION);
    if (length < 0 || length > kMaxDataLength) return Fail(f, QRSYM_ERR_TOO_LONG, QRSYM_FIELD_DATA);
    // A mode outside the list writes no data segment, so it may only carry
    // empty data.
    if ((request->nMode < 0 || request->nMode > MODE_AUTOMATIC) && length > 0)
        return Fail(f, QRSYM_ERR_OPTION, QRSYM_FIELD_MODE);
    if (request->bStructuredAppend != 0 &&
        (request->nSaIndex < 1 || request->nSaIndex > 16 || request->nSaTotal < 1 ||
         request->nSaTotal > 16 || request->nSaIndex > request->nSaTotal))
        return Fail(f, QRSYM_ERR_OPTION, QRSYM_FIELD_STRUCTURED_APPEND);
    if (request->bExplicitParity != 0 && (request->nSaParity < 0 || request->nSaParity > 255))
        return Fail(f, QRSYM_ERR_OPTION, QRSYM_FIELD_STRUCTURED_APPEND);
    if (request->nEci > kMaxEci) return Fail(f, QRSYM_ERR_OPTION, QRSYM_FIELD_ECI);
    return true;
}

// Fewest codewords any stream of `bytes` data bytes can need: numeric mode,
// the densest, spends 10 bits on three bytes.
int LeastCodewords(int bytes) {
    return (NumericDataBits(bytes) + 7) / 8;
}

// The data does not fit: note the symbol tried and the data's size in the
// unit of the mode (bytes for automatic mode, characters for Kanji mode).
bool FailTooLong(EncodeFailure* f, const QrRequest* request, int version, int64_t given,
                 int64_t capacity, bool beforeEscapes) {
    if (f == nullptr || f->code != QRSYM_OK) return false;
    f->code = QRSYM_ERR_TOO_LONG;
    f->field = QRSYM_FIELD_DATA;
    f->kind = QRSYM_KIND_QR;
    f->level = request->nEcLevel;
    f->version = version;
    f->mode = ApiModeOf(request->nMode, QRSYM_MODE_AUTO);
    f->given = given;
    f->capacity = capacity;
    f->beforeEscapes = beforeEscapes;
    return false;
}

// The most of the prepared data, in the mode's unit, whose stream fits the
// version: the longest prefix that fits (-1 when not even no data fits,
// kLongestFitNoMemory when a pass ran out of memory). Used only to explain a
// failure.
constexpr int64_t kLongestFitNoMemory = -2;

int64_t LongestFit(const QrRequest* request, const PreparedData& d, int version, BitString* bits) {
    const bool kanji = request->nMode == MODE_KANJI;
    const int units = kanji ? d.nLength / 2 : d.nLength;
    const int dataBits = CapacityRow(version, request->nEcLevel)[CAPACITY_DATA_BITS];
    bool noMemory = false;
    auto fits = [&](int n) {
        PreparedData prefix = d;
        prefix.nLength = kanji ? 2 * n : n;
        prefix.nKanjiCount = kanji ? n : d.nKanjiCount;
        // A pass fails on a full buffer (too long) or on memory.
        if (!WriteStream(request, prefix, version, bits)) {
            noMemory = noMemory || !bits->bOverflow;
            return false;
        }
        return bits->nLength <= dataBits;
    };
    if (!fits(0)) return noMemory ? kLongestFitNoMemory : -1;
    int lo = 0;
    int hi = units + 1;
    while (hi - lo > 1 && !noMemory) {
        const int mid = lo + (hi - lo) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    return noMemory ? kLongestFitNoMemory : lo;
}

// Builds the stream of one request once its data is prepared; runs the
// version search by version group when bAutoVersion is set.
bool BuildPrepared(QrRequest* request, const QrSettings& settings, const PreparedData& d,
                   BitString* bits, EncodeFailure* f) {
    const int units = request->nMode == MODE_KANJI ? d.nLength / 2 : d.nLength;
    auto tooLong = [&](int version) {
        const int64_t capacity = settings.wantDetails ? LongestFit(request, d, version, bits) : -1;
        if (capacity == kLongestFitNoMemory) return Fail(f, QRSYM_ERR_NO_MEMORY);
        return FailTooLong(f, request, version, units, capacity, false);
    };
    // A pass fails on a full buffer (the data is too long) or on memory.
    auto passFailed = [&](int version) {
        return bits->bOverflow ? tooLong(version) : Fail(f, QRSYM_ERR_NO_MEMORY);
    };
    if (request->bAutoVersion == 0) {
        if (!WriteStream(request, d, request->nVersion, bits)) return passFailed(request->nVersion);
        // The fixed exports find an overlong stream when the codewords are
        // made; a caller that wants details learns it here, with what fits.
        if (settings.wantDetails &&
            bits->nLength > CapacityRow(request->nVersion, request->nEcLevel)[CAPACITY_DATA_BITS])
            return tooLong(request->nVersion);
        return true;
    }
    // The count widths change between the groups 1-9, 10-26 and 27-40, so the
    // stream is rebuilt for each group the search enters (at most three). A
    // group whose last version cannot hold even the densest stream of the
    // data would fail its pass, so it is not built at all.
    const int least = LeastCodewords(d.nLength);
    for (;;) {
        const int last = request->nVersion <= 9 ? 9 : request->nVersion <= 26 ? 26 : 40;
        if (last < 40 && CapacityRow(last, request->nEcLevel)[CAPACITY_DATA_CODEWORDS] < least) {
            request->nVersion = last + 1;
            continue;
        }
        if (!WriteStream(request, d, request->nVersion, bits)) return passFailed(40);
        const int need = (bits->nLength + 7) / 8;
        for (int v = request->nVersion; v <= 40; ++v) {
            if (CapacityRow(v, request->nEcLevel)[CAPACITY_DATA_CODEWORDS] >= need) {
                request->nVersion = v;
                return true;
            }
            if (v == 9 || v == 26) break;
        }
        if (request->nVersion <= 9) {
            request->nVersion = 10;
        } else if (request->nVersion <= 26) {
            request->nVersion = 27;
        } else {
            Report(settings.sink, DiagnosticKind::kFailure,
                   "Could not find any version to encode ");
            return tooLong(40);
        }
    }
}

}  // namespace

QrSettings FixedQrSettings() {
    return QrSettings{StdoutDiagnostics(), nullptr, -1, false, false, nullptr};
}

QrWork* NewQrWork(const QrSettings& settings) {
    QrWork* work = static_cast<QrWork*>(AllocateBlock(sizeof(QrWork)));
    if (work == nullptr) return nullptr;
    work->settings = settings;
    ClearFailure(&work->failure);
    work->streamLength = 0;
    work->codewordCount = 0;
    work->maskUsed = -1;
    return work;
}

bool QRCodeBuildBitStream(QrRequest* request, BitString* bits, const QrSettings& settings,
                          EncodeFailure* f) {
    request->pEciMarks = nullptr;
    int length = request->nDataLength;
    if (length == 0) length = static_cast<int>(strnlen(request->szData, sizeof request->szData));
    if (!RequestInBounds(request, length, f)) return false;
    if (request->bAutoVersion != 0 && request->nVersion < 1) request->nVersion = 1;
    f->firstVersion = request->nVersion;

    // Capacity of a fixed version, for the data as given (before expansion,
    // which never adds characters); under FNC1 a '%' takes two alphanumeric
    // characters.
    if (request->bAutoVersion == 0 && request->nMode >= 0 && request->nMode <= 3) {
        const int chars = request->nMode == MODE_KANJI ? (length + 1) / 2
                          : request->nMode == MODE_ALPHANUMERIC
                              ? AlphanumericCharacters(request->szData, length, HasFnc1(request))
                              : length;
        const int capacity =
            CapacityRow(request->nVersion, request->nEcLevel)[CapacityColumn(request->nMode)];
        if (chars > capacity)
            return FailTooLong(f, request, request->nVersion, chars, capacity,
                               request->bTilde != 0);
    }

    const unsigned char* data = reinterpret_cast<const unsigned char*>(request->szData);
    const GivenData given{data, length, request->bTilde != 0};
    PreparedData d{nullptr, length, 0, nullptr, nullptr};
    // The marks describe the data as given: escapes would move it.
    if (request->bTilde == 0 && request->nMode == MODE_AUTOMATIC)
        d.pKanjiMarks = settings.kanjiMarks;
    if (request->bTilde != 0) {
        data = settings.expansion != nullptr
                   ? QRCodeExpandTildeInto(request, data, &d.nLength, settings.expansion)
                   : QRCodeExpandTilde(request, data, &d.nLength);
        if (data == nullptr) return Fail(f, QRSYM_ERR_NO_MEMORY);
        if (HasMarks(request->pEciMarks, d.nLength))
            d.pMarks = request->pEciMarks;
        else
            QRCodeReleaseEciMarks(request);
    }
    if (settings.autoEci)
        request->nEci = IsUtf8BeyondAscii(data, static_cast<size_t>(d.nLength)) ? 26 : -1;
    d.pValues = request->nMode == MODE_KANJI ? QRCodeKanjiValues(data, d.nLength, &d.nKanjiCount)
                                             : QRCodeByteValues(data, d.nLength);
    bool ok = d.pValues != nullptr ? FixedModeCarries(request->nMode, d, given, f) &&
                                         BuildPrepared(request, settings, d, bits, f)
                                   : Fail(f, QRSYM_ERR_NO_MEMORY);
    ReleaseBlock(d.pValues);
    QRCodeReleaseEciMarks(request);
    return ok;
}

void QRCodeFailStreamTooLong(EncodeFailure* f, const QrRequest* request) {
    FailTooLong(f, request, request->nVersion, -1, -1, false);
}

}  // namespace qrsym
