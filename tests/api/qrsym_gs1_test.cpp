// GS1 input through the qrsym API: symbols that readers give back as GS1
// element strings, the options it refuses, its errors and warnings, and the
// segmentation and capacity rules it follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "support/api_symbols.h"
#include "support/rmqr_reader.h"
#include "support/symbol_images.h"

namespace {

using qrsym_test::SymbolPtr;

// GS closes an element of variable length when another element follows. It is kept as a separate
// string because a hex escape takes in the hex digits after it: in "\x1D21X1" the 21 would become
// part of the escape.
const std::string kGs = "\x1D";

// Starts from the library's defaults, so a test states just the options it is about.
qrsym_options Gs1Options(int kind = QRSYM_KIND_QR, int form = QRSYM_GS1_BRACKETS) {
    qrsym_options o;
    qrsym_options_init(&o);
    o.kind = kind;
    o.gs1 = form;
    return o;
}

// Resets the details first, so one struct can serve several calls without keeping an earlier
// message. The return code is stored in d->code after the call, and a failed call gives a null
// SymbolPtr, which the tests check as false.
SymbolPtr EncodeDetailed(const qrsym_options& o, const std::string& data, qrsym_error_details* d) {
    qrsym_error_details_init(d);
    qrsym_symbol* s = nullptr;
    d->code = qrsym_encode_detailed(&o, data.data(), data.size(), &s, d);
    return SymbolPtr(s);
}

struct ReadCase {
    const char* name;
    int kind;
    int form;
    std::string data;
    std::string elements;
};

TEST(QrsymGs1, SymbolsReadBackAsTheirElementString) {
    const std::string label = "[01]09501101020917[17]260508[10]AB-123[21]X1";
    const std::string labelParens = "(01)09501101020917(17)260508(10)AB-123(21)X1";
    // 01 with its 14 digits and 17 with its 6 have predefined lengths, so they run on without a
    // separator. The lot after 10 does not, so a GS stands before 21; the last element gets none.
    const std::string elements = "01095011010209171726050810AB-123" + kGs + "21X1";
    // In the case with digits after a GS, 3103 has a predefined length, so 400 follows 000123
    // directly and the only GS is the one after ABC123.
    const ReadCase cases[] = {
        {"QR Code, brackets", QRSYM_KIND_QR, QRSYM_GS1_BRACKETS, label, elements},
        {"QR Code, parentheses", QRSYM_KIND_QR, QRSYM_GS1_PARENTHESES, labelParens, elements},
        {"QR Code, digits after a GS", QRSYM_KIND_QR, QRSYM_GS1_BRACKETS,
         "[10]ABC123[3103]000123[400]12345678901234567890",
         "10ABC123" + kGs + "3103000123" + "40012345678901234567890"},
        {"rMQR, brackets", QRSYM_KIND_RMQR, QRSYM_GS1_BRACKETS, label, elements},
        {"rMQR, parentheses", QRSYM_KIND_RMQR, QRSYM_GS1_PARENTHESES, labelParens, elements},
    };
    // The rMQR symbols are collected here and read in one batch after the loop. rmqrCases[k] is
    // the case of rmqr[k]; the pointers point into cases, so the loop must go by reference, not by
    // copy.
    std::vector<qrsym_test::RmqrInput> rmqr;
    std::vector<const ReadCase*> rmqrCases;
    for (const ReadCase& c : cases) {
        qrsym_error_details d;
        SymbolPtr s = EncodeDetailed(Gs1Options(c.kind, c.form), c.data, &d);
        ASSERT_TRUE(s) << c.name << ": " << d.message;
        if (c.kind == QRSYM_KIND_RMQR) {
            rmqr.push_back({qrsym_test::SymbolRows(s.get()), ""});
            rmqrCases.push_back(&c);
            continue;
        }
        const qrsym_test::Decoded read =
            qrsym_test::DecodeZxing(qrsym_test::SymbolToImage(s.get()));
        ASSERT_TRUE(read.ok) << c.name;
        // The bytes alone would not prove GS1: a plain symbol holding the same characters and GS
        // could read back equal. The symbology identifier tells the two apart.
        EXPECT_EQ(read.symbologyId, "]Q3") << c.name << ": FNC1 in first position";
        EXPECT_EQ(read.bytes, c.elements) << c.name;
    }
    const std::vector<qrsym_test::RmqrRead> reads = qrsym_test::DecodeZxingWasmRmqr(rmqr);
    // The loop below indexes rmqrCases by the position in reads, so unequal sizes have to stop the
    // test here.
    ASSERT_EQ(reads.size(), rmqrCases.size());
    for (size_t k = 0; k < reads.size(); ++k) {
        EXPECT_TRUE(reads[k].ok) << rmqrCases[k]->name << ": " << reads[k].reason;
        EXPECT_EQ(reads[k].symbologyId, "]Q3") << rmqrCases[k]->name;
        EXPECT_EQ(reads[k].contentType, "GS1") << rmqrCases[k]->name;
        EXPECT_EQ(reads[k].bytes, rmqrCases[k]->elements) << rmqrCases[k]->name;
    }
}

// A Structured Append sequence of GS1 data joins back to the element string.
TEST(QrsymGs1, ASequenceJoinsToTheElementString) {
    // Each round adds a lot of 3 + 1 + 16 = 20 characters and a date. As elements that is 2 + 20 +
    // 1 + 2 + 6 = 31 characters, 186 for the six rounds. Round 0 has the date 260500, whose day 00
    // has to pass the checks.
    std::string data, elements;
    for (int i = 0; i < 6; ++i) {
        data += "[10]LOT" + std::to_string(i) + "ABCDEFGHIJKLMNOP[17]26050" + std::to_string(i);
        // 17 has a predefined length: no GS after it.
        elements +=
            "10LOT" + std::to_string(i) + "ABCDEFGHIJKLMNOP" + kGs + "1726050" + std::to_string(i);
    }
    qrsym_options o = Gs1Options();
    // A small version, so that the 186 characters have to be split over several symbols.
    o.version = 2;
    // Structured Append joins at most 16 symbols.
    qrsym_symbol* out[16];
    int count = 0;
    qrsym_error_details d;
    qrsym_error_details_init(&d);
    ASSERT_EQ(qrsym_encode_sequence(&o, data.data(), data.size(), 0, out, &count, &d), QRSYM_OK)
        << d.message;
    ASSERT_GE(count, 2);
    std::vector<qrsym_test::GrayImage> images;
    for (int k = 0; k < count; ++k) {
        images.push_back(qrsym_test::SymbolToImage(out[k]));
        // FNC1 has to be in each symbol of the sequence, not just the first. EXPECT lets the loop
        // go on after a failure, so the remaining symbols are still freed.
        EXPECT_EQ(qrsym_test::DecodeZxing(images.back()).symbologyId, "]Q3") << k;
        // These are raw pointers with no SymbolPtr to own them, so each is freed once its image is
        // taken.
        qrsym_symbol_free(out[k]);
    }
    const qrsym_test::Decoded joined = qrsym_test::DecodeZxingSequence(images);
    ASSERT_TRUE(joined.ok);
    EXPECT_EQ(joined.bytes, elements);

    // A failed check refuses the sequence the same way.
    const std::string wrong = "[01]09501101020918";
    // From the right, the digits of 0950110102091 are weighted 3, 1, 3 and so on, and add up to
    // 43. The next multiple of ten is 50, so the check digit is 7 and not 8.
    EXPECT_EQ(qrsym_encode_sequence(&o, wrong.data(), wrong.size(), 0, out, &count, &d),
              QRSYM_ERR_GS1);
    // count still held the number of symbols from the first call, so this shows that a refused
    // call sets it back to 0.
    EXPECT_EQ(count, 0);
    EXPECT_STREQ(d.message, "AI (01): check digit 8 is wrong: 0950110102091 needs 7");
}

struct OptionCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*set)(qrsym_options*);
    int code;
    int field;
    const char* message;
};

