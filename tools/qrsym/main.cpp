// qrsym: encodes data as a QR Code or Micro QR symbol from the command line.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "batch.h"
#include "data_rules.h"
#include "gs1.h"
#include "options.h"
#include "output.h"
#include "print_size.h"
#include "symbol.h"
#include "writers.h"

namespace qrsym_cli {

namespace {

// Opens each of the descriptors 0, 1 and 2 that the program was started
// without on /dev/null, before anything else opens a file: otherwise the
// first file opened would take the place of a standard stream (a message
// for standard error written into the output file).
void OpenStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0) _exit(kExitFailed);  // nowhere to say why
        if (opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

// The data as read: at most one byte more than the symbol can hold, so that
// an endless or huge input is known to be too long without reading it all.
struct Input {
    std::string bytes;
    bool cut = false;  // the input goes on past bytes (which then hold limit + 1)
};

// The most data bytes a request can carry: the longest Micro QR data (35
// digits), or what the WorkSpace holds for a QR Code.
size_t InputLimit(const Options& o) {
    if (!o.micro) return QRSYM_MAX_DATA;
    return static_cast<size_t>(MicroQrCapacity(4, 0, kModeNumeric));
}

bool ReadStream(std::FILE* in, size_t limit, Input* input) {
    input->bytes.resize(limit + 1);
    size_t n = std::fread(&input->bytes[0], 1, limit + 1, in);
    input->bytes.resize(n);
    input->cut = n > limit;
    return input->cut || std::ferror(in) == 0;
}

// The data, byte for byte, from the argument, the -r file or standard input.
bool ReadData(const Options& o, Input* input) {
    if (!o.arguments.empty()) {
        input->bytes = o.arguments[0];
        return true;
    }
    const size_t limit = InputLimit(o);
    if (!o.hasReadFrom || o.readFrom == "-") {
        if (ReadStream(stdin, limit, input)) return true;
        ReportError(std::string("cannot read standard input: ") + std::strerror(errno));
        return false;
    }
    std::FILE* in = std::fopen(o.readFrom.c_str(), "rb");
    bool ok = in != nullptr && ReadStream(in, limit, input);
    int err = errno;
    if (in != nullptr) std::fclose(in);
    if (!ok) ReportError("cannot read '" + o.readFrom + "': " + std::strerror(err));
    return ok;
}

// --gs1: the bracketed data becomes the element string. Data read from a
// file or standard input may end in one line end, which is not data.
bool PrepareGs1Data(const Options& o, Input* input) {
    std::string& data = input->bytes;
    if (input->cut) {
        ReportError("GS1 data: more than " + std::to_string(data.size() - 1) +
                    " bytes given, more than a QR Code holds");
        return false;
    }
    if (o.arguments.empty() && !data.empty() && data.back() == '\n') {
        data.pop_back();
        if (!data.empty() && data.back() == '\r') data.pop_back();
    }
    std::string elements, error;
    std::vector<std::string> warnings;
    const bool ok = Gs1ElementString(data, o.gs1Check, &elements, &error, &warnings);
    for (const std::string& w : warnings) ReportError("warning: " + w);
    if (!ok) {
        ReportError("GS1 data: " + error);
        return false;
    }
    data = elements;
    return true;
}

// How much data was given, in the unit of the mode ("5 digits"); input cut
// short says "more than" the whole units before the byte past the limit.
// unit is the number of bytes per character (2 for Kanji counted by pairs).
std::string Given(const Input& input, int mode, int unit) {
    const char* name = unit == 1 && mode == kModeKanji ? "bytes" : ModeUnit(mode);
    if (input.cut)
        return "more than " + std::to_string((input.bytes.size() - 1) / unit) + " " + name;
    return std::to_string(input.bytes.size() / unit) + " " + name;
}

// Micro QR: the library says only yes or no, so the rules it applies (no
// level H, the capacity of the level or of the version asked for, what each
// version carries) are checked here first, with a message for each.
bool CheckMicroQrRequest(const Options& o, const Input& input) {
    const std::string& data = input.bytes;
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
                    ModeName(mode) + " mode: " + Given(input, mode, unit) + " given, at most " +
                    std::to_string(capacity / unit) + " fit");
        return false;
    }
    return true;
}

// QR Code: a fixed mode must be able to carry every byte, or the encoder
// would end the segment at the first byte it cannot take.
bool CheckQrRequest(const Options& o, const std::string& data) {
    if (o.mode == kModeAuto || o.mode == kModeByte) return true;
    std::string seen = data.substr(0, QRSYM_MAX_DATA);
    std::vector<EciEscape> escapes;
    if (o.tilde) seen = ExpandTilde(seen, &escapes);
    std::string why;
    if (FitsModeCharacters(seen, o.mode, &why, escapes)) return true;
    ReportError(std::string("the data cannot be written in ") + ModeName(o.mode) + " mode" +
                (o.tilde ? " (after tilde escapes): " : ": ") + why);
    return false;
}

