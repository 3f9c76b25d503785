// QR Code symbols made through the exports and read back by real readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <ZXing/ReadBarcode.h>

#include "qr/ecc/version_tables.h"
#include "qrsym/workspace.h"
#include "support/symbol_images.h"

namespace {

using qrsym_test::Decoded;
using qrsym_test::GrayImage;

// The export a row goes through: a bitmap in memory, a file from a filled workspace, or the short
// call that takes only text and drawing settings.
enum class Via { kBitmap, kFile, kEncode2File };

// One symbol to make and what the readers should return. The defaults ask for automatic mode,
// level L and the automatic version; each setter changes its own part and returns the row, so
// entries can be chained.
struct Row {
    std::string name;
    std::string data;
    std::string expected;
    std::string expectedText;  // zxing's text after the ECI conversions; empty: not checked
    // As the rows use it: 0 alphanumeric, 1 byte, 2 numeric, 3 Kanji, 4 automatic.
    int mode = 4;
    int level = 0;
    int version = -1;
    bool autoVersion = true;
    // When false, nDataLength is passed as 0 and the export has to find the end of the text
    // itself.
    bool explicitLength = false;
    bool tilde = false;
    int eci = -1;
    int fnc1 = 0;
    int appIndicator = 0;
    int saIndex = 0;
    int saTotal = 0;
    int expectedVersion = 0;  // 0: not checked
    bool plain = true;        // also read with zbar
    bool zxingBytes = true;   // zxing's bytes are compared (else only its reading)
    Via via = Via::kBitmap;

    // Members are initialized in the order of their declaration, so data is copied before expected
    // takes the string over. Declaring expected first would leave data with a moved-from string.
    Row(std::string n, std::string d) : name(std::move(n)), data(d), expected(std::move(d)) {}
    Row& Mode(int m) { return mode = m, *this; }
    Row& Level(int l) { return level = l, *this; }
    // A fixed version is also the expected one, so the size check comes with it.
    Row& Fixed(int v) { return version = v, autoVersion = false, expectedVersion = v, *this; }
    // Leaves the automatic choice on; the version is then only where the search begins.
    Row& From(int v) { return version = v, *this; }
    Row& Expect(std::string e) { return expected = std::move(e), *this; }
    Row& Text(std::string t) { return expectedText = std::move(t), *this; }
    Row& ExpectVersion(int v) { return expectedVersion = v, *this; }
    Row& Length() { return explicitLength = true, *this; }
    Row& Tilde() { return tilde = true, *this; }
    Row& Eci(int e) { return eci = e, plain = false, *this; }
    // Clears plain, so a call that sets it again, such as ZbarReadsAfterPercent, has to come later
    // in the chain.
    Row& Fnc1(int f, int app = 0) { return fnc1 = f, appIndicator = app, plain = false, *this; }
    Row& Sa(int i, int t) { return saIndex = i, saTotal = t, plain = false, *this; }
    Row& ZxingOnly() { return plain = false, *this; }
    // zxing-cpp 1.4 drops what follows a doubled '%' in an alphanumeric
    // segment of an FNC1 symbol; zbar reads such symbols whole.
    Row& ZbarReadsAfterPercent() { return plain = true, zxingBytes = false, *this; }
    Row& Through(Via v) { return via = v, *this; }
};

// Margin and module size in pixels. Make passes them to the exports and uses them again to work
// out the module count.
constexpr int kMargin = 12;
constexpr int kModule = 3;

struct Made {
    bool ok = false;
    GrayImage image;
    int modules = 0;
};

// Fills a workspace from the row, runs the chosen export and returns its picture as a gray image,
// so Check does not depend on the route.
Made Make(const Row& r) {
    WorkSpace ws;
    // Sets the defaults first; called later, it would overwrite the row's settings.
    InitWorkSpace(&ws);
    ws.nMode = r.mode;
    ws.nEcLevel = r.level;
    ws.nVersion = r.version;
    ws.bAutoVersion = r.autoVersion ? 1 : 0;
    ws.bTilde = r.tilde ? 1 : 0;
    ws.nEci = r.eci;
    ws.nFnc1 = r.fnc1;
    ws.nAppIndicator = r.appIndicator;
    // Index 0 stands for no Structured Append, since positions count from 1.
    if (r.saIndex != 0) {
        ws.bStructuredAppend = 1;
        ws.nSaIndex = r.saIndex;
        ws.nSaTotal = r.saTotal;
    }
    ws.nMargin = kMargin;
    ws.nModuleSize = kModule;
    // Copies by size, so zero bytes inside the data arrive too. No terminator is copied along.
    std::memcpy(ws.szData, r.data.data(), r.data.size());
    ws.nDataLength = r.explicitLength ? static_cast<int32_t>(r.data.size()) : 0;

    const std::string path = qrsym_test::TestTempPath(".bmp");
    Made made;
    // Keeps the exports' printed output out of the test log. No branch below returns early, so the
    // capture is always ended.
    testing::internal::CaptureStdout();
    switch (r.via) {
        case Via::kBitmap: {
            HBITMAP b = QRCodeEncode2Bitmap(&ws);
            made.ok = b != nullptr;
            if (made.ok) made.image = qrsym_test::BitmapToImage(b);
            break;
        }
        case Via::kFile:
            made.ok = QRCodeEncode2File(&ws, path.c_str()) == 1;
            if (made.ok) made.image = qrsym_test::ReadBmpFile(path);
            break;
        case Via::kEncode2File:
            // This call receives the text, level, margin and module size but not the workspace, so
            // its rows may set no other request option. The text goes as a C string and must not
            // contain zero bytes.
            made.ok = Encode2File(r.data.c_str(), r.level, kMargin, kModule, path.c_str()) == 1;
            if (made.ok) made.image = qrsym_test::ReadBmpFile(path);
            break;
    }
    testing::internal::GetCapturedStdout();
    // Comes after the switch, where the picture has already been turned into an image of its own.
    FreeWorkSpace();
    // Runs for the bitmap route as well, where there is no file and the failed removal is
    // harmless.
    std::remove(path.c_str());
    // Takes off both margins: a version 1 picture is 87 pixels wide, and (87 - 24) / 3 = 21. The
    // value counts only when ok is set, which Check tests first.
    made.modules = (made.image.width - 2 * kMargin) / kModule;
    return made;
}

// The text zxing makes of the symbol, character sets applied.
std::string ZxingText(const GrayImage& image) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    ZXing::Result r = ZXing::ReadBarcode(
        ZXing::ImageView(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum),
        hints);
    // The marker makes a failed reading show up as such in the comparison of the texts.
    return r.isValid() ? r.text() : "<unreadable>";
}

