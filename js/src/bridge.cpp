// What the JavaScript package needs beyond the qrsym API: a symbol record made
// from modules the package holds, so that a symbol kept in JavaScript (the
// encode's result, or one of a sequence) can be drawn again by the library
// after its first record was released.
#include <cstdint>

#include "api/symbol.h"
#include "qrsym/qrsym.h"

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

namespace {

// The symbol of the last qrsymjs_encode, read by the package after the call
// and released by the next one (or by qrsymjs_release): an encode is one call
// into the module.
qrsym_symbol* g_held = nullptr;

}  // namespace

extern "C" {

// Releases the symbol the last qrsymjs_encode holds, if any.
__attribute__((visibility("default"))) void qrsymjs_release() {
    qrsym_symbol_free(g_held);
    g_held = nullptr;
}

// qrsym_encode_detailed, its symbol's fields written to info as by
// qrsymjs_symbol_info and the symbol held until the next call. Returns the
// library's result code; on failure nothing is held.
__attribute__((visibility("default"))) int qrsymjs_encode(const qrsym_options* options,
                                                          const void* data, size_t length,
                                                          int32_t* info,
                                                          qrsym_error_details* details) {
    qrsymjs_release();
    const int rc = qrsym_encode_detailed(options, data, length, &g_held, details);
    if (rc == QRSYM_OK) qrsymjs_symbol_info(g_held, info);
    return rc;
}

// Encodes and draws in one call: qrsym_encode_detailed, then qrsym_draw of
// its symbol in `format` into buffer (capacity bytes; *size is the picture's
// length, also when it does not fit). Nothing stays allocated.
__attribute__((visibility("default"))) int qrsymjs_encode_draw(
    const qrsym_options* options, const void* data, size_t length, const qrsym_style* style,
    int format, void* buffer, size_t capacity, size_t* size, qrsym_error_details* details) {
    qrsymjs_release();
    qrsym_symbol* symbol = nullptr;
    int rc = qrsym_encode_detailed(options, data, length, &symbol, details);
    if (rc != QRSYM_OK) return rc;
    rc = qrsym_draw(symbol, style, format, buffer, capacity, size, details);
    qrsym_symbol_free(symbol);
    return rc;
}
}

#if defined(QRSYM_HOST_KANJI_CHARACTERS)
#include "core/kanji_table.h"
#include "core/kanji_utf8.h"

extern "C" {

// The Kanji codes whose characters the package decodes at start-up (the
// module stores no character table): qrsymjs_kanji_count codes, written as
// byte pairs into codes by qrsymjs_kanji_codes, which returns where their
// characters go (one UTF-16 unit each).
__attribute__((visibility("default"))) int qrsymjs_kanji_count() {
    return qrsym::kKanjiCodeCount;
}

__attribute__((visibility("default"))) uint16_t* qrsymjs_kanji_codes(unsigned char* codes) {
    return qrsym::KanjiCodesForHost(codes);
}
}
#endif
