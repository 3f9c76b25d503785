// The library's own GDI for hosts without one: device contexts and bitmaps
// behind checked handles, under the Win32 names and meanings.
//
// Every object lives in a slot of one handle table. A handle carries the slot
// index and the slot's generation, which changes whenever the slot is freed,
// so an unknown, deleted or reused handle is recognised in O(1) and refused
// without touching any memory it once named.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/allocation.h"
#include "base/processor_features.h"
#include "qrsym/gdi.h"
#include "render/gdi_fill.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace qrsym {
namespace {

enum class Kind : uint8_t { Free, ScreenDC, DisplayDC, MemoryDC, Bitmap };

// Pixel formats. Rgb32 keeps one COLORREF per pixel, rows top-down, so that
// SetPixel and GetPixel are a single store or load. Dib24 is the BMP layout:
// rows bottom-up, blue-green-red bytes, each row padded to 4 bytes. Mono1 is
// only used by the 1 x 1 default bitmap of a fresh memory context.
enum class Format : uint8_t { Mono1, Rgb32, Dib24 };

struct Slot {
    uint32_t generation;
    Kind kind;
    Format format;
    int32_t width;
    int32_t height;
    int32_t stride;  // bytes per row
    uint8_t* pixels;
    uint32_t selectedInto;  // bitmap: memory context slot + 1, 0 when selected nowhere
    uint32_t bitmap;        // memory context: slot of the bitmap it holds
    uint32_t nextFree;      // free slot: next free slot + 1, 0 at the end
};

constexpr unsigned kIndexBits = 16;
constexpr uintptr_t kIndexMask = (uintptr_t(1) << kIndexBits) - 1;
constexpr uint32_t kMaxSlots = uint32_t(kIndexMask);  // index + 1 must fit the index bits
constexpr uint32_t kGenerationMask = sizeof(uintptr_t) >= 8 ? 0xFFFFFFFFu : 0xFFFFu;
constexpr uint32_t kInitialSlots = 64;
constexpr uint32_t kStockBitmap = 0;  // slot of the shared default bitmap, never freed

uint8_t g_stockPixel[2] = {0, 0};
Slot g_initialSlots[kInitialSlots] = {
    {1, Kind::Bitmap, Format::Mono1, 1, 1, 2, g_stockPixel, 0, 0, 0},
};
Slot* g_slots = g_initialSlots;
uint32_t g_capacity = kInitialSlots;
uint32_t g_used = 1;      // slots ever handed out (high-water mark)
uint32_t g_freeHead = 0;  // first free slot + 1
long g_liveObjects = 0;   // contexts and bitmaps made and not yet released

void* Encode(uint32_t index) {
    return reinterpret_cast<void*>((uintptr_t(g_slots[index].generation) << kIndexBits) |
                                   (index + 1));
}

// The slot a handle names, or nullptr when it names no live object.
inline Slot* Lookup(const void* handle, uint32_t* indexOut = nullptr) {
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    uint32_t index = uint32_t(value & kIndexMask) - 1;  // 0 wraps to a huge index
    if (index >= g_used) return nullptr;
    Slot* slot = &g_slots[index];
    if (slot->kind == Kind::Free || (value >> kIndexBits) != slot->generation) return nullptr;
    if (indexOut != nullptr) *indexOut = index;
    return slot;
}

inline Slot* LookupKind(const void* handle, Kind kind, uint32_t* indexOut = nullptr) {
    Slot* slot = Lookup(handle, indexOut);
    return slot != nullptr && slot->kind == kind ? slot : nullptr;
}

inline bool IsContext(const Slot* slot) {
    return slot->kind == Kind::ScreenDC || slot->kind == Kind::DisplayDC ||
           slot->kind == Kind::MemoryDC;
}

bool GrowTable() {
    if (g_capacity >= kMaxSlots) return false;
    uint32_t capacity = std::min<uint32_t>(g_capacity * 2, kMaxSlots);
    auto* slots = static_cast<Slot*>(AllocateZeroed(capacity, sizeof(Slot)));
    if (slots == nullptr) return false;
    std::memcpy(slots, g_slots, sizeof(Slot) * g_capacity);
    if (g_slots != g_initialSlots) ReleaseBlock(g_slots);
    g_slots = slots;
    g_capacity = capacity;
    return true;
}

// A fresh slot of the given kind (other fields zero), or false when the table
// is full. May move the table: no Slot pointer survives this call.
bool NewSlot(Kind kind, uint32_t* indexOut) {
    uint32_t index;
    if (g_freeHead != 0) {
        index = g_freeHead - 1;
        g_freeHead = g_slots[index].nextFree;
    } else {
        if (g_used == g_capacity && !GrowTable()) return false;
        index = g_used++;
        g_slots[index].generation = 1;
    }
    Slot& slot = g_slots[index];
    uint32_t generation = slot.generation;
    slot = Slot{};
    slot.generation = generation;
    slot.kind = kind;
    *indexOut = index;
    ++g_liveObjects;
    return true;
}

void FreeSlot(uint32_t index) {
    --g_liveObjects;
    Slot& slot = g_slots[index];
    uint32_t generation = (slot.generation + 1) & kGenerationMask;
    slot = Slot{};
    slot.generation = generation == 0 ? 1 : generation;
    slot.nextFree = g_freeHead;
    g_freeHead = index + 1;
}

void* NewContext(Kind kind) {
    uint32_t index;
    if (!NewSlot(kind, &index)) return nullptr;
    g_slots[index].bitmap = kStockBitmap;
    return Encode(index);
}

// A bitmap of width x height in the format, pixels zero (black); null when a
// side is not positive, the pixel count is above the limit or memory runs out.
HBITMAP NewBitmap(Format format, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    if (int64_t(width) * height > int64_t(QRSYM_GDI_MAX_PIXELS)) return nullptr;
    int32_t stride = format == Format::Rgb32 ? width * 4 : (width * 3 + 3) & ~3;
    auto* pixels = static_cast<uint8_t*>(AllocateZeroed(size_t(stride), size_t(height)));
    if (pixels == nullptr) return nullptr;
    uint32_t index;
    if (!NewSlot(Kind::Bitmap, &index)) {
        ReleaseBlock(pixels);
        return nullptr;
    }
    Slot& slot = g_slots[index];
    slot.format = format;
    slot.width = width;
    slot.height = height;
    slot.stride = stride;
    slot.pixels = pixels;
    return static_cast<HBITMAP>(Encode(index));
}

inline uint8_t* Dib24Pixel(const Slot& bm, int x, int y) {
    return bm.pixels + size_t(bm.height - 1 - y) * size_t(bm.stride) + size_t(x) * 3;
}

inline uint32_t* Rgb32Row(const Slot& bm, int y) {
    return reinterpret_cast<uint32_t*>(bm.pixels) + size_t(y) * size_t(bm.width);
}

// Stores a colour (top byte ignored) as the format holds it; returns what was
// stored. x and y are inside the bitmap.
inline COLORREF WritePixel(const Slot& bm, int x, int y, COLORREF color) {
    color &= 0x00FFFFFF;
    switch (bm.format) {
        case Format::Rgb32:
            Rgb32Row(bm, y)[x] = color;
            return color;
        case Format::Dib24: {
            uint8_t* p = Dib24Pixel(bm, x, y);
            p[0] = GetBValue(color);
            p[1] = GetGValue(color);
            p[2] = GetRValue(color);
            return color;
        }
        case Format::Mono1: {
            // Nearest of black and white.
            bool white = unsigned(GetRValue(color)) + GetGValue(color) + GetBValue(color) >= 384;
            bm.pixels[0] = white ? 1 : 0;
            return white ? RGB(255, 255, 255) : RGB(0, 0, 0);
        }
    }
    return CLR_INVALID;
}

inline COLORREF ReadPixel(const Slot& bm, int x, int y) {
    switch (bm.format) {
        case Format::Rgb32:
            return Rgb32Row(bm, y)[x];
        case Format::Dib24: {
            const uint8_t* p = Dib24Pixel(bm, x, y);
            return RGB(p[2], p[1], p[0]);
        }
        case Format::Mono1:
            return bm.pixels[0] != 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    }
    return CLR_INVALID;
}

// The bitmap held by a live memory context, or nullptr.
inline Slot* SelectedBitmap(HDC hdc) {
    Slot* dc = LookupKind(hdc, Kind::MemoryDC);
    return dc != nullptr ? &g_slots[dc->bitmap] : nullptr;
}

// Converts w pixels of COLORREF to blue, green, red bytes.
void Rgb32ToDib24Bytes(const uint32_t* in, uint8_t* out, int w) {
    for (int i = 0; i < w; ++i, out += 3) {
        COLORREF c = in[i];
        out[0] = GetBValue(c);
        out[1] = GetGValue(c);
        out[2] = GetRValue(c);
    }
}

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define QRSYM_SHUFFLE_DISPATCH 1
// Four pixels per byte shuffle where the processor has one (checked once):
// a BMP file of a large symbol is mostly this conversion. Each 16-byte store
// carries 4 bytes past the 12 of its pixels, which the next store or the
// byte-wise tail overwrites; the last stores stay inside the row.
__attribute__((target("ssse3"))) void Rgb32ToDib24Shuffled(const uint32_t* in, uint8_t* out,
                                                           int w) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int i = 0;
    for (; i + 6 <= w; i += 4, out += 12) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(pixels, order));
    }
    Rgb32ToDib24Bytes(in + i, out, w - i);
}
#else
#define QRSYM_SHUFFLE_DISPATCH 0
#endif

