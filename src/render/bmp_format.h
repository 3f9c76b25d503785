// The 24-bit BMP file format the library writes, and a BMP made straight from
// a symbol's modules (no bitmap, no GDI), byte for byte the file the fixed
// exports write for the same picture.
#ifndef QRSYM_RENDER_BMP_FORMAT_H
#define QRSYM_RENDER_BMP_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "render/file_writer.h"

namespace qrsym {

constexpr size_t kBmpHeaderBytes = 14 + 40;

// Bytes of one pixel row of a 24-bit BMP of the width, padded to 4 bytes.
constexpr uint64_t BmpStride(uint64_t width) {
    return (width * 3 + 3) & ~uint64_t(3);
}

// The 14-byte file header and the 40-byte information header of a bottom-up
// 24-bit BMP of width x height pixels with pixelBytes of pixel array, and
// its resolution in pixels per metre (0: none given).
void BuildBmpHeaders(uint8_t* headers, int32_t width, int32_t height, uint32_t pixelBytes,
                     uint32_t pixelsPerMetre = 0);

// A symbol's picture: margin pixels of background around squares of
// moduleSize pixels; colours as 0xRRGGBB.
struct ModulePicture {
    const uint8_t* modules;  // row-major, 1 dark
    int32_t columns;
    int32_t rows;
    int32_t moduleSize;  // >= 1
    int64_t margin;      // >= 0
    uint32_t foreground;
    uint32_t background;
    uint32_t pixelsPerMetre = 0;  // the resolution recorded; 0 none
};

// Size of the picture's BMP file; 0 when it cannot be one (a side above
// INT32_MAX, or more than 4 GiB of pixels).
uint64_t ModulePictureFileSize(const ModulePicture& picture);

// Writes the picture's BMP file through the sink (file_writer.h). False when
// a write fails or no memory is left for a row.
bool ProduceModulePicture(const ModulePicture& picture, FileSink* sink);

// The same bytes into memory (ModulePictureFileSize bytes at out).
bool ModulePictureToMemory(const ModulePicture& picture, uint8_t* out);

}  // namespace qrsym

#endif
