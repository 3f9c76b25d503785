// PNG pictures through libpng.
#include "render/formats.h"

#ifdef QRSYM_WITH_PNG

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "base/allocation.h"

namespace qrsym {

namespace {

enum class PngColours { kGrey, kGreyInverted, kPalette, kRgba };

PngColours ColoursOf(const PictureStyle& s) {
    if ((s.foreground & 0xFF) != 0xFF || (s.background & 0xFF) != 0xFF) return PngColours::kRgba;
    const uint32_t ink = s.foreground >> 8, paper = s.background >> 8;
    // In 1-bit grey a set bit is white: the ink bits as they are when the
    // ink is white, turned over when it is black.
    if (ink == 0x000000 && paper == 0xFFFFFF) return PngColours::kGreyInverted;
    if (ink == 0xFFFFFF && paper == 0x000000) return PngColours::kGrey;
    return PngColours::kPalette;
}

struct Output {
    ByteSink* sink;
    bool failed;
};

// libpng's write callback: no exception and no longjmp leaves it; a failed
// write is remembered and the rest of the file is dropped.
void WriteBytes(png_structp png, png_bytep bytes, png_size_t count) {
    Output* out = static_cast<Output*>(png_get_io_ptr(png));
    if (!out->failed && !out->sink->Write(bytes, count)) out->failed = true;
}

void FlushNothing(png_structp) {}

// The libpng part, with plain data only: libpng reports errors by longjmp.
// row holds a pixel row of the largest form (RGBA).
DrawResult Encode(const ModuleView& v, const PictureStyle& s, Output* out, uint8_t* row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return kDrawNoMemory;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return kDrawNoMemory;
    }
    const png_uint_32 width = png_uint_32(PictureWidth(v, s));
    const int32_t moduleRows = v.height + 2 * s.quietZone;
    const PngColours colours = ColoursOf(s);
    png_set_write_fn(png, out, WriteBytes, FlushNothing);
    // Deflate level 4: on these two-colour pictures it is about as fast as
    // the fastest levels while its files stay within a few per cent of the
    // default level 6; levels 1 to 3 make large symbols' files twice as big.
    png_set_compression_level(png, 4);
    const int type = colours == PngColours::kRgba      ? PNG_COLOR_TYPE_RGBA
                     : colours == PngColours::kPalette ? PNG_COLOR_TYPE_PALETTE
                                                       : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(png, info, width, png_uint_32(PictureHeight(v, s)),
                 colours == PngColours::kRgba ? 8 : 1, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colours == PngColours::kPalette) {
        png_color palette[2];
        const uint32_t c[2] = {s.background, s.foreground};
        for (int i = 0; i < 2; ++i) {
            palette[i].red = png_byte(c[i] >> 24);
            palette[i].green = png_byte(c[i] >> 16);
            palette[i].blue = png_byte(c[i] >> 8);
        }
        png_set_PLTE(png, info, palette, 2);
    }
    if (s.dpi > 0) {
        const png_uint_32 perMetre = png_uint_32(s.dpi / 0.0254 + 0.5);
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    const size_t bitBytes = (size_t(width) + 7) / 8;
    for (int32_t y = 0; y < moduleRows; ++y) {
        // The pixel rows of one module row are alike.
        if (colours == PngColours::kRgba) {
            InkRgbaRow(v, s, y, row);
        } else {
            InkBitRow(v, s, y, row);
            if (colours == PngColours::kGreyInverted)
                for (size_t i = 0; i < bitBytes; ++i) row[i] = png_byte(~row[i]);
        }
        for (int32_t k = 0; k < s.moduleSize; ++k) png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return kDrawOk;
}

}  // namespace

DrawResult DrawPng(const ModuleView& view, const PictureStyle& style, ByteSink* sink) {
    const size_t rowBytes = size_t(PictureWidth(view, style)) * 4;
    uint8_t* row = static_cast<uint8_t*>(AllocateBlock(rowBytes));
    if (row == nullptr) return kDrawNoMemory;
    Output out{sink, false};
    DrawResult result = Encode(view, style, &out, row);
    ReleaseBlock(row);
    if (result == kDrawOk && out.failed) result = kDrawWriteFailed;
    return result;
}

}  // namespace qrsym

#else

namespace qrsym {

DrawResult DrawPng(const ModuleView&, const PictureStyle&, ByteSink*) {
    return kDrawNotBuilt;
}

}  // namespace qrsym

#endif
