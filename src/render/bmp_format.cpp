/*
 * Turns a grid of modules into the bytes of an uncompressed 24-bit BMP and delivers them to a file
 * sink, a memory block or a byte sink. Each route has SizeOf check the picture and work out its
 * dimensions, stores the headers, then lets EmitRows build the pixel rows and hand them to a
 * lambda that writes or copies them. One row buffer serves the whole picture, whatever its height.
 * The entry points that take a view and a style first translate them into a ModulePicture.
 */
#include "render/bmp_format.h"

#include <cstring>

#include "base/allocation.h"
#include "render/formats.h"

namespace qrsym {

namespace {

// Low byte first, as BMP fields are stored: 0x1234 becomes 34 12. Storing single bytes works for
// any host byte order and at unaligned offsets.
void Put16(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* at, uint32_t v) {
    Put16(at, v);
    Put16(at + 2, v >> 16);
}

struct PictureSize {
    int64_t width;
    int64_t height;
    uint64_t stride;
    uint64_t pixelBytes;
};

// On false, size may be unset or half filled and must not be used. Example: 21 columns and rows,
// moduleSize 3 and margin 12 give sides of 24 + 63 = 87 pixels, a stride of 264 (261 rounded up)
// and 264 * 87 = 22968 pixel bytes.
bool SizeOf(const ModulePicture& p, PictureSize* size) {
    if (p.modules == nullptr || p.columns <= 0 || p.rows <= 0 || p.moduleSize < 1 || p.margin < 0 ||
        p.margin > INT32_MAX)
        return false;
    // Cannot overflow 64 bits, since the margin and both factors are at most INT32_MAX here.
    size->width = 2 * p.margin + int64_t(p.moduleSize) * p.columns;
    size->height = 2 * p.margin + int64_t(p.moduleSize) * p.rows;
    if (size->width > INT32_MAX || size->height > INT32_MAX) return false;
    size->stride = BmpStride(uint64_t(size->width));
    size->pixelBytes = size->stride * uint64_t(size->height);
    // The headers count too, because the file size goes into a 32-bit header field.
    return size->pixelBytes <= UINT32_MAX - kBmpHeaderBytes;
}

// The three bytes of a colour as a BMP stores them: blue, green, red.
void Fill(uint8_t* at, int64_t pixels, uint32_t rgb) {
    const uint8_t b = uint8_t(rgb), g = uint8_t(rgb >> 8), r = uint8_t(rgb >> 16);
    for (int64_t i = 0; i < pixels; ++i, at += 3) {
        at[0] = b;
        at[1] = g;
        at[2] = r;
    }
}

// Makes the picture's rows, bottom row first as a BMP stores them: each
// module row becomes one pixel row, given out moduleSize times; the margin
// rows are one background row given out margin times. emit(row, copies)
// receives each distinct row.
template <typename Emit>
bool EmitRows(const ModulePicture& p, const PictureSize& size, Emit emit) {
    uint8_t* row = static_cast<uint8_t*>(AllocateBlock(size_t(size.stride)));
    if (row == nullptr) return false;
    std::memset(row, 0, size_t(size.stride));  // the padding bytes stay zero
    bool ok = true;
    // Paints the side margins once; the loop below rewrites the module span alone.
    Fill(row, size.width, p.background);
    if (p.margin > 0) ok = emit(row, p.margin);
    for (int32_t y = p.rows - 1; ok && y >= 0; --y) {
        const uint8_t* cells = p.modules + size_t(y) * size_t(p.columns);
        uint8_t* at = row + 3 * p.margin;
        for (int32_t x = 0; x < p.columns; ++x, at += 3 * size_t(p.moduleSize))
            Fill(at, p.moduleSize, cells[x] != 0 ? p.foreground : p.background);
        ok = emit(row, p.moduleSize);
    }
    if (ok && p.margin > 0) {
        // The buffer still holds the topmost module row, so its span returns to background before
        // the top margin goes out.
        Fill(row + 3 * p.margin, int64_t(p.moduleSize) * p.columns, p.background);
        ok = emit(row, p.margin);
    }
    ReleaseBlock(row);
    return ok;
}

}  // namespace

void BuildBmpHeaders(uint8_t* h, int32_t width, int32_t height, uint32_t pixelBytes,
                     uint32_t pixelsPerMetre) {
    std::memset(h, 0, kBmpHeaderBytes);
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, uint32_t(kBmpHeaderBytes) + pixelBytes);
    // Offset of the pixel array, which follows the headers directly.
    Put32(h + 10, uint32_t(kBmpHeaderBytes));
    Put32(h + 14, 40);
    Put32(h + 18, uint32_t(width));
    // A positive height marks the rows as bottom-up, the order EmitRows gives them out in.
    Put32(h + 22, uint32_t(height));
    Put16(h + 26, 1);   // planes
    Put16(h + 28, 24);  // bits per pixel; compression, image size and colours stay 0
    Put32(h + 38, pixelsPerMetre);
    Put32(h + 42, pixelsPerMetre);
}

