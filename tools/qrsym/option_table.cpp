/*
 * Defines the command line's options once, as a compile-time table of rows, and derives from it
 * what the rest of the program asks for: getopt_long's arrays, a handler for each long option and
 * the finished --help text. A handler receives the option's value, stores it in Options and
 * returns true, or reports what was expected and returns false. Handlers see one option at a time,
 * in whatever order they were typed, so a rule that depends on another option cannot be settled in
 * them. Compile-time checks of the row order and labels come before the derived arrays, which rely
 * on them. Rows and long options are numbered differently, because a row may be a line of help
 * only.
 */
#include "option_table.h"

#include <strings.h>

#include <cstring>

#include "help_layout.h"
#include "option_values.h"
#include "qrsym/qrsym.h"
#include "terminal.h"

namespace qrsym_cli {

// The option is held as an index into the long options, so messages use the spelling that entry
// has, with its letter in front if there is one.
std::string Given::Name() const {
    return MessageName(option);
}

// The result is false in every case, so that a handler can end with "return g.Refuse(...)" or
// "Parse(...) || g.Refuse(...)" and pass the failure on in the same statement.
bool Given::Refuse(const char* expected) const {
    ReportUsageError(BadValue(Name(), value, expected));
    return false;
}

// Leaves *out untouched when the value is refused. The number is parsed as a long and then
// narrowed, so lo and hi must themselves fit an int; the largest bound used in the table is
// 100000.
bool Given::Number(long lo, long hi, const char* expected, int* out) const {
    long number = 0;
    if (!ParseNumber(value, lo, hi, &number)) return Refuse(expected);
    *out = static_cast<int>(number);
    return true;
}

namespace {

// The rows' makers: an option that takes nothing, a value, or an optional
// value; another name of the option above; a line of --help of its own.
constexpr OptionRow Flag(const char* name, char letter, Topic topic, const char* help,
                         Handler handler) {
    // The empty label is required here: TableIsSound refuses a row that takes nothing yet shows a
    // value in --help.
    return {name, letter, Takes::kNothing, false, topic, "", help, handler};
}
constexpr OptionRow Valued(const char* name, char letter, Topic topic, const char* value,
                           const char* help, Handler handler) {
    // The label must not be empty and must not begin with '[', which TableIsSound keeps for
    // optional values.
    return {name, letter, Takes::kValue, false, topic, value, help, handler};
}
constexpr OptionRow Optional(const char* name, Topic topic, const char* value, const char* help,
                             Handler handler) {
    // There is no parameter for a letter: getopt marks an optional value of a short option with
    // two colons, while MakeRuntimeTables writes at most one and the array of short options has
    // room for only two characters per option.
    return {name, 0, Takes::kOptionalValue, false, topic, value, help, handler};
}
constexpr OptionRow OtherName(const char* name, Takes takes, Topic topic, const char* help) {
    // The handler stays null because MakeRuntimeTables copies the one of the row above. The label
    // is empty even if a value is taken, and TableIsSound exempts these rows from its label rules
    // for that reason.
    return {name, 0, takes, true, topic, "", help, nullptr};
}
constexpr OptionRow HelpLine(Topic topic, const char* label, const char* help) {
    // The null name is what marks a row as help only; the loops that count options and build
    // getopt's arrays skip it.
    return {nullptr, 0, Takes::kNothing, false, topic, label, help, nullptr};
}

// The handler of an option that sets one flag.
template <bool Options::*flag>
bool Set(const Given&, Options* o) {
    // The member is a template argument, not a captured value, so each flag gets a plain function
    // of its own that can be stored in the table.
    o->*flag = true;
    return true;
}

// The handler of a colour option: the fields of the colour, its opacity and
// the flag that says it was given.
template <uint32_t Options::*colour, uint8_t Options::*alpha, bool Options::*given>
bool SetColour(const Given& g, Options* o) {
    // The foreground and background rows share one "given" flag, so it tells that either was set
    // but not which; the finder colour has its own. The flag is set only after the value has
    // parsed.
    if (!ParseColour(g.value, &(o->*colour), &(o->*alpha)))
        return g.Refuse("a colour RRGGBB or RRGGBBAA in hexadecimal");
    o->*given = true;
    return true;
}

// Serves both --size-mm and --size-in. They write the same two fields, so the one handled last
// decides both the side and the name kept with it.
bool SetSide(const Given& g, Options* o, bool mm) {
    double side = 0;
    // The limit is in the unit typed, before conversion, so the two are close but not equal: 400
    // inches are 10160 mm.
    if (!ParseLength(g.value, mm ? 10000 : 400, &side))
        return g.Refuse(mm ? "a side in millimetres, above 0 and at most 10000"
                           : "a side in inches, above 0 and at most 400");
    // Only millimetres are stored: --size-in 2 gives 2 * 25.4 = 50.8. The option's name is kept
    // beside it so that a later message can name the option the user typed.
    o->sideMm = mm ? side : side * 25.4;
    o->sideOption = g.Name();
    return true;
}

// A word of `words` in any case, as its index.
bool SetWord(const Given& g, const char* const (&words)[3], const char* expected, int* out) {
    // The array parameter fixes the count at three, so a list of another length does not compile.
    // On a match the index is stored; otherwise *out keeps its value and the refusal is reported.
    for (int k = 0; k < 3; ++k)
        if (strcasecmp(g.value, words[k]) == 0) {
            *out = k;
            return true;
        }
    return g.Refuse(expected);
}

constexpr Topic kOutput = Topic::kOutput;
constexpr Topic kSymbol = Topic::kSymbol;
constexpr Topic kBatch = Topic::kBatch;
constexpr Topic kGs1 = Topic::kGs1;
constexpr Topic kProgram = Topic::kProgram;

// Row order carries meaning. Sections must follow the order of Topic, another name must come
// directly after the option it names, and an option without a letter gets its getopt code from its
// row number. Moving a row therefore changes codes, which is harmless as long as nobody writes
// such a code down as a constant.
constexpr OptionRow kTable[] = {
    // Output: where the symbol goes and how it is drawn.
    Valued("output", 'o', kOutput, "FILE",
           "write to FILE; the format follows the extension\n"
           ".bmp, .png, .svg, .eps or .xpm unless -t names it;\n"
           "- writes to standard output, a PNG unless -t\n"
           "names another form",
           [](const Given& g, Options* o) {
               // The name is only stored. A -t further along the line may still name the format,
               // so the extension cannot be judged yet.
               o->hasOutput = true;
               o->output = g.value;
               return true;
           }),
    Valued("type", 't', kOutput, "TYPE",
           "bmp (24-bit BMP), png, png32 (always 8-bit RGBA),\n"
           "svg, eps (vector PostScript), xpm (X PixMap),\n"
           "utf8 (half-block text), ansiutf8 (half blocks\n"
           "black on white in colour codes), ascii (## text),\n"
           "ansi (black on white in terminal colours) or\n"
           "ansi256 (256-colour codes, --foreground and\n"
           "--background mapped to the nearest),\n"
           "ansi256utf8 (half blocks in those codes); utf8i,\n"
           "asciii and ansiutf8i are those with --invert.\n"
           "Names are taken in any case",
           [](const Given& g, Options* o) {
               // Refuse runs only when ParseFormat has returned false, so the handler's result is
               // true exactly when the name was accepted.
               return ParseFormat(g.value, o) ||
                      g.Refuse(
                          "bmp, png, png32, svg, eps, xpm, utf8, utf8i, ascii, asciii, ansi, "
                          "ansi256, ansi256utf8, ansiutf8 or ansiutf8i");
           }),
    Valued("size", 's', kOutput, "N", "module size in pixels, 1 to 255 (default 3)",
           [](const Given& g, Options* o) {
               if (!g.Number(1, 255, "a module size of 1 to 255 pixels", &o->moduleSize))
                   return false;
               // Lets later code tell an explicit -s 3 from the default, which is also 3. It is
               // not reached when the number is refused.
               o->moduleSizeGiven = true;
               return true;
           }),
    Valued("margin", 'm', kOutput, "N",
           "quiet zone in modules, 0 to 255 (default 4 for\n"
           "QR Code, 2 for Micro QR and rMQR), in every form",
           [](const Given& g, Options* o) {
               // The default depends on the symbol kind, and -M or -R may come after -m, so no
               // default is worked out here. Zero is a valid request and means no margin.
               return g.Number(0, 255, "a quiet zone of 0 to 255 modules", &o->quietZone);
           }),
    Valued("dpi", 'd', kOutput, "N",
           "resolution in dots per inch: written into a PNG;\n"
           "gives an SVG or EPS its physical size",
           [](const Given& g, Options* o) {
               return g.Number(1, 100000, "a resolution of 1 to 100000 dots per inch", &o->dpi);
           }),
    // The two sizes share one description, which runs over their two lines.
    Valued("size-mm", 0, kOutput, "MM", "the side of the picture, quiet zone included, in",
           [](const Given& g, Options* o) { return SetSide(g, o, true); }),
    Valued("size-in", 0, kOutput, "IN",
           "millimetres or inches; the module size follows\n"
           "from it at -d's resolution (default 72), rounded",
           [](const Given& g, Options* o) { return SetSide(g, o, false); }),
    Valued("foreground", 0, kOutput, "RRGGBB[AA]",
           "images and ansi256: colour of dark modules\n"
           "(default 000000); AA is the opacity, 00\n"
           "transparent (png, svg; xpm None)",
           SetColour<&Options::foreground, &Options::foregroundAlpha, &Options::coloursGiven>),
    Valued("background", 0, kOutput, "RRGGBB[AA]",
           "images: colour of light modules and the margin\n"
           "(default FFFFFF); 00 as AA leaves it transparent",
           SetColour<&Options::background, &Options::backgroundAlpha, &Options::coloursGiven>),
    Flag("invert", 0, kOutput,
         "utf8, ascii, ansiutf8: draw the light modules, for\n"
         "light-on-dark terminals (utf8 in the terminal's\n"
         "own colours)",
         Set<&Options::invert>),
    Optional("color", kOutput, "[=WHEN]",
             "utf8 text: black on white with colour codes\n"
             "always (the default of a bare --color), never,\n"
             "or auto (default): on a terminal, unless the\n"
             "NO_COLOR variable is set",
             [](const Given& g, Options* o) {
                 // A bare --color arrives with a null value. getopt_long takes an optional value
                 // only when it is joined with '=', so in "--color never" the word never is left
                 // as a separate argument.
                 if (g.value == nullptr) {
                     o->colour = ColourWhen::kAlways;
                     return true;
                 }
                 return ParseColourWhen(g.value, &o->colour) || g.Refuse("always, auto or never");
             }),
    OtherName("colour", Takes::kOptionalValue, kOutput, nullptr),

    // Symbol: the kind, its size and level, the logo area and the encoding.
    Flag("micro", 'M', kSymbol, "make a Micro QR symbol (M1 to M4)", Set<&Options::micro>),
    Flag("rmqr", 'R', kSymbol,
         "make an rMQR (rectangular Micro QR) symbol, 7 to\n"
         "17 modules high and 27 to 139 wide: the\n"
         "smallest area that holds the data",
         Set<&Options::rmqr>),
    Valued("rmqr-height", 0, kSymbol, "N",
           "rMQR: only sizes N modules high (7, 9, 11, 13,\n"
           "15 or 17)",
           [](const Given& g, Options* o) {
               long height = 0;
               // The range leaves 7 to 17 and the parity test removes the even heights: 12 passes
               // ParseNumber but 12 % 2 == 0 refuses it. The order matters, since height holds the
               // number only after a successful parse.
               if (!ParseNumber(g.value, 7, 17, &height) || height % 2 == 0)
                   return g.Refuse("an rMQR height 7, 9, 11, 13, 15 or 17");
               o->rmqrHeight = static_cast<int>(height);
               return true;
           }),
    Valued("level", 'l', kSymbol, "L",
           "error correction level L, M, Q or H, exactly\n"
           "(Micro QR: L, M or Q; rMQR: M or H); without -l\n"
           "the highest level the smallest symbol holds",
           [](const Given& g, Options* o) {
               if (!ParseLevel(g.value, &o->level)) return g.Refuse("L, M, Q or H");
               // Without -l the level is chosen to suit the symbol, so the fact that one was asked
               // for has to be kept apart from the level itself.
               o->levelGiven = true;
               return true;
           }),
    Flag("boost", 0, kSymbol,
         "with -l: raise the level as far as the symbol\n"
         "allows (-l is then the lowest)",
         Set<&Options::boost>),
    Valued("logo-size", 0, kSymbol, "P%",
           "QR Code: keep a centred square of P% of the\n"
           "width light for a logo, in the smallest symbol\n"
           "where it is safe (a clear error, exit status 2,\n"
           "when it is safe in none allowed)",
           [](const Given& g, Options* o) {
               std::string size = g.value;
               // One trailing percent sign is optional: "25%" and "25" both give 25. The test for
               // an empty string must come first, because back() and pop_back() are undefined on
               // one.
               if (!size.empty() && size.back() == '%') size.pop_back();
               long share = 0;
               if (!ParseNumber(size.c_str(), 1, 100, &share))
                   return g.Refuse("a share of the width of 1% to 100%");
               o->logoSize = static_cast<int>(share);
               return true;
           }),
    Valued("logo", 0, kSymbol, "FILE",
           "draw a PNG or SVG logo into the area (PNG, SVG and\n"
           "BMP output; an SVG logo in SVG output only); without\n"
           "--logo-size the largest safe area",
           [](const Given& g, Options* o) {
               // Only the file name is kept; the file is not opened here, so a missing logo is not
               // noticed at this point.
               o->logoFile = g.value;
               return true;
           }),
    Valued("module-shape", 0, kSymbol, "S", "PNG, SVG, BMP: square (default), dots or rounded",
           [](const Given& g, Options* o) {
               static const char* const kShapes[3] = {"square", "dots", "rounded"};
               // SetWord stores a word's position, which has to equal the library's constant:
               // "dots" is at index 1, as is QRSYM_MODULE_DOTS. Should the library renumber its
               // shapes, the build stops instead of drawing the wrong one.
               static_assert(
                   QRSYM_MODULE_SQUARE == 0 && QRSYM_MODULE_DOTS == 1 && QRSYM_MODULE_ROUNDED == 2,
                   "the shapes in the library's order");
               return SetWord(g, kShapes, "square, dots or rounded", &o->moduleShape);
           }),
    Valued("finder-shape", 0, kSymbol, "S",
           "square (default), rounded or circle (circle from\n"
           "-s 5)",
           [](const Given& g, Options* o) {
               // This list cannot be shared with the module shapes: "rounded" is 1 here but 2
               // there.
               static const char* const kShapes[3] = {"square", "rounded", "circle"};
               static_assert(QRSYM_FINDER_SQUARE == 0 && QRSYM_FINDER_ROUNDED == 1 &&
                                 QRSYM_FINDER_CIRCLE == 2,
                             "the shapes in the library's order");
               return SetWord(g, kShapes, "square, rounded or circle", &o->finderShape);
           }),
    Valued("finder-colour", 0, kSymbol, "C", "the finder patterns' colour RRGGBB[AA]",
           SetColour<&Options::finderColour, &Options::finderAlpha, &Options::finderColourGiven>),
    Valued("ec-reserve", 0, kSymbol, "P",
           "the share of each error correction block kept\n"
           "free under the logo, 0 to 100 (default 30)",
           [](const Given& g, Options* o) {
               return g.Number(0, 100, "a reserve of 0 to 100 percent", &o->ecReserve);
           }),
    Optional("budget", kSymbol, "[=json]",
             "print each block's codewords under the logo (or\n"
             "the largest safe area), the errors it corrects\n"
             "and the reserve left",
             [](const Given& g, Options* o) {
                 // The field holds 1 for the plain report and 2 for JSON. The word json is
                 // compared exactly, so --budget=JSON is refused, unlike the words of
                 // --module-shape or --eci, which are taken in any case.
                 if (g.value == nullptr) {
                     o->budget = 1;
                     return true;
                 }
                 if (std::strcmp(g.value, "json") != 0) return g.Refuse("json, or no value");
                 o->budget = 2;
                 return true;
             }),
    Valued("symversion", 'v', kSymbol, "N",
           "QR Code: the smallest version to use, 1 to 40\n"
           "(default: the smallest that fits); Micro QR: the\n"
           "version, 1 to 4 or M1 to M4; rMQR: exactly the\n"
           "size RHxW, heights 7, 9, 11, 13, 15, 17 by widths\n"
           "43, 59, 77, 99, 139 (and 27 for heights 11, 13)",
           // Checked once the kind is known (option_checks.cpp).
           [](const Given& g, Options* o) {
               // Stored as text because its meaning hangs on the kind: "3" is a version of QR
               // Code, or of Micro QR if -M turns up later on the line.
               o->versionText = g.value;
               return true;
           }),
    Flag("fixed-version", 0, kSymbol, "QR Code: use exactly the version given with -v",
         Set<&Options::fixedVersion>),
    OtherName("strict-version", Takes::kNothing, kSymbol, "the same as --fixed-version"),
    Flag("ignorecase", 'i', kSymbol,
         "encode lower-case letters a-z as upper case, which\n"
         "fit the smaller alphanumeric mode",
         Set<&Options::ignoreCase>),
    Flag("casesensitive", 'c', kSymbol, "keep the case of letters (default)",
         [](const Given&, Options* o) {
             // Undoes an -i handled earlier; of the two, the last one counts. Set can only store
             // true, hence a handler of its own.
             o->ignoreCase = false;
             return true;
         }),
    Valued("mode", 0, kSymbol, "MODE",
           "auto (default), numeric, alphanumeric, byte or\n"
           "kanji",
           [](const Given& g, Options* o) {
               if (!ParseMode(g.value, &o->mode))
                   return g.Refuse("auto, numeric, alphanumeric, byte or kanji");
               // --mode, -8 and -k all write the mode, and each also records its own spelling, so
               // the mode and the name shown for it come from the same option, the last one
               // handled.
               o->modeOption = "--mode " + std::string(g.value);
               return true;
           }),
    Flag("8bit", '8', kSymbol, "byte mode (--mode byte)",
         [](const Given&, Options* o) {
             o->mode = kModeByte;
             o->modeOption = "-8/--8bit";
             return true;
         }),
    Flag("kanji", 'k', kSymbol,
         "Kanji mode (--mode kanji), for Shift JIS data or\n"
         "UTF-8 text whose characters all have Shift JIS\n"
         "codes; in automatic mode such text goes to Kanji\n"
         "mode by itself where that is smaller",
         [](const Given&, Options* o) {
             o->mode = kModeKanji;
             o->modeOption = "-k/--kanji";
             return true;
         }),
    Valued("eci", 0, kSymbol, "auto|none|N",
           "QR Code, rMQR: auto (default) writes ECI 26 for UTF-8\n"
           "data with a byte above 0x7F; none writes no ECI;\n"
           "N the ECI designator 0 to 999999",
           [](const Given& g, Options* o) {
               // The two words are tried before the number. One field carries either a library
               // constant for auto or none, or the designator itself, so N needs no separate flag.
               long eci = 0;
               if (strcasecmp(g.value, "auto") == 0)
                   o->eci = QRSYM_ECI_AUTO;
               else if (strcasecmp(g.value, "none") == 0)
                   o->eci = QRSYM_ECI_NONE;
               else if (ParseNumber(g.value, 0, 999999, &eci))
                   o->eci = eci;
               else
                   return g.Refuse("auto, none or an ECI number 0 to 999999");
               return true;
           }),
    Valued("segmentation", 0, kSymbol, "optimal|classic",
           "optimal (default): the shortest mix of segments;\n"
           "classic: the fixed exports' look-ahead rules",
           [](const Given& g, Options* o) {
               if (strcasecmp(g.value, "optimal") == 0)
                   o->segmentation = QRSYM_SEGMENTATION_OPTIMAL;
               else if (strcasecmp(g.value, "classic") == 0)
                   o->segmentation = QRSYM_SEGMENTATION_CLASSIC;
               else
                   return g.Refuse("optimal or classic");
               return true;
           }),
    Valued("mask", 0, kSymbol, "N",
           "mask 0 to 7 (Micro QR 0 to 3; rMQR has one) instead\n"
           "of the best score",
           [](const Given& g, Options* o) {
               // The range is that of QR Code. Whether the limit is 3 cannot be known here, since
               // -M may follow --mask.
               return g.Number(0, 7, "a mask 0 to 7 (Micro QR 0 to 3)", &o->mask);
           }),
    Valued("fnc1", 0, kSymbol, "first|second",
           "QR Code, rMQR: FNC1 in first position (GS1) or in\n"
           "second position",
           [](const Given& g, Options* o) {
               // Stored as the position, 1 or 2.
               if (strcasecmp(g.value, "first") == 0)
                   o->fnc1 = 1;
               else if (strcasecmp(g.value, "second") == 0)
                   o->fnc1 = 2;
               else
                   return g.Refuse("first or second");
               return true;
           }),
    Valued("app-indicator", 0, kSymbol, "AI",
           "QR Code, rMQR: application indicator of --fnc1 second,\n"
           "two digits or one letter",
           [](const Given& g, Options* o) {
               return ParseAppIndicator(g.value, &o->appIndicator) ||
                      g.Refuse("two digits 00 to 99 or one letter");
           }),
    Valued("structured-append", 0, kSymbol, "I/T",
           "QR Code: symbol I of a sequence of T\n"
           "(1 <= I <= T <= 16)",
           [](const Given& g, Options* o) {
               // One value fills two fields: "2/5" gives index 2 and total 5. The index counts
               // from 1, and the flag is raised only once both have been accepted.
               if (!ParseStructuredAppend(g.value, &o->saIndex, &o->saTotal))
                   return g.Refuse("I/T with 1 <= I <= T <= 16");
               o->structuredAppend = true;
               return true;
           }),
    Valued("sa-parity", 0, kSymbol, "P",
           "with --structured-append: the sequence's parity\n"
           "0 to 255 (XOR of all its data bytes)",
           [](const Given& g, Options* o) {
               return g.Number(0, 255, "a parity 0 to 255", &o->saParity);
           }),
    Flag("structured", 'S', kSymbol,
         "QR Code: split the data over a sequence of up to\n"
         "16 symbols: with -v N, of version N; with\n"
         "--symbols K, K symbols. Images go to NAME-01.EXT\n"
         "... from -o NAME.EXT, text one after the other",
         Set<&Options::structured>),
    Valued("symbols", 0, kSymbol, "K", "with -S: the number of symbols, 1 to 16",
           [](const Given& g, Options* o) {
               return g.Number(1, 16, "a number of symbols 1 to 16", &o->symbols);
           }),
    Flag("tilde", 0, kSymbol,
         "QR Code: read tilde escapes in the data: ~~ is a\n"
         "tilde, ~dNNN the byte of decimal value NNN,\n"
         "~eNNNNNN an ECI designator (six digits)",
         Set<&Options::tilde>),

    // Batch: one symbol per line or CSV row.
    Optional("batch", kBatch, "[=FILE]",
             "one symbol per line of FILE (the argument, or\n"
             "standard input for - or none), without its line\n"
             "end; every other option applies to each",
             [](const Given& g, Options* o) {
                 o->batch = true;
                 // A bare --batch has a null value, which must not be assigned to the input name;
                 // the field keeps what it had and only the flag is set.
                 if (g.value != nullptr) o->batchInput = g.value;
                 return true;
             }),
    Valued("batch-format", 0, kBatch, "lines|csv",
           "csv: rows of name,data with RFC 4180 quoting, so\n"
           "data may hold commas, quotes and line ends",
           [](const Given& g, Options* o) {
               if (!ParseChoice(g.value, "csv", "lines", &o->batchCsv))
                   return g.Refuse("lines or csv");
               // Recorded for either word, so that a later check can tell the option was used even
               // when it names lines.
               o->batchFormatGiven = true;
               return true;
           }),
    HelpLine(kBatch, "-o NAME",
             "with --batch: the file names; %n is the line or\n"
             "row number (zero-padded when the count is known),\n"
             "%s the CSV name made safe, %% a '%'; folders are\n"
             "made when missing"),
    Valued("jobs", 'j', kBatch, "N",
           "threads, 1 to 256 (default: one per processor);\n"
           "the files are the same for any N",
           [](const Given& g, Options* o) {
               return g.Number(1, 256, "a number of threads, 1 to 256", &o->jobs);
           }),
    Flag("quiet", 'q', kBatch, "no progress bar and no summary line", Set<&Options::quiet>),
    Flag("csv-header", 0, kBatch,
         "with --batch-format csv: the first row names the\n"
         "columns and makes no symbol",
         Set<&Options::csvHeader>),

    // GS1 element strings.
    Flag("gs1", 0, kGs1,
         "the data is GS1 data with each application\n"
         "identifier in brackets: [01]09501101020917[10]AB1;\n"
         "written with FNC1 in first position and a GS\n"
         "after each variable-length element",
         Set<&Options::gs1>),
    Flag("gs1parens", 0, kGs1,
         "--gs1 with each application identifier in\n"
         "parentheses, as printed under a symbol:\n"
         "(01)09501101020917(10)AB1; data that holds a\n"
         "parenthesis takes --gs1 and brackets",
         [](const Given&, Options* o) {
             // Sets --gs1 as well, so that --gs1parens is enough alone. When both are given the
             // parentheses win in either order, because --gs1 does not clear gs1Parens.
             o->gs1 = true;
             o->gs1Parens = true;
             return true;
         }),
    Valued("check", 0, kGs1, "=all|none",
           "--gs1: check the identifiers the program knows\n"
           "(default all) or none",
           [](const Given& g, Options* o) {
               if (!ParseChoice(g.value, "all", "none", &o->gs1Check))
                   return g.Refuse("all or none");
               o->checkGiven = true;
               return true;
           }),

    // Data and program.
    Valued("read-from", 'r', kProgram, "FILE",
           "read the data from FILE (- for standard input);\n"
           "data is taken byte for byte, zero bytes included",
           [](const Given& g, Options* o) {
               // The flag records the option itself, so the name need not be inspected to learn
               // whether -r was used. A "-" is stored as it stands.
               o->hasReadFrom = true;
               o->readFrom = g.value;
               return true;
           }),
    Flag("verbose", 0, kProgram,
         "print the encoder's mask scores and a summary\n"
         "(symbol, level, mask, segments, bits used of the\n"
         "capacity, time) on standard error",
         Set<&Options::verbose>),
    Flag("help", 'h', kProgram, "print this help and exit", Set<&Options::help>),
    Flag("version", 'V', kProgram, "print the version and exit", Set<&Options::showVersion>),
};

// Counts the help-only rows too, so it is larger than kOptionCount and must not be used to size or
// index the getopt arrays.
constexpr size_t kRows = sizeof kTable / sizeof kTable[0];

// Stands in for strcmp, which cannot be relied on in a constant expression. The loop stops at the
// first difference or at the common end, so "logo" against "logo-size" stops with '\0' facing '-'
// and is unequal. Neither string is read past its end.
constexpr bool SameText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

// What the table must hold for the parser and --help to read it.
constexpr bool TableIsSound() {
    // Compares each row with those before it and returns false at the first broken rule.
    for (size_t i = 0; i < kRows; ++i) {
        const OptionRow& r = kTable[i];
        if (i > 0 && r.topic < kTable[i - 1].topic) return false;  // --help's order
        if (r.name == nullptr) {
            // A help-only row has no option to attach a letter to and nothing to show without its
            // text. The continue that follows keeps its null name away from the comparisons
            // further down.
            if (r.letter != 0 || r.help == nullptr) return false;
            continue;
        }
        // Another name follows the option it names and takes what it takes.
        // (Whether each option has a handler is tested at run time: a
        // function's address is no constant under the sanitizers.)
        if (r.otherName && (i == 0 || kTable[i - 1].name == nullptr ||
                            kTable[i - 1].takes != r.takes || r.letter != 0))
            return false;
        // --help shows a value exactly for the options that take one, an
        // optional one in brackets.
        const bool shown = r.label[0] != '\0';
        // For example, a valued row with an empty label gives false != true and is refused, while
        // a flag with an empty label gives false != false and passes.
        if (shown != (r.takes != Takes::kNothing) && !r.otherName) return false;
        if ((r.takes == Takes::kOptionalValue) != (r.label[0] == '[') && !r.otherName) return false;
        // Looking at earlier rows only tests each pair once. Letters are compared only when set,
        // since many rows share the letter 0, and rows without a name are skipped before SameText
        // would read them.
        for (size_t j = 0; j < i; ++j) {
            const OptionRow& s = kTable[j];
            if (s.name == nullptr) continue;
            if (SameText(r.name, s.name) || (r.letter != 0 && r.letter == s.letter)) return false;
        }
    }
    return true;
}
// A duplicate name or a misplaced row therefore stops the build, and MakeRuntimeTables can rely on
// these rules without testing them again.
static_assert(TableIsSound(), "the option table is inconsistent");

// Other names count as options, because getopt_long needs an entry for each spelling; help-only
// rows do not.
constexpr size_t CountOptions() {
    size_t n = 0;
    for (const OptionRow& r : kTable) n += r.name != nullptr ? 1 : 0;
    return n;
}
constexpr size_t kOptionCount = CountOptions();

// What the program keeps of the table at run time: getopt_long's view of it
// and, for each long option, its handler, the option it is another name of
// and its section. (The rows' help lines live on only in the text of --help,
// laid out below; the table itself is not kept, nor are its pointers
// relocated when the program starts.)
//
// An option with a short letter returns the letter (and getopt reports it
// in optopt); the others return a code above the byte range. Another name
// returns the code of the option it names, so that a prefix of both (--colo)
// is not ambiguous.
struct RuntimeTables {
    // The extra entry stays all zero and marks the end of the list for getopt_long.
    option longs[kOptionCount + 1];
    // Parallel to longs: the same index reaches both.
    LongOptionInfo info[kOptionCount];
    // Room for the leading ':', a letter and a ':' for each option, and the final zero.
    char shorts[1 + 2 * kOptionCount + 1];
};

// Fills the three arrays in one pass. Here i counts rows, n long options and s characters of the
// short list; n falls behind i after a help-only row.
constexpr RuntimeTables MakeRuntimeTables() {
    // Clearing everything first supplies both the zero entry that ends longs and the zero that
    // ends shorts.
    RuntimeTables t{};
    int n = 0;
    size_t s = 0;
    t.shorts[s++] = ':';  // a missing value returns ':', not '?'
    for (size_t i = 0; i < kRows; ++i) {
        const OptionRow& r = kTable[i];
        if (r.name == nullptr) continue;
        const int has = r.takes == Takes::kNothing ? no_argument
                        : r.takes == Takes::kValue ? required_argument
                                                   : optional_argument;
        // --size-mm is row 5, so its code is 256 + 5 = 261, beyond any letter. --color is row 10
        // and gets 266, and --colour below it copies 266. Reading entry n - 1 is valid because
        // TableIsSound demands a named row directly above another name.
        const int code = r.otherName     ? t.longs[n - 1].val
                         : r.letter != 0 ? r.letter
                                         : 256 + static_cast<int>(i);
        // The null flag pointer makes getopt_long return the code instead of storing it somewhere.
        t.longs[n] = option{r.name, has, nullptr, code};
        // An ordinary option is its own primary; another name copies the handler and primary from
        // the entry above, so both --color and --colour lead to entry 10. Copying also works for
        // several other names in a row.
        t.info[n] = r.otherName
                        ? LongOptionInfo{t.info[n - 1].handler, t.info[n - 1].primary, r.topic}
                        : LongOptionInfo{r.handler, n, r.topic};
        ++n;
        if (r.letter != 0) {
            t.shorts[s++] = r.letter;
            // The list starts ":o:t:s:m:d:MRl:", where M and R take no value and so have no colon
            // after them.
            if (r.takes == Takes::kValue) t.shorts[s++] = ':';
        }
    }
    return t;
}
constexpr RuntimeTables kRuntime = MakeRuntimeTables();

// The layout runs twice: first without a destination, to learn the length, then into an array of
// exactly that size.
constexpr size_t kHelpLength = help_layout::Write(kTable, nullptr);
constexpr help_layout::Text<kHelpLength> kHelp = help_layout::Render<kHelpLength>(kTable);

}  // namespace

// Points to a constant that lasts as long as the program, so the caller neither frees nor copies
// it. The same holds for the two arrays handed out below.
const char* HelpText() {
    return kHelp.text;
}

const option* LongOptions() {
    return kRuntime.longs;
}

const char* ShortOptions() {
    return kRuntime.shorts;
}

// Leaves out the zero entry that ends the list, so valid indexes run from 0 to one less than this.
int LongOptionCount() {
    return static_cast<int>(kOptionCount);
}

// Finds the entry by its code: 'o' gives 0 and 'M' gives 12. Another name shares the code but
// stands later, so the search meets the option itself first. A character that is no option's code
// gives -1.
int LongOptionOfLetter(int letter) {
    for (size_t i = 0; i < kOptionCount; ++i)
        if (kRuntime.longs[i].val == letter) return static_cast<int>(i);
    return -1;
}

// The index is not checked. It must be that of a real entry, so a -1 from LongOptionOfLetter has
// to be handled before calling this.
const LongOptionInfo& InfoOf(int index) {
    return kRuntime.info[index];
}

// Index 0 gives "-o/--output". An option without a letter has a code of 256 or more and shows its
// long name alone, as in "--color"; another name shows its own spelling, "--colour".
std::string MessageName(int index) {
    const option& o = kRuntime.longs[index];
    std::string name = "--" + std::string(o.name);
    if (o.val < 256) name = std::string("-") + static_cast<char>(o.val) + "/" + name;
    return name;
}

}  // namespace qrsym_cli
