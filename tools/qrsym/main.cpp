// qrsym: encodes data as a QR Code or Micro QR symbol from the command line.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data_rules.h"
#include "gs1.h"
#include "options.h"
#include "output.h"
#include "print_size.h"
#include "symbol.h"
#include "writers.h"

namespace qrsym_cli {

namespace {

bool ReadStream(std::FILE* in, std::string* data) {
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) data->append(buffer, n);
    return std::ferror(in) == 0;
}

// The data, byte for byte, from the argument, the -r file or standard input.
bool ReadData(const Options& o, std::string* data) {
    if (!o.arguments.empty()) {
        *data = o.arguments[0];
        return true;
    }
    if (!o.hasReadFrom || o.readFrom == "-") {
        if (ReadStream(stdin, data)) return true;
        ReportError(std::string("cannot read standard input: ") + std::strerror(errno));
        return false;
    }
    std::FILE* in = std::fopen(o.readFrom.c_str(), "rb");
    bool ok = in != nullptr && ReadStream(in, data);
    int err = errno;
    if (in != nullptr) std::fclose(in);
    if (!ok) ReportError("cannot read '" + o.readFrom + "': " + std::strerror(err));
    return ok;
}

// --gs1: the bracketed data becomes the element string. Data read from a
// file or standard input may end in one line end, which is not data.
bool PrepareGs1Data(const Options& o, std::string* data) {
    if (o.arguments.empty() && !data->empty() && data->back() == '\n') {
        data->pop_back();
        if (!data->empty() && data->back() == '\r') data->pop_back();
    }
    std::string elements, error;
    std::vector<std::string> warnings;
    const bool ok = Gs1ElementString(*data, o.gs1Check, &elements, &error, &warnings);
    for (const std::string& w : warnings) ReportError("warning: " + w);
    if (!ok) {
        ReportError("GS1 data: " + error);
        return false;
    }
    *data = elements;
    return true;
}

std::string Count(size_t n, int mode) {
    return std::to_string(n) + " " + ModeUnit(mode);
}

// Micro QR: the library says only yes or no, so the rules it applies (no
// level H, the capacity of the level or of the version asked for, what each
// version carries) are checked here first, with a message for each.
bool CheckMicroQrRequest(const Options& o, const std::string& data) {
    size_t zero = data.find('\0');
    if (zero != std::string::npos) {
        ReportError("Micro QR data cannot hold a zero byte (byte " + std::to_string(zero + 1) +
                    " is 0x00); leave out --micro to make a QR Code symbol");
        return false;
    }
    if (o.level == 3) {
        ReportError("Micro QR symbols have no error correction level H: use -l L, M or Q");
        return false;
    }
    const int mode = MicroQrModeOf(data, o.mode == kModeKanji);
    std::string why;
    if (!FitsModeCharacters(data, mode, &why)) {
        ReportError("the data cannot be written in Kanji mode: " + why);
        return false;
    }
    const int version = o.version > 0 ? o.version : 4;
    if (o.version > 0) {
        std::string refusal = MicroQrVersionRefusal(o.version, o.level, mode);
        if (!refusal.empty()) {
            ReportError(refusal);
            return false;
        }
    }
    const int unit = mode == kModeKanji ? 2 : 1;
    const size_t capacity = static_cast<size_t>(MicroQrCapacity(version, o.level, mode));
    if (data.size() > capacity) {
        std::string where = o.version > 0 ? "Micro QR M" + std::to_string(o.version) : "Micro QR";
        ReportError("data too long for " + where + " at level " + LevelLetter(o.level) + " in " +
                    ModeName(mode) + " mode: " + Count(data.size() / unit, mode) +
                    " given, at most " + std::to_string(capacity / unit) + " fit");
        return false;
    }
    return true;
}

// QR Code: a fixed mode must be able to carry every byte, or the encoder
// would end the segment at the first byte it cannot take.
bool CheckQrRequest(const Options& o, const std::string& data) {
    if (o.mode == kModeAuto || o.mode == kModeByte) return true;
    std::string seen = data.substr(0, QRSYM_MAX_DATA);
    if (o.tilde) seen = ExpandTilde(seen);
    std::string why;
    if (FitsModeCharacters(seen, o.mode, &why)) return true;
    ReportError(std::string("the data cannot be written in ") + ModeName(o.mode) + " mode" +
                (o.tilde ? " (after tilde escapes): " : ": ") + why);
    return false;
}

// Says why the QR Code encoder made no symbol: the data is too long for the
// level, mode and versions asked for; the longest data that fits is found by
// asking the library about shorter and shorter beginnings of the data.
void ExplainQrFailure(const Options& o, const WorkSpace& ws, const std::string& data) {
    const int unit = o.mode == kModeKanji && !o.tilde ? 2 : 1;
    long longest = LongestQrPrefix(ws, data, unit);
    if (longest < 0 || static_cast<size_t>(longest) >= data.size()) {
        ReportError("the library could not make the QR Code symbol");
        return;
    }
    std::string where = "QR Code";
    if (o.fixedVersion) {
        where += " version " + std::to_string(o.version);
    } else if (o.version > 1) {
        where += " versions " + std::to_string(o.version) + " to 40";
    }
    ReportError("data too long for " + where + " at level " + LevelLetter(o.level) + " in " +
                ModeName(o.mode) + " mode: " + Count(data.size() / unit, o.mode) +
                " given, at most " + std::to_string(longest / unit) + " fit" +
                (o.tilde ? " (counted before tilde escapes)" : ""));
}

bool WriteForm(const Options& o, const WorkSpace& ws, const ModuleGrid& grid, std::FILE* out) {
    const Drawing drawing{o.moduleSize,
                          o.margin,
                          o.foreground,
                          o.background,
                          o.foregroundAlpha,
                          o.backgroundAlpha,
                          o.sideInches > 0 ? EffectiveDpi(o) : o.dpi};
    const int quiet = (o.margin + o.moduleSize - 1) / o.moduleSize;
    switch (o.format) {
        case Format::kBmp:
            return EncodeBmpStream(ws, o.micro, out);
        case Format::kPng:
            return WritePng(out, grid, drawing);
        case Format::kSvg:
            return WriteSvg(out, grid, drawing);
        case Format::kEps:
            return WriteEps(out, grid, drawing);
        case Format::kAscii:
            return WriteText(out, grid, quiet, false, o.invert);
        case Format::kAnsi:
            return WriteAnsi(out, grid, quiet);
        default:
            if (o.terminalColours)
                return WriteText(out, grid, quiet, true, false, kBlackOnWhite, kColourReset);
            return WriteText(out, grid, quiet, true, o.invert);
    }
}

int WriteOutput(const Options& o, const WorkSpace& ws, const ModuleGrid& grid, std::FILE* out) {
    if (o.format == Format::kBmp) {
        const long side = 2L * o.margin + static_cast<long>(o.moduleSize) * grid.side;
        if (side * side > QRSYM_GDI_MAX_PIXELS) {
            ReportError("a BMP of " + std::to_string(side) + " x " + std::to_string(side) +
                        " pixels is larger than the library draws (at most 16384 x 16384): "
                        "lower -s or -m");
            return kExitFailed;
        }
    }
    OutputTarget target;
    std::string error;
    if (!WritesToStandardOutput(o) && !ResolveOutput(o.output, &target, &error)) {
        ReportError(error);
        return kExitFailed;
    }
    switch (target.kind) {
        case TargetKind::kStandardOutput:
            if (WriteForm(o, ws, grid, out)) return kExitOk;
            ReportError("cannot write to standard output");
            return kExitFailed;
        case TargetKind::kDevice: {
            std::FILE* device = std::fopen(target.path.c_str(), "wb");
            bool ok = device != nullptr && WriteForm(o, ws, grid, device);
            if (device != nullptr) ok = std::fclose(device) == 0 && ok;
            if (ok) return kExitOk;
            ReportError("cannot write '" + o.output + "'");
            return kExitFailed;
        }
        case TargetKind::kRegularFile:
            break;
    }
    TemporaryFile temp;
    if (!CreateTemporary(target, &temp, &error)) {
        ReportError(error);
        return kExitFailed;
    }
    bool ok = false;
    if (o.format == Format::kBmp) {
        // The library's file export writes the BMP by name.
        std::fclose(temp.stream);
        temp.stream = nullptr;
        ok = EncodeBmpFile(ws, o.micro, temp.path);
    } else {
        ok = WriteForm(o, ws, grid, temp.stream);
    }
    if (!ok) {
        DiscardTemporary(&temp);
        ReportError(
            "cannot write '" + o.output + "'" +
            (o.format == Format::kBmp ? ": the library could not draw or save the bitmap" : ""));
        return kExitFailed;
    }
    if (!CommitTemporary(&temp, target, &error)) {
        ReportError(error);
        return kExitFailed;
    }
    return kExitOk;
}

int Run(int argc, char** argv) {
    Options o;
    if (!ParseCommandLine(argc, argv, &o)) return kExitBadUsage;
    if (o.help) {
        PrintHelp(stdout);
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
    }
    if (o.showVersion) {
        PrintVersion(stdout);
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
    }
    if (WritesToStandardOutput(o) && (o.format == Format::kBmp || o.format == Format::kPng) &&
        isatty(STDOUT_FILENO)) {
        ReportUsageError("will not write a binary image to a terminal: give -o FILE");
        return kExitBadUsage;
    }
    // UTF-8 text on a terminal gets explicit colours: the terminal's own may
    // be light on dark, which would show the symbol inverted.
    o.terminalColours = o.format == Format::kUtf8 && !o.invert && WritesToStandardOutput(o) &&
                        isatty(STDOUT_FILENO);
    std::string data;
    if (!ReadData(o, &data)) return kExitFailed;
    if (o.gs1 && !PrepareGs1Data(o, &data)) return kExitFailed;
    // Under FNC1 a reader turns '%' in an alphanumeric segment into GS, and
    // the encoder does not yet double it there: GS1 data with a '%' goes in
    // byte mode, which carries it unchanged.
    if (o.gs1 && data.find('%') != std::string::npos) o.mode = kModeByte;
    std::FILE* out = SeparateLibraryOutput(o.verbose);
    if (out == nullptr) {
        ReportError(std::string("cannot set up standard output: ") + std::strerror(errno));
        return kExitFailed;
    }
    if (!(o.micro ? CheckMicroQrRequest(o, data) : CheckQrRequest(o, data))) return kExitFailed;
    const WorkSpace ws = MakeWorkSpace(o, data);
    ModuleGrid grid;
    const bool fitsWorkSpace = data.size() <= QRSYM_MAX_DATA;
    if (!fitsWorkSpace || !EncodeModuleGrid(ws, o.micro, &grid)) {
        if (o.micro) {
            ReportError("the library could not make the Micro QR symbol");
        } else {
            ExplainQrFailure(o, ws, data);
        }
        return kExitFailed;
    }
    if (o.sideInches > 0) {
        std::string report, error;
        if (!ChooseModuleSize(&o, grid.side, &report, &error)) {
            ReportError(error);
            return kExitFailed;
        }
        if (o.verbose) ReportError(report);
    }
    int status = WriteOutput(o, ws, grid, out);
    if (std::fclose(out) != 0 && status == kExitOk) {
        ReportError("cannot write to standard output");
        status = kExitFailed;
    }
    return status;
}

}  // namespace

}  // namespace qrsym_cli

int main(int argc, char** argv) {
    return qrsym_cli::Run(argc, argv);
}