void Rgb32ToDib24(const uint32_t* in, uint8_t* out, int w) {
#if QRSYM_SHUFFLE_DISPATCH
    static const bool shuffle = ProcessorHasSsse3();
    if (shuffle) return Rgb32ToDib24Shuffled(in, out, w);
#endif
    Rgb32ToDib24Bytes(in, out, w);
}

// Copies one row of w pixels between two bitmaps, converting the format.
void CopyRow(const Slot& dst, int dx, int dy, const Slot& src, int sx, int sy, int w) {
    if (dst.format == Format::Rgb32 && src.format == Format::Rgb32) {
        std::memmove(Rgb32Row(dst, dy) + dx, Rgb32Row(src, sy) + sx, size_t(w) * 4);
    } else if (dst.format == Format::Dib24 && src.format == Format::Dib24) {
        std::memmove(Dib24Pixel(dst, dx, dy), Dib24Pixel(src, sx, sy), size_t(w) * 3);
    } else if (dst.format == Format::Dib24 && src.format == Format::Rgb32) {
        Rgb32ToDib24(Rgb32Row(src, sy) + sx, Dib24Pixel(dst, dx, dy), w);
    } else if (dst.format == Format::Rgb32 && src.format == Format::Dib24) {
        const uint8_t* in = Dib24Pixel(src, sx, sy);
        uint32_t* out = Rgb32Row(dst, dy) + dx;
        for (int i = 0; i < w; ++i, in += 3) out[i] = RGB(in[2], in[1], in[0]);
    } else {
        for (int i = 0; i < w; ++i) WritePixel(dst, dx + i, dy, ReadPixel(src, sx + i, sy));
    }
}

