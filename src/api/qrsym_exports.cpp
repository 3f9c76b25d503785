// The exports of the qrsym API (qrsym/qrsym.h).
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "base/allocation.h"
#include "api/error_details.h"
#include "api/symbol.h"
#include "rmqr/rmqr_versions.h"
#include "qrsym/qrsym.h"
#include "render/bmp_format.h"
#include "render/file_writer.h"

namespace {

// Field ends of qrsym_options in declaration order: a record of an older
// (shorter) layout supplies the fields that fit whole, the rest keep their
// defaults. The callback and its context came together and count as one: a
// record that holds the callback but not its context takes neither, so the
// callback is never called with a context the host did not give.
constexpr size_t kOptionEnds[] = {
    offsetof(qrsym_options, kind) + sizeof(int32_t),
    offsetof(qrsym_options, level) + sizeof(int32_t),
    offsetof(qrsym_options, version) + sizeof(int32_t),
    offsetof(qrsym_options, fixed_version) + sizeof(int32_t),
    offsetof(qrsym_options, mode) + sizeof(int32_t),
    offsetof(qrsym_options, segmentation) + sizeof(int32_t),
    offsetof(qrsym_options, eci) + sizeof(int32_t),
    offsetof(qrsym_options, fnc1) + sizeof(int32_t),
    offsetof(qrsym_options, app_indicator) + sizeof(int32_t),
    offsetof(qrsym_options, sa_index) + sizeof(int32_t),
    offsetof(qrsym_options, sa_total) + sizeof(int32_t),
    offsetof(qrsym_options, sa_parity) + sizeof(int32_t),
    offsetof(qrsym_options, tilde) + sizeof(int32_t),
    offsetof(qrsym_options, mask) + sizeof(int32_t),
    offsetof(qrsym_options, rmqr_height) + sizeof(int32_t),
    offsetof(qrsym_options, rmqr_max_width) + sizeof(int32_t),
    offsetof(qrsym_options, diagnostic_context) + sizeof(void*),
    offsetof(qrsym_options, gs1) + sizeof(int32_t),
    offsetof(qrsym_options, gs1_check) + sizeof(int32_t),
    offsetof(qrsym_options, warning_context) + sizeof(void*),
    offsetof(qrsym_options, utf8_kanji) + sizeof(int32_t),
    offsetof(qrsym_options, logo) + sizeof(void*),
    offsetof(qrsym_options, logo_size) + sizeof(int32_t),
    offsetof(qrsym_options, logo_unit) + sizeof(int32_t),
    offsetof(qrsym_options, boost) + sizeof(int32_t),
};

// The smallest record accepted: the size and the kind.
constexpr uint32_t kMinOptionsSize = kOptionEnds[0];

// The host's options as a whole record of this version.
bool ReadOptions(const qrsym_options* given, qrsym_options* o) {
    // The size is read before anything else, so the host must have set it. A record that stops
    // short of the whole kind is refused, since the level chosen below depends on the kind.
    if (given == nullptr || given->size < kMinOptionsSize) return false;
    // Defaults go in first and the host's bytes are laid over them. In the other order the
    // defaults would wipe out what the host gave.
    qrsym_options_init(o);
    size_t usable = 0;
    // The ends rise, so the last one that fits is the largest. A record that stops two bytes into
    // the level yields the end of the kind, and the level keeps its default instead of taking half
    // a value.
    for (size_t end : kOptionEnds)
        if (end <= given->size) usable = end;
    // A record longer than this layout copies no more than the last listed end, so the copy stays
    // inside *o. The host's size comes along with it and is replaced on the next line.
    std::memcpy(o, given, usable);
    o->size = sizeof *o;
    // The default level is one every kind has: rMQR has no level L.
    if (o->level == QRSYM_LEVEL_DEFAULT)
        o->level = o->kind == QRSYM_KIND_RMQR ? QRSYM_LEVEL_M : QRSYM_LEVEL_L;
    return true;
}

// The field code is the position in the table, so the order here must match the QRSYM_FIELD_
// values: a new field needs its name at its own position. A code outside the table reads as "an
// option".
const char* FieldName(int field) {
    static const char* const kNames[] = {"an option",
                                         "kind",
                                         "level",
                                         "version",
                                         "mode",
                                         "segmentation",
                                         "ECI",
                                         "FNC1",
                                         "application indicator",
                                         "Structured Append",
                                         "mask",
                                         "rMQR size",
                                         "data",
                                         "tilde escapes",
                                         "GS1 data",
                                         "style",
                                         "logo"};
    return field >= 0 && field < int(sizeof kNames / sizeof kNames[0]) ? kNames[field]
                                                                       : "an option";
}

// The default case takes in the plain QR kind and also a kind value that is not known, so the
// result is never null.
const char* KindName(int kind) {
    switch (kind) {
        case QRSYM_KIND_MICRO:
            return "Micro QR";
        case QRSYM_KIND_RMQR:
            return "rMQR";
        default:
            return "QR Code";
    }
}

// The upper bound 4 is written by hand for the five names; a sixth mode needs both a new name and
// a new bound, here and in ModeUnit.
const char* ModeName(int mode) {
    static const char* const kNames[] = {"automatic", "numeric", "alphanumeric", "byte", "Kanji"};
    return mode >= 0 && mode <= 4 ? kNames[mode] : "automatic";
}

// The unit that lengths are counted in for each mode, indexed by the same code as ModeName so that
// the two agree in one sentence: mode 1 gives "numeric" and "digits".
const char* ModeUnit(int mode) {
    static const char* const kUnits[] = {"bytes", "digits", "characters", "bytes",
                                         "Kanji characters"};
    return mode >= 0 && mode <= 4 ? kUnits[mode] : "bytes";
}

// "QR Code version 5", "Micro QR M2", "rMQR R13x43", or the kind alone for
// no version.
void SymbolName(char* out, size_t room, int kind, int version) {
    // These are filled only for an rMQR version that qrsym_rmqr_size knows. For one it refuses,
    // the name falls through to the last form, the kind followed by the plain version number.
    int height = 0;
    int width = 0;
    if (version <= 0)
        std::snprintf(out, room, "%s", KindName(kind));
    else if (kind == QRSYM_KIND_MICRO)
        std::snprintf(out, room, "Micro QR M%d", version);
    else if (kind == QRSYM_KIND_RMQR && qrsym_rmqr_size(version, &height, &width) != 0)
        std::snprintf(out, room, "rMQR R%dx%d", height, width);
    else
        std::snprintf(out, room, "%s version %d", KindName(kind), version);
}

void WriteMessage(const qrsym::EncodeFailure& f, char* out, size_t room) {
    // A sentence already in the failure record wins over those built below. It is passed as an
    // argument, not as the format, so a percent sign in it is printed as it stands.
    if (f.message[0] != '\0') {
        std::snprintf(out, room, "%s", f.message);
        return;
    }
    // The longest names fit: "QR Code version " with a ten-digit number takes 26 characters, and
    // the rMQR form with two full ints takes 29.
    char symbol[48];
    SymbolName(symbol, sizeof symbol, f.kind, f.version);
    // The mask keeps the index inside the four letters for whatever level the record holds: 2
    // gives Q, and an out-of-range 5 gives M instead of reading past the string.
    const char level = "LMQH"[f.level & 3];
    switch (f.code) {
        case QRSYM_ERR_TOO_LONG:
            // A negative capacity means that what fits was not found, and the sentence then leaves
            // the numbers out; zero is a real answer and is printed. With mode 1, given 50 and
            // capacity 41 the text ends in "numeric mode: 50 digits given, at most 41 fit". The
            // casts make each argument match its %lld, which a variadic call does not convert.
            if (f.reason == QRSYM_REASON_SEQUENCE_LIMIT)
                std::snprintf(out, room,
                              "data too long for 16 symbols of %s at level %c: %lld bytes given, "
                              "the first %lld fit",
                              symbol, level, static_cast<long long>(f.given),
                              static_cast<long long>(f.capacity));
            else if (f.capacity >= 0)
                std::snprintf(out, room,
                              "data too long for %s at level %c in %s mode: %lld %s given, at "
                              "most %lld fit%s",
                              symbol, level, ModeName(f.mode), static_cast<long long>(f.given),
                              ModeUnit(f.mode), static_cast<long long>(f.capacity),
                              f.beforeEscapes ? " (counted before tilde escapes)" : "");
            else
                std::snprintf(out, room, "data too long for %s at level %c in %s mode", symbol,
                              level, ModeName(f.mode));
            return;
        case QRSYM_ERR_MODE_DATA:
            switch (f.reason) {
                case QRSYM_REASON_HALF_KANJI:
                    // Offsets in the record count from 0 and the messages count from 1, so offset
                    // 6 is reported as byte 7. The same holds for the byte positions below.
                    std::snprintf(out, room,
                                  "the data ends in half a double-byte character (byte %lld)",
                                  static_cast<long long>(f.offset + 1));
                    return;
                case QRSYM_REASON_NOT_KANJI:
                    // The pair holds the first byte in bits 8 to 15 and the second in bits 0 to 7:
                    // offset 3 with pair 0x8140 prints "bytes 4-5 (0x81 0x40)".
                    std::snprintf(out, room,
                                  "bytes %lld-%lld (0x%02X 0x%02X) are not a Shift JIS Kanji "
                                  "character",
                                  static_cast<long long>(f.offset + 1),
                                  static_cast<long long>(f.offset + 2), (f.pair >> 8) & 0xFF,
                                  f.pair & 0xFF);
                    return;
                case QRSYM_REASON_ESCAPE_SPLITS_KANJI:
                    // Two positions are in play here: inputOffset is where the escape stands,
                    // offset is the first byte of the character it splits.
                    std::snprintf(out, room,
                                  "the ECI escape at byte %lld splits the Kanji character of "
                                  "bytes %lld-%lld",
                                  static_cast<long long>(f.inputOffset + 1),
                                  static_cast<long long>(f.offset + 1),
                                  static_cast<long long>(f.offset + 2));
                    return;
                default:
                    std::snprintf(out, room, "byte %lld (0x%02X) cannot be written in %s mode",
                                  static_cast<long long>(f.offset + 1), f.value & 0xFF,
                                  ModeName(f.mode));
                    return;
            }
        case QRSYM_ERR_OPTION:
            std::snprintf(out, room, "the %s option is out of its range", FieldName(f.field));
            return;
        case QRSYM_ERR_LOGO:
            // For this code given and capacity are widths in modules, not amounts of data. A
            // capacity of 1 prints "module"; any other number, 0 included, prints "modules".
            std::snprintf(out, room,
                          "a logo %lld modules wide is not safe in %s at level %c; the largest "
                          "safe there is %lld module%s wide",
                          static_cast<long long>(f.given), symbol, level,
                          static_cast<long long>(f.capacity), f.capacity == 1 ? "" : "s");
            return;
        // The level and mode sentences name the symbol with its version, as SymbolName wrote it;
        // the last form names the kind alone.
        case QRSYM_ERR_UNSUPPORTED:
            if (f.field == QRSYM_FIELD_LEVEL)
                std::snprintf(out, room, "%s has no error correction level %c", symbol, level);
            else if (f.field == QRSYM_FIELD_MODE)
                std::snprintf(out, room, "%s cannot carry %s data", symbol, ModeName(f.mode));
            else
                std::snprintf(out, room, "%s cannot carry %s", KindName(f.kind),
                              FieldName(f.field));
            return;
        default:
            // Codes without a sentence of their own get the general text of qrsym_error_message,
            // except for this one reason, which says more than its code does.
            if (f.reason == QRSYM_REASON_SPLIT_SHORT)
                std::snprintf(out, room,
                              "the data has fewer places to split than symbols asked for");
            else
                std::snprintf(out, room, "%s", qrsym_error_message(f.code));
            return;
    }
}

// Fills the caller's details record, as much of it as its size covers.
void WriteDetails(const qrsym::EncodeFailure& f, qrsym_error_details* details) {
    // The record is optional: qrsym_encode passes null. Its size must be set by the caller
    // beforehand, and one under eight bytes is left untouched.
    if (details == nullptr || details->size < sizeof(uint32_t) * 2) return;
    qrsym_error_details d;
    // DeliverDetails copies raw bytes, so the padding is cleared along with the fields; otherwise
    // leftover stack contents would reach the caller.
    std::memset(&d, 0, sizeof d);
    d.size = details->size;
    d.code = f.code;
    d.field = f.field;
    d.kind = f.kind;
    d.level = f.level;
    d.version = f.version;
    d.mode = f.mode;
    d.given = f.given;
    // Capacity has a meaning for these two codes only and is 0 for the others. A negative value,
    // meaning not found, passes through to the caller unchanged.
    d.capacity = f.code == QRSYM_ERR_TOO_LONG || f.code == QRSYM_ERR_LOGO ? f.capacity : 0;
    d.offset = f.offset;
    d.value = f.value;
    WriteMessage(f, d.message, sizeof d.message);
    d.reason = f.reason;
    d.first_version = f.firstVersion;
    d.before_escapes = f.beforeEscapes ? 1 : 0;
    d.pair = f.pair;
    d.input_offset = f.inputOffset;
    qrsym::DeliverDetails(d, details);
}

// The picture a style asks for; false for a bad style or symbol.
bool PictureOf(const qrsym_symbol* symbol, const qrsym_bmp_style* given,
               qrsym::ModulePicture* picture) {
    // The picture is built on the symbol's own module array, so the symbol must stay alive until
    // the picture has been drawn.
    if (symbol == nullptr || given == nullptr || given->size < sizeof(uint32_t) * 2) return false;
    qrsym_bmp_style style;
    qrsym_bmp_style_init(&style);
    // An older, shorter record supplies the fields that fit whole.
    const size_t usable = given->size < sizeof style ? given->size / 4 * 4 : sizeof style;
    // Rounding down to whole 4-byte words drops a field that is only partly there: a size of 14
    // copies 12 bytes, and the fourth word keeps its default. A longer record is cut to this
    // layout.
    std::memcpy(&style, given, usable);
    // Joining the two colours with OR tests both at once: a bit above the low 24 in either one,
    // such as 0x01000000, pushes the result over the limit.
    if (style.module_size < 1 || style.module_size > 255 || style.quiet_zone < 0 ||
        style.quiet_zone > 255 || (style.foreground | style.background) > 0xFFFFFF)
        return false;
    *picture = qrsym::ModulePicture{symbol->modules,
                                    symbol->width,
                                    symbol->height,
                                    style.module_size,
                                    int64_t(style.quiet_zone) * style.module_size,
                                    style.foreground,
                                    style.background};
    // A file size of 0 marks a picture that cannot be made. Refusing it here means that both BMP
    // exports report it as a bad argument before a file or buffer is written.
    return qrsym::ModulePictureFileSize(*picture) != 0;
}

// Fits the callback shape of WriteOutputFileUtf8. The context must point to a ModulePicture, as in
// qrsym_write_bmp, because the cast cannot check it.
bool ProducePicture(void* context, qrsym::FileSink* sink) {
    return qrsym::ProduceModulePicture(*static_cast<const qrsym::ModulePicture*>(context), sink);
}

}  // namespace

