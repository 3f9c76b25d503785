#include "support/drawings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef QRSYM_TEST_HAVE_PNG
#include <png.h>
#endif

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace qrsym_test {

// Micro symbols are asked for without ECI, other kinds with the automatic choice. A failed encode
// is recorded by EXPECT but does not stop the caller, which should check the handle before using
// it.
SymbolPtr MakeSymbol(int kind, const std::string& data) {
    qrsym_options o;
    qrsym_options_init(&o);
    o.kind = kind;
    o.segmentation = QRSYM_SEGMENTATION_OPTIMAL;
    o.eci = kind == QRSYM_KIND_MICRO ? QRSYM_ECI_NONE : QRSYM_ECI_AUTO;
    int code = 0;
    SymbolPtr s = Encode(o, data, &code);
    EXPECT_EQ(code, QRSYM_OK) << "kind " << kind << " data " << data;
    return s;
}

// Draws twice: the first call, without a buffer, gives the length and the second fills a buffer of
// exactly that length. On failure the result is empty and *code, when wanted, holds the reason.
std::vector<uint8_t> DrawBytes(const qrsym_symbol* symbol, const qrsym_style& style, int format,
                               int* code) {
    size_t size = 0;
    int result = qrsym_draw(symbol, &style, format, nullptr, 0, &size, nullptr);
    std::vector<uint8_t> bytes;
    if (result == QRSYM_OK) {
        bytes.resize(size);
        size_t written = 0;
        result = qrsym_draw(symbol, &style, format, bytes.data(), bytes.size(), &written, nullptr);
        // The two passes must agree on the length; a difference is reported as -1, and the bytes
        // are dropped like those of any other failure.
        if (result == QRSYM_OK && written != size) result = -1;
    }
    if (result != QRSYM_OK) bytes.clear();
    if (code != nullptr) *code = result;
    return bytes;
}

#ifdef QRSYM_TEST_HAVE_PNG
bool ReadPng(const std::vector<uint8_t>& bytes, RgbaImage* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return false;
    // Must be set between the two read calls: PNG_IMAGE_SIZE below depends on it, and it makes
    // libpng convert every colour type to four bytes a pixel.
    png.format = PNG_FORMAT_RGBA;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->pixels.assign(PNG_IMAGE_SIZE(png), 0);
    const bool ok = png_image_finish_read(&png, nullptr, image->pixels.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}
#else
bool ReadPng(const std::vector<uint8_t>&, RgbaImage*) {
    ADD_FAILURE() << "libpng is not in this test build";
    return false;
}
#endif

GrayImage OverWhite(const RgbaImage& image) {
    GrayImage g;
    g.width = image.width;
    g.height = image.height;
    g.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < g.pixels.size(); ++i) {
        const uint8_t* p = &image.pixels[4 * i];
        const double luma = (299.0 * p[0] + 587.0 * p[1] + 114.0 * p[2]) / 1000.0;
        const double a = p[3] / 255.0;
        g.pixels[i] = static_cast<uint8_t>(luma * a + 255.0 * (1 - a) + 0.5);
    }
    return g;
}

GrayImage Negative(const GrayImage& image) {
    GrayImage g = image;
    for (uint8_t& p : g.pixels) p = static_cast<uint8_t>(255 - p);
    return g;
}

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

#ifndef _WIN32
// Returns standard output only, appended by length so that binary data with zero bytes survives.
// Standard error is not captured unless the command redirects it.
std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status != nullptr) *status = -1;
        return out;
    }
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, n);
    const int raw = pclose(pipe);
    // A command ended by a signal has no exit code and gives -1, the same as a pipe that could not
    // be opened.
    if (status != nullptr) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}
#else
std::string RunCommand(const std::string&, int* status) {
    ADD_FAILURE() << "commands run on the Linux host only";
    if (status != nullptr) *status = -1;
    return std::string();
}
#endif

namespace {

// A binary PNM file (P4 bitmap or P6 pixmap, maxval 255) into its header
// and raster bytes; false when it is neither.
bool ParsePnm(const std::string& bytes, char* type, int* width, int* height, std::string* raster) {
    size_t at = 0;
    // Each call moves past one blank-separated header word, so the calls must follow the header's
    // order: magic, width, height, then maxval.
    auto word = [&]() {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        const size_t start = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        return bytes.substr(start, at - start);
    };
    const std::string magic = word();
    if (magic != "P4" && magic != "P6") return false;
    *type = magic[1];
    *width = std::atoi(word().c_str());
    *height = std::atoi(word().c_str());
    // Only P6 has a maxval; the short circuit keeps a P4 file's raster from being consumed as a
    // word.
    if (*type == '6' && word() != "255") return false;
    // Skips exactly one byte, because the raster's own first byte may have the value of a blank.
    ++at;  // the one blank before the raster
    // A file that ends right after its header leaves the position one past the end, where substr
    // would throw.
    if (at > bytes.size()) return false;
    *raster = bytes.substr(at);
    // P4 rows are padded to whole bytes: 21 by 21 pixels take 3 * 21 = 63 bytes, against 21 * 3 *
    // 21 = 1323 for P6.
    const size_t expected = *type == '6' ? size_t(*width) * 3 * size_t(*height)
                                         : (size_t(*width) + 7) / 8 * size_t(*height);
    return *width > 0 && *height > 0 && raster->size() == expected;
}

}  // namespace

// The converter sends colours to standard output and transparency to a mask file beside the input.
// The mask is removed before anything is checked, so failures leave none behind, and the image is
// written only once both parts parse and agree in size.
bool ReadXpmFile(const std::string& path, RgbaImage* image) {
    const std::string mask = path + ".mask.pbm";
    int status = -1;
    const std::string pixmap = RunCommand(
        "xpmtoppm --alphaout=" + ShellQuote(mask) + " " + ShellQuote(path) + " 2>/dev/null",
        &status);
    std::vector<uint8_t> maskBytes = ReadFileBytes(mask);
    std::remove(mask.c_str());
    char type = 0, maskType = 0;
    int w = 0, h = 0, mw = 0, mh = 0;
    std::string rgb, bits;
    if (status != 0 || !ParsePnm(pixmap, &type, &w, &h, &rgb) || type != '6' ||
        !ParsePnm(std::string(maskBytes.begin(), maskBytes.end()), &maskType, &mw, &mh, &bits) ||
        maskType != '4' || mw != w || mh != h)
        return false;
    image->width = w;
    image->height = h;
    image->pixels.resize(size_t(w) * size_t(h) * 4);
    // Mask rows start on a byte boundary and hold the leftmost pixel in the highest bit: x = 10 is
    // in byte 1 of its row, shifted down by 7 - 2 = 5.
    const size_t maskRow = (size_t(w) + 7) / 8;
    for (size_t y = 0; y < size_t(h); ++y)
        for (size_t x = 0; x < size_t(w); ++x) {
            uint8_t* p = &image->pixels[(y * size_t(w) + x) * 4];
            std::memcpy(p, &rgb[(y * size_t(w) + x) * 3], 3);
            // In the mask a set (black) bit is transparent.
            const bool clear = (uint8_t(bits[y * maskRow + x / 8]) >> (7 - x % 8) & 1) != 0;
            p[3] = clear ? 0 : 255;
        }
    return true;
}

}  // namespace qrsym_test
