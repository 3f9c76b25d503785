/*
 * Draws symbols with shaped modules and finder patterns, either as RGBA pixels or as SVG paths.
 * The raster side maps each pixel centre to a module and tests that point against the shape; the
 * SVG side writes the outline of the same shape. Dimensions are fractions of a module and appear
 * separately in both halves, so a changed radius or corner rule must be changed in both to keep
 * the pictures alike.
 */
#include "render/styled.h"

#include <cmath>
#include <cstring>

namespace qrsym {

namespace {

// Module (x, y) of the symbol is dark; false outside it.
bool DarkAt(const ModuleView& v, int32_t x, int32_t y) {
    // The bounds are tested before the index is formed; callers pass quiet zone positions and
    // neighbours such as x - 1 at the edge.
    return x >= 0 && y >= 0 && x < v.width && y < v.height &&
           v.modules[size_t(y) * size_t(v.width) + size_t(x)] != 0;
}

// The finder pattern holding module (x, y), or -1.
int FinderAt(const PictureStyle& s, int32_t x, int32_t y) {
    // A finder covers 7 x 7 modules from its top-left corner, in symbol coordinates without the
    // quiet zone. The first match wins.
    for (int f = 0; f < s.finderCount; ++f)
        if (x >= s.finderX[f] && x < s.finderX[f] + 7 && y >= s.finderY[f] && y < s.finderY[f] + 7)
            return f;
    return -1;
}

// Inside the rectangle |x|, |y| <= half with corners rounded to radius r.
bool InRoundedSquare(double x, double y, double half, double r) {
    // The shape is symmetric, so folding the point into one quadrant leaves a single corner to
    // test.
    x = std::fabs(x);
    y = std::fabs(y);
    if (x > half || y > half) return false;
    // cx and cy are measured from the centre of the corner's arc, and the arc matters where both
    // are positive. With half 3.5 and r 1.5 that centre is at 2, so (3.4, 3.4) gives 1.96 + 1.96 =
    // 3.92, above 2.25, and lies outside.
    const double cx = x - (half - r), cy = y - (half - r);
    return cx <= 0 || cy <= 0 || cx * cx + cy * cy <= r * r;
}

// A point of a finder pattern, from its centre in modules: dark or not.
bool FinderInk(int32_t shape, double x, double y) {
    switch (shape) {
        case kFinderRounded:
            // The outer shape minus the hole makes the ring; the last term adds the solid middle.
            return (InRoundedSquare(x, y, 3.5, 1.5) && !InRoundedSquare(x, y, 2.5, 1.0)) ||
                   InRoundedSquare(x, y, 1.5, 0.75);
        case kFinderCircle: {
            const double r = std::hypot(x, y);
            return (r <= 3.5 && r > 2.5) || r <= 1.5;
        }
        // Any other shape value draws the square pattern: a ring one module thick, a light gap one
        // module wide and a 3 x 3 middle.
        default:
            return (std::fabs(x) <= 3.5 && std::fabs(y) <= 3.5 &&
                    !(std::fabs(x) < 2.5 && std::fabs(y) < 2.5)) ||
                   (std::fabs(x) <= 1.5 && std::fabs(y) <= 1.5);
    }
}

// A point (fx, fy) in 0..1 of the dark module (x, y): inked or not.
bool ModuleInk(const ModuleView& v, int32_t shape, int32_t x, int32_t y, double fx, double fy) {
    const double dx = fx - 0.5, dy = fy - 0.5;
    switch (shape) {
        case kModuleDots:
            // A radius of 0.45 leaves a tenth of a module between neighbouring dots.
            return dx * dx + dy * dy < 0.45 * 0.45;
        case kModuleRounded: {
            // A corner is rounded where neither neighbour beside it is dark.
            const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
            // The signs pick the quadrant the point is in. One dark neighbour on either side keeps
            // that corner square, so touching modules join without a notch; diagonal neighbours
            // are not consulted.
            if (DarkAt(v, x + sx, y) || DarkAt(v, x, y + sy)) return true;
            return dx * dx + dy * dy <= 0.25;
        }
        default:
            return true;
    }
}

// The colour holds red in its top byte and alpha in its lowest. Shifting fixes the byte order in
// memory whatever the machine's endianness.
void PutColour(uint8_t* at, uint32_t rgba) {
    at[0] = uint8_t(rgba >> 24);
    at[1] = uint8_t(rgba >> 16);
    at[2] = uint8_t(rgba >> 8);
    at[3] = uint8_t(rgba);
}

}  // namespace

void StyledRgba(const ModuleView& v, const PictureStyle& s, uint8_t* out) {
    const int64_t m = s.moduleSize;
    const int64_t width = PictureWidth(v, s), height = PictureHeight(v, s);
    // A finder colour of 0 means none was chosen, and the foreground is used.
    const uint32_t finderInk = s.finderColour != 0 ? s.finderColour : s.foreground;
    for (int64_t py = 0; py < height; ++py)
        for (int64_t px = 0; px < width; ++px) {
            // The quiet zone is subtracted after the division, so positions left of or above the
            // symbol become negative and read as light. With m = 4 and a quiet zone of 2, px = 9
            // gives module 0 and fx = 1.5 / 4 = 0.375.
            const int32_t mx = int32_t(px / m) - s.quietZone, my = int32_t(py / m) - s.quietZone;
            const double fx = (px % m + 0.5) / double(m), fy = (py % m + 0.5) / double(m);
            uint32_t colour = s.background;
            // Finders are looked up first, so the modules beneath them do not affect the picture.
            const int f = FinderAt(s, mx, my);
            if (f >= 0) {
                if (FinderInk(s.finderShape, mx - s.finderX[f] + fx - 3.5,
                              my - s.finderY[f] + fy - 3.5))
                    colour = finderInk;
            } else if (DarkAt(v, mx, my) && ModuleInk(v, s.moduleShape, mx, my, fx, fy)) {
                colour = s.foreground;
            }
            PutColour(out + (size_t(py) * size_t(width) + size_t(px)) * 4, colour);
        }
}

namespace {

void PutSvgFill(TextOut* out, uint32_t rgba) {
    out->Format("fill=\"#%02x%02x%02x\"", unsigned(rgba >> 24), unsigned(rgba >> 16) & 0xFF,
                unsigned(rgba >> 8) & 0xFF);
    // The hex colour carries no alpha, so opacity is a separate attribute, left out when opaque;
    // an alpha of 128 is written as 0.502.
    if ((rgba & 0xFF) != 255) out->Format(" fill-opacity=\"%.3g\"", (rgba & 0xFF) / 255.0);
}

// A square of side 2 * half centred on (cx, cy) with corner radius r, one
// subpath; r = half draws a circle.
void PutRoundedSquare(TextOut* out, double cx, double cy, double half, double r) {
    // Length of the straight part of each edge, 0 for a circle. The outline starts after the
    // top-left corner and runs clockwise in relative steps, each arc turning into the next edge.
    const double side = 2 * (half - r);
    out->Format("M%g %gh%g", cx - half + r, cy - half, side);
    if (r > 0) out->Format("a%g %g 0 0 1 %g %g", r, r, r, r);
    out->Format("v%g", side);
    if (r > 0) out->Format("a%g %g 0 0 1 %g %g", r, r, -r, r);
    out->Format("h%g", -side);
    if (r > 0) out->Format("a%g %g 0 0 1 %g %g", r, r, -r, -r);
    out->Format("v%g", -side);
    if (r > 0) out->Format("a%g %g 0 0 1 %g %g", r, r, r, -r);
    out->Put('z');
}

}  // namespace

void PutStyledSvg(const ModuleView& v, const PictureStyle& s, TextOut* out) {
    const double m = s.moduleSize;
    const double q = s.quietZone;
    out->Put("<path ");
    PutSvgFill(out, s.foreground);
    out->Put(" d=\"");
    for (int32_t y = 0; y < v.height; ++y)
        for (int32_t x = 0; x < v.width; ++x) {
            // Modules inside a finder are left to the second path.
            if (!DarkAt(v, x, y) || FinderAt(s, x, y) >= 0) continue;
            const double left = (x + q) * m, top = (y + q) * m;
            if (s.moduleShape == kModuleDots) {
                const double r = 0.45 * m;
                // Two half circles, out to the right end and back, because an SVG arc whose end
                // equals its start draws nothing.
                out->Format("M%g %ga%g %g 0 1 0 %g 0a%g %g 0 1 0 %g 0z", left + 0.5 * m - r,
                            top + 0.5 * m, r, r, 2 * r, r, r, -2 * r);
            } else if (s.moduleShape == kModuleRounded) {
                // Corners clockwise from the top left, each rounded where
                // neither neighbour beside it is dark.
                const double r = 0.5 * m;
                const bool tl = !DarkAt(v, x - 1, y) && !DarkAt(v, x, y - 1);
                const bool tr = !DarkAt(v, x + 1, y) && !DarkAt(v, x, y - 1);
                const bool br = !DarkAt(v, x + 1, y) && !DarkAt(v, x, y + 1);
                const bool bl = !DarkAt(v, x - 1, y) && !DarkAt(v, x, y + 1);
                // Edges use absolute coordinates, each stopping r short of a rounded corner, and
                // the relative arc then covers the rest. The last arc returns to this starting
                // point.
                out->Format("M%g %g", left + (tl ? r : 0), top);
                out->Format("H%g", left + m - (tr ? r : 0));
                if (tr) out->Format("a%g %g 0 0 1 %g %g", r, r, r, r);
                out->Format("V%g", top + m - (br ? r : 0));
                if (br) out->Format("a%g %g 0 0 1 %g %g", r, r, -r, r);
                out->Format("H%g", left + (bl ? r : 0));
                if (bl) out->Format("a%g %g 0 0 1 %g %g", r, r, -r, -r);
                out->Format("V%g", top + (tl ? r : 0));
                if (tl) out->Format("a%g %g 0 0 1 %g %g", r, r, r, -r);
                out->Put('z');
            } else {
                out->Format("M%g %gh%gv%gh%gz", left, top, m, m, -m);
            }
        }
    out->Put("\"/>\n");
    if (s.finderCount == 0) return;
    // The even-odd rule makes the nested outlines alternate: the outer one fills, the middle one
    // cuts the hole and the inner one fills again, although all three run clockwise.
    out->Put("<path fill-rule=\"evenodd\" ");
    PutSvgFill(out, s.finderColour != 0 ? s.finderColour : s.foreground);
    out->Put(" d=\"");
    for (int f = 0; f < s.finderCount; ++f) {
        // The centre lies 3.5 modules in from the finder's corner, shifted by the quiet zone and
        // scaled to pixels.
        const double cx = (s.finderX[f] + q + 3.5) * m, cy = (s.finderY[f] + q + 3.5) * m;
        // Corner radii in modules, matching those in FinderInk; a radius equal to the half side
        // gives a circle, and 0 gives square corners.
        const double outer = s.finderShape == kFinderCircle    ? 3.5
                             : s.finderShape == kFinderRounded ? 1.5
                                                               : 0;
        const double inner = s.finderShape == kFinderCircle    ? 2.5
                             : s.finderShape == kFinderRounded ? 1.0
                                                               : 0;
        const double centre = s.finderShape == kFinderCircle    ? 1.5
                              : s.finderShape == kFinderRounded ? 0.75
                                                                : 0;
        PutRoundedSquare(out, cx, cy, 3.5 * m, outer * m);
        PutRoundedSquare(out, cx, cy, 2.5 * m, inner * m);
        PutRoundedSquare(out, cx, cy, 1.5 * m, centre * m);
    }
    out->Put("\"/>\n");
}

}  // namespace qrsym
