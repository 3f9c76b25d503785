// rMQR symbols against the reference encoder (zint's command line, --dump)
// module for module, and read back by the zxing-wasm reader: every size at
// both levels, every mode at both ends of its capacity, ECI, FNC1 and the
// automatic size choice.
#include <gtest/gtest.h>
#include <iconv.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rmqr/rmqr_encode.h"
#include "rmqr/rmqr_rows.h"
#include "support/rmqr_reader.h"
#include "support/symbol_images.h"

namespace {

using namespace qrsym;
using qrsym_test::RmqrInput;
using qrsym_test::RmqrRead;
using qrsym_test::RmqrVersionName;
using qrsym_test::Rows;

// One symbol to be made by both encoders. The data is kept twice, because zint reads a line of
// text and the library reads raw bytes; both forms must describe the same content or the matrices
// will differ.
struct Case {
    std::string name;
    // Also serves as the grouping key: cases with identical options go to zint in one batch.
    std::string zintOptions;  // beside -b 145 --batch --dump
    std::string zintLine;     // the data as zint's batch line
    std::string data;         // the same data as bytes for the library
    int version = 0;          // 0 automatic
    // Has to agree with --secure in zintOptions, where 2 stands for M and 4 for H.
    int level = RMQR_LEVEL_M;
    int eci = -1;
    int fnc1 = 0;
    int height = 0;        // automatic size of one height
    bool tooLong = false;  // both refuse it
};

// Shift JIS codes of Kanji characters, and their UTF-8 text (for zint).
struct Kanji {
    std::string sjis;
    std::string utf8;
};

// Converts a fixed list of Shift JIS codes with iconv, so that both spellings of a character come
// from one source. A code that does not convert is reported as a test failure and left out of the
// list.
std::vector<Kanji> KanjiCharacters() {
    std::vector<Kanji> list;
    iconv_t cd = iconv_open("UTF-8", "SHIFT_JIS");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no Shift JIS converter";
        return list;
    }
    // Level 1 and level 2 Kanji, from both ranges of the mode.
    const int codes[] = {0x889F, 0x88A0, 0x88A1, 0x88FC, 0x8940, 0x935F, 0x9ABB,
                         0x9FFC, 0xE040, 0xE0A0, 0xE4AA, 0xE9F5, 0xEAA4, 0x8B8E};
    for (int code : codes) {
        // Shift JIS stores the lead byte first, so 0x935F becomes 0x93 0x5F.
        char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        char out[8] = {};
        // iconv moves these pointers and lowers the two counters as it works, so it gets separate
        // variables and the arrays stay reachable.
        char* pin = in;
        char* pout = out;
        size_t inLeft = 2;
        size_t outLeft = sizeof out;
        if (iconv(cd, &pin, &inLeft, &pout, &outLeft) == static_cast<size_t>(-1)) {
            ADD_FAILURE() << "Shift JIS " << std::hex << code << " does not convert";
            continue;
        }
        // What iconv did not use of the buffer gives the length of the text: a character of 3
        // UTF-8 bytes leaves 5 of the 8, and 8 - 5 = 3.
        list.push_back({std::string(in, 2), std::string(out, sizeof out - outLeft)});
    }
    iconv_close(cd);
    return list;
}

