// One entry for every drawing format.
#include "render/formats.h"
#include "render/logo_art.h"
#include "render/styled.h"

namespace qrsym {

DrawResult DrawFormat(int format, const ModuleView& view, const PictureStyle& style,
                      ByteSink* sink) {
#if defined(QRSYM_PLAIN_PICTURES)
    // Refused up front: with their cases compiled out, these formats would otherwise fall through
    // to DrawText.
    if (format == kFormatBmp || format == kFormatXpm) return kDrawNotBuilt;
#else
    // Must come before the switch, which would send a styled BMP or PNG to its plain writer. Other
    // formats go on to the switch even when styled.
    if (IsStyled(style) && (format == kFormatBmp || format == kFormatPng))
        return DrawStyledRaster(format, view, style, sink);
#endif
    switch (format) {
#if !defined(QRSYM_PLAIN_PICTURES)
        case kFormatBmp:
            return DrawBmp(view, style, sink);
#endif
        case kFormatPng:
            return DrawPng(view, style, sink);
        case kFormatSvg:
            return DrawSvg(view, style, sink);
        case kFormatEps:
            return DrawEps(view, style, sink);
#if !defined(QRSYM_PLAIN_PICTURES)
        case kFormatXpm:
            return DrawXpm(view, style, sink);
#endif
        default:
            // DrawText receives the format number, including one that matches no case here.
            return DrawText(format, view, style, sink);
    }
}

}  // namespace qrsym
