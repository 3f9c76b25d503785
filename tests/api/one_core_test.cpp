// The fixed exports and the qrsym API run one encoder core: over thousands of
// random requests of both kinds, qrsym_encode gives exactly the modules the
// fixed bitmap export draws, and both refuse the same requests.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "qrsym/qrsym.h"
#include "qrsym/workspace.h"
#include "support/api_symbols.h"

namespace {

// Data from a mix of alphabets, so that every mode and segmentation occurs.
std::string RandomData(std::mt19937& rng, bool allowZero, int maxLength) {
    // Styles 0 to 3 index this table; 4 and 5 are built below. The last alphabet is rich in ~, d,
    // e and digits, so that runs such as ~d065 can form escapes.
    static const char* const kAlphabets[] = {
        "0123456789",
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:", "abcdefghijklmnopqrstuvwxyz0123456789",
        "~de0123456789A"};
    std::uniform_int_distribution<int> lengthPick(0, 3);
    // A bound is picked first and a length up to it second, so short data is common. maxLength is
    // one of four bounds: with 40, a string can still reach 200 bytes.
    const int lengths[] = {5, 30, 200, maxLength};
    std::uniform_int_distribution<int> lengthOf(0, lengths[lengthPick(rng)]);
    const int n = lengthOf(rng);
    std::string s;
    const int style = std::uniform_int_distribution<int>(0, 5)(rng);
    for (int i = 0; i < n; ++i) {
        if (style == 4) {  // Kanji pairs, now and then a broken one
            s += static_cast<char>(0x93 + (rng() % 3));
            s += static_cast<char>(rng() % 16 == 0 ? 0x20 : 0x5F + (rng() % 0x40));
            // A pair adds two bytes, so i moves twice. An odd n gives one byte more: n = 5 runs
            // for i = 0, 2, 4 and yields 6 bytes.
            ++i;
        } else if (style == 5) {  // any byte
            char c = static_cast<char>(rng() & 0xFF);
            if (c == 0 && !allowZero) c = 1;
            s += c;
        } else {
            const char* a = kAlphabets[style];
            s += a[rng() % std::strlen(a)];
        }
    }
    return s;
}

// Translates the WorkSpace mode numbers to the API's constants by position. nMode must lie in 0 to
// 4, as it indexes the table directly.
int ApiMode(int nMode) {
    static const int kModes[] = {QRSYM_MODE_ALPHANUMERIC, QRSYM_MODE_BYTE, QRSYM_MODE_NUMERIC,
                                 QRSYM_MODE_KANJI, QRSYM_MODE_AUTO};
    return kModes[nMode];
}

TEST(OneCore, QrCodeApiMatchesTheFixedExport) {
    std::mt19937 rng(20251224);
    int made = 0, refused = 0;
    // The fixed export prints its mask scores to standard output; capturing keeps them out of the
    // test log.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3000; ++i) {
        WorkSpace ws;
        InitWorkSpace(&ws);
        qrsym_options o;
        qrsym_options_init(&o);
        ws.nEcLevel = o.level = static_cast<int>(rng() % 4);
        const bool fixed = rng() % 4 == 0;
        const int version = 1 + static_cast<int>(rng() % 40);
        const bool lowest = !fixed && rng() % 3 == 0;
        ws.bAutoVersion = fixed ? 0 : 1;
        // Three ways to ask for a version, shown with 7. Fixed: bAutoVersion 0, nVersion 7 against
        // version 7, fixed_version 1. Lowest: 1 and 7 against 7 and 0. Free choice: 1 and 1
        // against 0 and 0.
        ws.nVersion = fixed || lowest ? version : 1;
        o.version = fixed || lowest ? version : 0;
        o.fixed_version = fixed ? 1 : 0;
        ws.nMode = static_cast<int>(rng() % 5);
        o.mode = ApiMode(ws.nMode);
        if (rng() % 5 == 0) ws.nEci = o.eci = static_cast<int>(rng() % 1000);
        if (rng() % 6 == 0) {
            ws.nFnc1 = o.fnc1 = 1 + static_cast<int>(rng() % 2);
            ws.nAppIndicator = o.app_indicator = static_cast<int>(rng() % 100);
        }
        if (rng() % 6 == 0) {
            ws.bStructuredAppend = 1;
            ws.nSaTotal = o.sa_total = 1 + static_cast<int>(rng() % 16);
            // Drawn from the total just set, so the index stays within 1 to nSaTotal.
            ws.nSaIndex = o.sa_index = 1 + static_cast<int>(rng() % ws.nSaTotal);
        }
        ws.bTilde = rng() % 4 == 0;
        o.tilde = ws.bTilde;
        const std::string data = RandomData(rng, true, 3000);
        std::memcpy(ws.szData, data.data(), data.size());
        // The data may hold zero bytes, so its length has to be given.
        ws.nDataLength = static_cast<int32_t>(data.size());

        int side = 0;
        const auto fixedModules = qrsym_test::FixedExportModules(ws, false, &side);
        int code = -1;
        qrsym_test::SymbolPtr s = qrsym_test::Encode(o, data, &code);
        // An empty module list stands for a refused export. Both sides must agree on refusal
        // before there are modules to compare.
        ASSERT_EQ(s != nullptr, !fixedModules.empty()) << "request " << i << " code " << code;
        if (s == nullptr) {
            ++refused;
            continue;
        }
        ++made;
        ASSERT_EQ(qrsym_symbol_width(s.get()), side) << "request " << i;
        ASSERT_EQ(qrsym_test::SymbolModules(s.get()), fixedModules) << "request " << i;
    }
    testing::internal::GetCapturedStdout();
    // These floors keep the test from passing on a run where nearly all requests were refused, or
    // hardly any.
    EXPECT_GT(made, 1000);
    EXPECT_GT(refused, 100);
}

