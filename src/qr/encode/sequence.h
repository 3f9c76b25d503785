// Structured Append sequences: one message split over up to 16 QR Code
// symbols that share the message's parity.
#ifndef QRSYM_QR_ENCODE_SEQUENCE_H
#define QRSYM_QR_ENCODE_SEQUENCE_H

#include <cstdint>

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

// Results of QRCodePlanSequence.
enum : int {
    SEQUENCE_OK = 0,
    SEQUENCE_BAD_REQUEST = 1,  // the message's request fails its checks
    SEQUENCE_TOO_LONG = 2,     // no split within the bounds fits
    SEQUENCE_TOO_SHORT = 3,    // fewer places to cut than symbols asked for
    SEQUENCE_NO_MEMORY = 4,
};

// Prepares the message of request (data, tilde escapes, mode, ECI; its
// Structured Append fields are ignored). A piece may start wherever the cut
// keeps characters whole: never inside a tilde escape (the expansion makes
// each one a byte or an ECI change), between the bytes of a pair that reads
// as one Shift JIS character where Kanji can be written (no ECI or ECI 20;
// fixed Kanji mode: even offsets), or inside a UTF-8 sequence under ECI 26.
// False when the data cannot be expanded or no memory; *message then holds
// nothing. Release with QRCodeReleaseSequenceMessage.
bool QRCodePrepareSequence(const QrRequest* request, SequenceMessage* message);
void QRCodeReleaseSequenceMessage(SequenceMessage* message);

// Splits the message. symbols 0: every symbol of version request->nVersion
// and as few symbols as hold the message; symbols 1..16: exactly that many,
// of the smallest version at or above request->nVersion (when
// bAutoVersion; 1 when it is below 1) that holds every piece. Each piece is
// measured with the request's own segmentation, Structured Append header
// included, so every piece request of the plan builds.
int QRCodePlanSequence(const QrRequest* request, const SequenceMessage* message, int symbols,
                       SequencePlan* plan);

// Fills *piece with the request of symbol k (0-based) of the plan: the
// message's request with the piece's data (escapes written again where tilde
// escapes are on), the ECI in effect at its start, the version, and the
// Structured Append header with the message's parity.
void QRCodeSequencePiece(const QrRequest* request, const SequenceMessage* message,
                         const SequencePlan* plan, int k, QrRequest* piece);

}  // namespace qrsym

#endif
