#include "qr/encode/driver.h"

#include <cstdio>
#include <cstring>

#include "api/allocation.h"
#include "qr/ecc/codewords.h"
#include "qr/ecc/version_tables.h"
#include "qr/encode/auto_segment.h"
#include "qr/encode/input_prep.h"
#include "qr/encode/optimal_segment.h"
#include "qr/encode/segments.h"
#include "qr/matrix/masking.h"
#include "qr/matrix/placement.h"

namespace qrsym {

namespace {

constexpr int kMaxDataLength = 7100;
constexpr int kMaxEci = 999999;

// capacityTable columns.
constexpr int kDataCodewordsColumn = 2;
int CapacityColumn(int mode) {
    switch (mode) {
        case MODE_ALPHANUMERIC:
            return 5;
        case MODE_BYTE:
            return 6;
        case MODE_NUMERIC:
            return 4;
        default:
            return 7;  // Kanji
    }
}

const int32_t* CapacityRow(int version, int level) {
    return capacityTable[(version - 1) * 4 + level];
}

// The prepared data of one request: the value array over the (expanded)
// data bytes and the ECI marks of the escapes (null without escapes).
struct PreparedData {
    int* pValues;
    int nLength;            // data bytes after expansion
    int nKanjiCount;        // values of a Kanji-mode array
    const int32_t* pMarks;  // entries 0 .. nLength, or null
};

// Whether a fixed mode carries every part of the data unchanged: numeric and
// alphanumeric need values of their class, Kanji mode whole representable
// pairs in every part between ECI escapes.
bool FixedModeCarries(int mode, const PreparedData& d) {
    switch (mode) {
        case MODE_NUMERIC:
            for (int k = 0; k < d.nLength; ++k)
                if (!IsNumeric(d.pValues[k])) return false;
            return true;
        case MODE_ALPHANUMERIC:
            for (int k = 0; k < d.nLength; ++k)
                if (!IsAlphanumeric(d.pValues[k])) return false;
            return true;
        case MODE_KANJI:
            if (d.nLength % 2 != 0) return false;
            for (int k = 0; k < d.nKanjiCount; ++k)
                if (!IsKanji(d.pValues[k])) return false;
            if (d.pMarks != nullptr)
                for (int p = 1; p < d.nLength; p += 2)
                    if (d.pMarks[p] >= 0) return false;
            return true;
        default:
            return true;
    }
}

// Kanji mode writes Shift JIS characters, so the optimal segmentation puts
// byte pairs in it only where the data is read as Shift JIS: no ECI, or
// ECI 20.
bool EciTakesKanji(int eci) {
    return eci < 0 || eci == 20;
}

// Writes the bytes [from, to) of the data, read under ECI eci (negative:
// none), as segments of the request's mode.
bool WriteDataPart(const QrRequest* request, const PreparedData& d, int from, int to, int eci,
                   int version, BitString* bits) {
    const int n = to - from;
    switch (request->nMode) {
        case MODE_AUTOMATIC:
            if (request->bOptimalSegments != 0)
                return QRCodeEncodeOptimal(d.pValues + from, n, version, request->nFnc1 != 0,
                                           EciTakesKanji(eci), bits);
            return QRCodeEncodeAuto(d.pValues + from, n, version, bits);
        case MODE_ALPHANUMERIC:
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
    if (request->nFnc1 == 1) {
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
bool RequestInBounds(const QrRequest* request, int length) {
    if (length < 0 || length > kMaxDataLength) return false;
    if (request->nEcLevel < 0 || request->nEcLevel > 3) return false;
    if (request->bAutoVersion == 0 && (request->nVersion < 1 || request->nVersion > 40))
        return false;
    // A mode outside the list writes no data segment, so it may only carry
    // empty data.
    if ((request->nMode < 0 || request->nMode > MODE_AUTOMATIC) && length > 0) return false;
    if (request->bStructuredAppend != 0 &&
        (request->nSaIndex < 1 || request->nSaIndex > 16 || request->nSaTotal < 1 ||
         request->nSaTotal > 16 || request->nSaIndex > request->nSaTotal))
        return false;
    if (request->bExplicitParity != 0 && (request->nSaParity < 0 || request->nSaParity > 255))
        return false;
    if (request->nEci > kMaxEci) return false;
    return true;
}

// Fewest codewords any stream of `bytes` data bytes can need: numeric mode,
// the densest, spends 10 bits on three bytes.
int LeastCodewords(int bytes) {
    return (NumericDataBits(bytes) + 7) / 8;
}

// Builds the stream of one request once its data is prepared; runs the
// version search by version group when bAutoVersion is set.
bool BuildPrepared(QrRequest* request, const PreparedData& d, BitString* bits) {
    if (request->bAutoVersion == 0) return WriteStream(request, d, request->nVersion, bits);
    // The count widths change between the groups 1-9, 10-26 and 27-40, so the
    // stream is rebuilt for each group the search enters (at most three). A
    // group whose last version cannot hold even the densest stream of the
    // data would fail its pass, so it is not built at all.
    const int least = LeastCodewords(d.nLength);
    for (;;) {
        const int last = request->nVersion <= 9 ? 9 : request->nVersion <= 26 ? 26 : 40;
        if (last < 40 && CapacityRow(last, request->nEcLevel)[kDataCodewordsColumn] < least) {
            request->nVersion = last + 1;
            continue;
        }
        if (!WriteStream(request, d, request->nVersion, bits)) return false;
        const int need = (bits->nLength + 7) / 8;
        for (int v = request->nVersion; v <= 40; ++v) {
            if (CapacityRow(v, request->nEcLevel)[kDataCodewordsColumn] >= need) {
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
            std::printf("Could not find any version to encode ");
            return false;
        }
    }
}

}  // namespace

bool QRCodeBuildBitStream(QrRequest* request, BitString* bits) {
    request->pEciMarks = nullptr;
    int length = request->nDataLength;
    if (length == 0) length = static_cast<int>(strnlen(request->szData, sizeof request->szData));
    if (!RequestInBounds(request, length)) return false;
    if (request->bAutoVersion != 0 && request->nVersion < 1) request->nVersion = 1;

    // Capacity of a fixed version, for the data as given (before expansion).
    if (request->bAutoVersion == 0 && request->nMode >= 0 && request->nMode <= 3) {
        const int chars = request->nMode == MODE_KANJI ? (length + 1) / 2 : length;
        if (chars >
            CapacityRow(request->nVersion, request->nEcLevel)[CapacityColumn(request->nMode)])
            return false;
    }

    const unsigned char* data = reinterpret_cast<const unsigned char*>(request->szData);
    PreparedData d{nullptr, length, 0, nullptr};
    if (request->bTilde != 0) {
        data = QRCodeExpandTilde(request, data, &d.nLength);
        if (data == nullptr) return false;
        if (HasMarks(request->pEciMarks, d.nLength))
            d.pMarks = request->pEciMarks;
        else
            QRCodeReleaseEciMarks(request);
    }
    d.pValues = request->nMode == MODE_KANJI ? QRCodeKanjiValues(data, d.nLength, &d.nKanjiCount)
                                             : QRCodeByteValues(data, d.nLength);
    bool ok = d.pValues != nullptr && FixedModeCarries(request->nMode, d) &&
              BuildPrepared(request, d, bits);
    ReleaseBlock(d.pValues);
    QRCodeReleaseEciMarks(request);
    return ok;
}

ModuleMatrix* QRCodeEncodeSymbol(QrRequest* request) {
    BitString bits;
    if (!QRCodeBuildBitStream(request, &bits)) return nullptr;
    int* codewords = QRCodeCreateCodewords(&bits, request->nVersion, request->nEcLevel);
    if (codewords == nullptr) return nullptr;
    ModuleMatrix* matrix = static_cast<ModuleMatrix*>(AllocateBlock(sizeof(ModuleMatrix)));
    if (matrix == nullptr) {
        ReleaseBlock(codewords);
        return nullptr;
    }
    const int size = versionTable[request->nVersion - 1][1];
    QRCodeInitMatrix(matrix, size, size, request->nVersion);
    QRCodePlaceCodewords(matrix, codewords);
    ReleaseBlock(codewords);
    if (!QRCodeMaskSymbol(matrix, request->nEcLevel)) {
        ReleaseBlock(matrix);
        return nullptr;
    }
    return matrix;
}

}  // namespace qrsym
