// The drawing exports of the qrsym API (qrsym/qrsym.h): a style record read
// and checked, resolved into the picture every format draws.
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "api/error_details.h"
#include "api/logo_plan.h"
#include "base/allocation.h"
#include "api/symbol.h"
#include "qrsym/qrsym.h"
#include "render/file_writer.h"
#include "render/formats.h"
#include "render/logo_art.h"
#include "render/picture.h"
#include "render/rectangles.h"
#include "render/styled.h"

namespace {

// What a QRSYM_PLAIN_PICTURES build leaves out (render/styled.h).
#if defined(QRSYM_PLAIN_PICTURES)
constexpr bool kBmpDrawn = false;
constexpr bool kLogosDrawn = false;
#else
constexpr bool kBmpDrawn = true;
constexpr bool kLogosDrawn = true;
#endif

using qrsym::PictureStyle;

// The public format and unit numbers are passed on to the library's own functions unconverted, so
// both numberings must agree. A format added on one side only stops the build here.
static_assert(QRSYM_FORMAT_COUNT == qrsym::kFormatCount, "one numbering of the formats");
static_assert(QRSYM_UNIT_PT == qrsym::kUnitPt, "one numbering of the units");

// Field ends of qrsym_style in declaration order: an older, shorter record
// supplies the fields that fit whole, the rest keep their defaults.
constexpr size_t kStyleEnds[] = {
    offsetof(qrsym_style, quiet_zone) + sizeof(int32_t),
    offsetof(qrsym_style, module_size) + sizeof(int32_t),
    offsetof(qrsym_style, foreground) + sizeof(uint32_t),
    offsetof(qrsym_style, background) + sizeof(uint32_t),
    offsetof(qrsym_style, invert) + sizeof(int32_t),
    offsetof(qrsym_style, dpi) + sizeof(int32_t),
    offsetof(qrsym_style, module_length) + sizeof(double),
    offsetof(qrsym_style, unit) + sizeof(int32_t),
    offsetof(qrsym_style, size_mm) + sizeof(double),
    offsetof(qrsym_style, svg_fragment) + sizeof(int32_t),
    offsetof(qrsym_style, logo_data) + sizeof(void*),
    offsetof(qrsym_style, logo_length) + sizeof(size_t),
    offsetof(qrsym_style, module_shape) + sizeof(int32_t),
    offsetof(qrsym_style, finder_shape) + sizeof(int32_t),
    offsetof(qrsym_style, finder_colour) + sizeof(uint32_t),
    offsetof(qrsym_style, png_rgba) + sizeof(int32_t),
};

// Starts from the defaults and lays the caller's fields over them, so the rest of the code reads a
// full record whatever the length of the one given. A null record, or one too short to hold
// quiet_zone, gives false and leaves *style untouched.
bool ReadStyle(const qrsym_style* given, qrsym_style* style) {
    if (given == nullptr || given->size < kStyleEnds[0]) return false;
    qrsym_style_init(style);
    size_t usable = 0;
    // The ends ascend, so the last one that fits is the largest. A record that stops after
    // module_size copies two fields and keeps the default colours; one that stops in the middle of
    // a field takes nothing of that field. A record longer than the table is cut at the last end.
    for (size_t end : kStyleEnds)
        if (end <= given->size) usable = end;
    std::memcpy(style, given, usable);
    // The copy brought the caller's size along; the filled record is a full one again.
    style->size = sizeof *style;
    return true;
}

// The largest length a style takes, in any unit: far beyond any print, and
// small enough that every extent stays an exact decimal in the file.
constexpr double kLongestLength = 1e6;

// Zero passes because it means that no length is given; Resolve tests for above 0 before it uses
// one. Negative values, infinities and NaN are refused, and the limit itself is allowed.
bool LengthInRange(double length) {
    return length == 0 || (std::isfinite(length) && length > 0 && length <= kLongestLength);
}

// A failure on the way to a picture: the code and, for the details, the
// field and the sentence.
struct Failure {
    int code = QRSYM_OK;
    int field = QRSYM_FIELD_NONE;
    char message[200] = "";
};

// The format string is parameter 4 and its arguments start at 5, which lets GCC and Clang check
// each call. The attribute stands on a separate declaration because GCC does not take it in this
// place on a definition.
int Fail(Failure* f, int code, int field, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

// Returns the code it records, so a caller can fail and return in one statement. A sentence longer
// than 199 characters is cut, and a second call replaces the first failure.
int Fail(Failure* f, int code, int field, const char* format, ...) {
    f->code = code;
    f->field = field;
    va_list args;
    va_start(args, format);
    std::vsnprintf(f->message, sizeof f->message, format, args);
    va_end(args);
    return code;
}

// The common way out of the exports: success leaves the caller's details untouched, a failure
// fills them if there are any. A code set directly from CodeOf has no sentence of its own, so the
// general message of that code stands in.
int Finish(const Failure& f, qrsym_error_details* details) {
    if (f.code != QRSYM_OK && details != nullptr) {
        qrsym_error_details d;
        qrsym_error_details_init(&d);
        d.code = f.code;
        d.field = f.field;
        std::snprintf(d.message, sizeof d.message, "%s",
                      f.message[0] != '\0' ? f.message : qrsym_error_message(f.code));
        qrsym::DeliverDetails(d, details);
    }
    return f.code;
}

// Millimetres in one unit of module_length; px is a CSS pixel in SVG and a
// point in EPS.
double MillimetresPer(int unit, int format) {
    switch (unit) {
        case QRSYM_UNIT_MM:
            return 1.0;
        case QRSYM_UNIT_IN:
            return 25.4;
        case QRSYM_UNIT_PT:
            return 25.4 / 72;
        // QRSYM_UNIT_PX ends here, since Resolve has refused units outside the range. One px is
        // 25.4 / 96 = 0.2646 mm in SVG and 25.4 / 72 = 0.3528 mm otherwise.
        default:
            return format == QRSYM_FORMAT_SVG ? 25.4 / 96 : 25.4 / 72;
    }
}

// The picture a style asks for in a format: checked, every default resolved,
// and its layout. QRSYM_OK, or the code with *f saying why. The raster pixel
// rows of qrsym_draw_pixels come as pixelRows with the PNG format's rules.
int Resolve(const qrsym_symbol* symbol, const qrsym_style* given, int format, bool pixelRows,
            PictureStyle* picture, qrsym_layout_info* layout, Failure* f) {
    // Both the layout query and the drawing calls pass through here, so one style gives them the
    // same checks and the same sizes. Ranges are tested before the arithmetic that depends on
    // them. *picture may be partly filled when a later check fails, so it counts only after
    // QRSYM_OK; *layout is written at the very end.
    qrsym_style s;
    if (symbol == nullptr || !ReadStyle(given, &s))
        return Fail(f, QRSYM_ERR_ARGUMENT, QRSYM_FIELD_NONE, "%s",
                    symbol == nullptr ? "no symbol given" : "no style given, or its size is 0");
    if (format < 0 || format >= QRSYM_FORMAT_COUNT)
        return Fail(f, QRSYM_ERR_ARGUMENT, QRSYM_FIELD_NONE, "format %d is not one of the formats",
                    format);
    // Every kind's symbols fit the row buffers of the formats (a version-40
    // QR Code symbol is the widest).
    if (symbol->width < 1 || symbol->height < 1 || symbol->width > 177 || symbol->height > 177)
        return Fail(f, QRSYM_ERR_ARGUMENT, QRSYM_FIELD_NONE, "not a symbol of this library");
    const int bad = QRSYM_ERR_OPTION, field = QRSYM_FIELD_STYLE;
    // The default marker is tested first, so it is accepted whatever its value; an explicit 0 is a
    // real request for no quiet zone.
    if (s.quiet_zone != QRSYM_QUIET_ZONE_DEFAULT && (s.quiet_zone < 0 || s.quiet_zone > 255))
        return Fail(f, bad, field, "the style's quiet_zone %d is outside 0 to 255 modules",
                    s.quiet_zone);
    if (s.module_size < 1 || s.module_size > 255)
        return Fail(f, bad, field, "the style's module_size %d is outside 1 to 255 pixels",
                    s.module_size);
    if (s.dpi < 0 || s.dpi > 1000000)
        return Fail(f, bad, field, "the style's dpi %d is outside 0 to 1000000", s.dpi);
    if (s.unit < QRSYM_UNIT_PX || s.unit > QRSYM_UNIT_PT)
        return Fail(f, bad, field, "the style's unit %d is not one of QRSYM_UNIT_PX to _PT",
                    s.unit);
    if (!LengthInRange(s.module_length))
        return Fail(f, bad, field, "the style's module_length is not 0 or above 0 up to %g",
                    kLongestLength);
    if (!LengthInRange(s.size_mm))
        return Fail(f, bad, field, "the style's size_mm is not 0 or above 0 up to %g millimetres",
                    kLongestLength);

    const int32_t quiet = s.quiet_zone != QRSYM_QUIET_ZONE_DEFAULT ? s.quiet_zone
                          : symbol->kind == QRSYM_KIND_QR          ? 4
                                                                   : 2;
    // The quiet zone lies on both sides: a 21-module QR Code symbol with the default 4 is 21 + 2 *
    // 4 = 29 modules across. With the limits checked above the most is 177 + 2 * 255 = 687, so
    // these sums cannot overflow.
    const int32_t acrossX = symbol->width + 2 * quiet;
    const int32_t acrossY = symbol->height + 2 * quiet;
    const int32_t longer = acrossX > acrossY ? acrossX : acrossY;
    const bool text = qrsym::TraitsOf(format).text;
    const bool vector = qrsym::TraitsOf(format).vector;

    *picture = PictureStyle{quiet,
                            s.module_size,
                            s.foreground,
                            s.background,
                            s.invert != 0,
                            0,
                            qrsym::kExtentNone,
                            0,
                            0,
                            qrsym::kUnitPx,
                            s.svg_fragment != 0};
    // IsStyled below is asked about the picture, not the style, so the shapes and the finder
    // colour have to be stored first. An unknown shape is stored too, but the next check returns
    // before it is used.
    picture->pngRgba = s.png_rgba != 0;
    picture->moduleShape = s.module_shape;
    picture->finderShape = s.finder_shape;
    picture->finderColour = s.finder_colour;
    if (s.module_shape < QRSYM_MODULE_SQUARE || s.module_shape > QRSYM_MODULE_ROUNDED ||
        s.finder_shape < QRSYM_FINDER_SQUARE || s.finder_shape > QRSYM_FINDER_CIRCLE)
        return Fail(f, bad, field, "the style's module_shape %d or finder_shape %d is unknown",
                    s.module_shape, s.finder_shape);
#if defined(QRSYM_PLAIN_PICTURES)
    // A finder colour equal to the foreground asks for nothing special, so a plain build accepts
    // it, like 0.
    if (s.module_shape != QRSYM_MODULE_SQUARE || s.finder_shape != QRSYM_FINDER_SQUARE ||
        (s.finder_colour != 0 && s.finder_colour != s.foreground))
        return Fail(f, QRSYM_ERR_NOT_BUILT, field,
                    "this build of the library draws no module or finder shapes or finder colours");
#endif
    if (qrsym::IsStyled(*picture)) {
        // The first reason that applies is the one reported: an inverted Micro QR symbol is
        // refused for its kind, not for the inversion. Null means that the styled picture can be
        // drawn.
        const char* refused = symbol->kind != QRSYM_KIND_QR ? "Micro QR and rMQR symbols"
                              : s.invert != 0               ? "inverted pictures"
                              : format == QRSYM_FORMAT_EPS  ? "EPS"
                              : format == QRSYM_FORMAT_XPM  ? "XPM"
                              : text                        ? "text forms"
                                                            : nullptr;
        if (refused != nullptr)
            return Fail(f, QRSYM_ERR_UNSUPPORTED, field,
                        "module and finder shapes and finder colours are not drawn in %s", refused);
        // zbar loses circular finder patterns drawn 4 pixels a module or
        // less (measured on every module shape, both with and without a
        // finder colour); at 5 pixels both readers find them.
        if (s.finder_shape == QRSYM_FINDER_CIRCLE && !vector && s.module_size < 5)
            return Fail(f, QRSYM_ERR_UNSUPPORTED, field,
                        "circular finder patterns need a module size of 5 pixels or more");
        // Finder patterns are 7 modules wide and sit in three corners; in a 21-module symbol the
        // far ones start at module 14. QR Code symbols are square, so the width serves for both
        // axes. Only the coordinates that lie at the far side are written; the others keep their
        // initial values.
        picture->finderCount = 3;
        const int32_t far = symbol->width - 7;
        picture->finderX[1] = far;
        picture->finderY[2] = far;
    }
    double widthMm = 0, heightMm = 0;
    if (text) {
        // Text forms have no pixels, so the style's module_size is range-checked above but then
        // has no effect; the characters taken by a module are counted further down.
        picture->moduleSize = 1;
    } else if (vector) {
        // The first setting given wins: size_mm, then module_length, then dpi. With none of them
        // the extent stays kExtentNone. size_mm is the longer side, quiet zone included, and the
        // other side follows in proportion: a 43 by 11 symbol with a quiet zone of 2 is 47 by 15
        // modules, so 47 mm gives 47 by 15 mm.
        if (s.size_mm > 0) {
            picture->extentKind = qrsym::kExtentLength;
            picture->extentUnit = qrsym::kUnitMm;
            picture->extentX = s.size_mm * acrossX / longer;
            picture->extentY = s.size_mm * acrossY / longer;
        } else if (s.module_length > 0) {
            picture->extentKind = qrsym::kExtentLength;
            picture->extentUnit = s.unit;
            picture->extentX = s.module_length * acrossX;
            picture->extentY = s.module_length * acrossY;
        } else if (s.dpi > 0) {
            picture->extentKind = qrsym::kExtentDpi;
            picture->dpi = s.dpi;
        }
        // A dpi extent gets its millimetres later, once the width and height are known.
        if (picture->extentKind == qrsym::kExtentLength) {
            const double per = MillimetresPer(picture->extentUnit, format);
            widthMm = picture->extentX * per;
            heightMm = picture->extentY * per;
        }
    } else {
        picture->dpi = s.dpi;
        if (s.size_mm > 0) {
            // The nearest whole module size at the resolution, recorded.
            const int32_t dpi = s.dpi > 0 ? s.dpi : 72;
            // A result of 0 means that no module size from 1 to 255 suits the side. For 29 modules
            // at 72 dpi the message then gives the range 10.23 mm to 2608.79 mm.
            const int32_t size = qrsym::ModuleSizeForSide(s.size_mm, longer, dpi);
            if (size == 0)
                return Fail(f, bad, field,
                            "size_mm asks for %.2f mm at %d dpi: a %d-module symbol with a "
                            "%d-module quiet zone takes %.2f mm to %.2f mm (module sizes 1 to "
                            "255 pixels)",
                            s.size_mm, dpi, longer - 2 * quiet, quiet, longer * 25.4 / dpi,
                            255.0 * longer * 25.4 / dpi);
            picture->moduleSize = size;
            // Stores the resolution the module size was worked out for, which is 72 if the style
            // gave none, so the millimetres computed below match the picture.
            picture->dpi = dpi;
        }
    }
    const qrsym::ModuleView view{symbol->modules, symbol->width, symbol->height};
    const bool halfBlocks = format == QRSYM_FORMAT_UTF8 || format == QRSYM_FORMAT_ANSI_UTF8 ||
                            format == QRSYM_FORMAT_ANSI256_UTF8;
    // Half-block forms put one module in a character and two module rows in a line; the other text
    // forms take two characters a module and one line a row. A picture of 29 by 29 modules is thus
    // 29 by 15 in the first case, the odd last row taking a line of its own, and 58 by 29 in the
    // second.
    const int64_t width = text ? qrsym::PictureWidth(view, *picture) * (halfBlocks ? 1 : 2)
                               : qrsym::PictureWidth(view, *picture);
    const int64_t height = text && halfBlocks ? (qrsym::PictureHeight(view, *picture) + 1) / 2
                                              : qrsym::PictureHeight(view, *picture);
    // Tested while the sides are still 64-bit, because the layout stores them as int32_t.
    if (width > INT32_MAX || height > INT32_MAX)
        return Fail(f, bad, field, "the picture's side would be above 2147483647 pixels");
    // BmpFileSize answers 0 for a picture that no BMP file can hold.
    if (kBmpDrawn && format == QRSYM_FORMAT_BMP && qrsym::BmpFileSize(view, *picture) == 0)
        return Fail(f, bad, field, "the picture is too large for a BMP file (4 GiB at most)");
    // The largest raster side is 687 * 255 = 175185 pixels, about 123 GB as RGBA, which a 32-bit
    // size_t cannot count. qrsym_draw_pixels multiplies in size_t and relies on this check.
    if (pixelRows && uint64_t(width) * 4 * uint64_t(height) > SIZE_MAX)
        return Fail(f, bad, field, "the picture's pixels are too large for this machine");
    // A raster without a resolution has no physical size and reports 0 mm. With one, 87 pixels at
    // 300 dpi are 87 * 25.4 / 300 = 7.366 mm.
    if (!text && !vector && picture->dpi > 0) {
        widthMm = width * 25.4 / picture->dpi;
        heightMm = height * 25.4 / picture->dpi;
    } else if (picture->extentKind == qrsym::kExtentDpi) {
        widthMm = width * 25.4 / picture->dpi;
        heightMm = height * 25.4 / picture->dpi;
    }
    // The record's size field is left alone here; qrsym_layout sets it for its caller.
    if (layout != nullptr) {
        layout->quiet_zone = quiet;
        layout->module_size = picture->moduleSize;
        layout->width = int32_t(width);
        layout->height = int32_t(height);
        layout->dpi = picture->dpi;
        layout->width_mm = widthMm;
        layout->height_mm = heightMm;
    }
    return QRSYM_OK;
}

// A style's logo made ready to draw: the symbol's area, the modules its box
// keeps and the file's kind. Releases its block when it goes.
struct LogoPrep {
    bool present = false;
    qrsym::LogoArt art{};
    // One byte for each module of the logo's box, row by row: 1 where the module stays, 0 where
    // the logo covers it. art points to this block, so the record must outlive the drawing.
    uint8_t* keep = nullptr;
    LogoPrep() = default;
    // A copy would release the same block a second time.
    LogoPrep(const LogoPrep&) = delete;
    LogoPrep& operator=(const LogoPrep&) = delete;
    ~LogoPrep() { qrsym::ReleaseBlock(keep); }
};

// QRSYM_OK with *prep ready (or absent when the style has no logo), or the
// code with *f saying why.
int PrepareLogo(const qrsym_symbol* symbol, const qrsym_style* given, int format, bool pixelRows,
                LogoPrep* prep, Failure* f) {
    qrsym_style s;
    // Both callers run Resolve first, which has refused a null symbol and an unreadable style.
    // That is why a failed read can count as no logo here, and why the symbol is used below
    // without a null test.
    if (!ReadStyle(given, &s) || s.logo_data == nullptr) return QRSYM_OK;
    const int field = QRSYM_FIELD_STYLE;
#if defined(QRSYM_PLAIN_PICTURES)
    (void)symbol, (void)format, (void)pixelRows, (void)prep;
    return Fail(f, QRSYM_ERR_NOT_BUILT, field, "this build of the library draws no logos");
#else
    if (s.logo_length == 0) return Fail(f, QRSYM_ERR_OPTION, field, "the style's logo_length is 0");
    if (symbol->logoWidth == 0)
        return Fail(f, QRSYM_ERR_OPTION, field,
                    "the symbol has no logo area: encode it with qrsym_options.logo_size");
    const qrsym::LogoKind kind =
        qrsym::LogoKindOf(static_cast<const uint8_t*>(s.logo_data), s.logo_length);
    if (kind == qrsym::LogoKind::kUnknown)
        return Fail(f, QRSYM_ERR_OPTION, field, "the logo is neither a PNG nor an SVG file");
    // Raw pixel rows arrive with the PNG format number, but pixelRows marks them as raster in its
    // own right.
    const bool raster = pixelRows || format == QRSYM_FORMAT_PNG || format == QRSYM_FORMAT_BMP;
    if (!raster && format != QRSYM_FORMAT_SVG)
        return Fail(f, QRSYM_ERR_UNSUPPORTED, field,
                    "a logo is drawn in PNG, BMP, SVG and RGBA pixels, not in %s",
                    qrsym::TraitsOf(format).name);
    if (raster && kind == qrsym::LogoKind::kSvg)
        return Fail(f, QRSYM_ERR_UNSUPPORTED, field,
                    "an SVG logo is drawn in SVG output only (the library does not rasterise "
                    "SVG): give a PNG logo");
    // Raster output has to decode the logo, so an unreadable or oversized PNG is refused here,
    // before any drawing starts. For SVG output only the kind of file has been looked at.
    if (raster) {
        switch (qrsym::CheckPngLogo(static_cast<const uint8_t*>(s.logo_data), s.logo_length)) {
            case qrsym::PngLogoCheck::kUnreadable:
                return Fail(f, QRSYM_ERR_OPTION, field, "the PNG logo cannot be read");
            case qrsym::PngLogoCheck::kTooLarge:
                return Fail(f, QRSYM_ERR_OPTION, field,
                            "the PNG logo is larger than %d pixels a side", qrsym::kLogoMaxSide);
            case qrsym::PngLogoCheck::kNotBuilt:
                return Fail(f, QRSYM_ERR_NOT_BUILT, QRSYM_FIELD_NONE,
                            "this build of the library has no libpng to read a PNG logo");
            default:
                break;
        }
    }
    qrsym::BudgetMap* map = nullptr;
    if (qrsym::BuildBudgetMap(symbol->kind, symbol->version, symbol->level, &map) != QRSYM_OK)
        return Fail(f, QRSYM_ERR_NO_MEMORY, QRSYM_FIELD_NONE, "no memory for the logo area");
    const size_t n = size_t(map->width) * size_t(map->height);
    const size_t box = size_t(symbol->logoWidth) * size_t(symbol->logoHeight);
    // Coverage is marked on a map of the whole symbol, while keep holds just the logo's box. Both
    // blocks are requested before either is tested, so one failure path serves both; keep is not
    // released there because prep's destructor does it.
    uint8_t* covered = static_cast<uint8_t*>(qrsym::AllocateZeroed(n, 1));
    prep->keep = static_cast<uint8_t*>(qrsym::AllocateBlock(box));
    if (covered == nullptr || prep->keep == nullptr) {
        qrsym::ReleaseBlock(covered);
        qrsym::ReleaseBlock(map);
        return Fail(f, QRSYM_ERR_NO_MEMORY, QRSYM_FIELD_NONE, "no memory for the logo area");
    }
    const qrsym::CentredArea area = qrsym::ReservedArea(*symbol);
    qrsym::MarkArea(*map, area, qrsym::kLogoAlignmentRule, covered);
    // Cuts the box out of the symbol-wide map and inverts it, covered becoming 0. On a map 25
    // modules wide with the area at (8, 9), box cell (1, 2) reads covered[11 * 25 + 9]. keep was
    // allocated from logoWidth and logoHeight, so the area must have exactly those sides.
    for (int32_t j = 0; j < area.height; ++j)
        for (int32_t i = 0; i < area.width; ++i)
            prep->keep[size_t(j) * size_t(area.width) + size_t(i)] =
                covered[size_t(area.y + j) * size_t(map->width) + size_t(area.x + i)] == 0;
    qrsym::ReleaseBlock(covered);
    qrsym::ReleaseBlock(map);
    // The art refers to the caller's logo bytes and to prep->keep, so both must stay in place
    // until the drawing is done.
    prep->art = qrsym::LogoArt{area.x,
                               area.y,
                               area.width,
                               area.height,
                               area.shape == qrsym::LogoShape::kCircle,
                               prep->keep,
                               static_cast<const uint8_t*>(s.logo_data),
                               s.logo_length,
                               kind};
    prep->present = true;
    return QRSYM_OK;
#endif
}

// A format drawn with the logo.
qrsym::DrawResult DrawWithLogo(int format, const qrsym::ModuleView& view, const PictureStyle& style,
                               const qrsym::LogoArt& art, qrsym::ByteSink* sink) {
#if defined(QRSYM_PLAIN_PICTURES)
    (void)format, (void)view, (void)style, (void)art, (void)sink;
    return qrsym::kDrawNotBuilt;
#else
    switch (format) {
        case QRSYM_FORMAT_PNG:
            return qrsym::DrawPngWithLogo(view, style, art, sink);
        case QRSYM_FORMAT_BMP:
            return qrsym::DrawBmpWithLogo(view, style, art, sink);
        // PrepareLogo lets a logo through for PNG, BMP and SVG alone, so what remains is SVG.
        default:
            return qrsym::DrawSvgWithLogo(view, style, art, sink);
    }
#endif
}

int NotBuilt(int format, Failure* f) {
    return Fail(f, QRSYM_ERR_NOT_BUILT, QRSYM_FIELD_NONE,
                "this build of the library has no %s format (its library was left out)",
                qrsym::TraitsOf(format).name);
}

// Turns a drawing result into a public code without a sentence; Finish supplies the general one.
// Results not named here count as lack of memory.
int CodeOf(qrsym::DrawResult result) {
    switch (result) {
        case qrsym::kDrawOk:
            return QRSYM_OK;
        case qrsym::kDrawNotBuilt:
            return QRSYM_ERR_NOT_BUILT;
        case qrsym::kDrawWriteFailed:
            return QRSYM_ERR_IO;
        default:
            return QRSYM_ERR_NO_MEMORY;
    }
}

// The casts make both numbers match %llu, since the types behind size_t and uint64_t differ
// between platforms.
int TooSmall(Failure* f, size_t capacity, uint64_t needed, const char* unit) {
    return Fail(
        f, QRSYM_ERR_ARGUMENT, QRSYM_FIELD_NONE, "the buffer holds %llu %s, the output takes %llu",
        static_cast<unsigned long long>(capacity), unit, static_cast<unsigned long long>(needed));
}

// A drawing to a file: the FileSink of the file writer as a ByteSink.
class FileByteSink final : public qrsym::ByteSink {
   public:
    // Holds the file writer's sink without owning it, so it must not outlive the ProduceDrawing
    // call that creates it.
    explicit FileByteSink(qrsym::FileSink* sink) : sink_(sink) {}
    bool Write(const void* bytes, size_t count) override {
        return qrsym::FileSinkWrite(sink_, bytes, count);
    }

   private:
    qrsym::FileSink* sink_;
};

struct FileDrawing {
    int format;
    qrsym::ModuleView view;
    PictureStyle style;
    const qrsym::LogoArt* logo;  // null: none
    qrsym::DrawResult result;
};

// The callback that WriteOutputFileUtf8 is given, with a FileDrawing as its context. The returned
// bool tells the writer only whether the drawing succeeded; the exact result stays in the context,
// where qrsym_draw_file reads it to choose the error code.
bool ProduceDrawing(void* context, qrsym::FileSink* sink) {
    FileDrawing* d = static_cast<FileDrawing*>(context);
    FileByteSink bytes(sink);
    d->result = d->logo != nullptr ? DrawWithLogo(d->format, d->view, d->style, *d->logo, &bytes)
                                   : qrsym::DrawFormat(d->format, d->view, d->style, &bytes);
    return d->result == qrsym::kDrawOk;
}

// What drawing a format takes: the resolved style, the format built in, and
// the logo (if the style has one) read and placed. QRSYM_OK or the failure.
int PrepareDrawing(const qrsym_symbol* symbol, const qrsym_style* style, int format,
                   PictureStyle* picture, LogoPrep* logo, Failure* f) {
    // Resolve comes first because it checks the format number that the steps after it pass to
    // TraitsOf. A format left out of the build is reported before the logo is examined.
    const int code = Resolve(symbol, style, format, false, picture, nullptr, f);
    if (code != QRSYM_OK) return code;
    if (!qrsym::TraitsOf(format).built) return NotBuilt(format, f);
    return PrepareLogo(symbol, style, format, false, logo, f);
}

}  // namespace

extern "C" {

QRSYM_API int QRSYM_CALL qrsym_format_get(int format, qrsym_format_info* info) {
    // The caller sets info->size beforehand; a record shorter than this library's is refused
    // rather than partly filled.
    if (info == nullptr || info->size < sizeof *info || format < 0 || format >= QRSYM_FORMAT_COUNT)
        return QRSYM_ERR_ARGUMENT;
    const qrsym::FormatTraits& t = qrsym::TraitsOf(format);
    info->name = t.name;
    info->extension = t.extension;
    info->media_type = t.mediaType;
    info->text = t.text ? 1 : 0;
    info->vector = t.vector ? 1 : 0;
    info->built = t.built ? 1 : 0;
    return QRSYM_OK;
}

QRSYM_API void QRSYM_CALL qrsym_style_init(qrsym_style* style) {
    if (style == nullptr) return;
    // Zero is the default of the fields not set below: no lengths, no dpi, no inversion, no logo.
    // ReadStyle starts from this record, so a new field whose default is not 0 must be set here as
    // well.
    std::memset(style, 0, sizeof *style);
    style->size = sizeof *style;
    style->quiet_zone = QRSYM_QUIET_ZONE_DEFAULT;
    style->module_size = 3;
    style->foreground = 0x000000FF;
    style->background = 0xFFFFFFFF;
    style->unit = QRSYM_UNIT_PX;
}

QRSYM_API int QRSYM_CALL qrsym_layout(const qrsym_symbol* symbol, const qrsym_style* style,
                                      int format, qrsym_layout_info* layout,
                                      qrsym_error_details* details) {
    Failure f;
    if (layout == nullptr || layout->size < sizeof *layout) {
        Fail(&f, QRSYM_ERR_ARGUMENT, QRSYM_FIELD_NONE, "no layout record, or its size is short");
        return Finish(f, details);
    }
    PictureStyle picture;
    // Resolved into a local record, so the caller's stays unchanged on failure. The caller's own
    // size is put back before the copy, and whatever a longer record holds past the known fields
    // is not touched.
    qrsym_layout_info info;
    std::memset(&info, 0, sizeof info);
    if (Resolve(symbol, style, format, false, &picture, &info, &f) != QRSYM_OK)
        return Finish(f, details);
    info.size = layout->size;
    std::memcpy(layout, &info, sizeof info);
    return QRSYM_OK;
}

// A null buffer makes this a size query: *size receives the bytes needed and the call succeeds.
// With a buffer that is too small the call fails, but *size still holds the need, so the caller
// can allocate and call again. Failures before the size is known leave it at 0.
QRSYM_API int QRSYM_CALL qrsym_draw(const qrsym_symbol* symbol, const qrsym_style* style,
                                    int format, void* buffer, size_t capacity, size_t* size,
                                    qrsym_error_details* details) {
    Failure f;
    PictureStyle picture;
    if (size == nullptr) {
        Fail(&f, QRSYM_ERR_ARGUMENT, QRSYM_FIELD_NONE, "no place for the size given");
        return Finish(f, details);
    }
    *size = 0;
    LogoPrep logo;
    if (PrepareDrawing(symbol, style, format, &picture, &logo, &f) != QRSYM_OK)
        return Finish(f, details);
    const qrsym::ModuleView view{symbol->modules, symbol->width, symbol->height};
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (kBmpDrawn && format == QRSYM_FORMAT_BMP && !logo.present && !qrsym::IsStyled(picture)) {
        // The size is known beforehand: the file goes straight into the buffer.
        const uint64_t bytes = qrsym::BmpFileSize(view, picture);
        if (bytes > SIZE_MAX) {
            Fail(&f, QRSYM_ERR_NO_MEMORY, QRSYM_FIELD_NONE, "the BMP file is too large");
            return Finish(f, details);
        }
        *size = size_t(bytes);
        if (out == nullptr) return QRSYM_OK;
        // Must come before the drawing, because BmpToMemory is given no capacity to stop at.
        if (capacity < bytes) {
            TooSmall(&f, capacity, bytes, "bytes");
            return Finish(f, details);
        }
        f.code = CodeOf(qrsym::BmpToMemory(view, picture, out));
        return Finish(f, details);
    }
    // The other formats learn their length by being drawn, even for a size query, so the sink is
    // also used with a null buffer. Its Size() is the whole length of the output, including what
    // did not fit.
    qrsym::MemorySink sink(out, capacity);
    f.code = CodeOf(kLogosDrawn && logo.present ? DrawWithLogo(format, view, picture, logo.art, &sink)
                                 : qrsym::DrawFormat(format, view, picture, &sink));
    if (f.code != QRSYM_OK) return Finish(f, details);
    if (sink.Size() > SIZE_MAX) {
        Fail(&f, QRSYM_ERR_NO_MEMORY, QRSYM_FIELD_NONE, "the drawing is too large");
        return Finish(f, details);
    }
    *size = size_t(sink.Size());
    // Without a buffer f keeps QRSYM_OK, so Finish reports success for a size query.
    if (out != nullptr && !sink.Fits()) TooSmall(&f, capacity, sink.Size(), "bytes");
    return Finish(f, details);
}

QRSYM_API int QRSYM_CALL qrsym_draw_file(const qrsym_symbol* symbol, const qrsym_style* style,
                                         int format, const char* path,
                                         qrsym_error_details* details) {
    Failure f;
    FileDrawing drawing;
    if (path == nullptr) {
        Fail(&f, QRSYM_ERR_ARGUMENT, QRSYM_FIELD_NONE, "no path given");
        return Finish(f, details);
    }
    // Has to live until the file is written, since drawing.logo points into it.
    LogoPrep logo;
    if (PrepareDrawing(symbol, style, format, &drawing.style, &logo, &f) != QRSYM_OK)
        return Finish(f, details);
    drawing.format = format;
    drawing.logo = logo.present ? &logo.art : nullptr;
    drawing.view = qrsym::ModuleView{symbol->modules, symbol->width, symbol->height};
    // Set beforehand because the writer may fail before it calls ProduceDrawing; the test for
    // kDrawNoMemory below would then read a value that nobody had set.
    drawing.result = qrsym::kDrawWriteFailed;
    if (qrsym::WriteOutputFileUtf8(path, ProduceDrawing, &drawing)) return QRSYM_OK;
    if (drawing.result == qrsym::kDrawNoMemory)
        Fail(&f, QRSYM_ERR_NO_MEMORY, QRSYM_FIELD_NONE, "no memory left to draw the picture");
    else
        Fail(&f, QRSYM_ERR_IO, QRSYM_FIELD_NONE, "the file could not be written");
    return Finish(f, details);
}

// Null rects asks for the count alone. If the array is too short the call returns
// QRSYM_ERR_ARGUMENT, but *count still gives the full number to make room for.
QRSYM_API int QRSYM_CALL qrsym_symbol_rectangles(const qrsym_symbol* symbol, qrsym_rect* rects,
                                                 size_t capacity, size_t* count) {
    if (symbol == nullptr || count == nullptr) return QRSYM_ERR_ARGUMENT;
    *count = 0;
    const qrsym::ModuleView view{symbol->modules, symbol->width, symbol->height};
    size_t found = 0;
    if (!qrsym::DarkRectangles(view, rects, capacity, &found)) return QRSYM_ERR_NO_MEMORY;
    *count = found;
    return rects != nullptr && capacity < found ? QRSYM_ERR_ARGUMENT : QRSYM_OK;
}

QRSYM_API int QRSYM_CALL qrsym_draw_pixels(const qrsym_symbol* symbol, const qrsym_style* style,
                                           int pixels, void* buffer, size_t capacity, size_t* size,
                                           qrsym_error_details* details) {
    Failure f;
    PictureStyle picture;
    qrsym_layout_info layout;
    if (size == nullptr || (pixels != QRSYM_PIXELS_BITS && pixels != QRSYM_PIXELS_RGBA)) {
        Fail(&f, QRSYM_ERR_ARGUMENT, QRSYM_FIELD_NONE, "%s",
             size == nullptr ? "no place for the size given" : "an unknown pixel form");
        return Finish(f, details);
    }
    *size = 0;
    // Takes the PNG format's rules for sizes and shapes but does not ask whether that format is
    // built in, so the pixel rows do not depend on it. layout starts uninitialised and is read
    // only after Resolve has succeeded and filled it.
    if (Resolve(symbol, style, QRSYM_FORMAT_PNG, true, &picture, &layout, &f) != QRSYM_OK)
        return Finish(f, details);
    // One-bit rows are rounded up to whole bytes: 87 pixels take (87 + 7) / 8 = 11 bytes, or 348
    // as RGBA.
    const size_t rowBytes =
        pixels == QRSYM_PIXELS_BITS ? (size_t(layout.width) + 7) / 8 : size_t(layout.width) * 4;
    *size = rowBytes * size_t(layout.height);
    // The size depends on the layout alone, so a query ends before the logo is read or the 1-bit
    // form is checked against logos and shapes.
    if (buffer == nullptr) return QRSYM_OK;
    if (capacity < *size) {
        TooSmall(&f, capacity, *size, "bytes");
        return Finish(f, details);
    }
    const qrsym::ModuleView view{symbol->modules, symbol->width, symbol->height};
    LogoPrep logo;
    if (PrepareLogo(symbol, style, QRSYM_FORMAT_PNG, true, &logo, &f) != QRSYM_OK)
        return Finish(f, details);
    // Tested before the styled case: a picture with both goes to RasterWithLogo, which receives
    // the resolved picture along with the logo.
    if (kLogosDrawn && logo.present) {
        if (pixels == QRSYM_PIXELS_BITS) {
            Fail(&f, QRSYM_ERR_UNSUPPORTED, QRSYM_FIELD_STYLE,
                 "a logo is drawn in RGBA pixels, not in 1-bit pixels");
            return Finish(f, details);
        }
        f.code =
            CodeOf(qrsym::RasterWithLogo(view, picture, logo.art, static_cast<uint8_t*>(buffer)));
        return Finish(f, details);
    }
    if (qrsym::IsStyled(picture)) {
        if (pixels == QRSYM_PIXELS_BITS) {
            Fail(&f, QRSYM_ERR_UNSUPPORTED, QRSYM_FIELD_STYLE,
                 "shapes and finder colours are drawn in RGBA pixels, not in 1-bit pixels");
            return Finish(f, details);
        }
        qrsym::StyledRgba(view, picture, static_cast<uint8_t*>(buffer));
        return QRSYM_OK;
    }
    uint8_t* at = static_cast<uint8_t*>(buffer);
    // Quiet zone rows are included, so moduleRows times moduleSize is the layout's height and the
    // loop fills exactly *size bytes: 29 module rows of 3 pixels make 87 pixel rows.
    const int32_t moduleRows = symbol->height + 2 * picture.quietZone;
    const qrsym::BitRows bitRows(view, picture);
    for (int32_t y = 0; y < moduleRows; ++y) {
        // The first pixel row of a module row is drawn, the others copied.
        if (pixels == QRSYM_PIXELS_BITS)
            bitRows.Row(y, at);
        else
            qrsym::InkRgbaRow(view, picture, y, at);
        // With a module size of 3, rows 1 and 2 are copies of row 0, and at then moves on by three
        // rows. With a size of 1 nothing is copied.
        for (int32_t k = 1; k < picture.moduleSize; ++k)
            std::memcpy(at + size_t(k) * rowBytes, at, rowBytes);
        at += size_t(picture.moduleSize) * rowBytes;
    }
    return QRSYM_OK;
}

}  // extern "C"
