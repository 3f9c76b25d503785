/*
 * Lays a logo over the picture of a symbol and writes the result as PNG, BMP or SVG. The raster
 * route builds the whole RGBA picture in memory: BaseRgba paints the modules, the decoded logo is
 * blended over them, and the kept modules are painted last so that they stay on top. DrawWhole
 * owns that buffer and passes it to a file writer only after drawing succeeded. The SVG route
 * decodes nothing: it streams the plain drawing without its closing tag, then adds the logo file
 * as base64 and the kept modules as paths. The logo box must lie inside the symbol, since it is
 * not clipped.
 */
#include "render/logo_art.h"

#include <cmath>
#include <cstring>

#include "base/allocation.h"
#include "render/bmp_format.h"
#include "render/formats.h"
#include "render/styled.h"

#ifdef QRSYM_WITH_PNG
#include <png.h>

#endif

namespace qrsym {

LogoKind LogoKindOf(const uint8_t* bytes, size_t size) {
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes == nullptr) return LogoKind::kUnknown;
    // The signature is tested first, so a PNG whose metadata happens to contain "<svg" still
    // counts as a PNG.
    if (size >= 8 && std::memcmp(bytes, kPngSignature, 8) == 0) return LogoKind::kPng;
    const size_t look = size < 4096 ? size : 4096;
    // The bound keeps the four-byte compare inside the data; with fewer than four bytes the loop
    // does not run and the kind is unknown.
    for (size_t i = 0; i + 4 <= look; ++i)
        if (std::memcmp(bytes + i, "<svg", 4) == 0) return LogoKind::kSvg;
    return LogoKind::kUnknown;
}

// Reads the header only and decodes no pixels, so a file that passes here can still fail later in
// ReadLogoPixels when its image data is damaged.
PngLogoCheck CheckPngLogo(const uint8_t* bytes, size_t size) {
#ifdef QRSYM_WITH_PNG
    png_image image;
    // libpng's simplified API requires the struct to be zeroed and its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) return PngLogoCheck::kUnreadable;
    const bool large =
        image.width > uint32_t(kLogoMaxSide) || image.height > uint32_t(kLogoMaxSide);
    const bool empty = image.width == 0 || image.height == 0;
    png_image_free(&image);
    // An empty side wins over a large one: 0 x 5000 is reported as unreadable, not as too large.
    return empty ? PngLogoCheck::kUnreadable : large ? PngLogoCheck::kTooLarge : PngLogoCheck::kOk;
#else
    (void)bytes, (void)size;
    return PngLogoCheck::kNotBuilt;
#endif
}

