#include "draw.h"

#include <cstdio>
#include <cstring>

namespace qrsym_cli {

namespace {

// The library's format: UTF-8 text on a terminal goes in colour codes that
// draw it black on white.
int LibraryFormat(const Options& o) {
    if (o.format == Format::kUtf8 && o.terminalColours) return QRSYM_FORMAT_ANSI_UTF8;
    return FormatOf(o.format).library;
}

qrsym_style StyleOf(const Options& o) {
    qrsym_style s;
    qrsym_style_init(&s);
    s.quiet_zone = o.quietZone;
    s.module_size = o.moduleSize;
    s.foreground = o.foreground << 8 | o.foregroundAlpha;
    s.background = o.background << 8 | o.backgroundAlpha;
    s.invert = o.invert ? 1 : 0;
    s.dpi = o.dpi;
    s.size_mm = o.sideMm;
    if (!o.logoBytes.empty()) {
        s.logo_data = o.logoBytes.data();
        s.logo_length = o.logoBytes.size();
    }
    s.module_shape = o.moduleShape;
    s.finder_shape = o.finderShape;
    if (o.finderColourGiven) s.finder_colour = o.finderColour << 8 | o.finderAlpha;
    s.png_rgba = o.pngRgba ? 1 : 0;
    return s;
}

// The program's words for a style the library refused.
std::string StyleFailure(const Options& o, const ModuleGrid& grid, const qrsym_style& style,
                         const qrsym_error_details& d) {
    const std::string message = d.message;
    const std::string sizeField = "size_mm ";
    if (message.compare(0, sizeField.size(), sizeField) == 0)
        return o.sideOption + message.substr(sizeField.size() - 1);
    if (o.format == Format::kBmp && message.find("BMP") != std::string::npos) {
        // The same picture's extent, from a format without the 4 GiB limit.
        qrsym_layout_info layout{};
        layout.size = sizeof layout;
        if (qrsym_layout(grid.symbol.get(), &style, QRSYM_FORMAT_PNG, &layout, nullptr) == QRSYM_OK)
            return "a BMP of " + std::to_string(layout.width) + " x " +
                   std::to_string(layout.height) +
                   " pixels is larger than a BMP file can hold (4 GiB): lower -s or -m";
    }
    return message;
}

}  // namespace

bool Bytes::Reserve(size_t n) {
    if (capacity_ - size_ >= n) return true;
    const size_t wanted = size_ + n > 2 * capacity_ ? size_ + n : 2 * capacity_;
    char* grown = static_cast<char*>(std::realloc(data_, wanted));
    if (grown == nullptr) return false;
    data_ = grown;
    capacity_ = wanted;
    return true;
}

bool DrawSymbol(const Options& o, const ModuleGrid& grid, Bytes* bytes, std::string* error,
                int* failure) {
    const qrsym_style style = StyleOf(o);
    const int format = LibraryFormat(o);
    qrsym_error_details details;
    qrsym_error_details_init(&details);
    // The room a drawing takes: a BMP's size is known without drawing; text
    // and vector forms take at most a few dozen bytes a module; a PNG
    // (compressed, so most often small) that outgrows the first guess is
    // drawn again into the room it asked for.
    size_t room = 64 * 1024;
    if (format == QRSYM_FORMAT_BMP) {
        qrsym_draw(grid.symbol.get(), &style, format, nullptr, 0, &room, nullptr);
    } else if (format != QRSYM_FORMAT_PNG) {
        const size_t quiet = o.quietZone < 0 ? 4 : size_t(o.quietZone);
        const size_t modules = (size_t(grid.width) + 2 * quiet) * (size_t(grid.height) + 2 * quiet);
        // XPM: a character a pixel and four more a pixel row, a header.
        const size_t m = format == QRSYM_FORMAT_XPM ? size_t(o.moduleSize) : 1;
        const size_t perModule = format == QRSYM_FORMAT_XPM ? m * m + 4 * m : 24;
        if (perModule * modules + 256 > room) room = perModule * modules + 256;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!bytes->Reserve(room)) break;
        size_t size = 0;
        const int code = qrsym_draw(grid.symbol.get(), &style, format,
                                    bytes->data() + bytes->size(), room, &size, &details);
        if (code == QRSYM_OK) {
            bytes->Grow(size);
            return true;
        }
        if (code != QRSYM_ERR_ARGUMENT || size <= room) {
            if (failure != nullptr) *failure = code;
            *error =
                code == QRSYM_ERR_OPTION ? StyleFailure(o, grid, style, details) : details.message;
            return false;
        }
        room = size;
    }
    if (failure != nullptr) *failure = QRSYM_ERR_NO_MEMORY;
    *error = "no memory left to draw the symbol";
    return false;
}

std::string PrintSizeReport(const Options& o, const ModuleGrid& grid) {
    if (o.sideMm <= 0) return "";
    const qrsym_style style = StyleOf(o);
    qrsym_layout_info layout{};
    layout.size = sizeof layout;
    if (qrsym_layout(grid.symbol.get(), &style, LibraryFormat(o), &layout, nullptr) != QRSYM_OK)
        return "";
    const double sideMm = layout.width_mm > layout.height_mm ? layout.width_mm : layout.height_mm;
    char text[160];
    if (!FormatOf(o.format).text && !FormatOf(o.format).binary) {  // vector sizes are exact
        std::snprintf(text, sizeof text, "%.2f mm a side (%.2f mm asked for)", sideMm, o.sideMm);
    } else {
        const int side = layout.width > layout.height ? layout.width : layout.height;
        std::snprintf(text, sizeof text,
                      "module size %d pixels: %d pixels a side, %.2f mm at %d dpi (%.2f mm asked "
                      "for)",
                      layout.module_size, side, sideMm, layout.dpi, o.sideMm);
    }
    return text;
}

}  // namespace qrsym_cli
