/*
 * qrsym GDI layer for hosts without the Windows graphics device interface.
 *
 * On Windows the library draws with the platform's own GDI (<windows.h>);
 * everywhere else it carries this small stand-in, which keeps the Win32
 * names, types and meanings of the calls the library makes, plus GetPixel
 * so that a host can read the bitmaps it is handed.
 *
 * Handles are checked: a call given an unknown or already deleted handle
 * fails with its Win32 failure result (0, NULL or CLR_INVALID) and never
 * touches freed memory. At most 65535 contexts and bitmaps are alive at one
 * time; past that the calls that make one return NULL. The layer is not
 * thread-safe, like the library.
 *
 * Bitmaps:
 *  - CreateCompatibleBitmap makes a 32-bit-per-pixel bitmap (colours exact);
 *  - CreateDIBSection makes a 24-bit bottom-up DIB whose rows are padded to
 *    a multiple of 4 bytes (the BMP pixel layout);
 *  - a bitmap with a side of 0 or less, or with more than
 *    QRSYM_GDI_MAX_PIXELS pixels (16384 x 16384), or that cannot be
 *    allocated, is not made: the call returns NULL.
 *
 * Compiles as C99 and as C++.
 */
#ifndef QRSYM_GDI_H
#define QRSYM_GDI_H

#ifdef _WIN32
#include <windows.h>
#else

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define QRSYM_GDI_API __attribute__((visibility("default")))
#else
#define QRSYM_GDI_API
#endif

#ifndef WINAPI
#define WINAPI
#endif

/* Largest number of pixels one bitmap may have: 2^28 (16384 x 16384). */
#define QRSYM_GDI_MAX_PIXELS (1L << 28)

typedef int32_t LONG;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int BOOL;
typedef void* LPVOID;
typedef void* HANDLE;
typedef DWORD COLORREF;
typedef wchar_t WCHAR;
typedef const WCHAR* LPCWSTR;

typedef struct HDC__* HDC;
typedef struct HBITMAP__* HBITMAP;
typedef struct HWND__* HWND;
typedef void* HGDIOBJ;
typedef struct _devicemodeW DEVMODEW;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO;

#define DIB_RGB_COLORS 0
#define BI_RGB 0L
#define SRCCOPY ((DWORD)0x00CC0020)
#define CLR_INVALID ((COLORREF)0xFFFFFFFF)
#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c)&0xFF))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xFF))

/* Screen device context (hwnd must be NULL); give it back with ReleaseDC. */
QRSYM_GDI_API HDC WINAPI GetDC(HWND hwnd);
/* 1 when the screen context was given back, 0 for any other handle. */
QRSYM_GDI_API int WINAPI ReleaseDC(HWND hwnd, HDC hdc);
/* A memory context compatible with hdc (NULL: the screen); NULL on failure.
 * It starts out holding a shared 1 x 1 monochrome default bitmap, which the
 * first SelectObject hands back. */
QRSYM_GDI_API HDC WINAPI CreateCompatibleDC(HDC hdc);
/* A 32-bit bitmap of cx x cy pixels, all black, whatever kind of context hdc
 * is; NULL on failure. */
QRSYM_GDI_API HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
/* A display context for the driver "DISPLAY"; NULL for any other driver. */
QRSYM_GDI_API HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port,
                                   const DEVMODEW* mode);
/* A 24-bit bottom-up DIB section (BI_RGB, positive height), all zero; *bits
 * receives its pixel array (NULL on failure). Any other format, a palette
 * usage, a file mapping, a bad size or an invalid non-NULL hdc gives NULL. */
QRSYM_GDI_API HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage,
                                              void** bits, HANDLE section, DWORD offset);
/* Selects a bitmap into a memory context and returns the one it held before;
 * NULL when either handle is invalid, hdc is not a memory context or the
 * bitmap is selected into another context. */
QRSYM_GDI_API HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ obj);
/* Sets one pixel of the selected bitmap (the colour's top byte is ignored);
 * returns the colour set, or CLR_INVALID when the context or the position is
 * invalid. */
QRSYM_GDI_API COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
/* The colour of one pixel of the selected bitmap, or CLR_INVALID. */
QRSYM_GDI_API COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
/* Fills a BITMAP record for a bitmap handle; returns the bytes written, or 0
 * when the handle is not a bitmap or size is smaller than sizeof(BITMAP).
 * With out NULL it returns sizeof(BITMAP), the room needed. bmBits is the
 * pixel array of a DIB section and NULL for other bitmaps. */
QRSYM_GDI_API int WINAPI GetObjectW(HANDLE h, int size, LPVOID out);
/* Copies a rectangle between the bitmaps selected into two memory contexts,
 * converting the pixel format and clipped to both bitmaps (an empty or
 * negative extent copies nothing); only SRCCOPY is supported. */
QRSYM_GDI_API BOOL WINAPI BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int x1, int y1,
                                 DWORD rop);
/* Deletes a context made by CreateCompatibleDC or CreateDCW; the bitmap it
 * held stays alive and is selected nowhere. The screen context from GetDC is
 * given back with ReleaseDC instead (DeleteDC refuses it). */
QRSYM_GDI_API BOOL WINAPI DeleteDC(HDC hdc);
/* Deletes a bitmap that is selected into no context; its handle becomes
 * invalid. A bitmap still selected into a context is refused (0), as in Win32;
 * the shared default bitmap is left alone (1). */
QRSYM_GDI_API BOOL WINAPI DeleteObject(HGDIOBJ obj);

#ifdef __cplusplus
}
#endif

#endif /* _WIN32 */
#endif /* QRSYM_GDI_H */
