/*
 * qrsym API: reentrant, matrix-level C interface.
 *
 * A host fills a qrsym_options record (qrsym_options_init gives the
 * defaults), calls qrsym_encode with its data and receives a qrsym_symbol:
 * the finished module matrix, which it reads, draws or writes with the
 * functions below and releases with qrsym_symbol_free.
 *
 * Threads: every function here may run on any thread at the same time as any
 * other function here. The API keeps no process-wide mutable state, prints
 * nothing on standard output or standard error, and never touches the held
 * bitmap of the fixed exports (qrsym/workspace.h). Calls of this API may
 * overlap calls of the fixed exports; the fixed exports still must not
 * overlap each other.
 *
 * Records that carry a leading `size` field grow at their end in later
 * versions: set `size` with the init function (or to sizeof the record the
 * host was compiled with); the library reads only the fields that fit whole
 * (qrsym_options' diagnostic callback only together with its context).
 *
 * The header is self-contained: it names none of the fixed interface's
 * Win32-style types or functions (those stay in qrsym/workspace.h and
 * qrsym/gdi.h), so a host may define its own BOOL, BYTE, RGB or GetPixel.
 *
 * Defaults: every option below states the default qrsym_options_init gives.
 * The qrsym program starts from different ones in these places: optimal
 * segmentation (QRSYM_SEGMENTATION_OPTIMAL), automatic ECI (QRSYM_ECI_AUTO),
 * UTF-8 text in Kanji mode where it is shorter (QRSYM_UTF8_KANJI_AUTO), and a
 * boosted level (boost) when no level is given. The library keeps classic
 * segmentation, no ECI, no conversion and no boost, so that its symbols
 * equal the fixed exports' for the same data.
 *
 * Compiles as C99 and as C++.
 */
#ifndef QRSYM_QRSYM_H
#define QRSYM_QRSYM_H

#include <stddef.h>
#include <stdint.h>

#include "qrsym/export.h" /* QRSYM_API, QRSYM_CALL */

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Options ----------------------------------------------------------- */

/* Symbol kinds (qrsym_options.kind). */
#define QRSYM_KIND_QR 0    /* QR Code model 2, versions 1..40 (default) */
#define QRSYM_KIND_MICRO 1 /* Micro QR, versions M1..M4 */
#define QRSYM_KIND_RMQR 2  /* rectangular Micro QR (rMQR), 32 sizes */

/* rMQR: 7 to 17 modules high, 27 to 139 wide (qrsym_rmqr_size), levels M and
 * H only (level L, the default, and Q are refused: QRSYM_ERR_UNSUPPORTED,
 * field LEVEL). Numeric, alphanumeric, byte and Kanji modes; automatic mode
 * always takes the shortest segmentation (either segmentation setting), with
 * Kanji only without ECI or under ECI 20. ECI (a header before the data) and
 * FNC1 in first or second position are carried; under FNC1 a '%' in an
 * alphanumeric segment is written doubled. Refused: Structured Append and
 * tilde escapes (QRSYM_ERR_UNSUPPORTED), any mask but QRSYM_MASK_AUTO (rMQR
 * has one fixed mask; symbols report mask 0). The automatic size is the
 * smallest area that holds the data, the lower height on a tie, among the
 * sizes rmqr_height and rmqr_max_width allow (and, with fixed_version 0, of
 * version `version` and up). Too long: the details name the largest allowed
 * size; in automatic mode given and capacity count bytes, the capacity being
 * the longest prefix of the data that fits (-1 when the ECI and FNC1 headers
 * alone do not fit). Pictures take a quiet zone of 2 modules. */

/* Error correction levels (qrsym_options.level). */
#define QRSYM_LEVEL_DEFAULT (-1) /* L, or M for rMQR, which has no L (default) */
#define QRSYM_LEVEL_L 0
#define QRSYM_LEVEL_M 1
#define QRSYM_LEVEL_Q 2
#define QRSYM_LEVEL_H 3

/* Modes (qrsym_options.mode, qrsym_segment.mode). */
#define QRSYM_MODE_AUTO 0 /* segments chosen from the data (default) */
#define QRSYM_MODE_NUMERIC 1
#define QRSYM_MODE_ALPHANUMERIC 2
#define QRSYM_MODE_BYTE 3
#define QRSYM_MODE_KANJI 4
#define QRSYM_MODE_ECI 5 /* qrsym_segment only: an ECI header */

/* Segmentation of automatic mode (qrsym_options.segmentation). */
#define QRSYM_SEGMENTATION_CLASSIC 0 /* the fixed exports' look-ahead rules (default) */
#define QRSYM_SEGMENTATION_OPTIMAL 1 /* the shortest bit stream over all segmentations */

/* ECI (qrsym_options.eci): a designator 0..999999, or one of these. */
#define QRSYM_ECI_NONE (-1) /* no ECI header (default) */
#define QRSYM_ECI_AUTO (-2) /* ECI 26 for valid UTF-8 with a byte above 0x7F, else none */

/* FNC1 (qrsym_options.fnc1). */
#define QRSYM_FNC1_NONE 0 /* default */
#define QRSYM_FNC1_FIRST 1
#define QRSYM_FNC1_SECOND 2

/* Structured Append parity (qrsym_options.sa_parity). */
#define QRSYM_SA_PARITY_OWN (-1) /* XOR of this symbol's own data bytes (default) */

/* Mask (qrsym_options.mask). */
#define QRSYM_MASK_AUTO (-1) /* lowest penalty score (default) */

/* Receives each diagnostic line: for every QR Code symbol whose mask is chosen
 * by score, one line per mask 0..7, "N1 N2 N3 N4" (its four penalty scores,
 * the lines the fixed exports print without their tab and line end). Called
 * on the encoding thread, during the call. */
typedef void (*qrsym_diagnostic_fn)(void* context, const char* line);