uint64_t ModulePictureFileSize(const ModulePicture& picture) {
    PictureSize size;
    // 0 is free to mean refusal, as even one pixel makes 54 + 4 = 58 bytes.
    return SizeOf(picture, &size) ? kBmpHeaderBytes + size.pixelBytes : 0;
}

bool ProduceModulePicture(const ModulePicture& picture, FileSink* sink) {
    PictureSize size;
    if (!SizeOf(picture, &size)) return false;
    uint8_t headers[kBmpHeaderBytes];
    BuildBmpHeaders(headers, int32_t(size.width), int32_t(size.height), uint32_t(size.pixelBytes),
                    picture.pixelsPerMetre);
    if (!FileSinkWrite(sink, headers, sizeof headers)) return false;
    return EmitRows(picture, size, [&](const uint8_t* row, int64_t copies) {
        for (int64_t k = 0; k < copies; ++k)
            if (!FileSinkWrite(sink, row, size_t(size.stride))) return false;
        return true;
    });
}

bool ModulePictureToMemory(const ModulePicture& picture, uint8_t* out) {
    PictureSize size;
    if (!SizeOf(picture, &size)) return false;
    // The headers are stored before EmitRows allocates its row, so out may already be changed when
    // this returns false.
    BuildBmpHeaders(out, int32_t(size.width), int32_t(size.height), uint32_t(size.pixelBytes),
                    picture.pixelsPerMetre);
    out += kBmpHeaderBytes;
    // out is captured by reference and so keeps its place from one emit call to the next.
    return EmitRows(picture, size, [&](const uint8_t* row, int64_t copies) {
        for (int64_t k = 0; k < copies; ++k, out += size.stride)
            std::memcpy(out, row, size_t(size.stride));
        return true;
    });
}

namespace {

// The BMP picture of a drawing style: the colours' alpha left out, the two
// swapped for invert, the quiet zone in pixels.
ModulePicture BmpPictureOf(const ModuleView& v, const PictureStyle& s) {
    // The shift drops the alpha in the low byte and leaves 0xRRGGBB.
    const uint32_t ink = s.foreground >> 8, paper = s.background >> 8;
    // The resolution is rounded to whole pixels per metre: 96 dpi is 3779.53, stored as 3780. A
    // dpi of 0 or less records none.
    return ModulePicture{v.modules,
                         v.width,
                         v.height,
                         s.moduleSize,
                         int64_t(s.quietZone) * s.moduleSize,
                         s.invert ? paper : ink,
                         s.invert ? ink : paper,
                         s.dpi > 0 ? uint32_t(s.dpi / 0.0254 + 0.5) : 0};
}

}  // namespace

uint64_t BmpFileSize(const ModuleView& view, const PictureStyle& style) {
    return ModulePictureFileSize(BmpPictureOf(view, style));
}

// A picture that SizeOf refuses is also reported as kDrawNoMemory.
DrawResult BmpToMemory(const ModuleView& view, const PictureStyle& style, uint8_t* out) {
    return ModulePictureToMemory(BmpPictureOf(view, style), out) ? kDrawOk : kDrawNoMemory;
}

DrawResult DrawBmp(const ModuleView& view, const PictureStyle& style, ByteSink* sink) {
    const ModulePicture picture = BmpPictureOf(view, style);
    PictureSize size;
    if (!SizeOf(picture, &size)) return kDrawNoMemory;
    uint8_t headers[kBmpHeaderBytes];
    BuildBmpHeaders(headers, int32_t(size.width), int32_t(size.height), uint32_t(size.pixelBytes),
                    picture.pixelsPerMetre);
    bool written = sink->Write(headers, sizeof headers);
    // EmitRows returns false both for a missing row buffer and for a failed write; the lambda
    // clears written so that the two can be told apart below.
    const bool made = written && EmitRows(picture, size, [&](const uint8_t* row, int64_t copies) {
                          for (int64_t k = 0; k < copies; ++k)
                              if (!sink->Write(row, size_t(size.stride))) return written = false;
                          return true;
                      });
    if (!written) return kDrawWriteFailed;
    return made ? kDrawOk : kDrawNoMemory;
}

}  // namespace qrsym
