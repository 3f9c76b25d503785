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
#include "budget.h"
#include "logo.h"
#include "messages.h"
#include "options.h"
#include "output.h"
#include "symbol.h"
#include "draw.h"
#include "terminal.h"

namespace qrsym_cli {

namespace {

// Whether the program was started with standard output closed.
bool g_stdoutClosed = false;

// Opens each of the descriptors 0, 1 and 2 that the program was started
// without on /dev/null, before anything else opens a file: otherwise the
// first file opened would take the place of a standard stream (a message
// for standard error written into the output file).
void OpenStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == 1) g_stdoutClosed = true;
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0) _exit(kExitFailed);  // nowhere to say why
        if (opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

// Text on a terminal narrower than the symbol wraps into garbage: a warning
// says so before it is drawn.
void WarnIfWiderThanTerminal(const Options& o, const std::vector<ModuleGrid>& grids) {
    if (!FormatOf(o.format).text || !WritesToStandardOutput(o)) return;
    const int columns = TerminalColumns(STDOUT_FILENO);
    if (columns <= 0) return;
    int widest = 0;
    for (const ModuleGrid& g : grids) widest = std::max(widest, g.width);
    const int cells =
        (widest + 2 * o.quietZone) * (o.format == Format::kUtf8 || o.format == Format::kAnsiUtf8 ||
                                              o.format == Format::kAnsi256Utf8
                                          ? 1
                                          : 2);
    if (cells <= columns) return;
    ReportError("warning: the symbol is " + std::to_string(cells) + " columns wide, the terminal " +
                std::to_string(columns) +
                ": it will wrap and not scan; widen the terminal, or write a picture with -o "
                "FILE.png");
}

// Prints the help or the version: a short write (a full device) fails.
int PrintAndFlush(void (*print)(std::FILE*)) {
    print(stdout);
    const bool ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!ok) ReportError(std::string("cannot write to standard output: ") + std::strerror(errno));
    return ok ? kExitOk : kExitFailed;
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
    const size_t limit = DataLimit(o);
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

// --gs1: data read from a file or standard input may end in one line end,
// which is not data; the library makes the element string.
bool PrepareGs1Data(const Options& o, Input* input) {
    std::string& data = input->bytes;
    if (input->cut) {
        ReportError(Gs1TooLong(*input));
        return false;
    }
    if (o.arguments.empty() && !data.empty() && data.back() == '\n') {
        data.pop_back();
        if (!data.empty() && data.back() == '\r') data.pop_back();
    }
    return true;
}

// Writes the bytes to a descriptor it does not own (standard output or
// another descriptor of the program's).
bool WriteAll(int fd, const Bytes& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

// Writes the drawings to standard output or the descriptor fd names.
int WriteToDescriptor(const Options& o, const Bytes& bytes, int fd) {
    const std::string name = WritesToStandardOutput(o) ? "standard output" : "'" + o.output + "'";
    if (fcntl(fd, F_GETFL) == -1) {
        ReportError("cannot write '" + o.output + "': " + std::strerror(errno));
        return kExitFailed;
    }
    if (fd == 1 && g_stdoutClosed) {
        // It was opened on /dev/null: the output would go nowhere.
        ReportError(WritesToStandardOutput(o)
                        ? std::string("standard output is closed")
                        : "cannot write to " + name + ": standard output is closed");
        return kExitFailed;
    }
    errno = 0;
    if (WriteAll(fd, bytes)) return kExitOk;
    ReportError("cannot write to " + name + ": " + std::strerror(errno != 0 ? errno : EIO));
    return kExitFailed;
}

// Draws the symbols one after the other (a text form of a sequence, or one
// picture) and writes them where -o says.
int WriteOutput(const Options& o, const std::vector<ModuleGrid>& grids) {
    Bytes bytes;
    std::string error;
    int code = QRSYM_OK;
    for (const ModuleGrid& grid : grids)
        if (!DrawSymbol(o, grid, &bytes, &error, &code)) {
            ReportError(error);
            // A logo or shape the picture cannot take: the command line is at
            // fault, whatever the data.
            return code == QRSYM_ERR_UNSUPPORTED ? kExitBadUsage : kExitFailed;
        }
    const int descriptor = WritesToStandardOutput(o) ? 1 : DescriptorNamed(o.output);
    if (descriptor >= 0) return WriteToDescriptor(o, bytes, descriptor);
    if (!WriteFileBytes(o.output, bytes.data(), bytes.size(), &error)) {
        ReportError(error);
        return kExitFailed;
    }
    return kExitOk;
}

// NAME-NN.EXT for symbol n (1-based) of a sequence written to NAME.EXT (the
// number before the extension, or at the end of a name without one).
std::string NumberedName(const std::string& path, int n) {
    const char number[] = {'-', static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10),
                           '\0'};
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot <= slash + 1))
        return path + number;
    return path.substr(0, dot) + number + path.substr(dot);
}

