/*
 * Turns a physical side length into a whole number of pixels per module. The wanted side is
 * converted to pixels at the effective resolution, divided by the modules across, quiet zone
 * included, and rounded. Success stores the module size and the matching margin in the options;
 * failure leaves them untouched and explains the reachable range.
 */
#include "print_size.h"

#include <cmath>
#include <cstdio>

namespace qrsym_cli {

namespace {

std::string Millimetres(double pixels, int dpi) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f mm", pixels / dpi * 25.4);
    return text;
}

}  // namespace

bool ChooseModuleSize(Options* o, int modules, std::string* report, std::string* error) {
    const int dpi = EffectiveDpi(*o);
    const double target = o->sideInches * dpi;  // pixels
    // The quiet zone counts modules, so it grows with the module size.
    const int across = modules + 2 * o->quietZone;
    // One inch at 300 dpi with 21 modules and a quiet zone of 4 gives 300 / 29 = 10.34, so 10
    // pixels, a side of 290 and a margin of 40.
    const long size = std::lround(target / across);
    const std::string at = " at " + std::to_string(dpi) + " dpi";
    if (size < 1 || size > 255) {
        *error = o->sideOption + " asks for " + Millimetres(target, dpi) + at + ": a " +
                 std::to_string(modules) + "-module symbol with a " + std::to_string(o->quietZone) +
                 "-module quiet zone takes " + Millimetres(across, dpi) + " to " +
                 Millimetres(255.0 * across, dpi) + " (module sizes 1 to 255 pixels)";
        return false;
    }
    o->moduleSize = static_cast<int>(size);
    o->margin = o->quietZone * o->moduleSize;
    const int side = across * o->moduleSize;
    *report = "module size " + std::to_string(size) + " pixels: " + std::to_string(side) +
              " pixels a side, " + Millimetres(side, dpi) + at + " (" + Millimetres(target, dpi) +
              " asked for)";
    return true;
}

}  // namespace qrsym_cli
