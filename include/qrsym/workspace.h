/*
 * qrsym: QR Code and Micro QR symbol encoder, C interface.
 *
 * A host fills one WorkSpace record (InitWorkSpace gives the defaults), sets
 * the data and the settings it needs and calls one encode export. The result
 * is a bitmap handle, or a 24-bit BMP file at a path the host names.
 *
 * The defaults alone make no QR Code symbol: they leave nVersion -1 with
 * bAutoVersion 0, which names no version, so the QR Code exports fail. Set
 * bAutoVersion (the smallest version that holds the data) or a version 1..40
 * in nVersion. (Micro QR takes nVersion -1 as "automatic".)
 *
 * Bitmaps: a bitmap a bitmap export returns is held by the library; the host
 * may select, draw and copy it but does not delete it while it is held. It is
 * held until FreeWorkSpace or the next Micro QR export (which delete it), or
 * until the next QR Code export whose encode succeeds (file exports included):
 * from then on it is the host's, which deletes it with DeleteObject. The file
 * exports and Encode2File hold nothing afterwards.
 *
 * The record layout is part of the binary interface: 7152 bytes,
 * little-endian, natural alignment, with the field offsets given below.
 *
 * Threads: the library is NOT re-entrant and takes no locks. It keeps
 * process-wide state (the held bitmap, its work buffers and, on hosts without
 * a platform GDI, the handle table of the GDI layer in qrsym/gdi.h), so:
 *  - calls into it must never overlap, from one thread or several (a signal
 *    handler included); on hosts without a platform GDI the functions of
 *    qrsym/gdi.h (GetPixel, DeleteObject, ...) count as calls too;
 *  - a host that encodes from several threads serialises the calls itself,
 *    one lock around every call; any thread may make a call, as no state
 *    belongs to a thread;
 *  - the held bitmap is shared by all callers: the next Micro QR export or
 *    FreeWorkSpace, from whichever thread, deletes it, so a thread that uses
 *    the returned bitmap keeps the lock until it has drawn or copied it;
 *  - separate WorkSpace records do not make overlapping calls safe.
 * Overlapping calls may produce wrong symbols, delete a bitmap still in use
 * or crash the host.
 *
 * BMP files (the three file exports) are written as an ordinary open for
 * writing would allow, no more: a file the caller may not write (read-only,
 * another user's) is refused with 0 and left untouched, and a device or pipe
 * is written as it is. A new file, or a regular file that a rename keeps what
 * it is, is written under a short random name in the same folder and renamed
 * over the path once complete, so a failure leaves the earlier file as it was
 * and no partial file. On POSIX hosts the replacement keeps the earlier
 * file's owner, group and permission bits, without set-user-ID, set-group-ID
 * and sticky (extended attributes and access lists are not carried); on
 * Windows it takes the folder's default security. A file with other hard
 * links, a mount point, a file whose owner or group a new file cannot be
 * given, or one in a folder that takes no new file (or, on Windows, that
 * cannot be replaced while in use), is truncated and written in place
 * instead: a failure there is still reported (0), but may leave the file
 * short. A link is written through to the file it names.
 *
 * Compiles as C99 and as C++.
 */
#ifndef QRSYM_WORKSPACE_H
#define QRSYM_WORKSPACE_H

#include <stdint.h>

#include "qrsym/export.h" /* QRSYM_API, QRSYM_CALL */
#include "qrsym/gdi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Largest number of data bytes szData carries. */
#define QRSYM_MAX_DATA 7100

typedef struct WorkSpace {
    int32_t nVersion;          /*    0  QR: version 1..40, or where the automatic
                                         search starts; Micro QR: 1..4 = M1..M4,
                                         anything else = automatic. Default -1 */
    int32_t nEcLevel;          /*    4  0 = L, 1 = M, 2 = Q, 3 = H. Default 0 */
    int32_t nMode;             /*    8  0 = alphanumeric, 1 = byte, 2 = numeric,
                                         3 = Kanji, 4 = automatic. Default 4 */
    int32_t nEci;              /*   12  ECI number 0..999999; negative = none (QR) */
    int32_t nFnc1;             /*   16  0 none, 1 first, 2 second position (QR) */
    int32_t nSaIndex;          /*   20  Structured Append position 1..16 (QR) */
    int32_t nSaTotal;          /*   24  Structured Append total 1..16 (QR) */
    int32_t nAppIndicator;     /*   28  FNC1 second position indicator, low 8 bits */
    uint8_t bStructuredAppend; /*   32  non-zero: Structured Append header (QR) */
    uint8_t bTilde;            /*   33  non-zero: tilde escapes in the data (QR) */
    uint8_t bAutoVersion;      /*   34  non-zero: smallest QR version that fits;
                                         0 needs nVersion 1..40 (QR) */
    char szData[7101];         /*   35  data, at most 7100 bytes, then a zero byte */
    int32_t nDataLength;       /* 7136  QR: data bytes (0 = up to the zero byte) */
    uint8_t nMargin;           /* 7140  quiet margin in pixels. Default 10 */
    uint8_t nModuleSize;       /* 7141  module side in pixels. Default 3 */
    uint8_t abReserved[2];     /* 7142  padding, not used */
    COLORREF crBackground;     /* 7144  light modules and margin. Default white */
    COLORREF crForeground;     /* 7148  dark modules. Default black */
} WorkSpace;

