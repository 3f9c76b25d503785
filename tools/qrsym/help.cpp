#include <cstdio>
#include <cstring>
#include <string>

#include "option_table.h"
#include "options.h"

namespace qrsym_cli {

namespace {

const char* const kHelpStart =
    "Usage: qrsym [OPTION]... [DATA]\n"
    "       qrsym --batch [OPTION]... -o NAME [FILE]\n"
    "Encodes DATA (or standard input, or the file given with -r) as a QR Code,\n"
    "Micro QR or rMQR symbol. Without -o the symbol is drawn as UTF-8 text on\n"
    "standard output. With --batch, each line of FILE (or of standard input)\n"
    "becomes a symbol of its own.\n"
    "\n";

// The headings of Topic's sections.
const char* const kTopicHeadings[] = {"Output:", "Symbol:", "Batch:", "GS1:", "Data and program:"};

const char* const kHelpEnd =
    "Micro QR takes its modes from the data and refuses --eci N, --fnc1,\n"
    "--app-indicator, --structured-append, -S, --tilde, masks above 3 and\n"
    "modes other than kanji.\n"
    "BMP, PNG and XPM are not written to a terminal. UTF-8 text on a terminal is\n"
    "drawn black on white with the terminal's colour codes, so that it reads\n"
    "on dark and light themes alike (--invert draws without them).\n"
    "\n"
    "A batch reports each line that fails, with its number and the reason, and\n"
    "goes on; it draws a progress bar on standard error when that is a terminal.\n"
    "\n"
    "Long options that need a value may be shortened while they stay\n"
    "unambiguous (--lev H); the others (--version, --micro, --color, ...) are\n"
    "written in full.\n"
    "\n"
    "Exit status: 0 success; 1 the symbol cannot be made from the data, the\n"
    "input cannot be read or the output written (a batch: any line failed);\n"
    "2 bad usage, a setting the symbol kind cannot carry included.\n"
    "\n"
    "Examples:\n"
    "  qrsym 'Hello, world'                   draw the symbol in the terminal\n"
    "  qrsym -l Q -s 8 -o hello.png 'Hello'   an 8-pixel-module PNG at level Q\n"
    "  qrsym -M -o small.svg 12345            a Micro QR symbol as SVG\n"
    "  qrsym -R -v R13x43 -o strip.png 'LOT 42'\n"
    "                                         an rMQR symbol 13 x 43 modules\n"
    "  qrsym -r data.bin -o data.bmp          a file's bytes as a BMP\n"
    "  qrsym -S -v 5 -o part.png -r notes.txt a sequence part-01.png ...\n"
    "  qrsym --gs1 -o label.png '[01]09501101020917[17]260508[10]AB-123'\n"
    "                                         GS1 data, checked\n"
    "  qrsym -d 300 --size-mm 20 -o label.png 'Hello'\n"
    "                                         a 20 mm PNG at 300 dpi\n"
    "  qrsym --batch tickets.txt -o 'tickets/%n.png'\n"
    "                                         one PNG per line of tickets.txt\n";

// The help text starts at this column; names longer than the room before it
// stand on a line of their own.
constexpr size_t kHelpColumn = 26;

// One row of the table as --help shows it: the names and the value, then
// the help lines in the column.
void AppendRow(const OptionSpec& r, std::string* out) {
    std::string names = "  ";
    if (r.name == nullptr) {
        names += r.label;
    } else {
        names += r.letter != 0 ? std::string("-") + r.letter + ", " : std::string("    ");
        names += "--" + std::string(r.name);
        if (r.label[0] != '\0' && r.label[0] != '=' && r.label[0] != '[') names += ' ';
        names += r.label;
    }
    *out += names;
    if (names.size() < kHelpColumn)
        out->append(kHelpColumn - names.size(), ' ');
    else
        *out += "\n" + std::string(kHelpColumn, ' ');
    for (const char* line = r.help; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        if (end == nullptr) end = line + std::strlen(line);
        out->append(line, end);
        *out += '\n';
        if (*end == '\0') break;
        line = end + 1;
        out->append(kHelpColumn, ' ');
    }
}

}  // namespace

void PrintVersion(std::FILE* out) {
    std::fprintf(out, "qrsym %s\n", QRSYM_VERSION_TEXT);
}

void PrintHelp(std::FILE* out) {
    std::string text = kHelpStart;
    const OptionSpec* rows = OptionTableBegin();
    for (const OptionSpec* r = rows; r != OptionTableEnd(); ++r) {
        if (r == rows || r->topic != r[-1].topic) {
            if (r != rows) text += '\n';
            text += kTopicHeadings[static_cast<int>(r->topic)];
            text += '\n';
        }
        if (r->help != nullptr) AppendRow(*r, &text);
    }
    text += '\n';
    text += kHelpEnd;
    std::fputs(text.c_str(), out);
}

}  // namespace qrsym_cli
