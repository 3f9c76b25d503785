// Why an encode failed, in the terms of the qrsym API's error details. The
// encoders fill it where they find the cause; the fixed exports ignore it.
#ifndef QRSYM_CORE_ENCODE_FAILURE_H
#define QRSYM_CORE_ENCODE_FAILURE_H

#include <cstddef>
#include <cstdint>

#include "qrsym/qrsym.h"

namespace qrsym {

struct EncodeFailure {
    int code;     // QRSYM_OK or a QRSYM_ERR_* code
    int field;    // QRSYM_FIELD_*
    int reason;   // QRSYM_REASON_*
    int kind;     // QRSYM_KIND_* of the symbol tried
    int level;    // QRSYM_LEVEL_*
    int version;  // as in qrsym_options.version; 0 when none applies
    int mode;     // QRSYM_MODE_* whose unit given and capacity count
    int64_t given;
    int64_t capacity;
    bool beforeEscapes;   // given and capacity count the data before tilde escapes
    int64_t offset;       // in the data after tilde escapes
    int64_t inputOffset;  // in the data as given
    int value;            // byte at offset
    int pair;             // Kanji pair at offset (high * 256 + low), -1 for none
    int firstVersion;     // smallest version tried
    char message[200];    // the sentence, where the cause wrote one (GS1); "" = made
                          // from the fields above
};

inline void ClearFailure(EncodeFailure* f) {
    // Field by field: the message is emptied, not zeroed.
    f->code = QRSYM_OK;
    f->field = QRSYM_FIELD_NONE;
    f->reason = QRSYM_REASON_NONE;
    f->kind = f->level = f->version = f->mode = 0;
    f->given = f->capacity = 0;
    f->beforeEscapes = false;
    f->offset = f->inputOffset = -1;
    f->value = f->pair = -1;
    f->firstVersion = 0;
    f->message[0] = '\0';
}

// The qrsym API's mode (QRSYM_MODE_*) of a segment mode id as both encoders
// number their segments (0 alphanumeric, 1 byte, 2 numeric, 3 Kanji); `other`
// for any other id.
inline int ApiModeOf(int mode, int other) {
    switch (mode) {
        case 0:
            return QRSYM_MODE_ALPHANUMERIC;
        case 1:
            return QRSYM_MODE_BYTE;
        case 2:
            return QRSYM_MODE_NUMERIC;
        case 3:
            return QRSYM_MODE_KANJI;
        default:
            return other;
    }
}

// The other way: the segment mode id of a qrsym API mode; `other` for
// automatic mode or any other value.
inline int SegmentModeOf(int apiMode, int other) {
    switch (apiMode) {
        case QRSYM_MODE_ALPHANUMERIC:
            return 0;
        case QRSYM_MODE_BYTE:
            return 1;
        case QRSYM_MODE_NUMERIC:
            return 2;
        case QRSYM_MODE_KANJI:
            return 3;
        default:
            return other;
    }
}

// Records a failure with its own sentence (cut to fit).
inline bool FailWith(EncodeFailure* f, int code, int field, const char* sentence) {
    if (f == nullptr || f->code != QRSYM_OK) return false;
    f->code = code;
    f->field = field;
    size_t n = 0;
    while (n + 1 < sizeof f->message && sentence[n] != '\0') {
        f->message[n] = sentence[n];
        ++n;
    }
    f->message[n] = '\0';
    return false;
}

// Records a failure that carries nothing but a code and the option at fault.
inline bool Fail(EncodeFailure* f, int code, int field = QRSYM_FIELD_NONE) {
    if (f != nullptr && f->code == QRSYM_OK) {
        f->code = code;
        f->field = field;
    }
    return false;
}

}  // namespace qrsym

#endif
