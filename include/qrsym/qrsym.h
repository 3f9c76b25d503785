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
 * Compiles as C99 and as C++.
 */
#ifndef QRSYM_QRSYM_H
#define QRSYM_QRSYM_H

#include <stddef.h>
#include <stdint.h>

#include "qrsym/workspace.h" /* QRSYM_API, QRSYM_CALL */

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
#define QRSYM_LEVEL_L 0 /* default */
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
                                       rMQR: M and H only. Default L */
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
} qrsym_options;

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
#define QRSYM_REASON_DATA_LIMIT 6          /* more than the 7100 bytes an encode takes */
#define QRSYM_REASON_SEQUENCE_LIMIT 7      /* no split into at most 16 symbols fits */
#define QRSYM_REASON_SPLIT_SHORT 8         /* more symbols asked for than places to split */

/* A short English text for a QRSYM_ERR_* code (never NULL). */
QRSYM_API const char* QRSYM_CALL qrsym_error_message(int code);

/* ---- Encoding ---------------------------------------------------------- */

typedef struct qrsym_symbol qrsym_symbol;

/* Encodes length bytes of data (any bytes, zero bytes included; data may be
 * NULL when length is 0). Returns QRSYM_OK and a new symbol in *out, or a
 * QRSYM_ERR_* code and *out NULL: QRSYM_ERR_ARGUMENT (options or out NULL,
 * data NULL with a length, options->size too small), QRSYM_ERR_OPTION,
 * QRSYM_ERR_UNSUPPORTED, QRSYM_ERR_TOO_LONG (also for more than the 7100
 * bytes one encode takes), QRSYM_ERR_MODE_DATA or QRSYM_ERR_NO_MEMORY. The
 * symbol is the caller's: release it with qrsym_symbol_free. */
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
                                                                      segment_count */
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

#ifdef __cplusplus
}
#endif

#endif /* QRSYM_QRSYM_H */
