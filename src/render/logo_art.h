// A logo drawn into the area a symbol reserved for it: a PNG or SVG file
// scaled into the area's box, the modules the area keeps drawn over it.
#ifndef QRSYM_RENDER_LOGO_ART_H
#define QRSYM_RENDER_LOGO_ART_H

#include <cstddef>
#include <cstdint>

#include "render/picture.h"

namespace qrsym {

enum class LogoKind { kUnknown, kPng, kSvg };

// A PNG by its signature, an SVG by an <svg element in its first 4 KB of
// text.
LogoKind LogoKindOf(const uint8_t* bytes, size_t size);

struct LogoArt {
    int32_t boxX;  // the box in symbol modules
    int32_t boxY;
    int32_t boxWidth;
    int32_t boxHeight;
    bool circle;          // the logo is clipped to the disc inscribed in the box
    const uint8_t* keep;  // boxWidth * boxHeight: non-zero = the symbol's module
                          // is drawn over the logo (alignment patterns, a
                          // circle's corners)
    const uint8_t* bytes;
    size_t size;
    LogoKind kind;
};

// The raster picture with the logo, as RGBA rows (PictureWidth * 4 bytes a
// row, PictureHeight rows) at out. A PNG logo only: it is read with libpng,
// scaled to fit the box keeping its proportions (an area average when it
// shrinks, bilinear when it grows), clipped to the disc for a circle and
// laid over the light area by its alpha. kDrawNotBuilt without libpng;
// kDrawNoMemory also for a file that is not a readable PNG.
DrawResult RasterWithLogo(const ModuleView& view, const PictureStyle& style, const LogoArt& art,
                          uint8_t* out);

// PNG (8-bit RGBA) and BMP (24-bit, alpha left out) files of that picture.
DrawResult DrawPngWithLogo(const ModuleView& view, const PictureStyle& style, const LogoArt& art,
                           ByteSink* sink);
DrawResult DrawBmpWithLogo(const ModuleView& view, const PictureStyle& style, const LogoArt& art,
                           ByteSink* sink);

// The picture of the style (plain or styled) as RGBA rows.
void BaseRgba(const ModuleView& view, const PictureStyle& style, uint8_t* out);

// A BMP (24-bit) file of RGBA rows (the PNG: DrawRgbaPng, formats.h).
DrawResult DrawRgbaBmp(const uint8_t* rgba, int64_t width, int64_t height, int32_t dpi,
                       ByteSink* sink);

// A styled picture (styled.h) as a PNG or BMP file (format kFormatPng or
// kFormatBmp).
DrawResult DrawStyledRaster(int format, const ModuleView& view, const PictureStyle& style,
                            ByteSink* sink);

// SVG with the logo embedded as an image (a PNG as PNG, an SVG as SVG, so
// that a vector logo stays vector), then the kept modules over it.
DrawResult DrawSvgWithLogo(const ModuleView& view, const PictureStyle& style, const LogoArt& art,
                           ByteSink* sink);

// The largest logo side read, in pixels: larger files are refused.
constexpr int32_t kLogoMaxSide = 4096;

// Whether libpng reads a PNG logo's header, and its size is within
// kLogoMaxSide.
enum class PngLogoCheck { kOk, kUnreadable, kTooLarge, kNotBuilt };
PngLogoCheck CheckPngLogo(const uint8_t* bytes, size_t size);

}  // namespace qrsym

#endif
