// Structured Append sequences: one message split over up to 16 QR Code
// symbols that share the message's parity.
#ifndef QRSYM_QR_ENCODE_SEQUENCE_H
#define QRSYM_QR_ENCODE_SEQUENCE_H

#include <cstdint>

#include "core/encode_failure.h"
#include "qr/encode/qr_work.h"
#include "qr/encode/request.h"

namespace qrsym {

constexpr int kMaxSequenceSymbols = 16;

// A message prepared for splitting: its data bytes after the tilde
// expansion, and where escapes were read, the ECI in effect before each
// byte.
struct SequenceMessage {
    unsigned char* pData;  // nLength bytes (heap)
    int32_t* pEci;         // nLength + 1 entries (heap): ECI before byte i, -1 none
    uint8_t* pCut;         // nLength + 1 entries (heap): 1 where a piece may start
    int32_t nLength;
    int32_t nParity;  // XOR of all data bytes
};

// Where the pieces start: piece k holds bytes [nStart[k], nStart[k + 1]).
struct SequencePlan {
    int32_t nCount;    // symbols, 1..16
    int32_t nVersion;  // the version of every symbol
    int32_t nStart[kMaxSequenceSymbols + 1];
};

// The most data bytes (as given) a sequence request takes: what 16 symbols
// of version 40 hold in numeric mode, eight times over for tilde escapes
// (an ECI escape is eight bytes that write none).
constexpr int kMaxSequenceData = 16 * 7089 * 8;

// Prepares the message of data[0 .. length) (at most kMaxSequenceData bytes)
// under request's tilde, mode and ECI settings (its data and Structured
// Append fields are ignored). A piece may start wherever the cut
// keeps characters whole: never inside a tilde escape (the expansion makes
// each one a byte or an ECI change), between the bytes of a pair that reads
// as one Shift JIS character where Kanji can be written (no ECI or ECI 20;
// fixed Kanji mode: even offsets), or inside a UTF-8 sequence under ECI 26.
// autoEci: the message's ECI is 26 for valid UTF-8 with a byte above 0x7F
// and none otherwise, decided once for the whole message (request->nEci is
// used as it stands when false). expansion: a buffer of 7100 bytes for the
// False when no memory (or the data is longer than the bound); *message
// then holds nothing. Release with QRCodeReleaseSequenceMessage.
bool QRCodePrepareSequence(const QrRequest* request, const unsigned char* data, int length,
                           bool autoEci, SequenceMessage* message);
void QRCodeReleaseSequenceMessage(SequenceMessage* message);

// Splits the message. symbols 0: every symbol of version request->nVersion
// and as few symbols as hold the message; symbols 1..16: exactly that many,
// of the smallest version at or above request->nVersion (when
// bAutoVersion; 1 when it is below 1) that holds every piece. Each piece is
// measured with the request's own segmentation, Structured Append header
// included, by building its stream with settings (whose autoEci must be
// off: the message's ECI is already decided), so every piece request of the
// plan builds. False with *f saying why: the request's own faults as the
// encoder finds them on the whole message; QRSYM_ERR_TOO_LONG when no split
// within the bounds fits (capacity: the longest leading part of the message,
// in bytes after tilde escapes, that 16 symbols of the version tried hold);
// QRSYM_ERR_ARGUMENT for symbols outside 0..16 or,
// with reason QRSYM_REASON_SPLIT_SHORT, more symbols than places to cut.
bool QRCodePlanSequence(const QrRequest* request, const SequenceMessage* message, int symbols,
                        const QrSettings& settings, SequencePlan* plan, EncodeFailure* f);

// Fills *piece with the request of symbol k (0-based) of the plan (a piece
// of at most 7100 bytes: what fits one symbol): the
// message's request with the piece's data (escapes written again where tilde
// escapes are on), the ECI in effect at its start, the version, and the
// Structured Append header with the message's parity.
void QRCodeSequencePiece(const QrRequest* request, const SequenceMessage* message,
                         const SequencePlan* plan, int k, QrRequest* piece);

}  // namespace qrsym

#endif