namespace {

// The colour a kept module is drawn in, as R G B A.
void ModuleColour(const ModuleView& v, const PictureStyle& s, int32_t x, int32_t y, uint8_t* c) {
    // x and y count modules of the symbol without the quiet zone, and must lie inside it.
    const bool dark = v.modules[size_t(y) * size_t(v.width) + size_t(x)] != 0;
    // Inversion swaps the two colours: a dark module takes the foreground normally and the
    // background when invert is set.
    const uint32_t rgba = dark != s.invert ? s.foreground : s.background;
    c[0] = uint8_t(rgba >> 24);
    c[1] = uint8_t(rgba >> 16);
    c[2] = uint8_t(rgba >> 8);
    c[3] = uint8_t(rgba);
}

#ifdef QRSYM_WITH_PNG

// The logo's place in pixels: the box, and the scaled logo centred in it.
struct Placement {
    // The box falls on whole pixels because its edges are module edges; the logo inside it may
    // start and end at fractions of a pixel.
    int64_t boxX, boxY, boxW, boxH;
    double x, y, w, h;  // the scaled logo, in picture pixels
};

// Uses the smaller of the two scales, so the logo fits both ways and is centred along the side
// with room left. With 5-pixel modules, a quiet zone of 4 and a 7 x 7 box at module 10, boxX is 70
// and boxW 35; a 70 x 140 logo gets scale 0.25, w 17.5 and x 78.75. Both logo sides must be
// non-zero, which ReadLogoPixels ensures.
Placement PlaceLogo(const PictureStyle& s, const LogoArt& art, double logoW, double logoH) {
    const int64_t m = s.moduleSize;
    Placement p;
    p.boxX = (int64_t(art.boxX) + s.quietZone) * m;
    p.boxY = (int64_t(art.boxY) + s.quietZone) * m;
    p.boxW = int64_t(art.boxWidth) * m;
    p.boxH = int64_t(art.boxHeight) * m;
    const double scale = std::fmin(p.boxW / logoW, p.boxH / logoH);
    p.w = logoW * scale;
    p.h = logoH * scale;
    p.x = p.boxX + (p.boxW - p.w) / 2;
    p.y = p.boxY + (p.boxH - p.h) / 2;
    return p;
}

// Tests against the disc inscribed in the box, not in the scaled logo; its diameter is the shorter
// box side, and a point exactly on the rim is outside.
bool InDisc(const Placement& p, double px, double py) {
    const double dx = px - (p.boxX + p.boxW / 2.0);
    const double dy = py - (p.boxY + p.boxH / 2.0);
    const double r = (p.boxW < p.boxH ? p.boxW : p.boxH) / 2.0;
    return dx * dx + dy * dy < r * r;
}

// Draws the modules the area keeps over whatever the box holds.
void DrawKept(const ModuleView& v, const PictureStyle& s, const LogoArt& art, uint8_t* out,
              size_t stride) {
    const int64_t m = s.moduleSize;
    for (int32_t j = 0; j < art.boxHeight; ++j)
        for (int32_t i = 0; i < art.boxWidth; ++i) {
            // keep is indexed from the box's own corner, while the module colours and pixel
            // positions below need the box offset added.
            if (art.keep[size_t(j) * size_t(art.boxWidth) + size_t(i)] == 0) continue;
            uint8_t c[4];
            ModuleColour(v, s, art.boxX + i, art.boxY + j, c);
            const int64_t px = (int64_t(art.boxX + i) + s.quietZone) * m;
            const int64_t py = (int64_t(art.boxY + j) + s.quietZone) * m;
            for (int64_t y = py; y < py + m; ++y)
                for (int64_t x = px; x < px + m; ++x)
                    std::memcpy(out + size_t(y) * stride + size_t(x) * 4, c, 4);
        }
}

// The logo file's pixels as RGBA (premultiplied by alpha, for filtering
// without dark fringes); null when it is not a readable PNG, too large, or
// memory is short. The caller releases the block.
float* ReadLogoPixels(const LogoArt& art, int32_t* width, int32_t* height) {
    // The side limit is checked from the header before anything is allocated, which bounds the
    // float block at 4096 * 4096 * 16 bytes, or 256 MiB.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, art.bytes, art.size)) return nullptr;
    if (image.width == 0 || image.height == 0 || image.width > uint32_t(kLogoMaxSide) ||
        image.height > uint32_t(kLogoMaxSide)) {
        png_image_free(&image);
        return nullptr;
    }
    // This format gives straight, not premultiplied, alpha in four bytes a pixel; the loop below
    // does the multiplication.
    image.format = PNG_FORMAT_RGBA;
    const size_t n = size_t(image.width) * size_t(image.height);
    uint8_t* bytes = static_cast<uint8_t*>(AllocateBlock(n * 4));
    float* pixels = static_cast<float*>(AllocateBlock(n * 4 * sizeof(float)));
    // The pixels are decoded only if both blocks were obtained, since the tests run left to right.
    // The row stride of 0 asks libpng for rows packed without gaps, as the loop below expects.
    if (bytes == nullptr || pixels == nullptr ||
        !png_image_finish_read(&image, nullptr, bytes, 0, nullptr)) {
        png_image_free(&image);
        ReleaseBlock(bytes);
        ReleaseBlock(pixels);
        return nullptr;
    }
    for (size_t i = 0; i < n; ++i) {
        const float a = bytes[4 * i + 3] / 255.0f;
        // A red of 255 at alpha 128 becomes about 0.502, so a fully transparent pixel adds no
        // colour when neighbours are averaged.
        for (int c = 0; c < 3; ++c) pixels[4 * i + c] = bytes[4 * i + c] / 255.0f * a;
        pixels[4 * i + 3] = a;
    }
    ReleaseBlock(bytes);
    *width = int32_t(image.width);
    *height = int32_t(image.height);
    return pixels;
}

// The logo's premultiplied colour over the picture pixel [x, x + 1) x
// [y, y + 1) of the placement: the average of the source area under it when
// the logo shrinks, bilinear at its centre when it grows.
void Sample(const float* src, int32_t sw, int32_t sh, const Placement& p, int64_t x, int64_t y,
            float* out) {
    // Above 1 the logo shrinks. A 70-pixel logo drawn 17.5 pixels wide gives sx = 4, and with p.x
    // at 78.75 the picture pixel 79 covers source columns 1 to 5.
    const double sx = sw / p.w, sy = sh / p.h;  // source pixels a picture pixel
    const double x0 = (x - p.x) * sx, x1 = x0 + sx;
    const double y0 = (y - p.y) * sy, y1 = y0 + sy;
    for (int c = 0; c < 4; ++c) out[c] = 0;
    // Area average: each source pixel counts by the part of it that lies inside the rectangle, wx
    // across and wy down.
    if (sx > 1 || sy > 1) {
        double total = 0;
        for (int32_t j = int32_t(std::floor(y0 < 0 ? 0 : y0)); j < sh && j < y1; ++j) {
            const double wy = std::fmin(y1, j + 1.0) - std::fmax(y0, double(j));
            if (wy <= 0) continue;
            for (int32_t i = int32_t(std::floor(x0 < 0 ? 0 : x0)); i < sw && i < x1; ++i) {
                const double wx = std::fmin(x1, i + 1.0) - std::fmax(x0, double(i));
                if (wx <= 0) continue;
                const float* s = src + (size_t(j) * size_t(sw) + size_t(i)) * 4;
                for (int c = 0; c < 4; ++c) out[c] += float(wx * wy * s[c]);
                total += wx * wy;
            }
        }
        // Dividing by the area actually found keeps edge pixels at full strength where the
        // rectangle reaches past the logo; the caller fades them by its own cover factor, so
        // fading here too would count the edge twice.
        if (total > 0)
            for (int c = 0; c < 4; ++c) out[c] = float(out[c] / total);
        return;
    }
    // Bilinear between the four source pixel centres around the centre.
    const double cx = (x0 + x1) / 2 - 0.5, cy = (y0 + y1) / 2 - 0.5;
    const int32_t ix = int32_t(std::floor(cx)), iy = int32_t(std::floor(cy));
    const double fx = cx - ix, fy = cy - iy;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            int32_t px = ix + dx, py = iy + dy;
            // Neighbours outside the logo repeat its edge pixel. At a centre of -0.25, ix is -1
            // and both columns become 0, with weights 0.25 and 0.75 that still add up to 1.
            px = px < 0 ? 0 : px >= sw ? sw - 1 : px;
            py = py < 0 ? 0 : py >= sh ? sh - 1 : py;
            const double w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            const float* s = src + (size_t(py) * size_t(sw) + size_t(px)) * 4;
            for (int c = 0; c < 4; ++c) out[c] += float(w * s[c]);
        }
}