typedef struct qrsym_options {
    uint32_t size;                  /* sizeof(qrsym_options); set by qrsym_options_init */
    int32_t kind;                   /* QRSYM_KIND_*. Default QRSYM_KIND_QR */
    int32_t level;                  /* QRSYM_LEVEL_*. Micro QR: L, M, Q (M1 L only, M2/M3 not Q);
                                       rMQR: M and H only (an explicit L or Q is refused).
                                       Default QRSYM_LEVEL_DEFAULT: L (QR Code, Micro QR),
                                       M (rMQR) */
    int32_t version;                /* 0 = automatic. QR 1..40; Micro QR 1..4 = M1..M4;
                                       rMQR 1..32 in the order of qrsym_rmqr_size. With
                                       fixed_version 0 a non-zero version is the smallest
                                       the automatic search may choose. Default 0 */
    int32_t fixed_version;          /* non-zero: exactly `version`. Default 0 */
    int32_t mode;                   /* QRSYM_MODE_AUTO..QRSYM_MODE_KANJI. Default automatic */
    int32_t segmentation;           /* QRSYM_SEGMENTATION_*. Default classic */
    int32_t eci;                    /* 0..999999 or QRSYM_ECI_NONE / QRSYM_ECI_AUTO. QR and
                                       rMQR only. Default none */
    int32_t fnc1;                   /* QRSYM_FNC1_*. QR and rMQR only. Default none */
    int32_t app_indicator;          /* FNC1 second position: 0..99 or 'A'..'Z' / 'a'..'z'
                                       given as the letter's code + 100. Default 0 */
    int32_t sa_index;               /* Structured Append position 1..16; 0 = no header. QR only.
                                       Default 0 */
    int32_t sa_total;               /* Structured Append count 1..16, at least sa_index */
    int32_t sa_parity;              /* 0..255, or QRSYM_SA_PARITY_OWN. Default own */
    int32_t tilde;                  /* non-zero: ~dNNN byte escapes and ~eNNNNNN ECI escapes
                                       (QR only). Default 0 */
    int32_t mask;                   /* QRSYM_MASK_AUTO, or 0..7 (Micro QR 0..3; rMQR has
                                       one mask and takes only AUTO). Default automatic */
    int32_t rmqr_height;            /* rMQR automatic size: 0 any, or 7, 9, 11, 13, 15, 17
                                       (others: QRSYM_ERR_OPTION, field RMQR_SIZE) */
    int32_t rmqr_max_width;         /* rMQR automatic size: 0 any, or the widest allowed
                                       (27 or more; with rmqr_height, a size must remain) */
    qrsym_diagnostic_fn diagnostic; /* mask-score lines; NULL = none (default) */
    void* diagnostic_context;       /* passed to diagnostic */
    int32_t gs1;                    /* QRSYM_GS1_*: the data is GS1 element data, checked and
                                       written as an element string with FNC1 in first
                                       position (QR Code and rMQR; Micro QR:
                                       QRSYM_ERR_UNSUPPORTED). See "GS1 input" below.
                                       Default none */
    int32_t gs1_check;              /* with gs1: non-zero checks every element (lengths,
                                       character sets, check digits, dates and times, the
                                       decimal point digit, the AI table); 0 checks only the
                                       syntax. Default 1 */
    qrsym_diagnostic_fn warning;    /* one sentence per warning (a GS1 AI outside the
                                       library's table); NULL = none (default) */
    void* warning_context;          /* passed to warning */
    int32_t utf8_kanji;             /* QRSYM_UTF8_KANJI_*: UTF-8 text in Kanji mode, every
                                       kind. Default none (the program: automatic) */
    const struct qrsym_logo_request* logo; /* with logo_size: the logo's shape, aspect,
                                       margin and border; NULL = the defaults of
                                       qrsym_logo_request_init. Default NULL */
    int32_t logo_size;              /* 0 = no logo (default). QR Code only: the symbol
                                       chosen is the smallest version (and with boost
                                       level) in which a centred logo whose longer side
                                       is this large is safe (qrsym_logo_largest); the
                                       modules the area clears are light in the symbol
                                       and qrsym_symbol_logo gives the area. None
                                       within the versions allowed: QRSYM_ERR_LOGO */
    int32_t logo_unit;              /* QRSYM_LOGO_UNIT_*: logo_size in percent of the
                                       symbol's width, 1..100 (default), or in
                                       modules, 1..177; rounded up to odd modules */
    int32_t boost;                  /* non-zero: the level is raised as far as the
                                       version chosen allows (level is the lowest).
                                       Default 0; the qrsym program boosts unless a
                                       level is given */
} qrsym_options;

/* Units of qrsym_options.logo_size. */
#define QRSYM_LOGO_UNIT_PERCENT 0 /* default */
#define QRSYM_LOGO_UNIT_MODULES 1

/* UTF-8 text in Kanji mode (qrsym_options.utf8_kanji). Kanji mode holds a
 * Shift JIS double-byte character in 13 bits, where UTF-8 spends 16 to 24
 * bits on it and ECI 26 a header: 15 Japanese characters fit version 2 in
 * Kanji mode and need version 3 as UTF-8. With QRSYM_UTF8_KANJI_AUTO, data
 * of any kind in automatic mode (no tilde escapes, no Structured Append, eci
 * QRSYM_ECI_AUTO or NONE) that is well-formed UTF-8 whose every character
 * beyond ASCII has a Shift JIS code (JIS X 0208: kana, kanji, full-width
 * forms, Greek, Cyrillic, signs; and half-width katakana) and that holds no
 * '\' or '~' (readers that take a symbol as Shift JIS return those as a yen
 * sign and an overline) is encoded as given and as Shift JIS, with optimal
 * segmentation, and the shortest stream wins (the data as given on a tie).
 * The Shift JIS streams: without ECI, each character in Kanji mode, or in a
 * byte segment where shorter if its first byte is 0x81..0x9F (readers take
 * such pairs of a byte segment for Shift JIS, but read many whose first byte
 * is 0xE0..0xEA as two Latin-1 letters); under ECI 20, any pair in Kanji
 * mode or a byte segment, and half-width katakana as their single bytes
 * (which readers without ECI 20 take for Latin-1; Micro QR, which has no
 * ECI, leaves text with them as it is). Text with any other
 * character stays UTF-8 whole: readers do not return symbols that mix Kanji
 * segments with UTF-8 under ECI 26. qrsym_symbol_segment shows what was
 * chosen. Left out of the table, so that they stay UTF-8: the vendor signs of CP932 (circled
 * digits, Roman numerals, unit signs), U+FF3C and U+2212 / U+FF0D (readers
 * return other characters for their codes); the wave dash and the other
 * signs the Shift JIS tables map differently convert as JIS X 0208 has them
 * (U+301C, U+2016, U+00A2, U+00A3, U+00AC). QR Code: Kanji mode asked for
 * (QRSYM_MODE_KANJI) with data that is no Shift JIS but UTF-8 whose every
 * character has a Kanji code: that text is written as its Shift JIS pairs
 * (otherwise the QRSYM_ERR_MODE_DATA of the data as given stands). */
#define QRSYM_UTF8_KANJI_NONE 0 /* default */
#define QRSYM_UTF8_KANJI_AUTO 1

/* GS1 input (qrsym_options.gs1). */
#define QRSYM_GS1_NONE 0        /* default */
#define QRSYM_GS1_BRACKETS 1    /* "[01]09501101020917[17]260508" */
#define QRSYM_GS1_PARENTHESES 2 /* "(01)09501101020917(17)260508", as printed under a symbol */

