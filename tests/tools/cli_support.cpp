/*
 * Runs the command-line program for tests and turns what it writes back into pixels, module rows
 * or decoded content. RunProgram passes the standard streams through files in a ScratchDir, while
 * RunQrsymOnTerminal gives the program a pseudo-terminal and reads from its other end. PNG files
 * are read with libpng; EPS and SVG files first go through an external rasteriser into a temporary
 * PNG. Printed symbols are parsed into rows of '0' and '1', which DecodeRows draws and passes to
 * the zxing reader.
 */
#include "cli_support.h"

#include <fcntl.h>
#include <ZXing/ReadBarcode.h>
#include <png.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qrsym_test {

namespace {

std::string ReadWholeFile(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A PNG file's pixels in a libpng simplified-API format (1 byte a channel);
// false when it is not a PNG.
bool ReadPngPixels(const std::string& path, png_uint_32 format, std::vector<png_byte>* pixels,
                   int* width, int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // PNG_IMAGE_SIZE depends on the format, so the format is set first: 100 by 50 pixels need
    // 15000 bytes as RGB and 20000 as RGBA. The row stride of 0 below asks for rows without
    // padding.
    image.format = format;
    pixels->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return true;
}

}  // namespace

// mkdtemp replaces the six X in place, so it needs a writable, null-terminated copy of the
// pattern. When it fails, path_ stays empty and the destructor removes nothing.
ScratchDir::ScratchDir() {
    std::string root = std::string(QRSYM_BUILD_DIR) + "/test-scratch";
    std::filesystem::create_directories(root);
    std::string pattern = root + "/cli-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
ScratchDir::~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// Directory order is unspecified; sorting lets tests compare whole lists. Subdirectories are
// listed but not entered.
std::vector<std::string> ScratchDir::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The status keeps its initial value when the fork fails or a signal ends the program. A status of
// 127 comes from the child when it could not open the streams, enter dir or start the program.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& input, const std::string& dir) {
    // Standard streams go through files in a private directory, which avoids
    // juggling pipes for three streams at once.
    ScratchDir io;
    const std::string in = io.File("in"), out = io.File("out"), err = io.File("err");
    WriteFileBytes(in, input);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The files are opened before chdir, so their paths mean the same as in the parent even
        // when relative. A relative program path, in contrast, is resolved from dir.
        int fdIn = open(in.c_str(), O_RDONLY);
        int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fdIn < 0 || fdOut < 0 || fdErr < 0 || chdir(dir.c_str()) != 0) _exit(127);
        dup2(fdIn, 0);
        dup2(fdOut, 1);
        dup2(fdErr, 2);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    RunResult r;
    int status = 0;
    // The output files are read only after this wait, when the program has finished writing them.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        r.status = WEXITSTATUS(status);
    }
    r.out = ReadWholeFile(out);
    r.err = ReadWholeFile(err);
    return r;
}

RunResult RunQrsym(const std::vector<std::string>& args, const std::string& dir,
                   const std::string& input) {
    return RunProgram(QRSYM_CLI_PATH, args, input, dir);
}

// Gives -1 for a shell that did not exit normally; a command the shell cannot find gives 127. The
// flush puts the test's own earlier output ahead of the command's.
int RunShell(const std::string& command) {
    std::fflush(nullptr);
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Grey uses the weights 299, 587 and 114 of 1000, and rgb, when given, receives each colour as
// 0xRRGGBB. An unreadable file gives an empty image and leaves rgb as it was.
GrayImage ReadPngFile(const std::string& path, std::vector<unsigned>* rgb) {
    GrayImage img;
    std::vector<png_byte> pixels;
    int width = 0, height = 0;
    if (!ReadPngPixels(path, PNG_FORMAT_RGB, &pixels, &width, &height)) return img;
    img.width = width;
    img.height = height;
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    if (rgb != nullptr) rgb->resize(img.pixels.size());
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        unsigned r = pixels[3 * i], g = pixels[3 * i + 1], b = pixels[3 * i + 2];
        img.pixels[i] = static_cast<uint8_t>((r * 299 + g * 587 + b * 114) / 1000);
        if (rgb != nullptr) (*rgb)[i] = (r << 16) | (g << 8) | b;
    }
    return img;
}

