// Running the qrsym program in tests and reading back what it wrote.
#ifndef QRSYM_TESTS_TOOLS_CLI_SUPPORT_H
#define QRSYM_TESTS_TOOLS_CLI_SUPPORT_H

#include <string>
#include <vector>

#include "support/symbol_images.h"

namespace qrsym_test {

struct RunResult {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;  // standard output, byte for byte
    std::string err;  // standard error
};

// A fresh directory under the build tree, removed with the object.
class ScratchDir {
   public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Names of the entries in the directory, sorted.
    std::vector<std::string> Entries() const;

   private:
    std::string path_;
};

// Runs `program args...` in dir with `input` on standard input.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& input, const std::string& dir);

// Runs the qrsym program.
RunResult RunQrsym(const std::vector<std::string>& args, const std::string& dir,
                   const std::string& input = "");

// Runs a shell command line; returns its exit status (-1 if it did not exit).
int RunShell(const std::string& command);

void WriteFileBytes(const std::string& path, const std::string& bytes);

// A PNG file as grey pixels (empty when it is not one); *rgb, when given,
// receives the pixels as 0xRRGGBB.
GrayImage ReadPngFile(const std::string& path, std::vector<unsigned>* rgb = nullptr);

// A PNG file's pixels as 0xAARRGGBB, row by row (empty when it is not one).
std::vector<unsigned> ReadPngArgb(const std::string& path, int* width);

// The pHYs chunk of a PNG file: pixels per unit in x and y and the unit
// (1: metre). False when the file has none.
bool ReadPngResolution(const std::string& path, unsigned* x, unsigned* y, int* unit);

// An SVG file rasterised with rsvg-convert at its own size.
GrayImage RasteriseSvg(const std::string& svgPath);

// An EPS file rasterised by Ghostscript at `dpi` over its bounding box.
GrayImage RasteriseEps(const std::string& epsPath, int dpi = 72);

// Runs the qrsym program with standard output and standard error on a new
// pseudo-terminal (standard input empty); `out` gets what the terminal
// showed, without line-end translation.
RunResult RunQrsymOnTerminal(const std::vector<std::string>& args, const std::string& dir);

// The same on a terminal `columns` wide, with the environment variables of
// `env` ("NAME=value") set for the program.
RunResult RunQrsymOnTerminal(const std::vector<std::string>& args, const std::string& dir,
                             int columns, const std::vector<std::string>& env = {});

// The text with its terminal escape codes ("ESC [ ... m") removed.
std::string StripColourCodes(const std::string& text);

// Module rows ('1' dark) of -t ansi output: two cells per module, the dark
// ones on the background of darkCode (-t ansi: black, code 40; -t ansi256:
// "\x1b[48;5;16m").
std::vector<std::string> AnsiToRows(const std::string& text,
                                    const std::string& darkCode = "\x1b[40m");

// The module rows ('1' dark) of text the program drew: UTF-8 half blocks
// or ASCII "##" cells.
std::vector<std::string> TextToRows(const std::string& text, bool utf8);

// A decoded image plus its side in modules (for a symbol drawn with the
// given margin and module size, both in pixels).
Decoded DecodeImage(const GrayImage& image, bool micro, int margin, int moduleSize);

// zxing-cpp's content with its ECI designators written out ("]Q2\000026..."
// for ECI 26); empty when the image does not decode.
std::string DecodeZxingWithEci(const GrayImage& image);

// The side in modules and the reader's result for text rows.
Decoded DecodeRows(const std::vector<std::string>& rows, bool micro);

}  // namespace qrsym_test

#endif