/* GS1 input: each application identifier (AI, 2 to 4 digits) in its marks,
 * followed by its data. The element string encoded is the AIs and their data
 * in order, with a GS (0x1D) after each element whose AI has no predefined
 * length (none after the last). The marks are never data: data that holds a
 * parenthesis takes the bracket form (no valid data holds a bracket).
 * Always checked: the syntax, no GS byte inside data, and the predefined
 * length of elements whose AI begins 00..04, 11..20, 31..36 or 41 (readers
 * need it to split the string). With gs1_check, each AI of the library's
 * table is checked; an AI outside it passes unchecked with a warning.
 * Failures: QRSYM_ERR_GS1, field GS1, the message naming the AI and the
 * reason. The symbol carries FNC1 in first position and no ECI, in the modes
 * the data needs, segmented for the shortest stream whatever `segmentation`
 * says; fnc1, a fixed mode, an ECI designator or tilde escapes with gs1 are
 * QRSYM_ERR_OPTION, field GS1 (QRSYM_ECI_AUTO is taken as none). The 7100-byte
 * limit and a too-long error's given and capacity count the element string. */

/* Fills *options with the defaults above (size included). */
QRSYM_API void QRSYM_CALL qrsym_options_init(qrsym_options* options);

/* ---- Errors ------------------------------------------------------------ */

#define QRSYM_OK 0
#define QRSYM_ERR_ARGUMENT 1    /* a null pointer, or an options record too small */
#define QRSYM_ERR_OPTION 2      /* an option out of its range (details: field) */
#define QRSYM_ERR_TOO_LONG 3    /* the data does not fit (details: what fits) */
#define QRSYM_ERR_MODE_DATA 4   /* a fixed mode cannot carry a byte (details: where) */
#define QRSYM_ERR_UNSUPPORTED 5 /* a setting the symbol kind or version cannot carry */
#define QRSYM_ERR_NO_MEMORY 6   /* no memory */
#define QRSYM_ERR_IO 7          /* a file could not be written */
#define QRSYM_ERR_NOT_BUILT 8   /* unsupported in this build (a format built without its
                                   library): see qrsym_format_get */
#define QRSYM_ERR_GS1 9         /* the GS1 data is malformed or fails a check (details:
                                   message) */
#define QRSYM_ERR_LOGO 10       /* the logo area is safe in no symbol allowed (details:
                                   the largest symbol tried; given and capacity: the
                                   logo's width asked for and the largest safe there,
                                   in modules) */

/* Option fields (qrsym_error_details.field). */
#define QRSYM_FIELD_NONE 0
#define QRSYM_FIELD_KIND 1
#define QRSYM_FIELD_LEVEL 2
#define QRSYM_FIELD_VERSION 3
#define QRSYM_FIELD_MODE 4
#define QRSYM_FIELD_SEGMENTATION 5
#define QRSYM_FIELD_ECI 6
#define QRSYM_FIELD_FNC1 7
#define QRSYM_FIELD_APP_INDICATOR 8
#define QRSYM_FIELD_STRUCTURED_APPEND 9
#define QRSYM_FIELD_MASK 10
#define QRSYM_FIELD_RMQR_SIZE 11
#define QRSYM_FIELD_DATA 12 /* the data itself (length, escapes) */
#define QRSYM_FIELD_TILDE 13
#define QRSYM_FIELD_GS1 14
#define QRSYM_FIELD_STYLE 15 /* a drawing style's field out of range */
#define QRSYM_FIELD_LOGO 16  /* logo, logo_size or logo_unit */

/* What went wrong, filled by the *_detailed functions on failure. */
typedef struct qrsym_error_details {
    uint32_t size;          /* sizeof(qrsym_error_details), set by the caller */
    int32_t code;           /* the QRSYM_ERR_* returned */
    int32_t field;          /* QRSYM_FIELD_* of the option at fault */
    int32_t kind;           /* QRSYM_ERR_TOO_LONG: the kind, level, version and mode */
    int32_t level;          /*   of the largest symbol tried (mode: the one whose unit */
    int32_t version;        /*   `given` and `capacity` count: digits, characters, */
    int32_t mode;           /*   bytes or Kanji characters) */
    int64_t given;          /* QRSYM_ERR_TOO_LONG: the data's length in that unit */
    int64_t capacity;       /*   and the most that fits: the longest leading part of
                               the data that the symbol tried holds (for automatic
                               mode found by trying); -1 where nothing fits */
    int64_t offset;         /* QRSYM_ERR_MODE_DATA: offset of the first byte the */
    int32_t value;          /*   mode cannot carry, and its value (0..255) */
    char message[200];      /* one English sentence naming the cause */
    int32_t reason;         /* QRSYM_REASON_*: the finer cause */
    int32_t first_version;  /* QRSYM_ERR_TOO_LONG: the smallest version tried (the
                               start of an automatic search) */
    int32_t before_escapes; /* QRSYM_ERR_TOO_LONG: non-zero when given and capacity
                               count the data as given, before tilde escapes (the
                               first check of a fixed version) */
    int32_t pair;           /* QRSYM_ERR_MODE_DATA in Kanji mode: the byte pair at
                               offset as high * 256 + low; -1 for a lone last byte */
    int64_t input_offset;   /* QRSYM_ERR_MODE_DATA: the same place in the data as
                               given (before tilde escapes); for an ECI escape that
                               splits a Kanji pair, the offset of its "~" */
} qrsym_error_details;

/* Finer causes (qrsym_error_details.reason). */
#define QRSYM_REASON_NONE 0
#define QRSYM_REASON_NOT_NUMERIC 1         /* the byte at offset is not a digit */
#define QRSYM_REASON_NOT_ALPHANUMERIC 2    /* not one of 0-9, A-Z, space, $ % * + - . / : */
#define QRSYM_REASON_NOT_KANJI 3           /* the pair at offset is no Kanji character */
#define QRSYM_REASON_HALF_KANJI 4          /* the data ends in half a pair */
#define QRSYM_REASON_ESCAPE_SPLITS_KANJI 5 /* an ECI escape splits the pair at offset */
#define QRSYM_REASON_DATA_LIMIT 6          /* more than the 7100 bytes an encode takes (a
                                              sequence: more than 16 symbols of the version
                                              and level hold) */
#define QRSYM_REASON_SEQUENCE_LIMIT 7      /* no split into at most 16 symbols fits */
#define QRSYM_REASON_SPLIT_SHORT 8         /* more symbols asked for than places to split */

/* A short English text for a QRSYM_ERR_* code (never NULL). */
QRSYM_API const char* QRSYM_CALL qrsym_error_message(int code);

/* Fills *details with size = sizeof *details and nothing to report (code
 * QRSYM_OK, empty message). NULL is ignored. */
QRSYM_API void QRSYM_CALL qrsym_error_details_init(qrsym_error_details* details);

/* The library's version, "MAJOR.MINOR.PATCH" (never NULL). */
QRSYM_API const char* QRSYM_CALL qrsym_version(void);

/* ---- Encoding ---------------------------------------------------------- */

typedef struct qrsym_symbol qrsym_symbol;