// libpng delivers R, G, B, A and the result packs them as 0xAARRGGBB: the bytes FF 00 00 80 become
// 0x80FF0000. The height is the size of the result divided by *width.
std::vector<unsigned> ReadPngArgb(const std::string& path, int* width) {
    std::vector<unsigned> argb;
    std::vector<png_byte> pixels;
    int height = 0;
    if (!ReadPngPixels(path, PNG_FORMAT_RGBA, &pixels, width, &height)) return argb;
    argb.resize(pixels.size() / 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        const png_byte* p = &pixels[4 * i];
        argb[i] = (unsigned(p[3]) << 24) | (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
    }
    return argb;
}

// The three outputs are zero when the file has no pHYs chunk and stay untouched when reading
// fails. With the metre as unit, 300 dpi is about 11811.
bool ReadPngResolution(const std::string& path, unsigned* x, unsigned* y, int* unit) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool found = false;
    // Without handlers of its own, libpng reports an error by jumping back here. setjmp then
    // returns non-zero, the block is skipped, and the cleanup below still runs with found false.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, in);
        // This stops ahead of the image data, which is far enough because pHYs has to come before
        // it.
        png_read_info(png, info);
        png_uint_32 px = 0, py = 0;
        int u = 0;
        found = png_get_pHYs(png, info, &px, &py, &u) != 0;
        *x = px;
        *y = py;
        *unit = u;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return found;
}

// -dEPSCrop makes the page as large as the bounding box, so a box 72 points wide gives 300 pixels
// at 300 dpi. A failing Ghostscript gives an empty image.
GrayImage RasteriseEps(const std::string& epsPath, int dpi) {
    std::string png = epsPath + ".raster.png";
    std::string command = std::string("'") + QRSYM_GHOSTSCRIPT +
                          "' -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pnggray -r" +
                          std::to_string(dpi) + " -sOutputFile='" + png + "' '" + epsPath + "'";
    if (RunShell(command) != 0) return GrayImage();
    GrayImage img = ReadPngFile(png);
    std::remove(png.c_str());
    return img;
}

RunResult RunQrsymOnTerminal(const std::vector<std::string>& args, const std::string& dir) {
    return RunQrsymOnTerminal(args, dir, 200);
}

RunResult RunQrsymOnTerminal(const std::vector<std::string>& args, const std::string& dir,
                             int columns, const std::vector<std::string>& env) {
    std::vector<char*> argv;
    const std::string program = QRSYM_CLI_PATH;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    termios mode{};
    cfmakeraw(&mode);  // no line-end translation, no echo
    winsize size{};
    size.ws_row = 50;
    size.ws_col = static_cast<unsigned short>(columns);
    std::fflush(nullptr);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, &mode, &size);
    if (pid == 0) {
        int none = open("/dev/null", O_RDONLY);
        if (none < 0 || chdir(dir.c_str()) != 0) _exit(127);
        // Standard input is taken off the terminal again, so a program that reads it meets the end
        // of file at once.
        dup2(none, 0);
        // putenv keeps the pointer instead of a copy; the strings in env live until execv has
        // taken the environment over.
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    RunResult r;
    if (pid < 0) return r;
    // The terminal is drained before waitpid: a program blocked on a full terminal buffer would
    // never exit, and both sides would wait for each other.
    char buffer[4096];
    ssize_t n = 0;
    // Reading ends with EIO once the program has exited and closed the terminal.
    while ((n = read(master, buffer, sizeof buffer)) > 0) r.out.append(buffer, n);
    close(master);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

// Drops each sequence from ESC [ up to the first of the listed final letters, so "\x1b[30mAB"
// gives "AB". An ESC without a bracket is kept, and an unfinished sequence cuts off the rest of
// the text.
std::string StripColourCodes(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            size_t end = text.find_first_of("mABCDEFGHJKlh", i + 2);
            if (end == std::string::npos) break;
            i = end;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

// Two spaces make one module, coloured by the last escape sequence before them: darkCode, four
// spaces, a reset and two spaces give "110". A row is returned only once its line end is met.
std::vector<std::string> AnsiToRows(const std::string& text, const std::string& darkCode) {
    std::vector<std::string> rows;
    std::string row;
    bool dark = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b') {
            size_t end = text.find('m', i);
            if (end == std::string::npos) break;
            // The whole sequence has to equal darkCode; any other one, a reset included, switches
            // to light. The state carries over line ends.
            dark = text.compare(i, end - i + 1, darkCode) == 0;
            i = end;
        } else if (text[i] == '\n') {
            rows.push_back(row);
            row.clear();
        } else if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') {
            row += dark ? '1' : '0';
            ++i;
        }
    }
    return rows;
}

