// Structured Append sequences: each symbol of a split reads with zxing-cpp
// as its index, the count and the whole message's parity; zxing-cpp's merge
// and zbar (all symbols side by side in one image) give back the message.
#include "qr/encode/sequence.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/allocation.h"
#include "qr/encode/driver.h"
#include "qr/encode/segments.h"
#include "support/symbol_images.h"

using namespace qrsym;

namespace {

struct SequenceCase {
    const char* name;
    std::string data;
    std::string message;  // the bytes read back; empty: the data
    int symbols;          // 0: fixed version, fewest symbols
    int version;          // the fixed version, or the search start
    int level = 0;
    int mode = MODE_AUTOMATIC;
    int eci = -1;
    bool tilde = false;
    bool optimal = true;
};

std::unique_ptr<QrRequest> MessageRequest(const SequenceCase& c) {
    auto r = std::make_unique<QrRequest>();
    std::memset(r.get(), 0, sizeof(QrRequest));
    r->nVersion = c.version;
    r->bAutoVersion = c.symbols == 0 ? 0 : 1;
    r->nEcLevel = c.level;
    r->nMode = c.mode;
    r->nEci = c.eci;
    r->bTilde = c.tilde ? 1 : 0;
    r->bOptimalSegments = c.optimal ? 1 : 0;
    std::memcpy(r->szData, c.data.data(), c.data.size());
    r->nDataLength = static_cast<int32_t>(c.data.size());
    return r;
}

// Splits, encodes and reads the sequence; returns the plan.
SequencePlan ExpectSequenceReadsBack(const SequenceCase& c) {
    SCOPED_TRACE(c.name);
    SequencePlan plan{};
    const auto request = MessageRequest(c);
    SequenceMessage message;
    EXPECT_TRUE(QRCodePrepareSequence(request.get(), &message));
    EXPECT_EQ(QRCodePlanSequence(request.get(), &message, c.symbols, &plan), SEQUENCE_OK);
    const std::string expected = c.message.empty() ? c.data : c.message;
    int parity = 0;
    for (unsigned char b : expected) parity ^= b;
    EXPECT_EQ(message.nParity, parity);

    std::vector<qrsym_test::GrayImage> images;
    auto piece = std::make_unique<QrRequest>();
    for (int k = 0; k < plan.nCount; ++k) {
        EXPECT_EQ(message.pCut[plan.nStart[k]], 1) << "piece " << k;
        QRCodeSequencePiece(request.get(), &message, &plan, k, piece.get());
        ModuleMatrix* matrix = QRCodeEncodeSymbol(piece.get());
        if (matrix == nullptr) {
            ADD_FAILURE() << "piece " << k << " does not build";
            break;
        }
        EXPECT_EQ(piece->nVersion, plan.nVersion);
        images.push_back(qrsym_test::MatrixToImage(*matrix, 3));
        ReleaseBlock(matrix);
        const qrsym_test::Decoded d = qrsym_test::DecodeZxing(images.back());
        EXPECT_TRUE(d.ok) << "piece " << k;
        EXPECT_EQ(d.sequenceIndex, k);
        EXPECT_EQ(d.sequenceSize, plan.nCount);
        EXPECT_EQ(d.sequenceId, std::to_string(parity));
        EXPECT_EQ(d.bytes,
                  expected.substr(static_cast<size_t>(plan.nStart[k]),
                                  static_cast<size_t>(plan.nStart[k + 1] - plan.nStart[k])));
    }
    QRCodeReleaseSequenceMessage(&message);
    if (plan.nCount > 1) {
        EXPECT_EQ(qrsym_test::DecodeZxingSequence(images).bytes, expected);
        EXPECT_EQ(qrsym_test::DecodeZbar(qrsym_test::SideBySide(images)).bytes, expected);
    }
    return plan;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += s;
    return out;
}

TEST(SequenceRoundTrip, SplitsReadBackWhole) {
    const std::string url = Repeat("https://example.com/item/12345?lot=AB-7781&q=", 6);
    // Shift JIS pairs with ASCII between them, so that pairs fall at odd
    // offsets too.
    const std::string kanji = Repeat(
        "\x93\xFA\x96\x7B"
        "A\x8C\xEA"
        "12",
        30);
    const std::string utf8 = Repeat(
        "caf\xC3\xA9 \xE2\x82\xAC"
        "5 \xF0\x9F\x98\x80 ",
        20);
    SequenceCase cases[] = {
        {"URL text, version 3, fewest symbols", url, "", 0, 3},
        {"URL text in four symbols", url, "", 4, 1},
        {"URL text in four symbols, look-ahead rules", url, "", 4, 1, 1, MODE_AUTOMATIC, -1, false,
         false},
        {"Kanji pairs, version 2", kanji, "", 0, 2},
        {"fixed Kanji mode in five symbols", Repeat("\x93\xFA\x96\x7B", 40), "", 5, 1, 0,
         MODE_KANJI},
        {"UTF-8 under ECI 26, version 2", utf8, "", 0, 2, 0, MODE_AUTOMATIC, 26},
        {"tilde escapes",
         Repeat("A~~B~d065~e000026\xC3\xA9"
                "123456789",
                12),
         Repeat("A~BA\xC3\xA9"
                "123456789",
                12),
         3, 1, 2, MODE_AUTOMATIC, -1, true},
        {"one symbol", "HELLO", "", 1, 1},
    };
    for (const SequenceCase& c : cases) {
        const SequencePlan plan = ExpectSequenceReadsBack(c);
        if (c.symbols > 0) {
            EXPECT_EQ(plan.nCount, c.symbols) << c.name;
        }
    }
    // Cuts keep characters whole: no piece starts on a pair's second byte or
    // a UTF-8 continuation byte.
    for (const SequenceCase* c : {&cases[3], &cases[5]}) {
        const auto request = MessageRequest(*c);
        SequenceMessage message;
        ASSERT_TRUE(QRCodePrepareSequence(request.get(), &message));
        for (int p = 1; p < message.nLength; ++p) {
            const bool trail = c->eci == 26
                                   ? (message.pData[p] & 0xC0) == 0x80
                                   : message.pData[p - 1] == 0x93 || message.pData[p - 1] == 0x96 ||
                                         message.pData[p - 1] == 0x8C;
            EXPECT_EQ(message.pCut[p], trail ? 0 : 1) << c->name << " at " << p;
        }
        QRCodeReleaseSequenceMessage(&message);
    }
}

// The smallest common version for a count, and the fewest symbols for a
// version, agree with each other; a message that needs more than 16 symbols
// or fewer characters than symbols fails.
TEST(SequenceRoundTrip, CountsVersionsAndLimits) {
    const std::string text = Repeat("ABCDEFGHIJ0123456789abcdefghij", 20);
    SequencePlan byCount{};
    {
        SequenceCase c{"by count", text, "", 5, 1};
        byCount = ExpectSequenceReadsBack(c);
    }
    SequenceCase smaller{"fixed version one below", text, "", 0, byCount.nVersion - 1};
    const auto request = MessageRequest(smaller);
    SequenceMessage message;
    ASSERT_TRUE(QRCodePrepareSequence(request.get(), &message));
    SequencePlan plan{};
    const int result = QRCodePlanSequence(request.get(), &message, 0, &plan);
    EXPECT_TRUE(result == SEQUENCE_TOO_LONG || plan.nCount > 5);
    request->nVersion = 1;
    EXPECT_EQ(QRCodePlanSequence(request.get(), &message, 0, &plan), SEQUENCE_TOO_LONG);
    QRCodeReleaseSequenceMessage(&message);

    SequenceCase tiny{"two bytes", "AB", "", 3, 1};
    const auto small = MessageRequest(tiny);
    ASSERT_TRUE(QRCodePrepareSequence(small.get(), &message));
    EXPECT_EQ(QRCodePlanSequence(small.get(), &message, 3, &plan), SEQUENCE_TOO_SHORT);
    EXPECT_EQ(QRCodePlanSequence(small.get(), &message, 2, &plan), SEQUENCE_OK);
    EXPECT_EQ(plan.nCount, 2);
    QRCodeReleaseSequenceMessage(&message);
}

}  // namespace