#endif

}  // namespace

// out must hold PictureWidth * PictureHeight * 4 bytes. A styled picture is drawn whole by
// StyledRgba; a plain one is drawn one module row at a time.
void BaseRgba(const ModuleView& v, const PictureStyle& s, uint8_t* out) {
    if (IsStyled(s)) {
        StyledRgba(v, s, out);
        return;
    }
    const size_t stride = size_t(PictureWidth(v, s)) * 4;
    const int32_t moduleRows = v.height + 2 * s.quietZone;
    for (int32_t y = 0; y < moduleRows; ++y) {
        uint8_t* row = out + size_t(y) * size_t(s.moduleSize) * stride;
        InkRgbaRow(v, s, y, row);
        // Every pixel row of a module row is the same, so the first is drawn and copied moduleSize
        // - 1 times.
        for (int32_t k = 1; k < s.moduleSize; ++k)
            std::memcpy(row + size_t(k) * stride, row, stride);
    }
}

DrawResult RasterWithLogo(const ModuleView& v, const PictureStyle& s, const LogoArt& art,
                          uint8_t* out) {
#ifdef QRSYM_WITH_PNG
    const size_t stride = size_t(PictureWidth(v, s)) * 4;
    BaseRgba(v, s, out);
    int32_t sw = 0, sh = 0;
    float* src = ReadLogoPixels(art, &sw, &sh);
    // The base picture is already in out at this point, but the failure result keeps DrawWhole
    // from writing it.
    if (src == nullptr) return kDrawNoMemory;
    const Placement p = PlaceLogo(s, art, sw, sh);
    // Rounding outwards takes in the partly covered edge pixels: a logo from 78.75 to 96.25 visits
    // pixels 78 to 96, and pixel 78 gets a horizontal cover of 0.25.
    const int64_t xEnd = int64_t(std::ceil(p.x + p.w)), yEnd = int64_t(std::ceil(p.y + p.h));
    for (int64_t y = int64_t(std::floor(p.y)); y < yEnd; ++y)
        for (int64_t x = int64_t(std::floor(p.x)); x < xEnd; ++x) {
            // The disc is tested at the pixel's centre, so its rim is a hard edge with no partial
            // cover.
            if (art.circle && !InDisc(p, x + 0.5, y + 0.5)) continue;
            // The part of the pixel the logo covers, for its edges.
            const double cover = (std::fmin(x + 1.0, p.x + p.w) - std::fmax(double(x), p.x)) *
                                 (std::fmin(y + 1.0, p.y + p.h) - std::fmax(double(y), p.y));
            if (cover <= 0) continue;
            float c[4];
            Sample(src, sw, sh, p, x, y, c);
            uint8_t* d = out + size_t(y) * stride + size_t(x) * 4;
            const double a = c[3] * cover;
            for (int k = 0; k < 3; ++k) {
                // The sample is already multiplied by its alpha, so it needs only the cover here.
                // Opaque white covering half of a black pixel gives 127.5, stored as 128.
                const double v8 = c[k] * cover * 255 + d[k] * (1 - a);
                d[k] = uint8_t(v8 < 0 ? 0 : v8 > 255 ? 255 : v8 + 0.5);
            }
            const double alpha = a * 255 + d[3] * (1 - a);
            d[3] = uint8_t(alpha > 255 ? 255 : alpha + 0.5);
        }
    ReleaseBlock(src);
    // This has to follow the blending: it overwrites all four bytes of each kept pixel, so no
    // trace of the logo remains there.
    DrawKept(v, s, art, out, stride);
    return kDrawOk;
#else
    (void)v, (void)s, (void)art, (void)out;
    return kDrawNotBuilt;
#endif
}