/* Encodes length bytes of data (any bytes, zero bytes included; data may be
 * NULL when length is 0). Returns QRSYM_OK and a new symbol in *out, or a
 * QRSYM_ERR_* code and *out NULL: QRSYM_ERR_ARGUMENT (options or out NULL,
 * data NULL with a length, options->size too small), QRSYM_ERR_OPTION,
 * QRSYM_ERR_UNSUPPORTED, QRSYM_ERR_TOO_LONG (also for more than the 7100
 * bytes one encode takes), QRSYM_ERR_MODE_DATA, QRSYM_ERR_GS1 (options->gs1
 * set and the data fails) or QRSYM_ERR_NO_MEMORY. The symbol is the
 * caller's: release it with qrsym_symbol_free. */
QRSYM_API int QRSYM_CALL qrsym_encode(const qrsym_options* options, const void* data, size_t length,
                                      qrsym_symbol** out);

/* qrsym_encode, and on failure fills *details (when not NULL). */
QRSYM_API int QRSYM_CALL qrsym_encode_detailed(const qrsym_options* options, const void* data,
                                               size_t length, qrsym_symbol** out,
                                               qrsym_error_details* details);

/* Structured Append: splits the data over a sequence of QR Code symbols that
 * share one parity (the XOR of all data bytes, after tilde escapes) and
 * returns them in order. symbols = 0: every symbol has options->version
 * (1..40) and the sequence is as short as it can be; symbols = 1..16: exactly
 * that many symbols, all of the smallest version that holds every piece (at
 * least options->version; exactly it when fixed_version is set). Each piece
 * is measured with the segmentation option that encodes it. The split never
 * cuts a Kanji pair (no ECI or ECI 20), a UTF-8 sequence under ECI 26, or a
 * tilde escape; an ECI in effect at a cut is repeated in the next symbol, and
 * QRSYM_ECI_AUTO is decided once for the whole message. The options'
 * sa_index, sa_total and sa_parity are not read. QR Code only
 * (QRSYM_ERR_UNSUPPORTED for other kinds). Failures: QRSYM_ERR_TOO_LONG with
 * reason QRSYM_REASON_SEQUENCE_LIMIT when no split into at most 16 symbols
 * fits; QRSYM_ERR_ARGUMENT for symbols outside 0..16, or with reason
 * QRSYM_REASON_SPLIT_SHORT when there are fewer places to split than symbols
 * asked for; the codes of qrsym_encode for the options and data. On success
 * out[0..*count-1] are the caller's (release each with qrsym_symbol_free); on
 * failure no symbol is returned and *count is 0. */
QRSYM_API int QRSYM_CALL qrsym_encode_sequence(const qrsym_options* options, const void* data,
                                               size_t length, int symbols, qrsym_symbol* out[16],
                                               int* count, qrsym_error_details* details);

/* Releases a symbol; NULL is ignored. */
QRSYM_API void QRSYM_CALL qrsym_symbol_free(qrsym_symbol* symbol);

/* ---- Reading a symbol -------------------------------------------------- */

/* Modules per row and per column (no quiet zone). */
QRSYM_API int QRSYM_CALL qrsym_symbol_width(const qrsym_symbol* symbol);
QRSYM_API int QRSYM_CALL qrsym_symbol_height(const qrsym_symbol* symbol);

/* width * height bytes, row by row from the top left: 1 dark, 0 light. Valid
 * until the symbol is released. */
QRSYM_API const uint8_t* QRSYM_CALL qrsym_symbol_modules(const qrsym_symbol* symbol);

/* 1 dark, 0 light; 0 outside the symbol. */
QRSYM_API int QRSYM_CALL qrsym_symbol_module(const qrsym_symbol* symbol, int x, int y);

/* The kind, version (as in qrsym_options.version), level and mask chosen. */
QRSYM_API int QRSYM_CALL qrsym_symbol_kind(const qrsym_symbol* symbol);
QRSYM_API int QRSYM_CALL qrsym_symbol_version(const qrsym_symbol* symbol);
QRSYM_API int QRSYM_CALL qrsym_symbol_level(const qrsym_symbol* symbol);
QRSYM_API int QRSYM_CALL qrsym_symbol_mask(const qrsym_symbol* symbol);

/* The bits of the symbol's data stream: used, every header (ECI, FNC1,
 * Structured Append) and segment included, terminator and padding not; and
 * the capacity, the data bits its version and level hold. 0 for NULL. */
QRSYM_API int QRSYM_CALL qrsym_symbol_data_bits(const qrsym_symbol* symbol);
QRSYM_API int QRSYM_CALL qrsym_symbol_capacity_bits(const qrsym_symbol* symbol);

/* One segment of the bit stream: the data segments in order, and an ECI
 * header where one was written (count = the designator). */
typedef struct qrsym_segment {
    int32_t mode;  /* QRSYM_MODE_NUMERIC..QRSYM_MODE_ECI */
    int32_t count; /* characters in the segment's count indicator */
} qrsym_segment;

/* Number of segments, and segment `index` into *segment (0 on success,
 * QRSYM_ERR_ARGUMENT outside 0..count-1). */
QRSYM_API int QRSYM_CALL qrsym_symbol_segment_count(const qrsym_symbol* symbol);
QRSYM_API int QRSYM_CALL qrsym_symbol_segment(const qrsym_symbol* symbol, int index,
                                              qrsym_segment* segment);

/* Height and width of rMQR version 1..32 (R7x43 .. R17x139); 0 when out of
 * range. qrsym_rmqr_version gives the version of a size, or 0. */
QRSYM_API int QRSYM_CALL qrsym_rmqr_size(int version, int* height, int* width);
QRSYM_API int QRSYM_CALL qrsym_rmqr_version(int height, int width);

/* ---- Pictures ---------------------------------------------------------- */

typedef struct qrsym_bmp_style {
    uint32_t size;       /* sizeof(qrsym_bmp_style); set by qrsym_bmp_style_init */
    int32_t module_size; /* pixels per module, 1..255. Default 3 */
    int32_t quiet_zone;  /* light modules around the symbol, 0..255. Default 4
                            (QR Code), the caller sets 2 for Micro QR and rMQR */
    uint32_t foreground; /* dark modules, 0xRRGGBB. Default 0x000000 */
    uint32_t background; /* light modules and quiet zone, 0xRRGGBB. Default 0xFFFFFF */
} qrsym_bmp_style;

QRSYM_API void QRSYM_CALL qrsym_bmp_style_init(qrsym_bmp_style* style);