TEST(QrsymGs1, OptionsItCannotGoWith) {
    // Micro QR is a known kind that cannot do this, hence UNSUPPORTED; the other cases are OPTION
    // errors. The unknown kind is reported against the kind field even though gs1 is set too.
    const OptionCase cases[] = {
        {"Micro QR", [](qrsym_options* o) { o->kind = QRSYM_KIND_MICRO; }, QRSYM_ERR_UNSUPPORTED,
         QRSYM_FIELD_GS1, "Micro QR cannot carry GS1 data"},
        {"an explicit FNC1", [](qrsym_options* o) { o->fnc1 = QRSYM_FNC1_FIRST; }, QRSYM_ERR_OPTION,
         QRSYM_FIELD_GS1, "GS1 data is written with FNC1 in first position: leave fnc1 at none"},
        {"FNC1 second", [](qrsym_options* o) { o->fnc1 = QRSYM_FNC1_SECOND; }, QRSYM_ERR_OPTION,
         QRSYM_FIELD_GS1, "GS1 data is written with FNC1 in first position: leave fnc1 at none"},
        {"a fixed mode", [](qrsym_options* o) { o->mode = QRSYM_MODE_NUMERIC; }, QRSYM_ERR_OPTION,
         QRSYM_FIELD_GS1, "GS1 data takes the modes its data needs: leave mode automatic"},
        {"an ECI designator", [](qrsym_options* o) { o->eci = 26; }, QRSYM_ERR_OPTION,
         QRSYM_FIELD_GS1, "GS1 data carries no ECI designator"},
        {"tilde escapes", [](qrsym_options* o) { o->tilde = 1; }, QRSYM_ERR_OPTION, QRSYM_FIELD_GS1,
         "GS1 data takes no tilde escapes"},
        {"an unknown form", [](qrsym_options* o) { o->gs1 = 3; }, QRSYM_ERR_OPTION, QRSYM_FIELD_GS1,
         "the GS1 data option is out of its range"},
        {"an unknown kind", [](qrsym_options* o) { o->kind = 7; }, QRSYM_ERR_OPTION,
         QRSYM_FIELD_KIND, "the kind option is out of its range"},
    };
    for (const OptionCase& c : cases) {
        // Fresh options for each case and valid data, so the one setting changed by set is what
        // gets refused.
        qrsym_options o = Gs1Options();
        c.set(&o);
        qrsym_error_details d;
        SymbolPtr s = EncodeDetailed(o, "[01]09501101020917", &d);
        EXPECT_FALSE(s) << c.name;
        EXPECT_EQ(d.code, c.code) << c.name;
        EXPECT_EQ(d.field, c.field) << c.name;
        EXPECT_STREQ(d.message, c.message) << c.name;
    }
}