int Run(int argc, char** argv) {
    Options o;
    if (!ParseCommandLine(argc, argv, &o)) return kExitBadUsage;
    if (o.help) return PrintAndFlush(PrintHelp);
    if (o.showVersion) return PrintAndFlush(PrintVersion);
    if (o.batch) return RunBatch(o);
    const bool text = FormatOf(o.format).text;
    if (o.structured && !text && NamesDevice(o.output)) {
        // Numbered names beside a device or descriptor name are no files.
        ReportUsageError("-S/--structured writes one file per symbol: '" + o.output +
                         "' is a device, give -o NAME.EXT");
        return kExitBadUsage;
    }
    const int descriptor = WritesToStandardOutput(o) ? 1 : DescriptorNamed(o.output);
    if (descriptor >= 0 && FormatOf(o.format).binary && isatty(descriptor)) {
        ReportUsageError(
            std::string("will not write a binary image to a terminal: give -o FILE") +
            (o.hasOutput && o.output == "-" ? ", or -t utf8 to draw the symbol as text" : ""));
        return kExitBadUsage;
    }
    // UTF-8 text on a terminal gets explicit colours: the terminal's own may
    // be light on dark, which would show the symbol inverted. --color and
    // NO_COLOR decide; --invert draws in the terminal's own colours.
    o.terminalColours = o.format == Format::kUtf8 && !o.invert &&
                        (WritesToStandardOutput(o) ? ColourWanted(o.colour, STDOUT_FILENO)
                                                   : o.colour == ColourWhen::kAlways);
    Input input;
    if (!ReadData(o, &input)) return kExitFailed;
    ApplyCase(o, &input.bytes);
    if (input.bytes.empty()) {
        ReportError("no input data");
        return kExitFailed;
    }
    if (o.gs1 && !PrepareGs1Data(o, &input)) return kExitFailed;
    if (!o.logoFile.empty()) {
        const int status = PrepareLogo(&o, input);
        if (status != kExitOk) return status;
    }
    std::vector<ModuleGrid> grids(1);
    qrsym_error_details details{};
    const int code =
        o.structured ? EncodeSequenceGrids(MakeOptions(o), input.bytes, o.symbols, &grids, &details)
                     : EncodeModuleGrid(MakeOptions(o), input.bytes, &grids[0], &details);
    if (code == QRSYM_ERR_UNSUPPORTED && details.field == QRSYM_FIELD_LEVEL) {
        // A level no symbol of the kind (or of the version asked for) has:
        // the command line is at fault, whatever the data, as for rMQR.
        ReportUsageError(ExplainFailure(o, input, code, details));
        return kExitBadUsage;
    }
    if (code != QRSYM_OK) {
        ReportError(ExplainFailure(o, input, code, details));
        // A logo that is safe in no symbol allowed is a request to change.
        return code == QRSYM_ERR_LOGO ? kExitBadUsage : kExitFailed;
    }
    // The budget goes to standard output unless the symbol does.
    if (o.budget != 0 && !PrintBudget(o, grids[0], WritesToStandardOutput(o) ? stderr : stdout)) {
        ReportError("cannot print the error correction budget");
        return kExitFailed;
    }
    WarnIfWiderThanTerminal(o, grids);
    if (o.verbose && o.sideMm > 0) ReportError(PrintSizeReport(o, grids[0]));
    if (!o.structured || text) return WriteOutput(o, grids);
    // Images of a sequence: NAME-01.EXT, NAME-02.EXT, ... from -o NAME.EXT.
    for (size_t k = 0; k < grids.size(); ++k) {
        Options one = o;
        one.output = NumberedName(o.output, static_cast<int>(k) + 1);
        const int status = WriteOutput(one, std::vector<ModuleGrid>{grids[k]});
        if (status != kExitOk) return status;
    }
    return kExitOk;
}

}  // namespace

}  // namespace qrsym_cli

int main(int argc, char** argv) {
    qrsym_cli::OpenStandardDescriptors();
    return qrsym_cli::Run(argc, argv);
}
