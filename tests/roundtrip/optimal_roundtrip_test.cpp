// Symbols of the optimal segmentation read back with zxing-cpp: QR Code
// payloads of every mix (Kanji pairs, FNC1, ECI escapes, Structured Append,
// fixed versions of each count-width group) and Micro QR mixes that one mode
// cannot fit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "base/allocation.h"
#include "microqr/micro_qr.h"
#include "qr/driver.h"
#include "qr/encode/segments.h"
#include "support/symbol_images.h"

using namespace qrsym;

namespace {

// One payload and the request settings it needs. The setters return the object itself, so a table
// entry can chain them and is copied into the array before the temporary ends.
struct QrCase {
    std::string name;
    std::string data;
    int level = 0;
    int version = 0;  // 0: automatic
    int fnc1 = 0;
    bool tilde = false;
    bool structured = false;
    std::string expected;  // zxing's bytes; empty: the data

    // Not explicit, so plain entries of the table can be written as brace lists of name, data,
    // level and version.
    QrCase(std::string n, std::string d, int l = 0, int v = 0)
        : name(std::move(n)), data(std::move(d)), level(l), version(v) {}
    QrCase& Fnc1First() {
        fnc1 = 1;
        return *this;
    }
    // The escapes are in the data but not in what a reader returns, so the expected bytes have to
    // be given along with the flag.
    QrCase& Tilde(std::string bytes) {
        tilde = true;
        expected = std::move(bytes);
        return *this;
    }
    QrCase& Structured() {
        structured = true;
        return *this;
    }
};

void ExpectQrReadBack(const QrCase& c) {
    SCOPED_TRACE(c.name);
    auto request = std::make_unique<QrRequest>();
    // Zeroes every field that is not set below. The -1 for no requested ECI therefore has to be
    // written explicitly.
    std::memset(request.get(), 0, sizeof(QrRequest));
    request->nEcLevel = c.level;
    request->nMode = MODE_AUTOMATIC;
    request->nEci = -1;
    // Automatic cases start from version 1; fixed ones switch the automatic choice off.
    request->nVersion = c.version == 0 ? 1 : c.version;
    request->bAutoVersion = c.version == 0 ? 1 : 0;
    request->bOptimalSegments = 1;
    request->nFnc1 = c.fnc1;
    request->bTilde = c.tilde ? 1 : 0;
    if (c.structured) {
        request->bStructuredAppend = 1;
        request->nSaIndex = 2;
        request->nSaTotal = 3;
    }
    // Copied and measured by size, not as a C string, because the random mix may contain zero
    // bytes.
    std::memcpy(request->szData, c.data.data(), c.data.size());
    request->nDataLength = static_cast<int32_t>(c.data.size());
    ModuleMatrix* matrix = QRCodeEncodeSymbol(request.get());
    ASSERT_NE(matrix, nullptr);
    // The matrix belongs to the caller and goes back through ReleaseBlock, so the image has to be
    // drawn first. Both readers below work on that image.
    const qrsym_test::GrayImage image = qrsym_test::MatrixToImage(*matrix, 3);
    ReleaseBlock(matrix);
    // In automatic cases the resulting version is not checked, only that the symbol reads back.
    if (c.version != 0) {
        EXPECT_EQ(request->nVersion, c.version);
    }
    const qrsym_test::Decoded d = qrsym_test::DecodeZxing(image);
    ASSERT_TRUE(d.ok);
    const std::string& expected = c.expected.empty() ? c.data : c.expected;
    if (c.fnc1 == 1) {
        // zxing-cpp 1.4 drops the rest of an alphanumeric segment after a
        // "%%" under FNC1; zbar reads the pair as the one '%' it stands for.
        EXPECT_EQ(d.symbologyId, "]Q3");
        // For FNC1 symbols zxing only confirms the symbology identifier, and zbar supplies the
        // bytes.
        EXPECT_EQ(qrsym_test::DecodeZbar(image).bytes, expected);
    } else {
        EXPECT_EQ(d.bytes, expected);
    }
    if (c.structured) {
        // The request counts symbols from 1 and the reader from 0, so symbol 2 of 3 comes back as
        // index 1.
        EXPECT_EQ(d.sequenceIndex, 1);
        EXPECT_EQ(d.sequenceSize, 3);
    }
}

TEST(OptimalRoundTrip, QrCodePayloads) {
    std::mt19937 rng(9);
    std::string digitsAndText;
    // Twenty short serial numbers, each followed by two letters x, so that digit runs of up to
    // five stand between short stretches of text.
    for (int k = 0; k < 60; ++k)
        digitsAndText += k % 3 == 0 ? "SN-" + std::to_string(rng() % 100000) : "x";
    std::string mixed;
    for (int k = 0; k < 1500; ++k) {
        const int kind = static_cast<int>(rng() % 5);
        // Four kinds add one byte and the Kanji pair adds two, about 1800 bytes in all. A random
        // byte may also pair up with the byte after it, so Kanji can start at any offset.
        mixed += kind == 0   ? std::string(1, static_cast<char>('0' + rng() % 10))
                 : kind == 1 ? std::string(1, static_cast<char>('A' + rng() % 26))
                 : kind == 2 ? std::string(1, static_cast<char>('a' + rng() % 26))
                 : kind == 3 ? std::string("\x93\xFA")
                             : std::string(1, static_cast<char>(rng() % 256));
    }
    // Versions 9, 10 and 27 lie in the three count-width groups 1-9, 10-26 and 27-40, so the same
    // text is segmented with different header costs.
    const QrCase cases[] = {
        {"part label", "PN:86605-KIW SN:665580587452 QTY:763", 1},
        {"letters after a digit", "A1BCDEFGHIJKLMNOPQRSTUVWX"},
        {"URL", "https://shop.example.com/p/12345678?ref=QR2024", 2},
        {"digits in text", digitsAndText, 3},
        {"Kanji pairs among text", "\x93\xFA\x96\x7B\x8C\xEA ABC 12345 \x93\xFA", 0},
        {"a Kanji pair that starts on an odd byte", "A\x93\xFA\x96\x7B", 0},
        {"1500 mixed pieces, middle group", mixed, 0},
        {"fixed version 9", "ABC123456789012abc\x93\xFA", 1, 9},
        {"fixed version 10", "ABC123456789012abc\x93\xFA", 1, 10},
        {"fixed version 27", "ABC123456789012abc\x93\xFA", 1, 27},
        QrCase("FNC1 first, '%' doubled", "01095011010209171720050810AB%12%").Fnc1First(),
        QrCase("FNC1 first, GS written as '%'",
               "010950110102091710ABC123\x1D"
               "21XYZ%9\x1D"
               "30")
            .Fnc1First(),
        QrCase("FNC1 first, GS beside '%' and GS",
               "10ABCDEF\x1D%%12345\x1D\x1D"
               "21XYZ\x1D\x1D\x1D")
            .Fnc1First(),
        QrCase("ECI escapes", "12\x93\xFA~e000026\xC3\xA9t\xC3\xA9 123456~e000020\x93\xFA")
            .Tilde("12\x93\xFA\xC3\xA9t\xC3\xA9 123456\x93\xFA"),
        QrCase("Structured Append", "ABCDEFG 1234567890").Structured(),
    };
    for (const QrCase& c : cases) ExpectQrReadBack(c);
}

// One text tried with both segmentations; size applies to the optimal one and classicFits to the
// other.
struct MicroCase {
    const char* name;
    std::string data;
    int level;         // 1 L, 2 M, 3 Q
    int size;          // modules per side expected; 0: the data does not fit
    bool classicFits;  // one mode for all fits some version
};

TEST(OptimalRoundTrip, MicroQrMixes) {
    // For example, "abc" and 25 digits exceed the 15 bytes M4-L can hold in byte mode. Split, they
    // take 3 + 5 + 24 bits for the letters and 3 + 6 + 84 for the digits, 125 of the 128 data
    // bits.
    const MicroCase cases[] = {
        {"digits only, M1", "12345", 1, 11, true},
        {"letters and digits, M2", "AB12345", 1, 13, true},
        {"lower case then digits", "abc" + std::string(25, '7'), 1, 17, false},
        {"Kanji and digits", "\x93\xFA" + std::string(14, '4'), 1, 15, false},
        {"letters then digits, M4-Q", "QR-" + std::string(13, '5'), 3, 17, false},
        {"too long for M4 in any mix", std::string(36, '1'), 1, 0, false},
    };
    for (const MicroCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int optimal : {0, 1}) {
            // A new zeroed request for each run, so nothing the first encoding wrote reaches the
            // second.
            auto request = std::make_unique<MicroQrRequest>();
            std::memset(request.get(), 0, sizeof(MicroQrRequest));
            request->nLevel = c.level;
            request->nModeReq = 5;
            request->bOptimalSegments = optimal;
            // The text is passed without a length, so the data of these cases must not contain
            // zero bytes.
            const int code = MicroQREncodeSymbol(request.get(), c.data.c_str());
            // The single-mode run is only asked whether it fits; its symbol is not read back.
            if (optimal == 0) {
                EXPECT_EQ(code == MICRO_OK, c.classicFits);
                continue;
            }
            if (c.size == 0) {
                // The exact code matters: another error for an overlong text would also be a
                // failure.
                EXPECT_EQ(code, MICRO_TOO_LONG);
                continue;
            }
            ASSERT_EQ(code, MICRO_OK);
            EXPECT_EQ(request->nRows, c.size);
            const qrsym_test::Decoded d =
                qrsym_test::DecodeZxing(qrsym_test::MicroRowsToImage(*request), true);
            ASSERT_TRUE(d.ok);
            EXPECT_EQ(d.bytes, c.data);
        }
    }
}

}  // namespace
