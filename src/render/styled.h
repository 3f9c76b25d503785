// Styled modules: dots or rounded modules, rounded or circular finder
// patterns, finder patterns in a colour of their own.
#ifndef QRSYM_RENDER_STYLED_H
#define QRSYM_RENDER_STYLED_H

#include "render/picture.h"

namespace qrsym {

// Shapes, numbered as the qrsym API numbers them.
enum : int32_t { kModuleSquare = 0, kModuleDots, kModuleRounded };
enum : int32_t { kFinderSquare = 0, kFinderRounded, kFinderCircle };

// Whether the style draws anything but plain squares in the foreground.
// QRSYM_PLAIN_PICTURES builds (the WebAssembly package's) draw no shapes,
// logo pictures, BMP or XPM: the drawing layer refuses them with
// QRSYM_ERR_NOT_BUILT. Logo areas (the budget, logo_size) stay.
#if defined(QRSYM_PLAIN_PICTURES)
inline bool IsStyled(const PictureStyle&) {
    return false;
}
#else
inline bool IsStyled(const PictureStyle& s) {
    return s.moduleShape != kModuleSquare || s.finderShape != kFinderSquare ||
           (s.finderColour != 0 && s.finderColour != s.foreground);
}
#endif

// The styled raster picture as RGBA rows (PictureWidth * 4 bytes a row),
// each pixel the colour its centre falls in. Not for inverted styles.
void StyledRgba(const ModuleView& view, const PictureStyle& style, uint8_t* out);

// The styled shapes as SVG paths (the modules, then the finder patterns).
class TextOut;
void PutStyledSvg(const ModuleView& view, const PictureStyle& style, TextOut* out);

}  // namespace qrsym

#endif
