// PNG pictures: libpng writes the file's frame (signature, header, palette,
// resolution, chunk lengths and CRCs); the image data is one deflate stream
// made here with zlib from whole module rows.
//
// Why not libpng's row interface: a module row is moduleSize equal pixel
// rows, and libpng filters, checksums and hands each of them to deflate on
// its own, which costs more than encoding the symbol. Here the first pixel
// row of a module row is stored unfiltered and the others with the Up
// filter, which makes them zeros; deflate then takes many rows in one call.
#include "render/formats.h"

#ifdef QRSYM_WITH_PNG

#include <png.h>
#include <zlib.h>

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

// Bytes gathered for deflate and taken from it: large enough that deflate
// is called a few times per picture, small enough for the stack of any
// thread.
constexpr size_t kBlock = 16384;

// The image data: one zlib stream over the filtered rows, sent as IDAT
// chunks through libpng.
struct ImageData {
    png_structp png;
    z_stream z;
    uint8_t* in;  // kBlock bytes, or one filtered row when that is longer
    size_t inRoom;
    size_t inUsed;
    uint8_t out[kBlock];
};

// Runs deflate over what is gathered; false when zlib fails.
bool Deflate(ImageData* d, int flush) {
    d->z.next_in = d->in;
    d->z.avail_in = uInt(d->inUsed);
    for (;;) {
        d->z.next_out = d->out;
        d->z.avail_out = uInt(sizeof d->out);
        const int result = deflate(&d->z, flush);
        if (result == Z_STREAM_ERROR) return false;
        const size_t made = sizeof d->out - d->z.avail_out;
        if (made > 0)
            png_write_chunk(d->png, reinterpret_cast<png_const_bytep>("IDAT"), d->out, made);
        if (flush == Z_FINISH ? result == Z_STREAM_END : d->z.avail_out != 0) break;
    }
    d->inUsed = 0;
    return true;
}

// Appends one filtered row (the filter byte and the pixels).
bool PutRow(ImageData* d, uint8_t filter, const uint8_t* pixels, size_t bytes) {
    if (d->inUsed + 1 + bytes > d->inRoom && !Deflate(d, Z_NO_FLUSH)) return false;
    uint8_t* at = d->in + d->inUsed;
    *at = filter;
    if (pixels != nullptr)
        std::memcpy(at + 1, pixels, bytes);
    else
        std::memset(at + 1, 0, bytes);
    d->inUsed += 1 + bytes;
    return true;
}

// The libpng and zlib part, with plain data only: libpng reports errors by
// longjmp. row holds one pixel row of the largest form (RGBA).
DrawResult Encode(const ModuleView& v, const PictureStyle& s, Output* out, uint8_t* row,
                  ImageData* d) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quietly);
    if (png == nullptr) return kDrawNoMemory;
    png_infop info = png_create_info_struct(png);
    volatile bool zlibOpen = false;  // read after a longjmp
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        if (zlibOpen) deflateEnd(&d->z);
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

    d->png = png;
    std::memset(&d->z, 0, sizeof d->z);
    // Run-length deflate: the Up rows are runs of zeros and the unfiltered
    // rows runs of 0x00 and 0xFF bytes, which it finds at half the cost of
    // level 4's matching for files about a tenth larger. The window holds
    // the whole image where it is small (a smaller one only makes deflate
    // slide it more often), else the largest.
    const size_t rowBytes = colours == PngColours::kRgba ? size_t(width) * 4 : (width + 7) / 8;
    const uint64_t imageBytes = uint64_t(rowBytes + 1) * uint64_t(PictureHeight(v, s));
    int windowBits = 9;
    while (windowBits < 15 && (uint64_t(1) << windowBits) < imageBytes) ++windowBits;
    if (deflateInit2(&d->z, 4, Z_DEFLATED, windowBits, 8, Z_RLE) != Z_OK) return kDrawNoMemory;
    zlibOpen = true;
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
        ok = PutRow(d, PNG_FILTER_VALUE_NONE, row, rowBytes);
        for (int32_t k = 1; ok && k < s.moduleSize; ++k)
            ok = PutRow(d, PNG_FILTER_VALUE_UP, nullptr, rowBytes);
    }
    ok = ok && Deflate(d, Z_FINISH);
    deflateEnd(&d->z);
    zlibOpen = false;
    if (ok) png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return ok ? kDrawOk : kDrawNoMemory;
}

}  // namespace

DrawResult DrawPng(const ModuleView& view, const PictureStyle& style, ByteSink* sink) {
    // One block: a pixel row, the rows gathered for deflate, and the rest.
    const size_t rowBytes = size_t(PictureWidth(view, style)) * 4;
    const size_t inRoom = rowBytes + 1 > kBlock ? rowBytes + 1 : kBlock;
    const size_t head =
        (rowBytes + inRoom + alignof(ImageData) - 1) / alignof(ImageData) * alignof(ImageData);
    uint8_t* block = static_cast<uint8_t*>(AllocateBlock(head + sizeof(ImageData)));
    if (block == nullptr) return kDrawNoMemory;
    ImageData* data = reinterpret_cast<ImageData*>(block + head);  // plain data
    data->in = block + rowBytes;
    data->inRoom = inRoom;
    data->inUsed = 0;
    Output out{sink, false};
    DrawResult result = Encode(view, style, &out, block, data);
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
