// The drawing formats: each writes a symbol's picture through a ByteSink
// (picture.h). The style is resolved and checked before it reaches them.
#ifndef QRSYM_RENDER_FORMATS_H
#define QRSYM_RENDER_FORMATS_H

#include <cstdint>

#include "render/picture.h"

namespace qrsym {

// PNG through libpng: 1-bit grey for opaque black and white, a 1-bit
// palette for other opaque colours, 8-bit RGBA when a colour has alpha below
// 255; pHYs when a dpi is given. kDrawNotBuilt in a build without libpng.
DrawResult DrawPng(const ModuleView& view, const PictureStyle& style, ByteSink* sink);

// An 8-bit RGBA PNG of width x height pixels given top row first (width * 4
// bytes a row), e.g. a picture with a logo; kDrawNotBuilt without libpng.
DrawResult DrawRgbaPng(const uint8_t* rgba, int64_t width, int64_t height, int32_t dpi,
                       ByteSink* sink);

// SVG: the background as one rectangle (none when fully transparent), the
// foreground cells as one path of row runs, crisp edges.
DrawResult DrawSvg(const ModuleView& view, const PictureStyle& style, ByteSink* sink);

// Encapsulated PostScript: the background as one rectangle (none when
// transparent), the foreground cells as one path of row runs.
DrawResult DrawEps(const ModuleView& view, const PictureStyle& style, ByteSink* sink);

// X PixMap (XPM3): one character a pixel, ' ' the background colour and
// '.' the foreground's, "None" for a colour of alpha 0.
DrawResult DrawXpm(const ModuleView& view, const PictureStyle& style, ByteSink* sink);

// The text forms (kFormatUtf8, kFormatAscii, kFormatAnsi, kFormatAnsiUtf8,
// kFormatAnsi256, kFormatAnsi256Utf8).
DrawResult DrawText(int format, const ModuleView& view, const PictureStyle& style, ByteSink* sink);

// BMP: the 24-bit file of bmp_format.h, alpha ignored, pixels per metre
// from dpi.
DrawResult DrawBmp(const ModuleView& view, const PictureStyle& style, ByteSink* sink);

// The BMP file's size (0 when the picture is too large for one) and the
// file straight into memory of that size.
uint64_t BmpFileSize(const ModuleView& view, const PictureStyle& style);
DrawResult BmpToMemory(const ModuleView& view, const PictureStyle& style, uint8_t* out);

// Any format.
DrawResult DrawFormat(int format, const ModuleView& view, const PictureStyle& style,
                      ByteSink* sink);

}  // namespace qrsym

#endif