// A failed check is QRSYM_ERR_GS1 with the sentence; gs1_check 0 lets the
// element pass; a malformed input fails either way.
TEST(QrsymGs1, FailedChecksAreGs1Errors) {
    for (int kind : {QRSYM_KIND_QR, QRSYM_KIND_RMQR}) {
        qrsym_options o = Gs1Options(kind);
        qrsym_error_details d;
        // The value reads as date 240101, hour 25, minute 00, so the hour is what fails.
        EXPECT_FALSE(EncodeDetailed(o, "[7003]2401012500", &d)) << kind;
        EXPECT_EQ(d.code, QRSYM_ERR_GS1) << kind;
        EXPECT_EQ(d.field, QRSYM_FIELD_GS1) << kind;
        EXPECT_STREQ(d.message, "AI (7003): hour 25 is not 00 to 23") << kind;
        EXPECT_STREQ(qrsym_error_message(QRSYM_ERR_GS1),
                     "the GS1 data is malformed or fails a check");

        o.gs1_check = 0;
        SymbolPtr s = EncodeDetailed(o, "[7003]2401012500", &d);
        EXPECT_TRUE(s) << kind << ": " << d.message;
        // The same value without its opening bracket: turning the check off skips the rules for
        // values, not the parsing of the AIs.
        EXPECT_FALSE(EncodeDetailed(o, "7003]2401012500", &d)) << kind;
        EXPECT_EQ(d.code, QRSYM_ERR_GS1) << kind;
        EXPECT_STREQ(d.message, "it must begin with an AI in brackets, as in [01]") << kind;
    }
    qrsym_options o = Gs1Options();
    o.gs1_check = 0;
    qrsym_error_details d;
    SymbolPtr s = EncodeDetailed(o, "[01]09501101020918", &d);
    ASSERT_TRUE(s);
    // The wrong check digit 8 comes back as given; it is not quietly corrected to 7.
    EXPECT_EQ(qrsym_test::DecodeZxing(qrsym_test::SymbolToImage(s.get())).bytes,
              "0109501101020918");
}