// Says why the QR Code encoder made no symbol: the data is too long for the
// level, mode and versions asked for; the longest data that fits is found by
// asking the library about shorter and shorter beginnings of the data.
void ExplainQrFailure(const Options& o, const WorkSpace& ws, const Input& input) {
    const std::string& data = input.bytes;
    // Kanji data is tried in whole pairs; with tilde escapes it is counted
    // in bytes, as the escapes are.
    const int unit = o.mode == kModeKanji && !o.tilde ? 2 : 1;
    long longest = LongestQrPrefix(ws, data, o.mode == kModeKanji ? 2 : 1);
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
                ModeName(o.mode) + " mode: " + Given(input, o.mode, unit) + " given, at most " +
                std::to_string(longest / unit) + " fit" +
                (o.tilde ? " (counted before tilde escapes)" : ""));
}

int WriteOutput(const Options& o, const ModuleGrid& grid, std::FILE* out) {
    if (o.format == Format::kBmp) {
        const long width = 2L * o.margin + static_cast<long>(o.moduleSize) * grid.width;
        const long height = 2L * o.margin + static_cast<long>(o.moduleSize) * grid.height;
        if (width * height > QRSYM_GDI_MAX_PIXELS) {
            ReportError("a BMP of " + std::to_string(width) + " x " + std::to_string(height) +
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
            if (WriteForm(o, grid, out)) return kExitOk;
            ReportError("cannot write to standard output");
            return kExitFailed;
        case TargetKind::kDevice: {
            std::FILE* device = std::fopen(target.path.c_str(), "wb");
            bool ok = device != nullptr && WriteForm(o, grid, device);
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
    if (!WriteForm(o, grid, temp.stream)) {
        const int err = errno;
        DiscardTemporary(&temp);
        ReportError("cannot write '" + o.output + "': " + std::strerror(err != 0 ? err : EIO));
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
    if (o.batch) return RunBatch(o);
    if (WritesToStandardOutput(o) && (o.format == Format::kBmp || o.format == Format::kPng) &&
        isatty(STDOUT_FILENO)) {
        ReportUsageError("will not write a binary image to a terminal: give -o FILE");
        return kExitBadUsage;
    }
    // UTF-8 text on a terminal gets explicit colours: the terminal's own may
    // be light on dark, which would show the symbol inverted.
    o.terminalColours = o.format == Format::kUtf8 && !o.invert && WritesToStandardOutput(o) &&
                        isatty(STDOUT_FILENO);
    Input input;
    if (!ReadData(o, &input)) return kExitFailed;
    if (input.bytes.empty()) {
        ReportError("no input data");
        return kExitFailed;
    }
    if (o.gs1 && !PrepareGs1Data(o, &input)) return kExitFailed;
    if (o.gs1 && Gs1NeedsByteMode(input.bytes)) o.mode = kModeByte;
    const std::string& data = input.bytes;
    std::FILE* out = SeparateLibraryOutput(o.verbose);
    if (out == nullptr) {
        ReportError(std::string("cannot set up standard output: ") + std::strerror(errno));
        return kExitFailed;
    }
    if (!(o.micro ? CheckMicroQrRequest(o, input) : CheckQrRequest(o, data))) return kExitFailed;
    ModuleGrid grid;
    if (o.rmqr) {
        std::string why;
        if (input.cut) {
            // More data than any symbol holds was not read to its end.
            ReportError("data too long for rMQR at level " + std::string(1, LevelLetter(o.level)) +
                        ": " + Given(input, kModeByte, 1) + " given");
            return kExitFailed;
        }
        if (!EncodeApiGrid(ApiOptions(o), data, &grid, &why)) {
            ReportError(why);
            return kExitFailed;
        }
    }
    const WorkSpace ws = MakeWorkSpace(o, data);
    const bool fitsWorkSpace = !input.cut && data.size() <= QRSYM_MAX_DATA;
    if (!o.rmqr && (!fitsWorkSpace || !EncodeModuleGrid(ws, o.micro, &grid))) {
        if (o.micro) {
            ReportError("the library could not make the Micro QR symbol");
        } else {
            ExplainQrFailure(o, ws, input);
        }
        return kExitFailed;
    }
    if (o.sideInches > 0) {
        std::string report, error;
        if (!ChooseModuleSize(&o, std::max(grid.width, grid.height), &report, &error)) {
            ReportError(error);
            return kExitFailed;
        }
        if (o.verbose) ReportError(report);
    }
    int status = WriteOutput(o, grid, out);
    if (std::fclose(out) != 0 && status == kExitOk) {
        ReportError("cannot write to standard output");
        status = kExitFailed;
    }
    return status;
}

}  // namespace

}  // namespace qrsym_cli

int main(int argc, char** argv) {
    qrsym_cli::OpenStandardDescriptors();
    return qrsym_cli::Run(argc, argv);
}
