// The layout of --help: the text before and after the options, the
// sections' headings, and the rows of the option table in two columns. The
// text is laid out at compile time (option_table.cpp), so that printing it
// costs what printing one string does.
#ifndef QRSYM_TOOLS_HELP_LAYOUT_H
#define QRSYM_TOOLS_HELP_LAYOUT_H

#include <cstddef>

#include "option_table.h"

namespace qrsym_cli {
namespace help_layout {

constexpr const char* kStart =
    "Usage: qrsym [OPTION]... [DATA]\n"
    "       qrsym --batch [OPTION]... -o NAME [FILE]\n"
    "Encodes DATA (or standard input, or the file given with -r) as a QR Code,\n"
    "Micro QR or rMQR symbol. Without -o the symbol is drawn as UTF-8 text on\n"
    "standard output. With --batch, each line of FILE (or of standard input)\n"
    "becomes a symbol of its own.\n"
    "\n";

// The headings of Topic's sections.
constexpr const char* kHeadings[] = {"Output:", "Symbol:", "Batch:", "GS1:", "Data and program:"};

constexpr const char* kEnd =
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

// The help lines start at this column; names longer than the room before it
// stand on a line of their own.
constexpr size_t kColumn = 26;

// Counts the characters written, and stores them where there is room for
// them (out: nullptr to count only).
struct Writer {
    char* out;
    size_t n;

    constexpr void Put(char c) {
        if (out != nullptr) out[n] = c;
        ++n;
    }
    constexpr void Put(const char* text) {
        while (*text != '\0') Put(*text++);
    }
    constexpr void Spaces(size_t count) {
        while (count-- > 0) Put(' ');
    }
};

// One row: "  -s, --size N", padded to the column (or followed by a line
// end and the column's indent), then its help lines, each in the column.
constexpr void WriteRow(const OptionRow& r, Writer* w) {
    const size_t start = w->n;
    w->Put("  ");
    if (r.name == nullptr) {
        w->Put(r.label);
    } else {
        if (r.letter != 0) {
            w->Put('-');
            w->Put(r.letter);
            w->Put(", ");
        } else {
            w->Spaces(4);
        }
        w->Put("--");
        w->Put(r.name);
        if (r.label[0] != '\0' && r.label[0] != '=' && r.label[0] != '[') w->Put(' ');
        w->Put(r.label);
    }
    const size_t width = w->n - start;
    if (width < kColumn) {
        w->Spaces(kColumn - width);
    } else {
        w->Put('\n');
        w->Spaces(kColumn);
    }
    for (const char* c = r.help; *c != '\0'; ++c) {
        w->Put(*c);
        if (*c == '\n') w->Spaces(kColumn);
    }
    w->Put('\n');
}

// The whole text into out (nullptr: only counted); returns its length.
template <size_t N>
constexpr size_t Write(const OptionRow (&rows)[N], char* out) {
    Writer w{out, 0};
    w.Put(kStart);
    for (size_t i = 0; i < N; ++i) {
        if (i == 0 || rows[i].topic != rows[i - 1].topic) {
            if (i > 0) w.Put('\n');
            w.Put(kHeadings[static_cast<int>(rows[i].topic)]);
            w.Put('\n');
        }
        if (rows[i].help != nullptr) WriteRow(rows[i], &w);
    }
    w.Put('\n');
    w.Put(kEnd);
    return w.n;
}

template <size_t Length>
struct Text {
    char text[Length + 1];  // ending in a zero
};

template <size_t Length, size_t N>
constexpr Text<Length> Render(const OptionRow (&rows)[N]) {
    Text<Length> t{};
    Write(rows, t.text);
    return t;
}

}  // namespace help_layout
}  // namespace qrsym_cli

#endif