DrawResult DrawRgbaBmp(const uint8_t* rgba, int64_t width, int64_t height, int32_t dpi,
                       ByteSink* sink) {
    const uint64_t stride = BmpStride(uint64_t(width));
    uint8_t headers[kBmpHeaderBytes];
    // The resolution goes in as pixels per metre: 300 dpi becomes 11811. A dpi of zero or less is
    // written as 0.
    BuildBmpHeaders(headers, int32_t(width), int32_t(height), uint32_t(stride * uint64_t(height)),
                    dpi > 0 ? uint32_t(dpi / 0.0254 + 0.5) : 0);
    // The zeroed block leaves the padding bytes at the end of each row zero, as the loop sets only
    // the first 3 * width. It is obtained before the first write, so a lack of memory leaves the
    // sink untouched.
    uint8_t* row = static_cast<uint8_t*>(AllocateZeroed(size_t(stride), 1));
    if (row == nullptr) return kDrawNoMemory;
    bool ok = sink->Write(headers, sizeof headers);
    // BMP stores rows from the bottom up and pixels as blue, green, red; the loop ends at the
    // first failed write.
    for (int64_t y = height - 1; ok && y >= 0; --y) {
        const uint8_t* from = rgba + size_t(y) * size_t(width) * 4;
        for (int64_t x = 0; x < width; ++x) {
            row[3 * x] = from[4 * x + 2];
            row[3 * x + 1] = from[4 * x + 1];
            row[3 * x + 2] = from[4 * x];
        }
        ok = sink->Write(row, size_t(stride));
    }
    ReleaseBlock(row);
    return ok ? kDrawOk : kDrawWriteFailed;
}

