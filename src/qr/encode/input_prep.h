// Input preparation: tilde escapes and the value arrays.
#ifndef QRSYM_QR_ENCODE_INPUT_PREP_H
#define QRSYM_QR_ENCODE_INPUT_PREP_H

#include <cstdint>

#include "qr/encode/request.h"

namespace qrsym {

// Expands the tilde escapes of data[0 .. *length - 1] (at most 7100 bytes)
// into the process-wide expansion buffer and returns it; *length becomes the
// result length. The buffer is valid until the next call.
// Escapes: ~~ is one "~"; ~d / ~D and three bytes is the byte their decimal
// number gives (atoi rules, above 255 reads 255); ~e / ~E and six ASCII
// digits opens an ECI segment and writes no byte; any other "~" is dropped.
// The ECI escapes are recorded in request->pEciMarks: entries 0 .. result
// length, entry i being -1 or the ECI number that starts before result byte
// i (the last escape wins where several meet). The caller releases the list
// with QRCodeReleaseEciMarks; a list still held on entry is released first,
// so pEciMarks must be null or such a list. Returns nullptr (no list held)
// when the length is outside 0..7100 or the list cannot be allocated.
const unsigned char* QRCodeExpandTilde(QrRequest* request, const unsigned char* data, int* length);

// The same expansion into the caller's buffer of 7100 bytes, which it returns.
const unsigned char* QRCodeExpandTildeInto(QrRequest* request, const unsigned char* data,
                                           int* length, unsigned char* buffer);

// The same expansion of any length into out (room for length bytes) with the
// ECI escapes in marks (room for length + 1 entries, each set here: -1 or the
// ECI number before that result byte). Returns the result length.
int QRCodeExpandTildeAll(const unsigned char* data, int length, unsigned char* out, int32_t* marks);

// Where in data[0 .. length - 1] the result byte `index` of the expansion
// comes from (the offset of its escape when it is one), or with escape set,
// the offset of the last ECI escape standing before result byte `index`; -1
// when there is none.
int64_t QRCodeTildeSource(const unsigned char* data, int length, int index, bool escape);

// Releases request->pEciMarks and sets it to null.
void QRCodeReleaseEciMarks(QrRequest* request);

// One value per byte (0..255). Owned by the caller (ReleaseBlock); nullptr
// when no memory.
int* QRCodeByteValues(const unsigned char* data, int length);

// One value per byte pair (first byte high); *count receives the number of
// values (length + 1) / 2; entries from *count to length - 1 are 0.
int* QRCodeKanjiValues(const unsigned char* data, int length, int* count);

}  // namespace qrsym

#endif
