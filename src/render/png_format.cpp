// PNG pictures: libpng writes the file's frame (signature, header, palette,
// resolution, chunk lengths and CRCs); the image data is the zlib stream of
// png_deflate.h, made from whole module rows.
//
// Why not libpng's row interface and zlib's deflate: a module row is
// moduleSize equal pixel rows, and libpng filters, checksums and hands each
// of them to deflate on its own, while deflate searches every byte for
// matches; either costs more than encoding the symbol. Here each module row
// is deflated once, its copies being matches whose place is known.
#include "render/formats.h"

#ifdef QRSYM_WITH_PNG

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "base/allocation.h"
#include "render/png_deflate.h"

namespace qrsym {

namespace {

enum class PngColours { kGrey, kGreyInverted, kPalette, kRgba };

PngColours ColoursOf(const PictureStyle& s) {
    if (s.pngRgba) return PngColours::kRgba;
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

// libpng's callbacks: no exception and no longjmp leaves the write one (a
// failed write is remembered and the rest of the file dropped), and the
// library prints nothing.
void WriteBytes(png_structp png, png_bytep bytes, png_size_t count) {
    Output* out = static_cast<Output*>(png_get_io_ptr(png));
    if (!out->failed && !out->sink->Write(bytes, count)) out->failed = true;
}

void FlushNothing(png_structp) {}

void Quietly(png_structp, png_const_charp) {}

[[noreturn]] void Fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// The deflate stream's bytes, as IDAT chunks.
bool PutImageData(void* context, const uint8_t* bytes, size_t count) {
    png_write_chunk(static_cast<png_structp>(context), reinterpret_cast<png_const_bytep>("IDAT"),
                    bytes, count);
    return true;
}

// The libpng part, with plain data only: libpng reports errors by longjmp.
// row holds one pixel row of the largest form (RGBA); deflater is room for
// a RowDeflater.
DrawResult Encode(const ModuleView& v, const PictureStyle& s, Output* out, uint8_t* row,
                  void* deflater) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quietly);
    if (png == nullptr) return kDrawNoMemory;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return kDrawNoMemory;
    }
    const png_uint_32 width = png_uint_32(PictureWidth(v, s));
    const PngColours colours = ColoursOf(s);
    png_set_write_fn(png, out, WriteBytes, FlushNothing);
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

    const size_t rowBytes = colours == PngColours::kRgba ? size_t(width) * 4 : (width + 7) / 8;
    RowDeflater* d = new (deflater) RowDeflater(PutImageData, png);
    bool ok = true;
    const int32_t moduleRows = v.height + 2 * s.quietZone;
    const BitRows bitRows(v, s);
    for (int32_t y = 0; ok && y < moduleRows; ++y) {
        if (colours == PngColours::kRgba) {
            InkRgbaRow(v, s, y, row);
        } else {
            bitRows.Row(y, row);
            if (colours == PngColours::kGreyInverted)
                for (size_t i = 0; i < rowBytes; ++i) row[i] = png_byte(~row[i]);
        }
        ok = d->Row(PNG_FILTER_VALUE_NONE, row, rowBytes, colours == PngColours::kRgba ? 4 : 1) &&
             d->RepeatRow(s.moduleSize - 1);
    }
    ok = ok && d->Finish();
    d->~RowDeflater();
    if (ok) png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return ok ? kDrawOk : kDrawNoMemory;
}

}  // namespace

DrawResult DrawPng(const ModuleView& view, const PictureStyle& style, ByteSink* sink) {
    // One block: a pixel row, and the deflater after it.
    const size_t rowBytes = size_t(PictureWidth(view, style)) * 4;
    const size_t head =
        (rowBytes + alignof(RowDeflater) - 1) / alignof(RowDeflater) * alignof(RowDeflater);
    uint8_t* block = static_cast<uint8_t*>(AllocateBlock(head + sizeof(RowDeflater)));
    if (block == nullptr) return kDrawNoMemory;
    Output out{sink, false};
    DrawResult result = Encode(view, style, &out, block, block + head);
    ReleaseBlock(block);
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
