// Encapsulated PostScript pictures: pixel coordinates, scaled to the
// physical extent asked for; the background as one rectangle and every
// foreground cell in one path of row runs.
#include <cmath>
#include <cstdio>

#include "render/formats.h"

namespace qrsym {

namespace {

void PutRgb(TextOut* out, uint32_t rgba) {
    out->Format("%.4g %.4g %.4g setrgbcolor\n", (rgba >> 24) / 255.0, ((rgba >> 16) & 0xFF) / 255.0,
                ((rgba >> 8) & 0xFF) / 255.0);
}

// Points in one unit of LengthUnit (a pixel of the unit px is a point).
constexpr double kPointsPer[] = {1.0, 72.0 / 25.4, 72.0, 1.0};

}  // namespace

DrawResult DrawEps(const ModuleView& v, const PictureStyle& s, ByteSink* sink) {
    const int64_t width = PictureWidth(v, s);
    const int64_t height = PictureHeight(v, s);
    const int64_t m = s.moduleSize;
    double extentX = double(width);  // points
    double extentY = double(height);
    if (s.extentKind == kExtentDpi) {
        const double scale = 72.0 / s.dpi;
        extentX = width * scale;
        extentY = height * scale;
    } else if (s.extentKind == kExtentLength) {
        extentX = s.extentX * kPointsPer[s.extentUnit];
        extentY = s.extentY * kPointsPer[s.extentUnit];
    }
    TextOut out(sink);
    out.Format(
        "%%!PS-Adobe-3.0 EPSF-3.0\n"
        "%%%%Creator: qrsym %s\n"
        "%%%%BoundingBox: 0 0 %ld %ld\n",
        QRSYM_VERSION_TEXT, std::lround(std::ceil(extentX - 1e-9)),
        std::lround(std::ceil(extentY - 1e-9)));
    if (s.extentKind == kExtentDpi) {
        out.Format("%%%%HiResBoundingBox: 0 0 %.6g %.6g\n", extentX, extentY);
    } else if (s.extentKind == kExtentLength) {
        char x[40];
        char y[40];
        out.Format("%%%%HiResBoundingBox: 0 0 %s %s\n", FormatDecimal(extentX, x, sizeof x),
                   FormatDecimal(extentY, y, sizeof y));
    }
    out.Put("%%LanguageLevel: 2\n%%EndComments\n5 dict begin\n");
    if (s.extentKind == kExtentDpi) {
        const double scale = 72.0 / s.dpi;
        out.Format("%.9g %.9g scale\n", scale, scale);
    } else if (s.extentKind == kExtentLength) {
        out.Format("%.9g %.9g scale\n", extentX / double(width), extentY / double(height));
    }
    if ((s.background & 0xFF) != 0) {
        PutRgb(&out, s.background);
        out.Format("0 0 %lld %lld rectfill\n", static_cast<long long>(width),
                   static_cast<long long>(height));
    }
    PutRgb(&out, s.foreground);
    // R draws a run: width x y R, one module high; y counts up from the bottom.
    out.Format(
        "/R { moveto dup 0 rlineto 0 %lld rlineto neg 0 rlineto closepath } bind def\n"
        "newpath\n",
        static_cast<long long>(m));
    Multiples numbers;
    const int32_t rows = v.height + 2 * s.quietZone;
    const int32_t across = v.width + 2 * s.quietZone > rows ? v.width + 2 * s.quietZone : rows;
    if (!numbers.Make(m, across)) return kDrawNoMemory;
    const char* const table = numbers.Table();
    int onLine = 0;
    ForEachInkRun(v, s, [&](int32_t x, int32_t y, int32_t run) {
        char* at = out.Room(64);
        at = PutMultiple(table, at, run);
        *at++ = ' ';
        at = PutMultiple(table, at, x);
        *at++ = ' ';
        at = PutMultiple(table, at, rows - 1 - y);
        *at++ = ' ';
        *at++ = 'R';
        *at++ = ++onLine % 6 == 0 ? '\n' : ' ';
        out.Used(at);
    });
    out.Put("\nfill\nend\n%%EOF\n");
    return out.Finish() ? kDrawOk : kDrawWriteFailed;
}

}  // namespace qrsym