// Reads the symbol with zxing first and with zbar only for plain rows. The assertions leave this
// function alone, so the rows after a failed one are still checked.
void Check(const Row& r) {
    SCOPED_TRACE(r.name);
    Made made = Make(r);
    ASSERT_TRUE(made.ok);
    if (r.expectedVersion != 0) {
        EXPECT_EQ(made.modules, 17 + 4 * r.expectedVersion);
    }
    Decoded z = qrsym_test::DecodeZxing(made.image);
    ASSERT_TRUE(z.ok) << "zxing read nothing";
    if (r.zxingBytes) {
        EXPECT_EQ(z.bytes, r.expected) << "zxing";
    }
    EXPECT_EQ(z.ecLevel, std::string(1, "LMQH"[r.level]));
    if (r.saIndex != 0) {
        // Rows count the symbols from 1 and zxing from 0, so 16 of 16 is expected as index 15.
        EXPECT_EQ(z.sequenceIndex, r.saIndex - 1);
        EXPECT_EQ(z.sequenceSize, r.saTotal);
    }
    // The symbology identifier tells the two FNC1 positions apart: ]Q3 for the first, ]Q5 for the
    // second.
    if (r.fnc1 == 1) {
        EXPECT_EQ(z.symbologyId, "]Q3");
    }
    if (r.fnc1 == 2) {
        EXPECT_EQ(z.symbologyId, "]Q5");
    }
    if (!r.expectedText.empty()) {
        EXPECT_EQ(ZxingText(made.image), r.expectedText) << "zxing text";
    }
    if (r.plain) {
        Decoded b = qrsym_test::DecodeZbar(made.image);
        ASSERT_TRUE(b.ok) << "zbar read nothing";
        EXPECT_EQ(b.bytes, r.expected) << "zbar";
    }
}

// A repeatable pattern over the whole byte range. With seed 9, index 3 gives 393 + 63 + 1 = 457,
// kept as 201. Zero bytes can occur, so rows with this data have to call Length().
std::string Bytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + i / 3) & 0xFF);
    return s;
}

