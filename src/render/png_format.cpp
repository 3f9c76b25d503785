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

#include <climits>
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

// Where the pixel rows come from: Next fills row (rowBytes bytes, pixels of
// `unit` bytes) and says how many equal rows follow it; false when none is
// left.
struct RowSource {
    size_t rowBytes;
    int unit;
    bool (*next)(void* context, uint8_t* row, int32_t* repeats);
    void* context;
};

// The libpng part, with plain data only: libpng reports errors by longjmp.
// deflater is room for a RowDeflater; row for one pixel row.
DrawResult Encode(png_uint_32 width, png_uint_32 height, PngColours colours,
                  const uint32_t* palette, int32_t dpi, const RowSource& source, Output* out,
                  uint8_t* row, void* deflater) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quietly);
    if (png == nullptr) return kDrawNoMemory;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return kDrawNoMemory;
    }
    png_set_write_fn(png, out, WriteBytes, FlushNothing);
    const int type = colours == PngColours::kRgba      ? PNG_COLOR_TYPE_RGBA
                     : colours == PngColours::kPalette ? PNG_COLOR_TYPE_PALETTE
                                                       : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(png, info, width, height, colours == PngColours::kRgba ? 8 : 1, type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colours == PngColours::kPalette) {
        png_color entries[2];
        for (int i = 0; i < 2; ++i) {
            entries[i].red = png_byte(palette[i] >> 24);
            entries[i].green = png_byte(palette[i] >> 16);
            entries[i].blue = png_byte(palette[i] >> 8);
        }
        png_set_PLTE(png, info, entries, 2);
    }
    if (dpi > 0) {
        const png_uint_32 perMetre = png_uint_32(dpi / 0.0254 + 0.5);
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);

    RowDeflater* d = new (deflater) RowDeflater(PutImageData, png);
    bool ok = true;
    int32_t repeats = 0;
    while (ok && source.next(source.context, row, &repeats))
        ok = d->Row(PNG_FILTER_VALUE_NONE, row, source.rowBytes, source.unit) &&
             d->RepeatRow(repeats);
    ok = ok && d->Finish();
    d->~RowDeflater();
    if (ok) png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return ok ? kDrawOk : kDrawNoMemory;
}

// A symbol's module rows, each drawn once and repeated moduleSize - 1 times.
struct ModuleRowSource {
    const ModuleView& view;
    const PictureStyle& style;
    PngColours colours;
    BitRows bitRows;
    int32_t next = 0;

    static bool Next(void* context, uint8_t* row, int32_t* repeats) {
        auto* m = static_cast<ModuleRowSource*>(context);
        if (m->next >= m->view.height + 2 * m->style.quietZone) return false;
        if (m->colours == PngColours::kRgba) {
            InkRgbaRow(m->view, m->style, m->next, row);
        } else {
            m->bitRows.Row(m->next, row);
            if (m->colours == PngColours::kGreyInverted) {
                const size_t bytes = (size_t(PictureWidth(m->view, m->style)) + 7) / 8;
                for (size_t i = 0; i < bytes; ++i) row[i] = png_byte(~row[i]);
            }
        }
        ++m->next;
        *repeats = m->style.moduleSize - 1;
        return true;
    }
};

// A whole RGBA picture, equal rows after each other counted as repeats.
struct RgbaSource {
    const uint8_t* rgba;
    size_t stride;
    int64_t height;
    int64_t next = 0;

    static bool Next(void* context, uint8_t* row, int32_t* repeats) {
        auto* r = static_cast<RgbaSource*>(context);
        if (r->next >= r->height) return false;
        const uint8_t* at = r->rgba + size_t(r->next) * r->stride;
        std::memcpy(row, at, r->stride);
        int64_t same = 0;
        while (r->next + same + 1 < r->height && same < INT32_MAX &&
               std::memcmp(at, at + size_t(same + 1) * r->stride, r->stride) == 0)
            ++same;
        r->next += same + 1;
        *repeats = int32_t(same);
        return true;
    }
};

// One block: a pixel row of rowBytes, and room for the deflater after it.
uint8_t* NewRowAndDeflater(size_t rowBytes, size_t* head) {
    *head = (rowBytes + alignof(RowDeflater) - 1) / alignof(RowDeflater) * alignof(RowDeflater);
    return static_cast<uint8_t*>(AllocateBlock(*head + sizeof(RowDeflater)));
}

}  // namespace

DrawResult DrawPng(const ModuleView& view, const PictureStyle& style, ByteSink* sink) {
    const png_uint_32 width = png_uint_32(PictureWidth(view, style));
    const PngColours colours = ColoursOf(style);
    ModuleRowSource rows{view, style, colours, BitRows(view, style)};
    const RowSource source{colours == PngColours::kRgba ? size_t(width) * 4 : (width + 7) / 8,
                           colours == PngColours::kRgba ? 4 : 1, ModuleRowSource::Next, &rows};
    const uint32_t palette[2] = {style.background, style.foreground};
    size_t head = 0;
    uint8_t* block = NewRowAndDeflater(size_t(width) * 4, &head);
    if (block == nullptr) return kDrawNoMemory;
    Output out{sink, false};
    DrawResult result = Encode(width, png_uint_32(PictureHeight(view, style)), colours, palette,
                               style.dpi, source, &out, block, block + head);
    ReleaseBlock(block);
    if (result == kDrawOk && out.failed) result = kDrawWriteFailed;
    return result;
}

DrawResult DrawRgbaPng(const uint8_t* rgba, int64_t width, int64_t height, int32_t dpi,
                       ByteSink* sink) {
    RgbaSource rows{rgba, size_t(width) * 4, height};
    const RowSource source{size_t(width) * 4, 4, RgbaSource::Next, &rows};
    size_t head = 0;
    uint8_t* block = NewRowAndDeflater(size_t(width) * 4, &head);
    if (block == nullptr) return kDrawNoMemory;
    Output out{sink, false};
    DrawResult result = Encode(png_uint_32(width), png_uint_32(height), PngColours::kRgba, nullptr,
                               dpi, source, &out, block, block + head);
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

DrawResult DrawRgbaPng(const uint8_t*, int64_t, int64_t, int32_t, ByteSink*) {
    return kDrawNotBuilt;
}

}  // namespace qrsym

#endif
