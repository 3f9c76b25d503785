// QrWork: everything one QR Code encode works in, in one heap record, so that
// an encode keeps its stack small and shares nothing with another encode.
#ifndef QRSYM_QR_ENCODE_QR_WORK_H
#define QRSYM_QR_ENCODE_QR_WORK_H

#include <cstdint>

#include "base/bit_string.h"
#include "base/diagnostics.h"
#include "core/encode_failure.h"
#include "qr/ecc/codewords.h"
#include "qr/encode/request.h"

namespace qrsym {

// How an encode runs, beside what it encodes.
struct QrSettings {
    DiagnosticSink sink;
    // Where tilde escapes expand to (7100 bytes); null for the library's
    // process-wide expansion buffer, which only the fixed exports use.
    unsigned char* expansion;
    int forcedMask;    // -1: chosen by score; 0..7: this mask
    bool autoEci;      // ECI 26 for valid UTF-8 with a byte above 0x7F, else none
    bool wantDetails;  // on failure, work out what fits (costs further passes)
    // Null, or a mark per data byte (KANJI_* of core/kanji_utf8.h) for
    // optimal segmentation: the Shift JIS pairs of text turned into Kanji.
    const uint8_t* kanjiMarks;
};

// The fixed exports' settings: printing on standard output, the shared
// expansion buffer, mask by score, ECI as asked, no details. (Segmentation
// and Structured Append parity travel in the request.)
QrSettings FixedQrSettings();

struct QrWork {
    QrRequest request;
    BitString bits;
    CodewordScratch codewords;
    unsigned char expansionStore[7100];
    QrSettings settings;
    EncodeFailure failure;
    int32_t streamLength;   // bits of the stream of the symbol made (left in bits.bytes)
    int32_t codewordCount;  // of the symbol made
    int maskUsed;           // of the symbol made
};

// A new work record (uninitialised request and storage) with the given
// settings and a clear failure; null when no memory. Release with ReleaseBlock.
QrWork* NewQrWork(const QrSettings& settings);

}  // namespace qrsym

#endif