/* Writes the symbol as a 24-bit BMP file, byte for byte what the fixed file
 * exports write for the same modules and a margin of quiet_zone * module_size
 * pixels. path is UTF-8 on every platform (on Windows it reaches the wide
 * file calls, so any name works). The file rules are those of the fixed
 * exports: a file the caller may not write is refused and left as it is; a
 * new name or a regular file is written under a temporary name and renamed
 * into place, so a failure leaves the earlier file as it was; where a rename
 * would change what the file is (other hard links, a mount point, a folder
 * that takes no new file) it is written in place; devices and pipes are
 * written directly. Returns QRSYM_OK, QRSYM_ERR_ARGUMENT (null symbol, style
 * or path, a style out of range, a picture above 4 GiB), QRSYM_ERR_NO_MEMORY
 * or QRSYM_ERR_IO (the file could not be written, also for want of memory
 * while writing it). */
QRSYM_API int QRSYM_CALL qrsym_write_bmp(const qrsym_symbol* symbol, const qrsym_bmp_style* style,
                                         const char* path);

/* The same BMP bytes in memory: *size receives the file's length; when buffer
 * is not NULL and capacity >= that length the bytes are written there
 * (buffer NULL: only the length). QRSYM_OK, QRSYM_ERR_ARGUMENT (buffer too
 * small, bad style; *size is still set for a buffer too small) or
 * QRSYM_ERR_NO_MEMORY. */
QRSYM_API int QRSYM_CALL qrsym_bmp_to_memory(const qrsym_symbol* symbol,
                                             const qrsym_bmp_style* style, void* buffer,
                                             size_t capacity, size_t* size);

/* ---- Drawing: every picture and text form ------------------------------ */

/* Formats (qrsym_draw, qrsym_draw_file, qrsym_format_get). */
#define QRSYM_FORMAT_BMP 0       /* 24-bit bottom-up BMP, the fixed file exports' bytes */
#define QRSYM_FORMAT_PNG 1       /* 1-bit grey or palette when opaque, else 8-bit RGBA */
#define QRSYM_FORMAT_SVG 2       /* one <path> of the dark modules, crisp edges */
#define QRSYM_FORMAT_EPS 3       /* encapsulated PostScript, one path of the dark modules */
#define QRSYM_FORMAT_UTF8 4      /* UTF-8 half blocks, two module rows a line */
#define QRSYM_FORMAT_ASCII 5     /* "##" per dark module, "  " per light one */
#define QRSYM_FORMAT_ANSI 6      /* two spaces a module in terminal background colours */
#define QRSYM_FORMAT_ANSI_UTF8 7 /* UTF-8 half blocks drawn black on white with colour
                                    codes, so that they read on dark terminals too */
#define QRSYM_FORMAT_ANSI256 8   /* two spaces a module in 256-colour terminal backgrounds:
                                    the style's colours as the nearest of the colour cube
                                    and grey ramp (black 16, white 231), alpha ignored */
#define QRSYM_FORMAT_XPM 9       /* X PixMap (XPM3): module_size pixels a module, one
                                    character a pixel, "None" for a colour of alpha 0 */
#define QRSYM_FORMAT_ANSI256_UTF8 10 /* UTF-8 half blocks in the style's colours as
                                        256-colour codes (as QRSYM_FORMAT_ANSI256) */
#define QRSYM_FORMAT_COUNT 11

/* What a format is (qrsym_format_get). */
typedef struct qrsym_format_info {
    uint32_t size;          /* sizeof(qrsym_format_info), set by the caller */
    const char* name;       /* "bmp", "png", "svg", "eps", "utf8", "ascii", "ansi",
                               "ansiutf8", "ansi256", "xpm", "ansi256utf8" */
    const char* extension;  /* ".bmp", ".png", ".svg", ".eps", ".xpm"; ".txt" for text */
    const char* media_type; /* "image/png", "text/plain; charset=utf-8", ... */
    int32_t text;           /* 1: text for a terminal; the symbols of a sequence go
                               one after another into one output. 0: a picture; a
                               sequence takes one file a symbol */
    int32_t vector;         /* 1: SVG and EPS (sizes need not be whole pixels) */
    int32_t built;          /* 1: this build draws it; 0: its library was left out
                               (the draw calls return QRSYM_ERR_NOT_BUILT) */
} qrsym_format_info;

/* Fills *info for format 0..QRSYM_FORMAT_COUNT-1: QRSYM_OK, or
 * QRSYM_ERR_ARGUMENT (info NULL or too small, format out of range). The
 * strings are static. */
QRSYM_API int QRSYM_CALL qrsym_format_get(int format, qrsym_format_info* info);

/* Units of qrsym_style.module_length. */
#define QRSYM_UNIT_PX 0 /* SVG user units (CSS pixels); EPS points */
#define QRSYM_UNIT_MM 1
#define QRSYM_UNIT_IN 2
#define QRSYM_UNIT_PT 3

#define QRSYM_QUIET_ZONE_DEFAULT (-1) /* 4 modules for QR Code, 2 for Micro QR and rMQR */

/* How a symbol is drawn. The picture is the symbol with quiet_zone light
 * modules on every side. Raster formats (BMP, PNG, pixel rows) draw
 * module_size pixels a module; vector formats (SVG, EPS) draw in the same
 * coordinates and give the picture a physical extent where one is asked
 * for; text forms draw one character cell (UTF-8: half a cell) a module. */