namespace {

// A raster format of a picture made whole in memory by make(out).
template <typename Make>
DrawResult DrawWhole(int format, const ModuleView& v, const PictureStyle& s, ByteSink* sink,
                     Make make) {
    // make gets an uninitialised buffer and must fill all of it. If it fails, its result is
    // returned and nothing reaches the sink; any format other than kFormatBmp is written as PNG.
    const int64_t width = PictureWidth(v, s), height = PictureHeight(v, s);
    uint8_t* rgba = static_cast<uint8_t*>(AllocateBlock(size_t(width) * size_t(height) * 4));
    if (rgba == nullptr) return kDrawNoMemory;
    DrawResult result = make(rgba);
    if (result == kDrawOk)
        result = format == kFormatBmp ? DrawRgbaBmp(rgba, width, height, s.dpi, sink)
                                      : DrawRgbaPng(rgba, width, height, s.dpi, sink);
    ReleaseBlock(rgba);
    return result;
}

}  // namespace

DrawResult DrawPngWithLogo(const ModuleView& v, const PictureStyle& s, const LogoArt& art,
                           ByteSink* sink) {
    return DrawWhole(kFormatPng, v, s, sink,
                     [&](uint8_t* rgba) { return RasterWithLogo(v, s, art, rgba); });
}

// The BMP also depends on libpng, which decodes the logo; without it the result is kDrawNotBuilt.
DrawResult DrawBmpWithLogo(const ModuleView& v, const PictureStyle& s, const LogoArt& art,
                           ByteSink* sink) {
    return DrawWhole(kFormatBmp, v, s, sink,
                     [&](uint8_t* rgba) { return RasterWithLogo(v, s, art, rgba); });
}

DrawResult DrawStyledRaster(int format, const ModuleView& v, const PictureStyle& s,
                            ByteSink* sink) {
    return DrawWhole(format, v, s, sink, [&](uint8_t* rgba) {
        // StyledRgba draws straight into the buffer, so only allocation and writing can report a
        // failure here.
        StyledRgba(v, s, rgba);
        return kDrawOk;
    });
}

namespace {

// Turns three bytes into four digits and pads a short last group with '='. The single byte 0xFF
// gives "/w==".
void PutBase64(TextOut* out, const uint8_t* bytes, size_t size) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < size ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < size ? bytes[i + 2] : 0;
        const uint32_t v = b0 << 16 | b1 << 8 | b2;
        // v has at most 24 bits, so this shift leaves 0 to 63 and needs no mask.
        out->Put(kDigits[v >> 18]);
        out->Put(kDigits[(v >> 12) & 63]);
        out->Put(i + 1 < size ? kDigits[(v >> 6) & 63] : '=');
        out->Put(i + 2 < size ? kDigits[v & 63] : '=');
    }
}

void PutFill(TextOut* out, const uint8_t* c) {
    out->Format("fill=\"#%02x%02x%02x\"", c[0], c[1], c[2]);
    // The six-digit colour has no room for alpha, so it goes into its own attribute: 128 gives
    // 0.502.
    if (c[3] != 255) out->Format(" fill-opacity=\"%.3g\"", c[3] / 255.0);
}

}  // namespace