TEST(QrsymGs1, WarningsReachTheCallbackWithItsContext) {
    std::vector<std::string> warnings;
    qrsym_options o = Gs1Options();
    // A lambda without captures converts to the C callback type, so the vector has to come in
    // through the context pointer.
    o.warning = [](void* context, const char* sentence) {
        static_cast<std::vector<std::string>*>(context)->push_back(sentence);
    };
    o.warning_context = &warnings;
    qrsym_error_details d;
    EXPECT_TRUE(EncodeDetailed(o, "[01]09501101020917[7240]x", &d)) << d.message;
    // The unknown AI 7240 is a warning and not an error, and the valid 01 before it adds none, so
    // exactly one sentence is expected.
    EXPECT_EQ(warnings, std::vector<std::string>{
                            "AI (7240) is not one the program knows: its data is not checked"});
    warnings.clear();
    o.gs1_check = 0;
    EXPECT_TRUE(EncodeDetailed(o, "[01]09501101020917[7240]x", &d));
    EXPECT_TRUE(warnings.empty()) << "unchecked data gives no warnings";
    o.gs1_check = 1;
    o.warning = nullptr;
    EXPECT_TRUE(EncodeDetailed(o, "[01]09501101020917[7240]x", &d)) << "no callback, no call";
}

// GS1 data always takes the shortest segmentation, whatever the option says:
// the classic rules would put every GS in a byte segment.
TEST(QrsymGs1, SegmentationIsAlwaysTheShortest) {
    const std::string data =
        "[21]ABCDEFGHIJ1234567890[10]KLMNOPQRST0987654321[240]UVWXYZ12345678901234";
    const std::string elements =
        "21ABCDEFGHIJ1234567890" + kGs + "10KLMNOPQRST0987654321" + kGs + "240UVWXYZ12345678901234";
    qrsym_options classic = Gs1Options();
    // With the mask fixed, a difference between the modules of the two symbols would come from
    // their segmentation.
    classic.mask = 0;
    qrsym_options optimal = classic;
    optimal.segmentation = QRSYM_SEGMENTATION_OPTIMAL;
    qrsym_error_details d;
    SymbolPtr a = EncodeDetailed(classic, data, &d);
    SymbolPtr b = EncodeDetailed(optimal, data, &d);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(qrsym_test::SymbolModules(a.get()), qrsym_test::SymbolModules(b.get()));
    EXPECT_EQ(qrsym_symbol_version(a.get()), 3);
    // The control: the same elements under an explicit FNC1, without gs1, follow the default
    // segmentation. Needing version 4 where GS1 data needs 3 shows that the choice matters for
    // this data; in an FNC1 symbol, alphanumeric mode can write a GS as %.
    qrsym_options raw;
    qrsym_options_init(&raw);
    raw.fnc1 = QRSYM_FNC1_FIRST;
    raw.mask = 0;
    SymbolPtr c = EncodeDetailed(raw, elements, &d);
    ASSERT_TRUE(c);
    EXPECT_EQ(qrsym_symbol_version(c.get()), 4) << "the element string segmented the classic way";
    EXPECT_EQ(qrsym_test::DecodeZxing(qrsym_test::SymbolToImage(a.get())).bytes, elements);
}

// What is encoded, and measured, is the element string: too-long details
// count it, and automatic ECI never adds a header to GS1 data.
TEST(QrsymGs1, DetailsCountTheElementString) {
    qrsym_options o = Gs1Options();
    o.version = 1;
    // Holds the symbol at version 1, so the data is refused instead of moving to a larger version.
    o.fixed_version = 1;
    const std::string data = "[91]" + std::string(60, 'A') + "[92]" + std::string(10, '7');
    qrsym_error_details d;
    EXPECT_FALSE(EncodeDetailed(o, data, &d));
    EXPECT_EQ(d.code, QRSYM_ERR_TOO_LONG);
    // That makes 75, while the bracketed input is 78 characters long: four brackets more and one
    // GS less.
    EXPECT_EQ(d.given, 2 + 60 + 1 + 2 + 10) << "AIs, data and one GS; no brackets";
    EXPECT_GT(d.capacity, 0);
    EXPECT_LT(d.capacity, d.given);

    qrsym_options utf8 = Gs1Options();
    utf8.gs1_check = 0;
    // Automatic ECI is accepted with GS1 data, unlike the explicit designator 26 refused above.
    // The data holds UTF-8 letters beyond ASCII, so an automatic header would have a reason to
    // appear.
    utf8.eci = QRSYM_ECI_AUTO;
    SymbolPtr s = EncodeDetailed(utf8, "[91]\xC3\xA9t\xC3\xA9", &d);
    ASSERT_TRUE(s) << d.message;
    for (int k = 0; k < qrsym_symbol_segment_count(s.get()); ++k) {
        qrsym_segment seg;
        ASSERT_EQ(qrsym_symbol_segment(s.get(), k, &seg), QRSYM_OK);
        EXPECT_NE(seg.mode, QRSYM_MODE_ECI) << k;
    }
}

}  // namespace