// No size is passed to the converter, so the picture comes out in the size the SVG itself asks
// for. Failure gives an empty image.
GrayImage RasteriseSvg(const std::string& svgPath) {
    std::string png = svgPath + ".raster.png";
    std::string command =
        std::string("'") + QRSYM_RSVG_CONVERT + "' -o '" + png + "' '" + svgPath + "'";
    if (RunShell(command) != 0) return GrayImage();
    GrayImage img = ReadPngFile(png);
    std::remove(png.c_str());
    return img;
}

// Without utf8 a module is two characters wide and its first one decides, so "##  ##" gives "101".
// With utf8 a line holds two module rows as half blocks: full, upper and space give "110" above
// "100".
std::vector<std::string> TextToRows(const std::string& text, bool utf8) {
    static const std::string kFull = "\xE2\x96\x88", kUpper = "\xE2\x96\x80",
                             kLower = "\xE2\x96\x84";
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!utf8) {
            std::string row;
            for (size_t i = 0; i < line.size(); i += 2) row += line[i] == '#' ? '1' : '0';
            rows.push_back(row);
            continue;
        }
        std::string top, bottom;
        for (size_t i = 0; i < line.size();) {
            // A space takes one byte and a block character three, so lines may hold nothing else.
            std::string cell = line.substr(i, line[i] == ' ' ? 1 : 3);
            i += cell.size();
            top += cell == kFull || cell == kUpper ? '1' : '0';
            bottom += cell == kFull || cell == kLower ? '1' : '0';
        }
        // Each line adds two rows, so a symbol with an odd number of rows comes back with one
        // more.
        rows.push_back(top);
        rows.push_back(bottom);
    }
    return rows;
}

// margin counts pixels, not modules: a width of 116 with a margin of 16 and moduleSize 4 gives 21.
// The count comes from the width alone and is set even when decoding fails.
Decoded DecodeImage(const GrayImage& image, bool micro, int margin, int moduleSize) {
    Decoded d = DecodeZxing(image, micro);
    if (moduleSize > 0 && image.width > 2 * margin)
        d.modules = (image.width - 2 * margin) / moduleSize;
    return d;
}

// An empty result means that nothing was read or that the content itself is empty.
std::string DecodeZxingWithEci(const GrayImage& image) {
    if (image.width == 0) return "";
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    ZXing::Result r = ZXing::ReadBarcode(view, hints);
    if (!r.isValid()) return "";
    const ZXing::ByteArray bytes = r.bytesECI();
    return std::string(bytes.begin(), bytes.end());
}

Decoded DecodeRows(const std::vector<std::string>& rows, bool micro) {
    // The side is the extent of the dark modules: finder and timing patterns
    // reach the corners of both kinds of symbol.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '1') {
                minX = std::min(minX, static_cast<int>(x));
                maxX = std::max(maxX, static_cast<int>(x));
                minY = std::min(minY, static_cast<int>(y));
                maxY = std::max(maxY, static_cast<int>(y));
            }
    Decoded d = DecodeZxing(RowsToImage(rows, 4, 2), micro);
    // Dark modules from column 2 to 22 give 21. Without any dark module, or with unequal extents,
    // modules stays 0 for unknown.
    if (maxX >= 0 && maxX - minX == maxY - minY) d.modules = maxX - minX + 1;
    return d;
}

}  // namespace qrsym_test
