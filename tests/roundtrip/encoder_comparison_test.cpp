// Symbol sizes side by side with zint's and qrencode's command lines on
// realistic ASCII payloads at all four levels: qrsym's optimal segmentation
// (the program's default) is never larger than either, and never larger than
// the look-ahead rules (the API's default). The test prints how often each
// encoder is larger than the optimum.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "support/api_symbols.h"
#include "support/symbol_images.h"

namespace {

// Realistic payloads: each template's '#' becomes a digit, '@' an upper-case
// letter, '&' a lower-case letter or digit.
const char* const kTemplates[] = {
    "https://shop.example.com/product/&&&&&&&&-&&&&?ref=qr&utm_source=label",
    "https://www.example.org/p/#######",
    "HTTPS://EXAMPLE.COM/T/@@@@@@@@@@",
    "https://id.gs1.org/01/0950#########/10/@@@#####/21/##########",
    "https://example.com/01/0#############/17/2#####/10/@@##@",
    "HTTPS://GS1.EXAMPLE.COM/01/0#############/21/@@@@#######",
    "BCD\n002\n1\nSCT\nBIC@@@@@@\nExample Shop GmbH\nDE##################\nEUR###.##\n\n\nInvoice "
    "####-####",
    "SPC\n0200\n1\nCH####################\nS\nMuster "
    "AG\nHauptstrasse\n##\n####\nBern\nCH\n\n\n\n\n\n"
    "\n\n####.##\nCHF\n\n\n\n\n\n\n\nNON\n\nOrder ######\nEPD",
    "upi://pay?pa=&&&&&&&&@okbank&pn=Example%20Store&am=###.##&cu=INR",
    "bitcoin:bc1q&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&?amount=0.00####&label=Donation",
    "otpauth://totp/"
    "Example:alice@example.com?secret=@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@&issuer=Example",
    "BEGIN:VCARD\nVERSION:3.0\nN:Doe;John\nFN:John Doe\nORG:Example Ltd\nTEL;TYPE=CELL:+## ### "
    "#######\nEMAIL:john.doe@example.com\nURL:https://example.com\nEND:VCARD",
    "MECARD:N:Doe,Jane;TEL:+###########;EMAIL:jane@example.com;;",
    "WIFI:T:WPA;S:Home-&&&&;P:&&&&&&&&&&&&;;",
    "WIFI:S:GUEST ####;T:WPA;P:@@@@####;H:false;;",
    "M1DOE/JOHN            E@@@#@@ FRAJFK@@ ####  ###Y###@####  ###>5180  ####B1A      "
    "##########   #  ####   ",
    "PN:#####-@@@ SN:############ QTY:###",
    "P/N ###-####-## REV @ S/N @@##########",
    "[)>\x1E"
    "06\x1DP@@#####\x1DS##########\x1DQ##\x1E\x04",
    "LOT ######### EXP 20##-##-## REF ####-###",
    "SN:@@@#########;MAC:##:##:##:##:##:##;FW:#.##.###",
    "T=##.#C;H=##.#%;P=####.#hPa;ts=2024-##-##T##:##:##Z;id=node-##",
    "#####,##.##,##.##,####.##,##,##,#\n#####,##.##,##.##,####.##,##,##,#\n#####,##.##,##.##,####.#"
    "#,"
    "##,##,#",
    "GPS:##.######,-###.######;ALT:###;SPD:##.#",
    "tel:+###########",
    "mailto:support@example.com?subject=Order%20######",
    "geo:##.######,##.######?z=##",
    "A1BCDEFGHIJKLMNOPQRSTUVWX",
    "##########################################",
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@",
    "TICKET #### SEAT @## ROW ## GATE @ DOOR ##",
    "https://pay.example.com/i/@@@@@@@@@@@@@@@@@@@@?amt=####.##",
};

// Consumes one rng value per placeholder and none for other characters, so the payloads depend
// only on the seed and the order of the templates; adding or moving a template changes the ones
// after it.
std::string Fill(const char* templ, std::mt19937& rng) {
    static const char kLowerOrDigit[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    for (const char* p = templ; *p != '\0'; ++p) {
        if (*p == '#')
            s += static_cast<char>('0' + rng() % 10);
        else if (*p == '@')
            s += static_cast<char>('A' + rng() % 26);
        else if (*p == '&')
            s += kLowerOrDigit[rng() % 36];
        else
            s += *p;
    }
    return s;
}

// Modules per side of another encoder's symbol, from its text output (one
// line per module row); 0 when it made none.
int SideOf(const std::string& command) {
    // The shell runs the command, which lets the caller quote the path and redirect the input with
    // '<'. Only the standard output is read here.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    int rows = 0;
    int c;
    bool inLine = false;
    // fgetc's result stays an int so that EOF differs from a byte of value 0xFF.
    while ((c = std::fgetc(pipe)) != EOF) {
        if (c == '\n') {
            // Empty lines are not rows, and a row counts only once its newline arrives. A version
            // 1 symbol therefore gives 21.
            if (inLine) ++rows;
            inLine = false;
        } else {
            inLine = true;
        }
    }
    // The exit status decides, not the rows: when the shell cannot find the program it exits
    // nonzero, and the result is 0 even if something was printed.
    return pclose(pipe) == 0 ? rows : 0;
}

// Inverts side = 17 + 4 * version: 21 gives 1, 25 gives 2, 177 gives 40. A side below 21,
// including SideOf's 0 for a failure, becomes version 0, which the test rejects.
int VersionOfSide(int side) {
    return side >= 21 ? (side - 17) / 4 : 0;
}

// Version of the qrsym API's symbol with its defaults and the segmentation
// given; optimal adds the automatic ECI, as the program's default does.
int QrsymVersion(const std::string& data, int level, bool optimal, bool decode) {
    qrsym_options o;
    qrsym_options_init(&o);
    o.level = level;
    // Without optimal, the segmentation and ECI stay as qrsym_options_init left them; that is the
    // look-ahead side of the comparison.
    if (optimal) {
        o.segmentation = QRSYM_SEGMENTATION_OPTIMAL;
        o.eci = QRSYM_ECI_AUTO;
    }
    const qrsym_test::SymbolPtr symbol = qrsym_test::Encode(o, data);
    // Version 0 does not exist, so it can stand for a failed encoding.
    if (symbol == nullptr) return 0;
    if (decode) {
        const qrsym_test::Decoded d =
            qrsym_test::DecodeZxing(qrsym_test::SymbolToImage(symbol.get(), 2));
        // A non-fatal check: a misread symbol is reported and its version still returned, so the
        // comparison goes on.
        EXPECT_TRUE(d.ok && d.bytes == data) << "optimal symbol not read back";
    }
    return qrsym_symbol_version(symbol.get());
}

// Running totals of one encoder over all cases.
struct Tally {
    const char* name;
    int larger = 0;
    long area = 0;  // modules of all its symbols
};

TEST(EncoderComparison, OptimalNeverLargerThanZintOrQrencode) {
    // The fixed seed and the plain remainders in Fill give the same payloads with every standard
    // library; the distributions of <random> would not promise that.
    std::mt19937 rng(14);
    std::vector<std::string> payloads;
    // Four differently filled copies of the 32 templates make 128 payloads, and 512 cases over the
    // four levels.
    for (int round = 0; round < 4; ++round)
        for (const char* t : kTemplates) payloads.push_back(Fill(t, rng));
    const std::string path = qrsym_test::TestTempPath(".txt");
    Tally classic{"qrsym classic"}, zint{"zint"}, qrencode{"qrencode"}, optimal{"qrsym optimal"};
    int cases = 0;
    for (size_t k = 0; k < payloads.size(); ++k) {
        const std::string& data = payloads[k];
        {
            // The inner block closes the stream, and so flushes it, before the other programs open
            // the file. Binary mode keeps the newlines and control characters of the payloads as
            // they are.
            std::ofstream out(path, std::ios::binary);
            out << data;
        }
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE("payload " + std::to_string(k) + " level " + std::to_string(level));
            // Every payload is decoded at level L, but only each eighth at the other levels, which
            // saves time: 128 + 3 * 16 = 176 readings.
            const int best = QrsymVersion(data, level, true, level == 0 || k % 8 == 0);
            ASSERT_GT(best, 0);
            const int look = QrsymVersion(data, level, false, false);
            // zint numbers the levels from 1, so level 0 (L) is passed as 1 and level 3 (H) as 4.
            const int z = VersionOfSide(SideOf("zint -b 58 --secure=" + std::to_string(level + 1) +
                                               " --dump -i '" + path + "'"));
            // The margin of 0 leaves only module rows in the output; a quiet zone would be counted
            // into the side and raise the version.
            const int q =
                VersionOfSide(SideOf("qrencode -t ASCII -m 0 -l " + std::string(1, "LMQH"[level]) +
                                     " < '" + path + "'"));
            // Both programs must be installed. Without this check a failed run would enter the
            // tallies as version 0 and give a wrong area.
            ASSERT_GT(z, 0) << "zint made no symbol";
            ASSERT_GT(q, 0) << "qrencode made no symbol";
            // Non-fatal, so a larger optimum is reported for its payload and level while the
            // remaining cases still run.
            EXPECT_LE(best, look);
            EXPECT_LE(best, z);
            EXPECT_LE(best, q);
            ++cases;
            // Adds one symbol to a tally and compares it with this case's best. Version 3 adds 29
            // * 29 = 841 modules. The optimum goes through the same path, and its larger count
            // stays 0.
            const auto count = [&](Tally& t, int version) {
                const long side = 17 + 4 * version;
                t.area += side * side;
                if (version > best) ++t.larger;
            };
            count(classic, look);
            count(zint, z);
            count(qrencode, q);
            count(optimal, best);
        }
    }
    std::remove(path.c_str());
    std::printf("%d cases (payload x level); encoder: larger than the optimum, module area\n",
                cases);
    // Areas are shown relative to the optimum's total, so the last line reads +0.00% and a
    // positive figure means more modules than the optimum.
    for (const Tally* t : {&classic, &zint, &qrencode, &optimal})
        std::printf("  %-14s %4d (%5.1f%%)  area %+.2f%%\n", t->name, t->larger,
                    100.0 * t->larger / cases, 100.0 * (t->area - optimal.area) / optimal.area);
}

}  // namespace