typedef struct qrsym_style {
    uint32_t size;          /* sizeof(qrsym_style); set by qrsym_style_init */
    int32_t quiet_zone;     /* light modules around the symbol, 0..255, or
                               QRSYM_QUIET_ZONE_DEFAULT (default) */
    int32_t module_size;    /* pixels a module, 1..255. Default 3 */
    uint32_t foreground;    /* dark modules, 0xRRGGBBAA. Default 0x000000FF */
    uint32_t background;    /* light modules and quiet zone, 0xRRGGBBAA (alpha 0:
                               transparent, where the format has alpha: PNG, SVG,
                               RGBA rows; EPS leaves a transparent background out
                               and draws every other colour opaque; BMP and text
                               ignore alpha). Default 0xFFFFFFFF */
    int32_t invert;         /* non-zero: the two colours change places over the
                               whole picture, quiet zone included (text: the light
                               modules are drawn; ANSI: black and white change
                               places). Default 0 */
    int32_t dpi;            /* 0, or 1..1000000 dots per inch, recorded where the
                               format has a field for it (PNG pHYs, BMP pixels per
                               metre); SVG and EPS without module_length or size_mm
                               then measure module_size / dpi inches a module.
                               Default 0 */
    double module_length;   /* SVG, EPS: one module's side in `unit` (> 0), not
                               rounded to pixels; 0 = none. Default 0 */
    int32_t unit;           /* QRSYM_UNIT_* of module_length. Default px */
    double size_mm;         /* the picture's longer side, quiet zone included, in
                               millimetres; 0 = none. SVG, EPS: exactly that. Raster
                               formats: module_size becomes the whole number of
                               pixels nearest to it at dpi (72 when dpi is 0, and
                               that dpi is recorded); QRSYM_ERR_OPTION when it is
                               outside 1..255. Overrides module_size and
                               module_length. Default 0 */
    int32_t svg_fragment;   /* SVG: non-zero leaves out the XML declaration, for an
                               <svg> element inlined in HTML. Default 0 */
    const void* logo_data;  /* a PNG or SVG file's bytes, drawn into the logo area the
                               symbol reserved (qrsym_options.logo_size): scaled to fit
                               its box keeping its proportions (raster: an area average
                               when it shrinks, bilinear when it grows; SVG: embedded,
                               so a vector logo stays vector), clipped to the disc for
                               a circle, the alignment patterns drawn over it. PNG and
                               BMP take a PNG logo of up to 4096 pixels a side (a larger
                               or unreadable one: QRSYM_ERR_OPTION), SVG takes either; other formats
                               and a symbol without a logo area: QRSYM_ERR_UNSUPPORTED
                               / QRSYM_ERR_OPTION. PNG output becomes 8-bit RGBA.
                               NULL = none (default); read during the call only */
    size_t logo_length;     /* bytes at logo_data */
    int32_t module_shape;   /* QRSYM_MODULE_*: how dark modules are drawn in PNG, BMP,
                               SVG and RGBA pixels. Default square */
    int32_t finder_shape;   /* QRSYM_FINDER_*: the three finder patterns. Default
                               square */
    uint32_t finder_colour; /* the finder patterns' dark colour, 0xRRGGBBAA; 0 = the
                               foreground (default). Shapes and finder colours are for
                               QR Code symbols, not with invert, and not in EPS, XPM
                               or text (QRSYM_ERR_UNSUPPORTED); they make PNG output
                               8-bit RGBA. Every shape reads in zxing-cpp and zbar
                               from a module size of 4 pixels, circular finders from
                               5 (raster formats refuse them below: SVG drawn at
                               fewer than 5 pixels a module loses zbar) */
    int32_t png_rgba;       /* PNG: non-zero writes 8-bit RGBA pixels (colour type 6)
                               whatever the colours; 0 chooses 1-bit grey or palette
                               for opaque colours. Default 0 */
} qrsym_style;

/* Module and finder shapes (qrsym_style.module_shape, .finder_shape). */
#define QRSYM_MODULE_SQUARE 0
#define QRSYM_MODULE_DOTS 1    /* a disc of 0.9 module */
#define QRSYM_MODULE_ROUNDED 2 /* corners rounded where no dark neighbour joins */
#define QRSYM_FINDER_SQUARE 0
#define QRSYM_FINDER_ROUNDED 1
#define QRSYM_FINDER_CIRCLE 2

/* Fills *style with the defaults above (size included). NULL is ignored. */
QRSYM_API void QRSYM_CALL qrsym_style_init(qrsym_style* style);

/* Where a style puts a symbol (qrsym_layout). */
typedef struct qrsym_layout_info {
    uint32_t size;        /* sizeof(qrsym_layout_info), set by the caller */
    int32_t quiet_zone;   /* modules, the default resolved */
    int32_t module_size;  /* pixels a module (raster formats; size_mm resolved; vector
                             formats: the style's; text forms: 1) */
    int32_t width;        /* pixels: (symbol width + 2 * quiet_zone) * module_size;
                             text forms: characters a line (UTF-8 forms one a module,
                             ASCII and ANSI two), not counting colour codes */
    int32_t height;       /* pixels: (symbol height + 2 * quiet_zone) * module_size;
                             text forms: lines */
    int32_t dpi;          /* the resolution recorded (raster) or measured by (vector
                             formats without module_length and size_mm), 0 = none */
    double width_mm;      /* the physical extent: of a vector picture as the file */
    double height_mm;     /*   states it, of a raster picture at its recorded dpi;
                             0 when the style asks for none (SVG px are CSS pixels
                             of 1/96 inch, EPS px are points) */
} qrsym_layout_info;

/* Works out the picture's layout for the format without drawing it.
 * QRSYM_OK; QRSYM_ERR_ARGUMENT (a NULL pointer, a record too small, format
 * out of range); QRSYM_ERR_OPTION with details field QRSYM_FIELD_STYLE and a
 * sentence naming the field (a style field out of range, a size_mm no
 * module size of 1..255 pixels reaches, a picture side above 2^31 - 1
 * pixels). details may be NULL. */
QRSYM_API int QRSYM_CALL qrsym_layout(const qrsym_symbol* symbol, const qrsym_style* style,
                                      int format, qrsym_layout_info* layout,
                                      qrsym_error_details* details);

/* Draws the symbol in the format into memory: *size receives the length in
 * bytes; when buffer is not NULL and capacity >= that length the bytes are
 * written there (buffer NULL: only the length, computed without drawing
 * where the format allows). Returns QRSYM_OK; QRSYM_ERR_ARGUMENT (a NULL
 * symbol, style or size, a buffer too small: *size is still set);
 * QRSYM_ERR_OPTION (as qrsym_layout); QRSYM_ERR_NOT_BUILT (the format's
 * library is not in this build); QRSYM_ERR_NO_MEMORY. After a buffer too
 * small its bytes are unspecified. Text forms end every line with "\n" and
 * hold no terminating zero. details may be NULL. */
QRSYM_API int QRSYM_CALL qrsym_draw(const qrsym_symbol* symbol, const qrsym_style* style,
                                    int format, void* buffer, size_t capacity, size_t* size,
                                    qrsym_error_details* details);

/* Draws the symbol in the format into the file at path (UTF-8 on every
 * platform), written by qrsym_write_file's rules. The codes of qrsym_draw
 * (QRSYM_ERR_ARGUMENT also for a NULL path), and QRSYM_ERR_IO when the file
 * could not be written (nothing is left behind but the earlier file). */
QRSYM_API int QRSYM_CALL qrsym_draw_file(const qrsym_symbol* symbol, const qrsym_style* style,
                                         int format, const char* path,
                                         qrsym_error_details* details);

/* Writes size bytes to the file at path (UTF-8 on every platform) with the
 * promises every file of the library keeps:
 *  - a file the caller may not write (read-only, another user's, as an
 *    ordinary open for writing decides it; on Windows any read-only file) is
 *    refused and left as it is;
 *  - a new name gets the bytes in a file with no name yet (Linux) or under a
 *    short random name beside it, and the name once complete; a regular file
 *    that a rename keeps what it is gets them under a short random name,
 *    renamed over it when complete: a failure leaves the earlier file as it
 *    was and no partial file; the replacement keeps the earlier file's owner
 *    and group where the process may give them and its permission bits,
 *    never set-user-ID, set-group-ID or sticky;
 *  - a file with other hard links, a mount point, a file whose owner a new
 *    file cannot be given, a file in a folder that takes no new file, is
 *    written in place, so that every link sees the new bytes;
 *  - devices and pipes (/dev/stdout, a FIFO) are written as they are;
 *  - a symbolic link, dangling or not, is written through: the file it
 *    names is written (created, as a new name is, for a dangling link) and
 *    the link stays.
 * A process killed while it writes (SIGKILL, a crash) may leave a temporary
 * file of a replacement behind; the library installs no signal handlers, so
 * a host that ends on signals blocks them around the call when it must not
 * leave one. size 0 writes an empty file (bytes may then be NULL).
 * Returns QRSYM_OK, QRSYM_ERR_ARGUMENT (path NULL, bytes NULL with a size) or
 * QRSYM_ERR_IO; after QRSYM_ERR_IO errno holds the system's reason on POSIX
 * hosts. */