// Writes bytes in the form zint reads under --esc. Printable ASCII passes through, and everything
// else becomes \xNN, so 0xE4 turns into the four characters \xE4. The backslash itself is written
// \x5C, since it would otherwise start an escape.
std::string ZintEscape(const std::string& bytes) {
    std::string out;
    char hex[8];
    // The unsigned type matters: a negative char would fall outside the comparisons as meant and
    // print as a long sign-extended number.
    for (unsigned char b : bytes) {
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

// Data of n characters in one mode: digits, the alphanumeric set (starting
// with a letter), bytes of lower case letters and Latin-1 letters, Kanji.
void FillData(int mode, int n, const std::vector<Kanji>& kanji, Case* c) {
    // Holds all 45 characters of the alphanumeric set once. No two digits stand side by side, even
    // where the string repeats, so there are no digit runs in the data.
    static const char kAlnum[] = "A0B1 C2$D3%E4*F5+G6-H7.I8/J9:KLMNOPQRSTUVWXYZ";
    c->data.clear();
    c->zintLine.clear();
    for (int i = 0; i < n; ++i) {
        switch (mode) {
            case RMQR_NUMERIC:
                // Steps through 3, 0, 7, 4, 1, 8, 5, 2, 9, 6. Because 7 and 10 share no factor,
                // all ten digits appear before the sequence repeats.
                c->data += static_cast<char>('0' + (i * 7 + 3) % 10);
                break;
            case RMQR_ALPHANUMERIC:
                c->data += kAlnum[i % (sizeof kAlnum - 1)];
                break;
            case RMQR_BYTE:
                // Every fifth byte lies in 0xE0 to 0xFF: i = 4 gives 0xE4 and i = 9 gives 0xE9.
                // The others are lower case letters.
                c->data += static_cast<char>(i % 5 == 4 ? 0xE0 + i % 32 : 'a' + i % 26);
                break;
            default: {
                const Kanji& k = kanji[static_cast<size_t>(i) % kanji.size()];
                c->data += k.sjis;
                // The Kanji line grows along with the data because its text is UTF-8. The other
                // modes derive their line from the finished data after the loop.
                c->zintLine += k.utf8;
                break;
            }
        }
    }
    if (mode == RMQR_BYTE) {
        // Appends to the options, so a caller must set zintOptions before calling FillData;
        // assigning them afterwards would lose these two switches.
        c->zintOptions += " --binary --esc";
        c->zintLine = ZintEscape(c->data);
    } else if (mode != RMQR_KANJI) {
        c->zintLine = c->data;
    }
}

// Indexed directly by the mode number, which starts at 1.
const char* const kModeNames[] = {"", "numeric", "alphanumeric", "byte", "Kanji"};

// Most characters of a mode at a fixed size, found with the library itself
// (the capacities are checked against their published figures elsewhere).
int CapacityOf(int mode, int version, int level) {
    // Asks for far more than fits in the given version and takes the longest fitting length from
    // the failure. The mode is fixed, so the figure counts characters for Kanji too.
    RmqrRequest r;
    RmqrRequestInit(&r);
    r.nVersion = version;
    r.nLevel = level;
    r.nMode = mode;
    // 800 bytes exceed every capacity: the largest symbol holds 361 digits, and for Kanji they
    // still make 400 characters against 92. The digit '1' serves numeric and alphanumeric alike,
    // and the Kanji filler pairs up as 0x8888.
    const std::string big(2 * 400, mode == RMQR_KANJI ? '\x88' : mode == RMQR_BYTE ? 'a' : '1');
    r.pData = reinterpret_cast<const uint8_t*>(big.data());
    r.nLength = static_cast<int32_t>(big.size());
    RmqrSymbol s;
    RmqrFailure f;
    EXPECT_EQ(RmqrEncode(&r, &s, &f), RMQR_ERR_TOO_LONG);
    return static_cast<int>(f.nCapacity);
}

// Lists all cases for the comparison. Sizes, GS1 strings and ECI numbers use fixed versions, while
// the last part leaves the size to both encoders, so that their choices are compared as well.
std::vector<Case> BuildCases() {
    const std::vector<Kanji> kanji = KanjiCharacters();
    std::vector<Case> cases;
    char name[96];
    for (int version = 1; version <= kRmqrVersionCount; ++version) {
        char size[16];
        RmqrVersionName(version - 1, size, sizeof size);
        for (int level : {RMQR_LEVEL_M, RMQR_LEVEL_H}) {
            for (int mode = RMQR_NUMERIC; mode <= RMQR_KANJI; ++mode) {
                const int most = CapacityOf(mode, version, level);
                // One character, the last length that fits and the first that does not. For
                // R7x43-M numeric these are 1, 12 and 13. Where only one character fits, the first
                // two cases coincide, which does no harm.
                for (int n : {1, most, most + 1}) {
                    Case c;
                    std::snprintf(name, sizeof name, "%s-%c %s %d", size,
                                  level == RMQR_LEVEL_M ? 'M' : 'H', kModeNames[mode], n);
                    c.name = name;
                    c.version = version;
                    c.level = level;
                    c.tooLong = n > most;
                    // zint's --vers numbers the fixed sizes from 1 in the same order as the
                    // library's nVersion.
                    c.zintOptions = "--vers=" + std::to_string(version) +
                                    (level == RMQR_LEVEL_M ? " --secure=2" : " --secure=4");
                    FillData(mode, n, kanji, &c);
                    cases.push_back(c);
                }
            }
        }
    }
    // ECI designators of every header length, before byte data.
    for (int eci : {3, 9, 26, 127, 128, 899, 16383, 16384, 20000, 999999}) {
        // The list straddles the points where the designator grows: 127 and 128 for one and two
        // bytes, 16383 and 16384 for two and three.
        Case c;
        c.name = "ECI " + std::to_string(eci);
        c.version = 18;  // R13x43
        c.eci = eci;
        c.zintOptions = "--vers=18 --secure=2 --eci=" + std::to_string(eci);
        FillData(RMQR_BYTE, 7, kanji, &c);
        cases.push_back(c);
    }
    // FNC1 in first position with numeric GS1 element strings (fixed-length
    // identifiers need no separator), alone and with an ECI header.
    const std::pair<const char*, const char*> gs1[] = {
        {"[01]09501101530003", "0109501101530003"},
        {"[01]09501101530003[17]260508", "010950110153000317260508"},
        {"[00]095011015300030004", "00095011015300030004"},
    };
    // The sizes are R7x43, R11x43 and R17x139.
    for (int version : {1, 12, 32}) {
        for (const auto& [bracketed, element] : gs1) {
            Case c;
            c.name = std::string("GS1 ") + bracketed + " v" + std::to_string(version);
            c.version = version;
            c.fnc1 = 1;
            c.zintOptions = "--vers=" + std::to_string(version) + " --secure=2 --gs1";
            // zint takes the identifiers in brackets, while the library gets the plain element
            // string with fnc1 set.
            c.zintLine = bracketed;
            c.data = element;
            // The three strings have 16, 24 and 20 digits, so each is too long for version 1:
            // R7x43-M holds 12 digits even without the FNC1 header.
            c.tooLong = version == 1 && std::strlen(element) > 10;
            cases.push_back(c);
        }
    }
    // A '%' of GS1 data, written doubled in alphanumeric mode, and the
    // separator after a variable-length element (GS), written '%'.
    for (const auto& [bracketed, element] :
         {std::pair<const char*, const char*>{"[10]AB%12", "10AB%12"},
          {"[10]ABC%%%DEF", "10ABC%%%DEF"},
          {"[21]A%B%C1234567890", "21A%B%C1234567890"},
          {"[10]ABC123[21]XY-9",
           "10ABC123\x1D"
           "21XY-9"},
          {"[21]12345[10]A%B[30]77",
           "2112345\x1D"
           "10A%B\x1D"
           "3077"}}) {
        Case c;
        c.name = std::string("GS1 ") + bracketed;
        c.version = 12;
        c.fnc1 = 1;
        c.zintOptions = "--vers=12 --secure=2 --gs1";
        c.zintLine = bracketed;
        // The data holds single '%' signs and the real separator byte 0x1D; replacing them in the
        // bit stream is the encoder's work, and the reader must return these same bytes. In the
        // table the literals are split after \x1D because the escape would otherwise take the
        // following digits as part of its hex number.
        c.data = element;
        cases.push_back(c);
    }
    {
        Case c;
        c.name = "GS1 with ECI 3";
        c.version = 12;
        c.fnc1 = 1;
        c.eci = 3;
        c.zintOptions = "--vers=12 --secure=2 --gs1 --eci=3";
        c.zintLine = "[01]09501101530003";
        c.data = "0109501101530003";
        cases.push_back(c);
    }
    // Mixed content: both encoders take the shortest segmentation.
    const char* const mixed[] = {
        "ab1",
        "AB-12",
        "HELLO 42",
        "ABC-1234567xyz",
        "Mix 0123456789 END",
        "Hello, world! 123",
        "https://example.com/item/12345678?ref=ABCDEF",
        "Lot 20261224 / Batch A17-0042 / qty 000120",
        "0123456789abcdefghij0123456789ABCDEFGHIJ",
    };
    for (const char* text : mixed) {
        // Version 0 lets both encoders pick the size, 22 is R13x139 and 32 is R17x139. A matrix
        // can only match if both agree on where the modes change.
        for (int version : {0, 22, 32}) {
            Case c;
            c.name = std::string("mixed: ") + text + " v" + std::to_string(version);
            c.version = version;
            c.zintOptions =
                (version == 0 ? "" : "--vers=" + std::to_string(version)) + " --secure=2 --binary";
            // One string serves both sides because the texts are plain ASCII with no line break.
            c.zintLine = c.data = text;
            cases.push_back(c);
        }
    }
    // Automatic size, free and by height, over a range of lengths.
    for (int level : {RMQR_LEVEL_M, RMQR_LEVEL_H}) {
        for (int height : {0, 7, 9, 11, 13, 15, 17}) {
            for (int mode = RMQR_NUMERIC; mode <= RMQR_KANJI; ++mode) {
                for (int n : {1, 5, 12, 20, 33, 47, 70, 100, 140}) {
                    Case c;
                    std::snprintf(name, sizeof name, "automatic %s height %d level %c %s %d",
                                  height == 0 ? "any" : "", height,
                                  level == RMQR_LEVEL_M ? 'M' : 'H', kModeNames[mode], n);
                    c.name = name;
                    c.level = level;
                    c.height = height;
                    // zint has its own version numbers for a fixed height with automatic width,
                    // from 33 for height 7 to 38 for height 17; height 11 gives 33 + 4 / 2 = 35.
                    // With height 0 no --vers is passed.
                    c.zintOptions =
                        (height == 0 ? "" : "--vers=" + std::to_string(33 + (height - 7) / 2)) +
                        (level == RMQR_LEVEL_M ? " --secure=2" : " --secure=4");
                    FillData(mode, n, kanji, &c);
                    RmqrRequest r;
                    RmqrRequestInit(&r);
                    // Points into c.data, so the request is built after FillData and used before
                    // the case is copied into the list.
                    r.pData = reinterpret_cast<const uint8_t*>(c.data.data());
                    r.nLength = static_cast<int32_t>(c.data.size());
                    r.nLevel = level;
                    r.nHeight = height;
                    RmqrSymbol s;
                    RmqrFailure f;
                    // The library itself decides here whether the data fits, because no version is
                    // fixed from which a limit could be taken.
                    c.tooLong = RmqrEncode(&r, &s, &f) != RMQR_OK;
                    cases.push_back(c);
                }
            }
        }
    }
    return cases;
}

// Leaves nMode at its default, so the modes are chosen automatically; a case's mode only shaped
// its data. The request points into c.data and is valid only while the case exists unchanged.
RmqrRequest RequestOf(const Case& c) {
    RmqrRequest r;
    RmqrRequestInit(&r);
    r.pData = reinterpret_cast<const uint8_t*>(c.data.data());
    r.nLength = static_cast<int32_t>(c.data.size());
    r.nVersion = c.version;
    r.nLevel = c.level;
    r.nEci = c.eci;
    r.nFnc1 = c.fnc1;
    r.nHeight = c.height;
    return r;
}

// The rows zint's --dump prints for a batch: hex digits, most significant
// bit first, each row cut to the symbol's width by the caller.
struct ZintRun {
    // Keeps -1 when zint could not be started or did not exit normally. That value fails the
    // checks for both accepted and refused groups.
    int status = -1;                // zint's exit code: 0, 1..4 warnings, 5 and up errors
    // Widths are rounded up to whole hex digits: a row of 43 modules arrives as 44 bits.
    std::vector<std::string> rows;  // bits, full hex length
    // The error output, followed by any lines of standard output that are not rows.
    std::string messages;
};

// Runs zint once over all lines and returns the rows of all its symbols in input order, one after
// another with nothing to mark where a symbol ends. The caller has to split them by the heights it
// expects.
ZintRun RunZint(const std::string& options, const std::vector<std::string>& lines) {
    ZintRun run;
    const std::string input = qrsym_test::TestTempPath("-zint-in.txt");
    const std::string errors = qrsym_test::TestTempPath("-zint-err.txt");
    {
        // The inner scope closes the stream, so the whole file is written before zint opens it.
        std::ofstream out(input, std::ios::binary);
        for (const std::string& line : lines) out << line << "\n";
    }
    // Errors go to a file of their own, which keeps the output pipe to the dump alone.
    const std::string command = std::string("'") + QRSYM_ZINT + "' -b 145 " + options +
                                " --batch --dump -i '" + input + "' 2>'" + errors + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::string output;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // Called after the pipe is read to its end, because closing earlier could cut off a long dump.
    // It also waits for zint to finish, so the error file is complete when it is read below.
    const int wait = pclose(pipe);
    // pclose returns a wait status, not the exit code, and a process ended by a signal has no exit
    // code at all.
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    std::ifstream err(errors);
    run.messages.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    std::remove(input.c_str());
    std::remove(errors.c_str());
    std::stringstream text(output);
    std::string line;
    while (std::getline(text, line)) {
        std::string bits;
        // A blank line is not a row.
        bool hexRow = !line.empty();
        for (char ch : line) {
            if (ch == ' ') continue;
            const char* digits = "0123456789ABCDEF";
            const char* at = std::strchr(digits, ch);
            // strchr also finds the terminating zero of the digit string, so a zero character has
            // to be excluded separately.
            if (at == nullptr || ch == '\0') {
                hexRow = false;
                break;
            }
            const int v = static_cast<int>(at - digits);
            // Highest bit first, as the modules run from left to right: 'A' becomes 1010.
            for (int b = 3; b >= 0; --b) bits += ((v >> b) & 1) ? '1' : '0';
        }
        // One character that is neither a hex digit nor a space makes the whole line a message,
        // and the bits gathered so far are dropped.
        if (hexRow)
            run.rows.push_back(bits);
        else
            run.messages += line + "\n";
    }
    return run;
}

// Works in three steps: encode every case, compare the matrices with zint's output group by group,
// then hand all symbols to the reader. Comparing with zint shows that the modules agree, and the
// reader confirms that the symbol gives back the original bytes.
TEST(RmqrReference, ModuleExactWithZintAndReadByZxingWasm) {
    const std::vector<Case> cases = BuildCases();
    // Encode every case; group the ones zint makes by its options.
    std::vector<RmqrSymbol> symbols(cases.size());
    // Maps zint options to case indices, so zint starts once for each set of options instead of
    // once for each case.
    std::map<std::string, std::vector<size_t>> groups;
    int made = 0;
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const RmqrRequest r = RequestOf(c);
        RmqrFailure f;
        const int status = RmqrEncode(&r, &symbols[k], &f);
        if (c.tooLong) {
            EXPECT_EQ(status, RMQR_ERR_TOO_LONG) << c.name;
            // Refused cases get a key of their own, since one bad line would turn the exit status
            // of a whole batch into an error. Refusals with automatic size are not passed to zint.
            if (c.version != 0) groups[c.zintOptions + " (refused)"].push_back(k);
            continue;
        }
        // Fatal, because the matrix is used in both later steps.
        ASSERT_EQ(status, RMQR_OK) << c.name;
        if (c.version != 0) {
            EXPECT_EQ(symbols[k].nIndex, c.version - 1) << c.name;
        }
        groups[c.zintOptions].push_back(k);
        ++made;
    }

    int exact = 0;
    for (const auto& [key, members] : groups) {
        // The suffix is 10 characters long. The size check comes first because key.size() - 10 is
        // unsigned and would wrap for a shorter key.
        const bool refused = key.size() > 10 && key.compare(key.size() - 10, 10, " (refused)") == 0;
        const std::string options = refused ? key.substr(0, key.size() - 10) : key;
        std::vector<std::string> lines;
        // The lines keep the order of members, which is what lets the rows be handed out again
        // below.
        for (size_t k : members) lines.push_back(cases[k].zintLine);
        const ZintRun run = RunZint(options, lines);
        if (refused) {
            EXPECT_GE(run.status, 5) << options;
            // The exit status covers the batch as a whole; the absence of rows shows that not one
            // of its lines became a symbol.
            EXPECT_TRUE(run.rows.empty()) << options << ": zint made a symbol of data the "
                                          << "library refuses (" << cases[members[0]].name << ")";
            continue;
        }
        // Warnings (Kanji converted to Shift JIS without an ECI) are fine.
        EXPECT_TRUE(run.status >= 0 && run.status < 5) << options << "\n" << run.messages;
        // Position in the row list, shared by all members of the group. Each symbol takes as many
        // rows as its own matrix is high, so a difference in height also shifts the symbols after
        // it and makes them differ.
        size_t at = 0;
        for (size_t k : members) {
            const RmqrMatrix& m = symbols[k].matrix;
            std::vector<std::string> theirs;
            // Stops at the end of zint's output; a symbol with missing rows then compares as
            // different. Cutting to the width removes the bits that pad the last hex digit.
            for (int r = 0; r < m.nHeight && at < run.rows.size(); ++r, ++at)
                theirs.push_back(run.rows[at].substr(0, static_cast<size_t>(m.nWidth)));
            const bool same = theirs == Rows(m);
            EXPECT_TRUE(same) << cases[k].name << " differs from zint " << options;
            exact += same ? 1 : 0;
        }
        // Rows left over would mean that zint made taller or additional symbols, which the
        // comparisons above cannot see.
        EXPECT_EQ(at, run.rows.size()) << options << ": zint made more rows";
    }
    EXPECT_EQ(exact, made);
    std::printf("module-exact with zint: %d of %d symbols\n", exact, made);

    // Every symbol made reads back with its data, size and level.
    std::vector<size_t> order;
    std::vector<RmqrInput> inputs;
    for (size_t k = 0; k < cases.size(); ++k) {
        if (cases[k].tooLong) continue;
        order.push_back(k);
        inputs.push_back({Rows(symbols[k].matrix), ""});
    }
    const std::vector<RmqrRead> reads = qrsym_test::DecodeZxingWasmRmqr(inputs);
    // Fatal, as the two lists are walked with the same index.
    ASSERT_EQ(reads.size(), order.size());
    for (size_t j = 0; j < order.size(); ++j) {
        const Case& c = cases[order[j]];
        const RmqrRead& read = reads[j];
        char size[16];
        RmqrVersionName(symbols[order[j]].nIndex, size, sizeof size);
        ASSERT_TRUE(read.ok) << c.name << ": " << read.reason;
        EXPECT_EQ(read.format, "RMQRCode") << c.name;
        EXPECT_EQ(read.version, size) << c.name;
        EXPECT_EQ(read.ecLevel, c.level == RMQR_LEVEL_M ? "M" : "H") << c.name;
        // The comparison is on raw bytes, so Kanji must come back as Shift JIS and GS1 separators
        // as 0x1D.
        EXPECT_EQ(read.bytes, c.data) << c.name;
        if (c.fnc1 == 1) {
            // Expected for each case with FNC1 in first position, including the one that also has
            // an ECI header.
            EXPECT_EQ(read.symbologyId, "]Q3") << c.name;
            EXPECT_EQ(read.contentType, "GS1") << c.name;
        }
    }
}

}  // namespace