// Four rows per version, L first: version 40 at L is row 39 * 4 = 156. Column 6 is the byte
// capacity.
int ByteCapacity(int version, int level) {
    return qrsym::capacityTable[(version - 1) * 4 + level][6];
}

// Builds the table at run time, because many rows depend on loops over levels and versions or on
// the capacity table.
std::vector<Row> Rows() {
    std::vector<Row> rows;
    const char* levels = "LMQH";
    for (int level = 0; level < 4; ++level) {
        const std::string l(1, levels[level]);
        rows.push_back(Row("alnum " + l, "HELLO WORLD 42 $%*+-./:").Mode(0).Level(level));
        rows.push_back(Row("byte " + l, "Hello, world! caf\xC3\xA9").Mode(1).Level(level));
        rows.push_back(Row("numeric " + l, "31415926535897932384626").Mode(2).Level(level));
        rows.push_back(Row("kanji " + l, "\x93\x5F\xE4\xAA\x8C\x9F").Mode(3).Level(level));
        rows.push_back(Row("auto mixed " + l, "Order 4711: 123456789 PCS, ship to BAKER ST 221B")
                           .Level(level));
    }
    // Takes both sides of the count-width changes at 9/10 and 26/27, both sides of 6/7, where
    // version information begins, and the smallest and largest versions. The 16 characters still
    // fit version 1 at level M, which holds 20.
    for (int v : {1, 2, 6, 7, 9, 10, 26, 27, 40})
        rows.push_back(
            Row("fixed version " + std::to_string(v), "VERSION TEST 123").Fixed(v).Level(1));
    // 7089 digits are the most a QR Code symbol can hold, so this fills the largest version
    // completely.
    rows.push_back(Row("fixed 40-L numeric full", std::string(7089, '7')).Mode(2).Fixed(40));
    // The automatic search at the group boundaries: the byte capacity of the
    // last version of a group, and one byte more.
    for (int v : {9, 26, 40}) {
        // Version 9 at L holds 230 bytes, so 230 must stay in version 9 and 231 must move to 10,
        // where the count field is also wider.
        const int n = ByteCapacity(v, 0);
        rows.push_back(Row("auto byte fills " + std::to_string(v) + "-L", Bytes(n, v))
                           .Mode(1)
                           .Length()
                           .ExpectVersion(v));
        // Nothing follows version 40, so there is no next version to expect.
        if (v != 40)
            rows.push_back(Row("auto byte one past " + std::to_string(v) + "-L", Bytes(n + 1, v))
                               .Mode(1)
                               .Length()
                               .ExpectVersion(v + 1));
    }
    // One letter would fit version 1; getting 5 shows that the search does not go below its
    // starting version.
    rows.push_back(Row("auto from 5", "a").From(5).ExpectVersion(5));
    // The explicit size of 6 is needed: built from the literal alone, the string would end at its
    // first zero byte.
    rows.push_back(
        Row("zero bytes through nDataLength", std::string("a\0b\0\0c", 6)).Mode(1).Length());
    // Zero bytes at the end must count as data and not be trimmed as the end of the text.
    rows.push_back(Row("trailing zero bytes", std::string("ab\0\0\0", 5)).Length());
    // Covers each form: ~~ gives '~', ~d065 gives 'A', ~d255 gives the byte 0xFF, ~x with an
    // unknown letter gives 'x', and a lone '~' at the end disappears.
    rows.push_back(Row("tilde escapes", "A~~B~d065~x~d255~").Tilde().Mode(1).Expect("A~BAx\xFF"));
    // The escape takes exactly three digits: ~d049 gives '1', and the 12345678 after it stays
    // data.
    rows.push_back(Row("tilde in automatic mode", "~d04912345678~~")
                       .Tilde()
                       .Expect("1"
                               "12345678~"));
    rows.push_back(Row("structured append 2 of 3", "PART TWO").Sa(2, 3));
    // Sixteen symbols are the most a Structured Append sequence can have, so both index and total
    // are at their limit.
    rows.push_back(Row("structured append 16 of 16", "LAST").Sa(16, 16).Mode(0));
    rows.push_back(Row("request ECI 26", "caf\xC3\xA9").Eci(26).Mode(1).Text("caf\xC3\xA9"));
    // ECI 3 is ISO 8859-1: the symbol carries the single byte E9, while zxing's text shows the
    // same letter as UTF-8, C3 A9.
    rows.push_back(Row("request ECI 3", "caf\xE9").Eci(3).Text("caf\xC3\xA9"));
    // Changes the character set in the middle: E9 is read under ECI 3 and C3 A9 under ECI 26. Both
    // become the same letter in the text, while the expected bytes keep the two forms without the
    // escapes.
    rows.push_back(Row("ECI escapes", "abc~e000003caf\xE9~e000026\xC3\xA9")
                       .Tilde()
                       .Expect("abccaf\xE9\xC3\xA9")
                       .Text("abccaf\xC3\xA9\xC3\xA9")
                       .ZxingOnly());
    // The escape is written with a capital E here, which has to work like the small one.
    rows.push_back(Row("ECI escape in byte mode", "~E000026\xE2\x82\xAC 5")
                       .Tilde()
                       .Mode(1)
                       .Expect("\xE2\x82\xAC 5")
                       .Text("\xE2\x82\xAC 5")
                       .ZxingOnly());
    // Under FNC1 readers take a single '%' of an alphanumeric segment as the
    // field separator, so a '%' of the data goes out doubled and reads back
    // as itself, in fixed alphanumeric and in automatic mode (where it may
    // also land in a byte segment, which carries it as it is). Where a '%'
    // is followed by more of its alphanumeric segment, zbar checks the bytes.
    struct Percent {
        const char* data;
        bool alnum;        // also in fixed alphanumeric mode
        bool moreAfterIt;  // alphanumeric characters after a '%' of the segment
    };
    const Percent percents[] = {
        {"%", true, false},
        {"100%", true, false},
        {"12345678901234%", true, false},
        {"abc%def", false, false},
        {"ABC%DEF", true, true},
        {"%%%", true, true},
        {"100% 200%", true, true},
        {"01049123451234591597033130128%10ABC123", true, true},
        {"abc%def%GHIJKLMNOPQRSTUVW%XYZ%%12345678901234%", false, true},
    };
    for (int fnc1 : {1, 2}) {
        // In second position readers put the application indicator before the data, so 37 comes
        // back as a prefix. In first position it is passed too, but nothing of it is expected.
        const std::string prefix = fnc1 == 2 ? "37" : "";
        for (const Percent& p : percents) {
            const std::string name = std::string("FNC1 ") + (fnc1 == 1 ? "first" : "second") +
                                     ", '%' in \"" + p.data + "\"";
            for (int mode : {0, 4}) {
                // Lower-case letters do not exist in alphanumeric mode, so those texts run only in
                // automatic mode.
                if (mode == 0 && !p.alnum) continue;
                Row row = Row(name + (mode == 0 ? ", alphanumeric" : ", automatic"), p.data)
                              .Fnc1(fnc1, 37)
                              .Mode(mode)
                              .Expect(prefix + p.data);
                // Applied last, since Fnc1 has switched zbar off for the row.
                rows.push_back(p.moreAfterIt ? row.ZbarReadsAfterPercent() : row);
            }
        }
        // The two '%' are doubled, so 8 characters go out as 10 and must still fit the fixed
        // version.
        rows.push_back(Row("FNC1 " + std::to_string(fnc1) + ", '%' at fixed version 1", "ABC%DEF%")
                           .Fnc1(fnc1, 37)
                           .Mode(0)
                           .Fixed(1)
                           .Expect(prefix + "ABC%DEF%")
                           .ZbarReadsAfterPercent());
    }
    rows.push_back(Row("FNC1 first, auto", "0104912345123459").Fnc1(1));
    rows.push_back(Row("FNC1 second, digits", "ABC123").Fnc1(2, 37).Expect("37ABC123"));
    // A letter indicator is passed as its ASCII code plus 100, here 197 for 'a', and reads back as
    // the letter.
    rows.push_back(Row("FNC1 second, letter", "XYZ").Fnc1(2, 'a' + 100).Expect("aXYZ"));
    rows.push_back(Row("file export", "THROUGH A FILE 0123456789").Through(Via::kFile).Level(2));
    rows.push_back(Row("file export, bytes", Bytes(300, 3)).Mode(1).Length().Through(Via::kFile));
    // Only the level is set, since the short call takes no mode or version.
    rows.push_back(
        Row("Encode2File", "https://example.com/a/b?c=1").Through(Via::kEncode2File).Level(1));
    rows.push_back(
        Row("Encode2File, long", std::string(1200, 'Q') + "1234567890").Through(Via::kEncode2File));
    return rows;
}

TEST(QrRoundTrip, ExportTable) {
    for (const Row& r : Rows()) Check(r);
}

}  // namespace
