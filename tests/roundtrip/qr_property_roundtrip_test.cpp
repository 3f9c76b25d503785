// Seeded random requests through QRCodeEncode2Bitmap: every symbol must read
// back as exactly its payload, at the level asked for.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "qr/ecc/version_tables.h"
#include "qrsym/workspace.h"
#include "support/symbol_images.h"

namespace {

// Filled by RandomRequest and copied field by field into a WorkSpace by the test, which also
// judges the result by it.
struct Request {
    std::string data;
    int mode;
    int level;
    // Two values are no versions: 0 in a fixed request means that no version holds the data, and
    // the test skips it; -1 in an automatic request names no starting version.
    int version;  // fixed version, or the search start
    bool autoVersion;
    bool viaFile;
};

// Smallest version whose capacity in the mode's column holds the data.
int SmallestFixedVersion(int mode, int level, size_t chars) {
    // Columns 4 to 7 hold the capacity in digits, alphanumeric characters, bytes and Kanji, so
    // chars must count pairs for Kanji. Each version has four rows in level order: version 3 at
    // level 2 is row (3 - 1) * 4 + 2 = 10.
    const int column = mode == 0 ? 5 : mode == 1 ? 6 : mode == 2 ? 4 : 7;
    for (int v = 1; v <= 40; ++v)
        if (static_cast<size_t>(qrsym::capacityTable[(v - 1) * 4 + level][column]) >= chars)
            return v;
    return 0;
}

// The order of the draws is part of the test: one pick more or less changes every later request
// under the same seed. Plain remainders are used because the output of mt19937 is fixed by the
// standard, while that of the library's distributions is not.
Request RandomRequest(std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Request r;
    r.level = pick(4);
    const int kind = pick(5);
    // About nine in ten payloads have 1 to 90 characters, the rest 1 to 700; none is empty.
    size_t length = 1 + static_cast<size_t>(pick(10) == 0 ? pick(700) : pick(90));
    const std::string alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    switch (kind) {
        case 0:  // digits
            for (size_t i = 0; i < length; ++i) r.data += static_cast<char>('0' + pick(10));
            r.mode = pick(2) == 0 ? 2 : 4;
            break;
        case 1:  // alphanumeric
            for (size_t i = 0; i < length; ++i) r.data += alnum[static_cast<size_t>(pick(45))];
            r.mode = pick(2) == 0 ? 0 : 4;
            break;
        case 2:  // any bytes, zero included
            for (size_t i = 0; i < length; ++i) r.data += static_cast<char>(pick(256));
            r.mode = pick(2) == 0 ? 1 : 4;
            break;
        // Changes of class inside one payload make automatic mode choose between segments. Whole
        // runs are added, so the data may pass length by up to 19 bytes.
        case 3: {  // text with runs of every class
            while (r.data.size() < length) {
                const int run = 1 + pick(20);
                const int cls = pick(3);
                for (int i = 0; i < run; ++i)
                    r.data += cls == 0   ? static_cast<char>('0' + pick(10))
                              : cls == 1 ? alnum[static_cast<size_t>(pick(45))]
                                         : static_cast<char>('a' + pick(26));
            }
            r.mode = 4;
            break;
        }
        default:  // Kanji pairs
            // Rounds up to whole pairs, so length 5 gives 3 pairs or 6 bytes. The second byte runs
            // from 0x40 to 0xFC without 0x7F, which is no valid trail byte in Shift JIS.
            for (size_t i = 0; i < (length + 1) / 2; ++i) {
                const int first = pick(2) == 0 ? 0x89 + pick(0x9F - 0x89 + 1) : 0xE0 + pick(10);
                int second = 0x40 + pick(0xFC - 0x40 + 1);
                if (second == 0x7F) second = 0x80;
                r.data += static_cast<char>(first);
                r.data += static_cast<char>(second);
            }
            r.mode = 3;
            break;
    }
    r.autoVersion = r.mode == 4 || pick(2) == 0;
    const size_t chars = r.mode == 3 ? r.data.size() / 2 : r.data.size();
    // Automatic mode has no column of its own and is measured as bytes.
    const int smallest = SmallestFixedVersion(r.mode == 4 ? 1 : r.mode, r.level, chars);
    if (r.autoVersion) {
        r.version = pick(3) == 0 ? 1 + pick(40) : -1;
        if (smallest == 0) r.version = -1;
    } else {
        // The smallest version that fits or one of the next two, capped at 40: from 10 it picks 10
        // to 12, from 39 only 39 or 40.
        r.version = smallest == 0 ? 0 : smallest + pick(41 - smallest > 3 ? 3 : 41 - smallest);
    }
    r.viaFile = pick(8) == 0;
    return r;
}

TEST(QrProperty, RandomRequestsReadBackExactly) {
    std::mt19937 rng(20240611u);
    const std::string path = qrsym_test::TestTempPath(".bmp");
    int made = 0;
    for (int n = 0; n < 400; ++n) {
        Request r = RandomRequest(rng);
        if (!r.autoVersion && r.version == 0) continue;  // too long for any fixed version
        WorkSpace ws;
        InitWorkSpace(&ws);
        ws.nMode = r.mode;
        ws.nEcLevel = r.level;
        ws.nVersion = r.version;
        ws.bAutoVersion = r.autoVersion ? 1 : 0;
        // 12 pixels on each side are four modules of 3 pixels, the quiet zone a reader expects.
        // The module count below undoes this: a version 1 image is 87 pixels wide, and (87 - 24) /
        // 3 = 21.
        ws.nMargin = 12;
        ws.nModuleSize = 3;
        std::memcpy(ws.szData, r.data.data(), r.data.size());
        // The explicit length lets payloads with zero bytes through whole.
        ws.nDataLength = static_cast<int32_t>(r.data.size());

        testing::internal::CaptureStdout();
        qrsym_test::GrayImage image;
        if (r.viaFile) {
            if (QRCodeEncode2File(&ws, path.c_str()) == 1) image = qrsym_test::ReadBmpFile(path);
        } else {
            HBITMAP b = QRCodeEncode2Bitmap(&ws);
            if (b != nullptr) image = qrsym_test::BitmapToImage(b);
        }
        // Kept, not dropped: the message tells a payload that is too long from a real failure.
        const std::string printed = testing::internal::GetCapturedStdout();
        FreeWorkSpace();
        const std::string where =
            "request " + std::to_string(n) + " mode " + std::to_string(r.mode) + " level " +
            std::to_string(r.level) + " version " + std::to_string(r.version) +
            (r.autoVersion ? " auto" : " fixed") + " length " + std::to_string(r.data.size());
        // Automatic mode may need more room than the byte column promises.
        if (image.width == 0 && printed.find("Could not find any version") != std::string::npos &&
            r.mode == 4)
            continue;
        ASSERT_GT(image.width, 0) << where << " made no symbol";
        qrsym_test::Decoded d = qrsym_test::DecodeZxing(image);
        ASSERT_TRUE(d.ok) << where << " unreadable";
        EXPECT_EQ(d.bytes, r.data) << where;
        EXPECT_EQ(d.ecLevel, std::string(1, "LMQH"[r.level])) << where;
        const int modules = (image.width - 24) / 3;
        if (!r.autoVersion) {
            EXPECT_EQ(modules, 17 + 4 * r.version) << where;
        }
        // The search only goes up from its start, so the start is a lower bound. With -1 there is
        // nothing to compare.
        if (r.autoVersion && r.version > 0) {
            EXPECT_GE(modules, 17 + 4 * r.version) << where;
        }
        ++made;
    }
    std::remove(path.c_str());
    // Keeps the skips above from hollowing out the test: at most 50 of the 400 requests may drop
    // out.
    EXPECT_GE(made, 350);
}

}  // namespace