// Clips a span of length n that starts at a in one bitmap (extent alen) and
// at b in the other (extent blen). Returns the clipped length (<= 0: empty).
int64_t ClipSpan(int64_t& a, int64_t alen, int64_t& b, int64_t blen, int64_t n) {
    if (a < 0) {
        b -= a;
        n += a;
        a = 0;
    }
    if (b < 0) {
        a -= b;
        n += b;
        b = 0;
    }
    return std::min({n, alen - a, blen - b});
}

bool IsDisplayDriver(LPCWSTR driver) {
    static const char kName[] = "DISPLAY";
    if (driver == nullptr) return false;
    for (size_t i = 0; i < sizeof(kName); ++i) {
        WCHAR c = driver[i];
        if (c >= L'a' && c <= L'z') c = WCHAR(c - L'a' + L'A');
        if (c != WCHAR(kName[i])) return false;
    }
    return true;
}

}  // namespace

long GdiLiveObjectCount() {
    return g_liveObjects;
}

uint32_t* GdiBitmapRows(HDC hdc, int* width, int* height) {
    Slot* bm = SelectedBitmap(hdc);
    if (bm == nullptr || bm->format != Format::Rgb32) return nullptr;
    *width = bm->width;
    *height = bm->height;
    return reinterpret_cast<uint32_t*>(bm->pixels);
}

}  // namespace qrsym

using namespace qrsym;