// The symbol's own SVG, then the logo and the kept modules before its end.
DrawResult DrawSvgWithLogo(const ModuleView& v, const PictureStyle& s, const LogoArt& art,
                           ByteSink* sink) {
    // The plain drawing ends in "</svg>\n": everything before it is kept.
    class HoldEnd final : public ByteSink {
       public:
        explicit HoldEnd(ByteSink* to) : to_(to) {}
        bool Write(const void* bytes, size_t count) override {
            const uint8_t* b = static_cast<const uint8_t*>(bytes);
            for (size_t i = 0; i < count; ++i) {
                // A byte is passed on only when seven newer ones have followed it: after
                // "abcdefgh" the sink has "a" and "bcdefgh" is held.
                if (held_ == sizeof hold_) {
                    if (!to_->Write(hold_, 1)) return false;
                    std::memmove(hold_, hold_ + 1, sizeof hold_ - 1);
                    --held_;
                }
                hold_[held_++] = b[i];
            }
            return true;
        }

       private:
        ByteSink* to_;
        // Exactly the length of "</svg>\n". What is left here at the end is dropped, and the
        // closing tag is written again after the logo.
        uint8_t hold_[7];
        size_t held_ = 0;
    };
    HoldEnd body(sink);
    const DrawResult plain = DrawSvg(v, s, &body);
    // Part of the drawing may already have reached the sink when this returns.
    if (plain != kDrawOk) return plain;
    const int64_t m = s.moduleSize;
    const int64_t x = (int64_t(art.boxX) + s.quietZone) * m;
    const int64_t y = (int64_t(art.boxY) + s.quietZone) * m;
    const int64_t w = int64_t(art.boxWidth) * m, h = int64_t(art.boxHeight) * m;
    TextOut out(sink);
    if (art.circle)
        out.Format(
            "<clipPath id=\"qrsym-logo\"><circle cx=\"%g\" cy=\"%g\" r=\"%g\"/></clipPath>\n",
            x + w / 2.0, y + h / 2.0, (w < h ? w : h) / 2.0);
    // The viewer does the fitting: "xMidYMid meet" scales and centres the logo as PlaceLogo does
    // for rasters. The clip reference must match the clipPath id above.
    out.Format(
        "<image xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"%lld\" y=\"%lld\" "
        "width=\"%lld\" height=\"%lld\" preserveAspectRatio=\"xMidYMid meet\"%s "
        "xlink:href=\"data:%s;base64,",
        static_cast<long long>(x), static_cast<long long>(y), static_cast<long long>(w),
        static_cast<long long>(h), art.circle ? " clip-path=\"url(#qrsym-logo)\"" : "",
        art.kind == LogoKind::kSvg ? "image/svg+xml" : "image/png");
    // Written outside Format, which cuts its text at 255 characters.
    PutBase64(&out, art.bytes, art.size);
    out.Put("\"/>\n");
    // Each kept module in its own colour, one path a colour.
    for (int dark = 0; dark < 2; ++dark) {
        // The path is opened at the first matching module, so a colour without kept modules leaves
        // no empty path.
        bool open = false;
        uint8_t colour[4];
        for (int32_t j = 0; j < art.boxHeight; ++j)
            for (int32_t i = 0; i < art.boxWidth; ++i) {
                if (art.keep[size_t(j) * size_t(art.boxWidth) + size_t(i)] == 0) continue;
                const bool isDark =
                    v.modules[size_t(art.boxY + j) * size_t(v.width) + size_t(art.boxX + i)] != 0;
                if (isDark != (dark != 0)) continue;
                if (!open) {
                    // One module's colour serves the whole path, because ModuleColour depends only
                    // on whether the module is dark.
                    ModuleColour(v, s, art.boxX + i, art.boxY + j, colour);
                    out.Put("<path ");
                    PutFill(&out, colour);
                    out.Put(" d=\"");
                    open = true;
                }
                // Each module is a closed square: with 5-pixel modules, one at pixel 70, 80 is
                // "M70 80h5v5h-5z".
                out.Format("M%lld %lldh%lldv%lldh-%lldz",
                           static_cast<long long>((int64_t(art.boxX + i) + s.quietZone) * m),
                           static_cast<long long>((int64_t(art.boxY + j) + s.quietZone) * m),
                           static_cast<long long>(m), static_cast<long long>(m),
                           static_cast<long long>(m));
            }
        if (open) out.Put("\"/>\n");
    }
    out.Put("</svg>\n");
    // Write errors since the plain drawing surface only here.
    return out.Finish() ? kDrawOk : kDrawWriteFailed;
}

}  // namespace qrsym