/* With FNC1 (nFnc1 1 or 2) readers take a single '%' of an alphanumeric
 * segment as the field separator (GS). A '%' in szData is data: it is written
 * as "%%" there (two characters of the capacity) and reads back as '%'. A
 * separator is the byte 0x1D in szData (automatic or byte mode). */

/* Fills ws with the defaults: every byte 0, then nVersion -1, nMode 4,
 * nEci -1, nMargin 10, nModuleSize 3, crBackground 0x00FFFFFF.
 * For a QR Code symbol set bAutoVersion or nVersion as well: with these
 * defaults alone (nVersion -1, bAutoVersion 0) the QR Code exports fail. */
QRSYM_API void QRSYM_CALL InitWorkSpace(WorkSpace* ws);

/* Deletes the bitmap the library holds (and a drawing context, if any).
 * Always returns 0; safe to call at any time, any number of times. */
QRSYM_API int QRSYM_CALL FreeWorkSpace(void);

/* Encodes a QR Code symbol and draws it into a new bitmap, which the library
 * holds until FreeWorkSpace, the next Micro QR export or the next successful
 * QR Code export (which leaves the previous bitmap to the host).
 * Returns NULL on failure; the WorkSpace is only read. A failed encode leaves
 * the held bitmap held; once the encode succeeds, the previous bitmap is the
 * host's even when drawing the new one fails (NULL, nothing held then). */
QRSYM_API HBITMAP QRSYM_CALL QRCodeEncode2Bitmap(const WorkSpace* ws);

/* QRCodeEncode2Bitmap, then writes the bitmap as a 24-bit BMP file (see
 * "BMP files" above) and deletes it, whether the file was written or not:
 * the host is never handed it, and nothing is held afterwards. As with
 * QRCodeEncode2Bitmap, a bitmap held from an earlier QRCodeEncode2Bitmap
 * becomes the host's once the encode succeeds (the host deletes it).
 * Returns 1 when the file was written, 0 otherwise. */
QRSYM_API int QRSYM_CALL QRCodeEncode2File(const WorkSpace* ws, const char* path);

/* Encodes a Micro QR symbol (M1..M4) from szData up to its first zero byte.
 * Deletes the bitmap held before, whatever the outcome. NULL on failure. */
QRSYM_API HBITMAP QRSYM_CALL MicroQREncode2Bitmap(const WorkSpace* ws);

/* MicroQREncode2Bitmap (which deletes the bitmap held before), then writes
 * the bitmap as a 24-bit BMP file and deletes it, whether the file was
 * written or not: nothing is held afterwards.
 * Returns 1 when the file was written, 0 otherwise. */
QRSYM_API int QRSYM_CALL MicroQREncode2File(const WorkSpace* ws, const char* path);

/* One-call QR Code encode of a zero-terminated text (at most 7100 bytes) with
 * automatic mode and version to a BMP file; keeps no bitmap afterwards.
 * Returns 1 when the file was written, 0 otherwise. */
QRSYM_API int QRSYM_CALL Encode2File(const char* data, int ecLevel, int margin, int moduleSize,
                                     const char* path);

/* Function types of the exports, for hosts that load the library at run time
 * (GetProcAddress, dlsym). */
typedef void(QRSYM_CALL* InitWorkSpaceFn)(WorkSpace*);
typedef int(QRSYM_CALL* FreeWorkSpaceFn)(void);
typedef HBITMAP(QRSYM_CALL* QRCodeEncode2BitmapFn)(const WorkSpace*);
typedef int(QRSYM_CALL* QRCodeEncode2FileFn)(const WorkSpace*, const char*);
typedef HBITMAP(QRSYM_CALL* MicroQREncode2BitmapFn)(const WorkSpace*);
typedef int(QRSYM_CALL* MicroQREncode2FileFn)(const WorkSpace*, const char*);
typedef int(QRSYM_CALL* Encode2FileFn)(const char*, int, int, int, const char*);

#ifdef __cplusplus
}
#endif

#endif /* QRSYM_WORKSPACE_H */
