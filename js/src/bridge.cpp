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