TEST(OneCore, MicroQrApiMatchesTheFixedExport) {
    std::mt19937 rng(1224);
    int made = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        WorkSpace ws;
        InitWorkSpace(&ws);
        qrsym_options o;
        qrsym_options_init(&o);
        o.kind = QRSYM_KIND_MICRO;
        ws.nEcLevel = o.level = static_cast<int>(rng() % 4);
        ws.nVersion = o.version = static_cast<int>(rng() % 5);
        o.fixed_version = o.version != 0 ? 1 : 0;
        // No length is passed here, so the export finds the end by a zero byte and the data may
        // not contain one.
        const std::string data = RandomData(rng, false, 40);
        std::memcpy(ws.szData, data.data(), data.size());
        // The fixed export honours a requested mode only for Kanji, and only
        // where Kanji mode carries the data: the API's automatic mode is the
        // same otherwise.
        ws.nMode = static_cast<int>(rng() % 5);
        if (ws.nMode == 3) {
            o.mode = QRSYM_MODE_KANJI;
            qrsym_error_details d;
            d.size = sizeof d;
            qrsym_symbol* probe = nullptr;
            // A trial encode tells whether Kanji mode carries the data. This one error falls back
            // to automatic; data that is merely too long keeps Kanji mode.
            if (qrsym_encode_detailed(&o, data.data(), data.size(), &probe, &d) ==
                QRSYM_ERR_MODE_DATA)
                o.mode = QRSYM_MODE_AUTO;
            qrsym_symbol_free(probe);
        }
        int side = 0;
        const auto fixedModules = qrsym_test::FixedExportModules(ws, true, &side);
        qrsym_test::SymbolPtr s = qrsym_test::Encode(o, data);
        ASSERT_EQ(s != nullptr, !fixedModules.empty()) << "request " << i;
        if (s == nullptr) {
            ++refused;
            continue;
        }
        ++made;
        ASSERT_EQ(qrsym_symbol_width(s.get()), side) << "request " << i;
        ASSERT_EQ(qrsym_test::SymbolModules(s.get()), fixedModules) << "request " << i;
    }
    EXPECT_GT(made, 500);
    EXPECT_GT(refused, 500);
}

}  // namespace