namespace qrsym {

void DeliverDetails(const qrsym_error_details& d, qrsym_error_details* details) {
    if (details == nullptr || details->size < sizeof(uint32_t) * 2) return;
    // The size is kept aside because the copy overwrites it; it is put back afterwards, so the
    // caller's record still states its own length. Bytes of a longer record past this layout are
    // not touched.
    const uint32_t size = details->size;
    const size_t bytes = size < sizeof d ? size : sizeof d;
    std::memcpy(details, &d, bytes);
    details->size = size;
    // A message cut by a shorter record still ends in a zero byte.
    const size_t messageEnd = offsetof(qrsym_error_details, message) + sizeof d.message;
    // With a record that ends 10 bytes into the message, message[9] becomes the zero byte. A
    // record that ends before the message is skipped, since the write would then damage another
    // field.
    if (bytes > offsetof(qrsym_error_details, message) && bytes < messageEnd)
        reinterpret_cast<char*>(details)[bytes - 1] = '\0';
}

}  // namespace qrsym

extern "C" {

QRSYM_API void QRSYM_CALL qrsym_options_init(qrsym_options* options) {
    if (options == nullptr) return;
    // Fields not named below, such as version, tilde, boost and the logo, start as zero or null;
    // ReadOptions relies on this for the fields a shorter record lacks.
    std::memset(options, 0, sizeof *options);
    options->size = sizeof *options;
    options->kind = QRSYM_KIND_QR;
    options->level = QRSYM_LEVEL_DEFAULT;
    options->mode = QRSYM_MODE_AUTO;
    options->segmentation = QRSYM_SEGMENTATION_CLASSIC;
    options->eci = QRSYM_ECI_NONE;
    options->fnc1 = QRSYM_FNC1_NONE;
    options->sa_parity = QRSYM_SA_PARITY_OWN;
    options->gs1_check = 1;
    options->mask = QRSYM_MASK_AUTO;
    options->diagnostic = nullptr;
    options->diagnostic_context = nullptr;
}

// The texts are string literals: the caller must not free them, and they stay valid throughout. An
// unknown code still gets a text, never null.
QRSYM_API const char* QRSYM_CALL qrsym_error_message(int code) {
    switch (code) {
        case QRSYM_OK:
            return "no error";
        case QRSYM_ERR_ARGUMENT:
            return "a required argument is missing or the options record is too small";
        case QRSYM_ERR_OPTION:
            return "an option is out of its range";
        case QRSYM_ERR_TOO_LONG:
            return "the data does not fit in the symbol";
        case QRSYM_ERR_MODE_DATA:
            return "the data contains a byte the chosen mode cannot carry";
        case QRSYM_ERR_UNSUPPORTED:
            return "the symbol kind or version cannot carry a setting";
        case QRSYM_ERR_NO_MEMORY:
            return "not enough memory";
        case QRSYM_ERR_IO:
            return "the file could not be written";
        case QRSYM_ERR_NOT_BUILT:
            return "unsupported in this build";
        case QRSYM_ERR_GS1:
            return "the GS1 data is malformed or fails a check";
        case QRSYM_ERR_LOGO:
            return "the logo area is not safe in any symbol allowed";
        default:
            return "unknown error";
    }
}

// Setting the size is what makes the record usable: WriteDetails writes nothing into one whose
// size is still 0.
QRSYM_API void QRSYM_CALL qrsym_error_details_init(qrsym_error_details* details) {
    if (details == nullptr) return;
    std::memset(details, 0, sizeof *details);
    details->size = sizeof *details;
}

QRSYM_API const char* QRSYM_CALL qrsym_version(void) {
    return QRSYM_VERSION_TEXT;
}

QRSYM_API int QRSYM_CALL qrsym_encode_detailed(const qrsym_options* options, const void* data,
                                               size_t length, qrsym_symbol** out,
                                               qrsym_error_details* details) {
    qrsym::EncodeFailure failure;
    qrsym::ClearFailure(&failure);
    // Cleared before any check, so a failed call leaves null and not an old pointer the caller
    // might free.
    if (out != nullptr) *out = nullptr;
    qrsym_options o;
    // Null data is accepted when the length is 0. ReadOptions comes last and fills o, which is
    // therefore used only in the else branch.
    if (out == nullptr || (data == nullptr && length > 0) || !ReadOptions(options, &o)) {
        failure.code = QRSYM_ERR_ARGUMENT;
    } else {
        *out = qrsym::EncodeSymbol(o, static_cast<const unsigned char*>(data), length,
                                   details != nullptr, &failure);
        // Ownership passes to the caller, who releases the symbol with qrsym_symbol_free. The
        // details record is not written on success, so it keeps whatever it held.
        if (*out != nullptr) return QRSYM_OK;
        // A null symbol with no code set is taken as a failed allocation, so that a failure never
        // returns QRSYM_OK.
        if (failure.code == QRSYM_OK) failure.code = QRSYM_ERR_NO_MEMORY;
    }
    WriteDetails(failure, details);
    return failure.code;
}

QRSYM_API int QRSYM_CALL qrsym_encode(const qrsym_options* options, const void* data, size_t length,
                                      qrsym_symbol** out) {
    // Null details also switch off the extra passes that look for what would fit when the data is
    // too long.
    return qrsym_encode_detailed(options, data, length, out, nullptr);
}

QRSYM_API int QRSYM_CALL qrsym_encode_sequence(const qrsym_options* options, const void* data,
                                               size_t length, int symbols, qrsym_symbol* out[16],
                                               int* count, qrsym_error_details* details) {
    qrsym::EncodeFailure failure;
    qrsym::ClearFailure(&failure);
    // The count and all 16 slots are cleared before the arguments are judged, so out needs room
    // for 16 pointers even when fewer symbols are asked for.
    if (count != nullptr) *count = 0;
    if (out != nullptr)
        for (int k = 0; k < 16; ++k) out[k] = nullptr;
    qrsym_options o;
    if (out == nullptr || count == nullptr || (data == nullptr && length > 0) ||
        !ReadOptions(options, &o)) {
        failure.code = QRSYM_ERR_ARGUMENT;
    } else if (qrsym::EncodeSequence(o, static_cast<const unsigned char*>(data), length, symbols,
                                     out, count, &failure)) {
        // Each of the *count symbols is a block of its own and has to be freed separately.
        return QRSYM_OK;
    } else if (failure.code == QRSYM_OK) {
        failure.code = QRSYM_ERR_NO_MEMORY;
    }
    WriteDetails(failure, details);
    return failure.code;
}

QRSYM_API void QRSYM_CALL qrsym_symbol_free(qrsym_symbol* symbol) {
    // The record, its segments and its modules share one block, so this single release frees them
    // all, and a pointer obtained from qrsym_symbol_modules is dead afterwards. Null is allowed.
    qrsym::ReleaseBlock(symbol);
}

QRSYM_API int QRSYM_CALL qrsym_symbol_width(const qrsym_symbol* symbol) {
    return symbol != nullptr ? symbol->width : 0;
}

QRSYM_API int QRSYM_CALL qrsym_symbol_height(const qrsym_symbol* symbol) {
    return symbol != nullptr ? symbol->height : 0;
}

QRSYM_API const uint8_t* QRSYM_CALL qrsym_symbol_modules(const qrsym_symbol* symbol) {
    // The array belongs to the symbol and holds width x height bytes, row after row; the caller
    // may read it until the symbol is freed.
    return symbol != nullptr ? symbol->modules : nullptr;
}

QRSYM_API int QRSYM_CALL qrsym_symbol_module(const qrsym_symbol* symbol, int x, int y) {
    // Positions outside the symbol read as 0, light, so a caller can walk over a margin around it
    // without checks of its own.
    if (symbol == nullptr || x < 0 || y < 0 || x >= symbol->width || y >= symbol->height) return 0;
    // The cast makes the product a size_t. In a symbol 21 modules wide, x 3 and y 2 give index 2 *
    // 21 + 3 = 45.
    return symbol->modules[static_cast<size_t>(y) * symbol->width + x];
}

QRSYM_API int QRSYM_CALL qrsym_symbol_kind(const qrsym_symbol* symbol) {
    return symbol != nullptr ? symbol->kind : -1;
}

QRSYM_API int QRSYM_CALL qrsym_symbol_version(const qrsym_symbol* symbol) {
    return symbol != nullptr ? symbol->version : 0;
}

QRSYM_API int QRSYM_CALL qrsym_symbol_level(const qrsym_symbol* symbol) {
    // Level 0 is L, a real level, so a null symbol is told apart by -1.
    return symbol != nullptr ? symbol->level : -1;
}

QRSYM_API int QRSYM_CALL qrsym_symbol_mask(const qrsym_symbol* symbol) {
    // Mask 0 is a real mask as well, hence -1 for null.
    return symbol != nullptr ? symbol->mask : -1;
}

QRSYM_API int QRSYM_CALL qrsym_symbol_data_bits(const qrsym_symbol* symbol) {
    return symbol != nullptr ? symbol->dataBits : 0;
}

QRSYM_API int QRSYM_CALL qrsym_symbol_capacity_bits(const qrsym_symbol* symbol) {
    return symbol != nullptr ? symbol->capacityBits : 0;
}

QRSYM_API int QRSYM_CALL qrsym_symbol_segment_count(const qrsym_symbol* symbol) {
    return symbol != nullptr ? symbol->segmentCount : 0;
}

QRSYM_API int QRSYM_CALL qrsym_symbol_segment(const qrsym_symbol* symbol, int index,
                                              qrsym_segment* segment) {
    // Valid indexes run from 0 to segmentCount - 1. On an error the caller's segment is left as it
    // was.
    if (symbol == nullptr || segment == nullptr || index < 0 || index >= symbol->segmentCount)
        return QRSYM_ERR_ARGUMENT;
    *segment = symbol->segments[index];
    return QRSYM_OK;
}

QRSYM_API int QRSYM_CALL qrsym_rmqr_size(int version, int* height, int* width) {
    // Returns 1 for success and 0 for failure, unlike the exports that return QRSYM_ error codes.
    // Versions count from 1 and the table from 0, hence the - 1 below. On failure neither output
    // is written, and either pointer may be null.
    if (version < 1 || version > qrsym::kRmqrVersionCount) return 0;
    const qrsym::RmqrVersion& v = qrsym::rmqrVersions[version - 1];
    if (height != nullptr) *height = v.nHeight;
    if (width != nullptr) *width = v.nWidth;
    return 1;
}

QRSYM_API int QRSYM_CALL qrsym_rmqr_version(int height, int width) {
    // Turns the table's index back into a version counted from 1; an index of -1 becomes 0, a
    // version that qrsym_rmqr_size refuses.
    return qrsym::RmqrVersionIndex(height, width) + 1;
}

QRSYM_API void QRSYM_CALL qrsym_bmp_style_init(qrsym_bmp_style* style) {
    if (style == nullptr) return;
    style->size = sizeof *style;
    // The module size is in pixels and the quiet zone in modules; PictureOf multiplies them, so
    // the defaults give a margin of 4 * 3 = 12 pixels.
    style->module_size = 3;
    style->quiet_zone = 4;
    style->foreground = 0x000000;
    style->background = 0xFFFFFF;
}

QRSYM_API int QRSYM_CALL qrsym_write_bmp(const qrsym_symbol* symbol, const qrsym_bmp_style* style,
                                         const char* path) {
    qrsym::ModulePicture picture;
    if (path == nullptr || !PictureOf(symbol, style, &picture)) return QRSYM_ERR_ARGUMENT;
    // By this point the arguments have passed their checks, so a failure from here on is reported
    // as a file error.
    return qrsym::WriteOutputFileUtf8(path, ProducePicture, &picture) ? QRSYM_OK : QRSYM_ERR_IO;
}

QRSYM_API int QRSYM_CALL qrsym_bmp_to_memory(const qrsym_symbol* symbol,
                                             const qrsym_bmp_style* style, void* buffer,
                                             size_t capacity, size_t* size) {
    qrsym::ModulePicture picture;
    if (size == nullptr || !PictureOf(symbol, style, &picture)) return QRSYM_ERR_ARGUMENT;
    const uint64_t bytes = qrsym::ModulePictureFileSize(picture);
    // Matters where size_t is narrower than 64 bits: the conversion below would otherwise cut the
    // size down to a wrong, smaller number.
    if (bytes > SIZE_MAX) return QRSYM_ERR_ARGUMENT;
    *size = size_t(bytes);
    // The size is stored before the buffer is looked at. A host can call once with a null buffer
    // to learn the size and again with the memory; a buffer that is too small also gets the needed
    // size back with the error.
    if (buffer == nullptr) return QRSYM_OK;
    if (capacity < bytes) return QRSYM_ERR_ARGUMENT;
    return qrsym::ModulePictureToMemory(picture, static_cast<uint8_t*>(buffer))
               ? QRSYM_OK
               : QRSYM_ERR_NO_MEMORY;
}

}  // extern "C"