extern "C" {

HDC WINAPI GetDC(HWND hwnd) {
    if (hwnd != nullptr) return nullptr;
    return static_cast<HDC>(NewContext(Kind::ScreenDC));
}

int WINAPI ReleaseDC(HWND hwnd, HDC hdc) {
    uint32_t index = 0;
    if (hwnd != nullptr || LookupKind(hdc, Kind::ScreenDC, &index) == nullptr) return 0;
    FreeSlot(index);
    return 1;
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    if (hdc != nullptr) {
        Slot* slot = Lookup(hdc);
        if (slot == nullptr || !IsContext(slot)) return nullptr;
    }
    return static_cast<HDC>(NewContext(Kind::MemoryDC));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    Slot* slot = Lookup(hdc);
    if (slot == nullptr || !IsContext(slot)) return nullptr;
    return NewBitmap(Format::Rgb32, cx, cy);
}

HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR, LPCWSTR, const DEVMODEW*) {
    if (!IsDisplayDriver(driver)) return nullptr;
    return static_cast<HDC>(NewContext(Kind::DisplayDC));
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits,
                                HANDLE section, DWORD) {
    if (bits != nullptr) *bits = nullptr;
    if (hdc != nullptr) {
        Slot* slot = Lookup(hdc);
        if (slot == nullptr || !IsContext(slot)) return nullptr;
    }
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 24 ||
        h.biCompression != BI_RGB || h.biHeight <= 0)
        return nullptr;
    HBITMAP bitmap = NewBitmap(Format::Dib24, h.biWidth, h.biHeight);
    if (bitmap != nullptr && bits != nullptr) *bits = LookupKind(bitmap, Kind::Bitmap)->pixels;
    return bitmap;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ obj) {
    uint32_t dcIndex = 0, bmIndex = 0;
    Slot* dc = LookupKind(hdc, Kind::MemoryDC, &dcIndex);
    Slot* bm = LookupKind(obj, Kind::Bitmap, &bmIndex);
    if (dc == nullptr || bm == nullptr) return nullptr;
    uint32_t previous = dc->bitmap;
    if (previous == bmIndex) return obj;
    if (bmIndex != kStockBitmap && bm->selectedInto != 0) return nullptr;  // held elsewhere
    if (previous != kStockBitmap) g_slots[previous].selectedInto = 0;
    if (bmIndex != kStockBitmap) bm->selectedInto = dcIndex + 1;
    dc->bitmap = bmIndex;
    return Encode(previous);
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Slot* bm = SelectedBitmap(hdc);
    if (bm == nullptr || unsigned(x) >= unsigned(bm->width) || unsigned(y) >= unsigned(bm->height))
        return CLR_INVALID;
    return WritePixel(*bm, x, y, color);
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    Slot* bm = SelectedBitmap(hdc);
    if (bm == nullptr || unsigned(x) >= unsigned(bm->width) || unsigned(y) >= unsigned(bm->height))
        return CLR_INVALID;
    return ReadPixel(*bm, x, y);
}

int WINAPI GetObjectW(HANDLE h, int size, LPVOID out) {
    Slot* bm = LookupKind(h, Kind::Bitmap);
    if (bm == nullptr) return 0;
    if (out == nullptr) return int(sizeof(BITMAP));  // the size a caller needs
    if (size < int(sizeof(BITMAP))) return 0;
    BITMAP info{};
    info.bmType = 0;
    info.bmWidth = bm->width;
    info.bmHeight = bm->height;
    info.bmWidthBytes = bm->stride;
    info.bmPlanes = 1;
    info.bmBitsPixel = bm->format == Format::Rgb32 ? 32 : bm->format == Format::Dib24 ? 24 : 1;
    info.bmBits = bm->format == Format::Dib24 ? bm->pixels : nullptr;
    std::memcpy(out, &info, sizeof(info));
    return int(sizeof(BITMAP));
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
    if (rop != SRCCOPY) return 0;
    Slot* dstDc = LookupKind(dest, Kind::MemoryDC);
    Slot* srcDc = LookupKind(src, Kind::MemoryDC);
    if (dstDc == nullptr || srcDc == nullptr) return 0;
    const Slot& dst = g_slots[dstDc->bitmap];
    const Slot& from = g_slots[srcDc->bitmap];
    int64_t dx = x, sx = x1, dy = y, sy = y1;
    int64_t w = ClipSpan(dx, dst.width, sx, from.width, cx);
    int64_t h = ClipSpan(dy, dst.height, sy, from.height, cy);
    if (w <= 0 || h <= 0) return 1;
    // Within one bitmap the rows may overlap: copy them in the safe order.
    bool upwards = &dst == &from && dy > sy;
    for (int64_t i = 0; i < h; ++i) {
        int64_t row = upwards ? h - 1 - i : i;
        CopyRow(dst, int(dx), int(dy + row), from, int(sx), int(sy + row), int(w));
    }
    return 1;
}

BOOL WINAPI DeleteDC(HDC hdc) {
    uint32_t index = 0;
    Slot* dc = Lookup(hdc, &index);
    if (dc == nullptr || (dc->kind != Kind::MemoryDC && dc->kind != Kind::DisplayDC)) return 0;
    if (dc->kind == Kind::MemoryDC && dc->bitmap != kStockBitmap)
        g_slots[dc->bitmap].selectedInto = 0;
    FreeSlot(index);
    return 1;
}

BOOL WINAPI DeleteObject(HGDIOBJ obj) {
    uint32_t index = 0;
    Slot* bm = LookupKind(obj, Kind::Bitmap, &index);
    if (bm == nullptr) return 0;
    if (index == kStockBitmap) return 1;  // the shared default stays
    if (bm->selectedInto != 0) return 0;  // still held by a context
    ReleaseBlock(bm->pixels);
    FreeSlot(index);
    return 1;
}

}  // extern "C"
