// What the JavaScript package needs beyond the qrsym API: a symbol record made
// from modules the package holds, so that a symbol kept in JavaScript (the
// encode's result, or one of a sequence) can be drawn again by the library
// after its first record was released.
#include <cstdint>

#include "api/symbol.h"

extern "C" {

// A new symbol of width x height modules, no segments, the modules to be
// filled by the caller (qrsym_symbol_modules gives where). Null when no
// memory. Released with qrsym_symbol_free.
__attribute__((visibility("default"))) qrsym_symbol* qrsymjs_symbol_new(int kind, int version,
                                                                        int level, int mask,
                                                                        int width, int height) {
    qrsym_symbol* s = qrsym::NewSymbol(width, height, 0);
    if (s == nullptr) return nullptr;
    s->kind = kind;
    s->version = version;
    s->level = level;
    s->mask = mask;
    s->segmentCount = 0;
    return s;
}
}

extern "C" {

// Everything the package reads of a symbol, in one call: out[0..8] = width,
// height, kind, version, level, mask, segment count, and the addresses of
// the modules and of the segments (qrsym_segment records).
__attribute__((visibility("default"))) void qrsymjs_symbol_info(const qrsym_symbol* s,
                                                                int32_t* out) {
    out[0] = s->width;
    out[1] = s->height;
    out[2] = s->kind;
    out[3] = s->version;
    out[4] = s->level;
    out[5] = s->mask;
    out[6] = s->segmentCount;
    out[7] = static_cast<int32_t>(reinterpret_cast<uintptr_t>(s->modules));
    out[8] = static_cast<int32_t>(reinterpret_cast<uintptr_t>(s->segments));
}
}
