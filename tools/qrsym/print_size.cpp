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
    const long size = std::lround((target - 2.0 * o->margin) / modules);
    const std::string at = " at " + std::to_string(dpi) + " dpi";
    if (size < 1 || size > 255) {
        const int smallest = 2 * o->margin + modules;
        const int largest = 2 * o->margin + 255 * modules;
        *error = o->sideOption + " asks for " + Millimetres(target, dpi) + at + ": a " +
                 std::to_string(modules) + "-module symbol with a " + std::to_string(o->margin) +
                 "-pixel margin takes " + Millimetres(smallest, dpi) + " to " +
                 Millimetres(largest, dpi) + " (module sizes 1 to 255 pixels)";
        return false;
    }
    o->moduleSize = static_cast<int>(size);
    const int side = 2 * o->margin + o->moduleSize * modules;
    *report = "module size " + std::to_string(size) + " pixels: " + std::to_string(side) +
              " pixels a side, " + Millimetres(side, dpi) + at + " (" + Millimetres(target, dpi) +
              " asked for)";
    return true;
}

}  // namespace qrsym_cli
