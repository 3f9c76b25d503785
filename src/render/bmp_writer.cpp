// Writing a bitmap as an uncompressed 24-bit BMP file.
//
// The bitmap's rows are copied, a band of rows at a time and bottom band
// first, into a 24-bit bottom-up DIB section, whose rows are then the file's
// pixel array in file order. The file itself is written by WriteOutputFile
// (file_writer.h), which decides between replacing it and writing it in
// place.
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

#include "render/bmp_format.h"
#include "render/file_writer.h"
#include "render/render.h"

namespace qrsym {
namespace {

constexpr size_t kHeaderBytes = kBmpHeaderBytes;
constexpr size_t kBandBytes = 64 * 1024;

// The pixel array, made band by band: a DIB section a few rows high takes
// the bitmap's rows by BitBlt, bottom band first, and each band goes out as
// soon as it holds them. A full-height copy of a large image would cost as
// much memory as the bitmap itself and be written only once.
struct PixelBands {
    HDC target;      // holds the DIB section
    HDC source;      // holds the bitmap
    uint8_t* bits;   // the DIB section's rows, bottom-up
    int32_t width;   // of the bitmap and the band
    int32_t height;  // of the bitmap
    int32_t rows;    // of the band
    size_t rowBytes;
    size_t stride;
    int32_t filledTop;  // first bitmap row the band holds now, -1 for none
};

// Rows of the band ending at the file's row done (counted from the bottom).
int32_t BandRows(const PixelBands& p, int32_t done) {
    return p.height - done < p.rows ? p.height - done : p.rows;
}

// Copies the bitmap rows top .. top + count - 1 into the last count rows of
// the band, which bottom-up puts them at the start of its bits in file order,
// and clears their padding. False when the copy fails.
bool FillBand(PixelBands& p, int32_t top, int32_t count) {
    if (p.filledTop == top) return true;
    p.filledTop = -1;
    if (!BitBlt(p.target, 0, p.rows - count, p.width, count, p.source, 0, top, SRCCOPY))
        return false;
#ifdef _WIN32
    GdiFlush();  // the copy must have reached the bits before they are read
#endif
    if (p.stride != p.rowBytes)  // the padding goes out as zero bytes
        for (int32_t y = 0; y < count; ++y)
            std::memset(p.bits + size_t(y) * p.stride + p.rowBytes, 0, p.stride - p.rowBytes);
    p.filledTop = top;
    return true;
}

// The file's bytes: the headers, then the pixel array band by band.
struct BmpFile {
    const uint8_t* headers;
    PixelBands* pixels;
};

bool ProduceBmp(void* context, FileSink* sink) {
    const BmpFile* f = static_cast<const BmpFile*>(context);
    PixelBands& pixels = *f->pixels;
    bool ok = FileSinkWrite(sink, f->headers, kHeaderBytes);
    for (int32_t done = 0; ok && done < pixels.height;) {
        const int32_t count = BandRows(pixels, done);
        ok = FillBand(pixels, pixels.height - done - count, count) &&
             FileSinkWrite(sink, pixels.bits, pixels.stride * size_t(count));
        done += count;
    }
    return ok;
}

}  // namespace

int WriteBitmapFile(HBITMAP bitmap, const char* path) {
    if (bitmap == nullptr || path == nullptr) return 0;
    BITMAP source{};
    if (GetObjectW(bitmap, sizeof(BITMAP), &source) == 0) return 0;
    const int32_t width = source.bmWidth;
    const int32_t height = source.bmHeight;
    if (width <= 0 || height <= 0) return 0;
    const size_t rowBytes = size_t(width) * 3;
    const size_t stride = size_t(BmpStride(uint64_t(width)));
    const size_t pixelBytes = stride * size_t(height);
    if (pixelBytes > UINT32_MAX - kHeaderBytes) return 0;
    // Bands of about kBandBytes, at least one row: small enough to stay in
    // the cache and in the allocator's ordinary heap.
    const size_t bandRows = stride >= kBandBytes ? 1 : kBandBytes / stride;
    const int32_t rows = bandRows < size_t(height) ? int32_t(bandRows) : height;

    HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    HDC targetDc = display != nullptr ? CreateCompatibleDC(display) : nullptr;
    HDC sourceDc = display != nullptr ? CreateCompatibleDC(display) : nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = targetDc != nullptr
                      ? CreateDIBSection(targetDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                      : nullptr;

    int result = 0;
    PixelBands pixels = {
        targetDc, sourceDc, static_cast<uint8_t*>(bits), width, height, rows, rowBytes, stride, -1};
    // The bottom band is copied before the file is touched, so a bitmap that
    // cannot be read or copied leaves no file behind.
    if (dib != nullptr && bits != nullptr && sourceDc != nullptr &&
        SelectObject(targetDc, dib) != nullptr && SelectObject(sourceDc, bitmap) != nullptr &&
        FillBand(pixels, height - rows, rows)) {
        uint8_t headers[kHeaderBytes];
        BuildBmpHeaders(headers, width, height, uint32_t(pixelBytes));
        BmpFile file{headers, &pixels};
        result = WriteOutputFile(path, ProduceBmp, &file) ? 1 : 0;
    }

    // Deleting the source context lets go of the caller's bitmap, which can
    // then be selected, drawn or written again.
    if (sourceDc != nullptr) DeleteDC(sourceDc);
    if (targetDc != nullptr) DeleteDC(targetDc);
    if (display != nullptr) DeleteDC(display);
    if (dib != nullptr) DeleteObject(dib);
    return result;
}

}  // namespace qrsym