QRSYM_API int QRSYM_CALL qrsym_write_file(const char* path, const void* bytes, size_t size);

/* ---- Drawing with the host's own graphics ------------------------------ */

/* A rectangle of dark modules, in modules, from the symbol's top-left module
 * (the quiet zone not counted). */
typedef struct qrsym_rect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
} qrsym_rect;

/* The dark modules as rectangles that cover each exactly once: the runs of
 * every row, with equal runs of consecutive rows merged into one rectangle.
 * *count receives the number of rectangles; when rects is not NULL and
 * capacity >= that number they are written there, top to bottom, left to
 * right by their top-left corner. QRSYM_OK; QRSYM_ERR_ARGUMENT (symbol or
 * count NULL, capacity too small: *count is still set); QRSYM_ERR_NO_MEMORY. */
QRSYM_API int QRSYM_CALL qrsym_symbol_rectangles(const qrsym_symbol* symbol, qrsym_rect* rects,
                                                 size_t capacity, size_t* count);

/* Pixel forms (qrsym_draw_pixels). */
#define QRSYM_PIXELS_BITS 0 /* 1 bit a pixel, most significant bit leftmost, each row
                               padded to whole bytes ((width + 7) / 8 bytes); 1 = a
                               pixel in the foreground colour */
#define QRSYM_PIXELS_RGBA 1 /* 4 bytes a pixel, R G B A, width * 4 bytes a row */

/* The raster picture's pixel rows, top row first, with the layout of
 * qrsym_layout (the width and height in pixels): the picture every raster
 * format draws, for a host that encodes or shows it itself. *size receives
 * the byte count; buffer and capacity as in qrsym_draw. The codes of
 * qrsym_draw (QRSYM_ERR_ARGUMENT also for an unknown pixel form). */
QRSYM_API int QRSYM_CALL qrsym_draw_pixels(const qrsym_symbol* symbol, const qrsym_style* style,
                                           int pixels, void* buffer, size_t capacity,
                                           size_t* size, qrsym_error_details* details);

/* ---- Logos: the error correction budget ------------------------------- */

/* A logo over a symbol destroys the modules it covers; the symbol still reads
 * while every Reed-Solomon block keeps its damaged codewords within the
 * errors it corrects. These calls work that out exactly from the symbol's
 * codeword placement and block structure (QR Code and rMQR; Micro QR,
 * whose single block leaves no room for a logo, gives
 * QRSYM_ERR_UNSUPPORTED). A region is never safe when it
 * covers a finder pattern, separator, timing pattern, format or version
 * information, or lies outside the symbol (the quiet zone). Alignment
 * patterns stay visible: a region that covers one is not safe, and a logo
 * area leaves them out, so that they show through the logo (zxing-cpp reads
 * symbols whose alignment patterns a logo hides, zbar loses many of them).
 * The promise holds for a logo drawn inside the area's box, the modules the
 * area clears drawn light and the symbol's other modules inside the box
 * drawn over the logo; it does not cover a logo drawn over the quiet zone or
 * the finder patterns, nor damage beyond what the margin keeps free. */

/* Shapes of a centred logo (qrsym_logo_request.shape). */
#define QRSYM_LOGO_RECTANGLE 0 /* default */
#define QRSYM_LOGO_CIRCLE 1

#define QRSYM_LOGO_MARGIN_DEFAULT 30 /* percent of each block's correctable count */

typedef struct qrsym_logo_request {
    uint32_t size;  /* sizeof(qrsym_logo_request); set by qrsym_logo_request_init */
    int32_t shape;  /* QRSYM_LOGO_*. Default rectangle */
    double aspect;  /* rectangle width / height, 0.01..100. Default 1 (a square) */
    int32_t margin; /* 0..100: the share in percent of each block's correctable
                       errors kept free for printing and camera damage; a block
                       of r takes r * (100 - margin) / 100 (rounded down) from the
                       logo. Default QRSYM_LOGO_MARGIN_DEFAULT */
    int32_t border; /* light modules cleared around the logo, 0..8, counted as
                       covered. Default 1 */
} qrsym_logo_request;

/* Fills *request with the defaults above (size included); NULL is ignored. */
QRSYM_API void QRSYM_CALL qrsym_logo_request_init(qrsym_logo_request* request);

/* A centred logo area: the logo's box of width x height modules from module
 * (x, y) of the symbol (the quiet zone not counted), both sides odd so that
 * the box sits on the symbol's centre module; a circle fills its square box.
 * The border modules around it are cleared too. */
typedef struct qrsym_logo_area {
    uint32_t size; /* sizeof(qrsym_logo_area), set by the caller */
    int32_t shape; /* QRSYM_LOGO_* */
    int32_t x;
    int32_t y;
    int32_t width; /* 0: not even a one-module logo fits */
    int32_t height;
    int32_t border; /* light modules around the box that are cleared */
    double share;   /* width / the symbol's width */
} qrsym_logo_area;

/* The largest centred area of the request's shape that is safe at its
 * margin in the symbol of kind, version and level (as qrsym_symbol_kind,
 * _version and _level give them; the data and mask do not matter): the
 * longer side grows two modules at a time while every block holds, and the
 * area one step larger does not. request NULL takes the defaults. Returns
 * QRSYM_OK (also when nothing fits: width 0); QRSYM_ERR_ARGUMENT (area NULL
 * or too small, a request field out of range); QRSYM_ERR_OPTION (version or
 * level out of range for the kind); QRSYM_ERR_UNSUPPORTED (Micro QR);
 * QRSYM_ERR_NO_MEMORY. */
QRSYM_API int QRSYM_CALL qrsym_logo_largest(int kind, int version, int level,
                                            const qrsym_logo_request* request,
                                            qrsym_logo_area* area);

/* The logo area the encode reserved (qrsym_options.logo_size) into *area:
 * QRSYM_OK with width 0 when none was asked for; QRSYM_ERR_ARGUMENT for a
 * NULL pointer or an area record too small. */
QRSYM_API int QRSYM_CALL qrsym_symbol_logo(const qrsym_symbol* symbol, qrsym_logo_area* area);

