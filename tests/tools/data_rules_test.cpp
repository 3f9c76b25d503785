// The program's copy of the library's data rules (character sets, Kanji
// pairs, tilde escapes, Micro QR capacities) says exactly what the library
// does: its messages explain the library's refusals, so the two may never
// drift apart.
#include "data_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "microqr/micro_segments.h"
#include "microqr/micro_versions.h"
#include "options.h"
#include "qr/encode/input_prep.h"
#include "qr/encode/request.h"
#include "qr/encode/segments.h"

namespace qrsym_test {
namespace {

using qrsym_cli::EciEscape;

// Gives only the verdict for data in one mode. The reason text that FitsModeCharacters writes is
// dropped here, so these tests say nothing about its wording.
bool Fits(const std::string& data, int mode) {
    std::string why;
    return qrsym_cli::FitsModeCharacters(data, mode, &why);
}

// Each byte value goes through the program's rule, the library's QR rule and the library's Micro
// QR rule, so a set changed in one place alone fails here with the byte's number.
TEST(DataRules, CharacterSetsMatchTheLibraryForEveryByte) {
    // The counter is an int because an unsigned char would wrap from 255 back to 0 and the loop
    // would never end.
    for (int c = 0; c < 256; ++c) {
        const std::string one(1, static_cast<char>(c));
        EXPECT_EQ(Fits(one, qrsym_cli::kModeNumeric), qrsym::IsNumeric(c)) << c;
        EXPECT_EQ(Fits(one, qrsym_cli::kModeAlphanumeric), qrsym::IsAlphanumeric(c)) << c;
        // The library tells alphanumeric characters twice, once as a yes or no and once as a value
        // that is negative outside the set. The two must agree before the program can match both.
        EXPECT_EQ(qrsym::IsAlphanumeric(c),
                  qrsym::MicroAlphanumericValue(static_cast<unsigned char>(c)) >= 0)
            << c;
        const int micro = qrsym_cli::MicroQrModeOf(one, false);
        // Digits are tested first because they belong to the alphanumeric set as well: '7' has to
        // expect numeric mode, and the other order would expect alphanumeric.
        const int expected = qrsym::IsNumeric(c)        ? qrsym_cli::kModeNumeric
                             : qrsym::IsAlphanumeric(c) ? qrsym_cli::kModeAlphanumeric
                                                        : qrsym_cli::kModeByte;
        EXPECT_EQ(micro, expected) << c;
    }
}

TEST(DataRules, KanjiPairsMatchTheLibraryForEveryBytePair) {
    for (int high = 0; high < 256; ++high)
        for (int low = 0; low < 256; ++low) {
            // The braces build a string of exactly two characters, so a zero byte counts as data
            // and the pair 0, 0 still has length 2.
            const std::string pair = {static_cast<char>(high), static_cast<char>(low)};
            // The library takes the pair as one number with the first byte high: 0x93 and 0xFA
            // become 0x93FA.
            const bool library = qrsym::IsKanji(high * 256 + low);
            // An assertion that ends the test at the first mismatch, since one wrong range could
            // otherwise report thousands of the 65536 pairs.
            ASSERT_EQ(Fits(pair, qrsym_cli::kModeKanji), library) << high << " " << low;
            ASSERT_EQ(qrsym::MicroIsKanjiPair(static_cast<unsigned char>(high),
                                              static_cast<unsigned char>(low)),
                      library)
                << high << " " << low;
        }
}

TEST(DataRules, MicroQrCapacitiesMatchTheLibrary) {
    for (int version = 1; version <= 4; ++version)
        for (int level = 0; level <= 2; ++level)
            for (int mode : {qrsym_cli::kModeNumeric, qrsym_cli::kModeAlphanumeric,
                             qrsym_cli::kModeByte, qrsym_cli::kModeKanji}) {
                // The library's mode ids are the WorkSpace's mode numbers.
                const int library = qrsym::MicroCountCapacity(version, level + 1, mode);
                // The program counts levels from 0 and the library from 1, hence level + 1 above.
                // A negative answer from the library has to appear as capacity 0 in the program.
                EXPECT_EQ(qrsym_cli::MicroQrCapacity(version, level, mode),
                          library < 0 ? 0 : library)
                    << "M" << version << " level " << level << " mode " << mode;
            }
}

// Expands data with the library: the bytes, and the ECI escapes as
// (expanded position, ECI number) in order.
std::string LibraryExpand(const std::string& data, std::vector<size_t>* eciAt) {
    qrsym::QrRequest request;
    std::memset(&request, 0, sizeof request);
    // Goes in as the length of the input and is read afterwards as the length of the expanded
    // bytes.
    int length = static_cast<int>(data.size());
    const unsigned char* out = qrsym::QRCodeExpandTilde(
        &request, reinterpret_cast<const unsigned char*>(data.data()), &length);
    // A marker rather than an empty string, because empty is a proper result for empty data.
    if (out == nullptr) return "<failed>";
    // Copied by length, as an expansion may contain zero bytes.
    std::string bytes(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
    // The loop includes p == length because an escape at the very end marks the place after the
    // last byte: "x~e000020" expands to "x" and marks position 1. Only positions are collected;
    // the stored number just tells a mark from an unmarked place, which is negative.
    for (int p = 0; p <= length; ++p)
        if (request.pEciMarks[p] >= 0) eciAt->push_back(static_cast<size_t>(p));
    // The marks must be read before this call gives them up.
    qrsym::QRCodeReleaseEciMarks(&request);
    return bytes;
}

TEST(DataRules, TildeEscapesExpandAsTheLibraryExpandsThem) {
    std::vector<std::string> cases = {"",
                                      "~",
                                      "~~",
                                      "a~",
                                      "~~~",
                                      "~d065",
                                      "~D255",
                                      "~d999",
                                      "~d-12",
                                      "~d 7x",
                                      "~d06",
                                      "~e000026",
                                      "~E000003x",
                                      "~e00002",
                                      "~e00002a~",
                                      "~e000026~e000003",
                                      "x~e000020",
                                      "~q",
                                      "~~d065",
                                      "~d065~",
                                      "12~e000020~e000021",
                                      "~e999999"};
    // Random strings over the letters escapes are made of.
    const char alphabet[] = "~~~deDE0123456789 -+xA\x93";
    // The fixed seed gives the same strings on each run, so a failure can be repeated.
    std::mt19937 rng(12);
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 23.
        std::string s(rng() % 24, ' ');
        // The - 1 leaves out the literal's closing zero byte. The tilde stands in the alphabet
        // three times and is drawn that much more often, which makes escapes and broken escapes
        // common.
        for (char& c : s) c = alphabet[rng() % (sizeof alphabet - 1)];
        cases.push_back(s);
    }
    for (const std::string& data : cases) {
        std::vector<EciEscape> ours;
        const std::string expanded = qrsym_cli::ExpandTilde(data, &ours);
        std::vector<size_t> theirs;
        // This call also fills theirs, so it has to come before the positions are compared below.
        ASSERT_EQ(expanded, LibraryExpand(data, &theirs)) << "'" << data << "'";
        // Escapes side by side mark one position once in the library.
        std::vector<size_t> positions;
        for (const EciEscape& e : ours) {
            // For "12~e000020~e000021" both escapes sit at 2, so ours holds 2 twice and positions
            // holds it once, like the library's marks. Looking at the last entry is enough because
            // equal positions are neighbours.
            if (positions.empty() || positions.back() != e.at) positions.push_back(e.at);
            // While at counts in the expanded bytes, source counts in the data as given and must
            // point at the tilde that starts the escape.
            ASSERT_EQ(data.compare(e.source, 2, "~e") == 0 || data.compare(e.source, 2, "~E") == 0,
                      true)
                << "'" << data << "'";
        }
        ASSERT_EQ(positions, theirs) << "'" << data << "'";
    }
}

}  // namespace
}  // namespace qrsym_test