/* Marks the modules an area clears (the shape, every module it reaches in
 * part, and its border, but not the alignment patterns, which stay drawn) as
 * 1 in covered, width * height bytes row by row (the other bytes are left as
 * they are), for a symbol of kind and version. To draw a logo: the marked
 * modules light, the logo over its box, then the symbol's unmarked modules
 * inside the box over the logo.
 * Returns QRSYM_OK; QRSYM_ERR_ARGUMENT (a NULL pointer, capacity below
 * width * height, an area record too small or an area that reaches beyond
 * the symbol); QRSYM_ERR_OPTION; QRSYM_ERR_UNSUPPORTED. */
QRSYM_API int QRSYM_CALL qrsym_logo_mask(int kind, int version, const qrsym_logo_area* area,
                                         uint8_t* covered, size_t capacity);

/* One Reed-Solomon block under a region (qrsym_budget_check). */
typedef struct qrsym_budget_block {
    int32_t touched;     /* codewords of the block with a covered module */
    int32_t correctable; /* errors the block corrects (less where misdecode
                            protection keeps some EC codewords back) */
    int32_t allowed;     /* correctable less the margin kept free */
    int32_t holds;       /* 1: touched <= allowed */
} qrsym_budget_block;

typedef struct qrsym_budget {
    uint32_t size;             /* sizeof(qrsym_budget), set by the caller */
    int32_t holds;             /* 1: the region is safe at the margin */
    int32_t blocks;            /* the symbol's blocks (entries of the block list) */
    int32_t protected_covered; /* finder, separator, timing, format and version
                                  modules covered: any makes the region unsafe */
    int32_t alignment_covered; /* alignment pattern modules covered (allowed) */
    int32_t least_reserve;     /* the smallest allowed - touched over the blocks
                                  (negative: a block is over) */
} qrsym_budget;

/* Checks a region: covered holds width * height bytes row by row (non-zero:
 * the module is covered) for the symbol of kind, version and level; margin
 * 0..100 as in qrsym_logo_request. Fills *budget, and blocks[0 ..
 * min(capacity, budget->blocks) - 1] in the order the symbol's block table
 * lists them (blocks may be NULL with capacity 0). Returns QRSYM_OK whether
 * or not the region holds; QRSYM_ERR_ARGUMENT (covered or budget NULL, a
 * record too small, margin out of range); QRSYM_ERR_OPTION;
 * QRSYM_ERR_UNSUPPORTED; QRSYM_ERR_NO_MEMORY. */
QRSYM_API int QRSYM_CALL qrsym_budget_check(int kind, int version, int level,
                                            const uint8_t* covered, int margin,
                                            qrsym_budget* budget, qrsym_budget_block* blocks,
                                            size_t capacity);

/* ---- Function types, for hosts that load the library at run time ------- */

typedef void(QRSYM_CALL* qrsym_options_init_fn)(qrsym_options*);
typedef const char*(QRSYM_CALL* qrsym_error_message_fn)(int);
typedef int(QRSYM_CALL* qrsym_encode_fn)(const qrsym_options*, const void*, size_t, qrsym_symbol**);
typedef int(QRSYM_CALL* qrsym_encode_detailed_fn)(const qrsym_options*, const void*, size_t,
                                                  qrsym_symbol**, qrsym_error_details*);
typedef int(QRSYM_CALL* qrsym_encode_sequence_fn)(const qrsym_options*, const void*, size_t, int,
                                                  qrsym_symbol* [16], int*, qrsym_error_details*);
typedef void(QRSYM_CALL* qrsym_symbol_free_fn)(qrsym_symbol*);
typedef int(QRSYM_CALL* qrsym_symbol_int_fn)(const qrsym_symbol*); /* width, height, kind,
                                                                      version, level, mask,
                                                                      segment_count,
                                                                      data_bits,
                                                                      capacity_bits */
typedef const uint8_t*(QRSYM_CALL* qrsym_symbol_modules_fn)(const qrsym_symbol*);
typedef int(QRSYM_CALL* qrsym_symbol_module_fn)(const qrsym_symbol*, int, int);
typedef int(QRSYM_CALL* qrsym_symbol_segment_fn)(const qrsym_symbol*, int, qrsym_segment*);
typedef int(QRSYM_CALL* qrsym_rmqr_size_fn)(int, int*, int*);
typedef int(QRSYM_CALL* qrsym_rmqr_version_fn)(int, int);
typedef void(QRSYM_CALL* qrsym_bmp_style_init_fn)(qrsym_bmp_style*);
typedef int(QRSYM_CALL* qrsym_write_bmp_fn)(const qrsym_symbol*, const qrsym_bmp_style*,
                                            const char*);
typedef int(QRSYM_CALL* qrsym_bmp_to_memory_fn)(const qrsym_symbol*, const qrsym_bmp_style*, void*,
                                                size_t, size_t*);
typedef void(QRSYM_CALL* qrsym_error_details_init_fn)(qrsym_error_details*);
typedef const char*(QRSYM_CALL* qrsym_version_fn)(void);
typedef int(QRSYM_CALL* qrsym_format_get_fn)(int, qrsym_format_info*);
typedef void(QRSYM_CALL* qrsym_style_init_fn)(qrsym_style*);
typedef int(QRSYM_CALL* qrsym_layout_fn)(const qrsym_symbol*, const qrsym_style*, int,
                                         qrsym_layout_info*, qrsym_error_details*);
typedef int(QRSYM_CALL* qrsym_draw_fn)(const qrsym_symbol*, const qrsym_style*, int, void*, size_t,
                                       size_t*, qrsym_error_details*);
typedef int(QRSYM_CALL* qrsym_draw_file_fn)(const qrsym_symbol*, const qrsym_style*, int,
                                            const char*, qrsym_error_details*);
typedef int(QRSYM_CALL* qrsym_write_file_fn)(const char*, const void*, size_t);
typedef int(QRSYM_CALL* qrsym_symbol_rectangles_fn)(const qrsym_symbol*, qrsym_rect*, size_t,
                                                    size_t*);
typedef int(QRSYM_CALL* qrsym_draw_pixels_fn)(const qrsym_symbol*, const qrsym_style*, int, void*,
                                              size_t, size_t*, qrsym_error_details*);

typedef void(QRSYM_CALL* qrsym_logo_request_init_fn)(qrsym_logo_request*);
typedef int(QRSYM_CALL* qrsym_logo_largest_fn)(int, int, int, const qrsym_logo_request*,
                                               qrsym_logo_area*);
typedef int(QRSYM_CALL* qrsym_symbol_logo_fn)(const qrsym_symbol*, qrsym_logo_area*);
typedef int(QRSYM_CALL* qrsym_logo_mask_fn)(int, int, const qrsym_logo_area*, uint8_t*, size_t);
typedef int(QRSYM_CALL* qrsym_budget_check_fn)(int, int, int, const uint8_t*, int, qrsym_budget*,
                                               qrsym_budget_block*, size_t);

#ifdef __cplusplus
}
#endif

#endif /* QRSYM_QRSYM_H */
