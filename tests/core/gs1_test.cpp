// GS1 element data into element strings: what passes and what it becomes,
// each check's refusal and its sentence, the two forms, warnings.
#include "core/gs1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrsym {
namespace {

// The group separator, byte 0x1D, that ends a variable-length element when another follows. It is
// a std::string so that the expected values can be joined with +. Where a literal holds the byte
// directly, the string is split before a following B, since a hex escape would take that letter as
// one more digit.
const std::string kGs = "\x1D";

// What one conversion gave. Convert fills elements only on success and message only on refusal, so
// the other stays empty; warnings are collected in either case.
struct Outcome {
    bool ok = false;
    std::string elements;
    std::string message;
    std::vector<std::string> warnings;
};

// Converts with an output buffer of exactly the input's length, so that the
// sanitizer build sees any write beyond the promise.
Outcome Convert(const std::string& in, Gs1Form form = Gs1Form::kBrackets, bool check = true) {
    Outcome r;
    // The input's length is enough room because each element loses its two marks and gains at most
    // one GS. "[10]A[21]2" has 10 bytes and becomes 10A, GS, 212, which is 7.
    std::vector<unsigned char> out(in.size());
    // Left unset, since it is read only after a refusal, when the call must have written a
    // sentence ended by a zero. The longest sentence expected below has fewer than 100 characters,
    // so none is cut here.
    char message[200];
    // Starts far above any input's length here, so that a success which never sets the count fails
    // the length check below.
    size_t n = 99999;
    r.ok = Gs1ElementString(
        reinterpret_cast<const unsigned char*>(in.data()), in.size(), form, check,
        [](void* context, const char* sentence) {
            // The lambda captures nothing, which lets it pass as a plain function pointer; the
            // vector comes in through context instead. push_back makes a copy, so the sentence
            // need not outlive the callback.
            static_cast<std::vector<std::string>*>(context)->push_back(sentence);
        },
        &r.warnings, out.data(), &n, message, sizeof message);
    if (r.ok) {
        EXPECT_LE(n, in.size());
        r.elements.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
    } else {
        r.message = message;
    }
    return r;
}

// One accepted input, with the exact bytes it must become. The expected value is a std::string
// because it may hold GS bytes.
struct Valid {
    const char* name;
    std::string in;
    std::string elements;
    Gs1Form form;
    // False turns off the checks of an element's content, such as check digits and decimal point
    // positions. The AI syntax, the predefined lengths and the ban on GS in data still hold, as
    // the unchecked rows of the refusal test show.
    bool check;
};

// The rows fix where a GS goes: after an element that is not the last and whose AI has no
// predefined length. So [17]260508 runs straight into the next AI, while [400]PO-7 is followed by
// GS. A value of fixed size can need one too: [8003] with 15 characters gets a GS before [3103].
TEST(Gs1, ValidDataBecomesTheElementString) {
    const Gs1Form b = Gs1Form::kBrackets;
    const Gs1Form p = Gs1Form::kParentheses;
    const Valid cases[] = {
        {"predefined lengths need no GS", "[01]09501101020917[17]260508[10]AB-123",
         "01095011010209171726050810AB-123", b, true},
        {"a variable-length element inside is ended by GS, the last is not",
         "[10]AB-123[17]260508[21]X1[400]PO-7[410]9501101020917",
         "10AB-123" + kGs + "17260508" + "21X1" + kGs + "400PO-7" + kGs + "4109501101020917", b,
         true},
        {"parentheses as printed", "(01)09501101020917(17)260508(10)AB-123",
         "01095011010209171726050810AB-123", p, true},
        {"parentheses: brackets are data when unchecked", "(10)A[1]", "10A[1]", p, false},
        {"brackets: parentheses are data", "[10]A(1)[21]2", "10A(1)" + kGs + "212", b, true},
        {"day 00 where the AI allows it", "[17]260500", "17260500", b, true},
        {"29 February of a leap year", "[11]240229", "11240229", b, true},
        {"date and time", "[7003]2412312359", "70032412312359", b, true},
        {"production hour, minutes, seconds",
         "[8008]24010100[10]A[8008]2401012359[10]B[8008]240101235959",
         "800824010100" + kGs + "10A" + kGs + "80082401012359" + kGs + "10B" + kGs +
             "8008240101235959",
         b, true},
        {"one or two harvest dates", "[7007]240101[10]A[7007]240101240131",
         "7007240101" + kGs + "10A" + kGs + "7007240101240131", b, true},
        {"measures: decimal point 0 to 5", "[3100]000123[3695]000001[3375]123456",
         "31000001233695000001"
         "3375123456",
         b, true},
        {"amounts: decimal point 0 to 9, with currency", "[3929]12345[3912]97812345",
         "392912345" + kGs + "391297812345", b, true},
        {"composite AIs", "[8003]01234567890128X[3103]000123",
         "800301234567890128X" + kGs + "3103000123", b, true},
        {"piece of total", "[8006]095011010209170202", "8006095011010209170202", b, true},
        {"character set 39", "[8010]AB#-/12", "8010AB#-/12", b, true},
        {"unchecked: a wrong check digit and an undefined decimal point",
         "[01]09501101020918[3109]000123", "01095011010209183109000123", b, false},
    };
    for (const Valid& c : cases) {
        const Outcome r = Convert(c.in, c.form, c.check);
        // Fatal, because after a refusal the element string is empty and the comparisons below
        // would only repeat the failure.
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message;
        EXPECT_EQ(r.elements, c.elements) << c.name;
        // An AI missing from the program's table would still convert, to the same bytes, but with
        // a warning. For the checked rows this line is therefore what shows that the AI is known.
        EXPECT_TRUE(r.warnings.empty()) << c.name;
    }
}

// One refused input and its whole sentence. The text is compared in full, so a change of wording
// in the converter needs the same change here.
struct Refused {
    const char* name;
    std::string in;
    // Positions count from 1, but from two different origins. A character is counted within its
    // element's data, so the tilde in [21]AB~1 is character 3. An unclosed mark is counted over
    // the whole input: [01] and 14 digits take 18 characters, so the next bracket is character 19.
    std::string message;
    Gs1Form form;
    bool check;
};

// Some inputs break more than one rule, and the rows fix which sentence wins. A GS inside data is
// reported as outside the character set when checks are on, and as the separator only when they
// are off.
TEST(Gs1, EachCheckRefusesWithItsSentence) {
    const Gs1Form b = Gs1Form::kBrackets;
    const Gs1Form p = Gs1Form::kParentheses;
    // The check digit rows can be worked by hand: the digits of 0950110102091 are weighted 3, 1, 3
    // and so on from the left and add up to 43, so 7 is needed to reach 50. The day ranges depend
    // on the AI and the year: (15) allows day 00 and ends February 2025 at 28, while (7003) starts
    // at 01 and ends February 2024 at 29.
    const Refused cases[] = {
        // The program's sentences, kept word for word.
        {"check digit", "[01]09501101020918",
         "AI (01): check digit 8 is wrong: 0950110102091 needs 7", b, true},
        {"fixed length", "[02]0950110102091", "AI (02): 13 characters given, 14 wanted", b, true},
        {"variable length", "[10]" + std::string(21, 'A'),
         "AI (10): 21 characters given, 1 to 20 wanted", b, true},
        {"digits only", "[01]0950110102091x", "AI (01): character 14 'x' is not a digit", b, true},
        {"character set", "[21]AB~1", "AI (21): character 3 '~' is not in the GS1 character set", b,
         true},
        {"a byte beyond ASCII", "[21]A\xC3\xA9",
         "AI (21): character 2 0xC3 is not in the GS1 character set", b, true},
        {"month", "[17]261308", "AI (17): month 13 is not 01 to 12", b, true},
        {"day", "[15]250229", "AI (15): day 29 is not in month 02 (00 to 28)", b, true},
        {"no bracket", "0109501101020917", "it must begin with an AI in brackets, as in [01]", b,
         true},
        {"AI too short", "[1]23", "[1] is not an AI: an AI is 2 to 4 digits", b, true},
        {"a long non-AI is quoted in part", "[" + std::string(40, 'a') + "]x",
         "[aaaaaaaaaaaaaaaa...] is not an AI: an AI is 2 to 4 digits", b, true},
        {"not closed", "[01]09501101020917[10", "the bracket opened at character 19 is not closed",
         b, true},
        {"stray closing bracket", "[10]AB]C", "AI (10): character 3 ']' has no opening bracket", b,
         true},
        {"no data", "[10]AB[21]", "AI (21) has no data", b, true},
        // Times and dates of every AI that has them.
        {"hour 25", "[7003]2401012500", "AI (7003): hour 25 is not 00 to 23", b, true},
        {"minute 60", "[7003]2401012360", "AI (7003): minute 60 is not 00 to 59", b, true},
        {"no day 00 in a date with a time", "[7003]2401000000",
         "AI (7003): day 00 is not in month 01 (01 to 31)", b, true},
        {"30 February", "[7003]2402300000", "AI (7003): day 30 is not in month 02 (01 to 29)", b,
         true},
        {"first freeze date", "[7006]240431", "AI (7006): day 31 is not in month 04 (01 to 30)", b,
         true},
        {"second harvest date", "[7007]240101241301", "AI (7007): month 13 is not 01 to 12", b,
         true},
        {"half a harvest date", "[7007]240101240", "AI (7007): 9 characters given, 6 or 12 wanted",
         b, true},
        {"production hour", "[8008]24010124", "AI (8008): hour 24 is not 00 to 23", b, true},
        {"production minutes", "[8008]2401012360", "AI (8008): minute 60 is not 00 to 59", b, true},
        {"production seconds", "[8008]240101235960", "AI (8008): second 60 is not 00 to 59", b,
         true},
        {"production time of odd length", "[8008]240101235",
         "AI (8008): 9 characters given, 8, 10 or 12 wanted", b, true},
        // Decimal point digits.
        {"310n stops at 5", "[3109]000123", "AI (3109): decimal point position 9 is not 0 to 5", b,
         true},
        {"369n stops at 5", "[3696]000123", "AI (3696): decimal point position 6 is not 0 to 5", b,
         true},
        {"394n stops at 3", "[3944]0010", "AI (3944): decimal point position 4 is not 0 to 3", b,
         true},
        // Other value formats.
        {"piece beyond the total", "[8006]095011010209170302",
         "AI (8006): piece number 03 is not 01 to 02", b, true},
        {"no pieces", "[8026]095011010209170100", "AI (8026): total count 00 is not 01 to 99", b,
         true},
        {"character set 39", "[8010]AB-c",
         "AI (8010): character 4 'c' is not one of 0-9, A-Z, # - /", b, true},
        // Always checked: what a reader needs to split the element string.
        {"predefined length, unchecked", "[01]123[10]A",
         "AI (01): 3 characters given, 14 wanted (an AI beginning with 01 has a predefined "
         "length)",
         b, false},
        {"predefined length of an AI outside the table", "[3170]123",
         "AI (3170): 3 characters given, 6 wanted (an AI beginning with 31 has a predefined "
         "length)",
         b, true},
        {"GS inside data, unchecked",
         "[10]A\x1D"
         "B",
         "AI (10): character 2 0x1D is the separator GS, not data", b, false},
        {"GS inside data, checked",
         "[10]A\x1D"
         "B",
         "AI (10): character 2 0x1D is not in the GS1 character set", b, true},
        {"unchecked syntax", "[01x]1", "[01x] is not an AI: an AI is 2 to 4 digits", b, false},
        // The parenthesis form has the same sentences in its own marks.
        {"parentheses: no opening", "[01]09501101020917",
         "it must begin with an AI in parentheses, as in (01)", p, true},
        {"parentheses: not an AI", "(1)23", "(1) is not an AI: an AI is 2 to 4 digits", p, true},
        {"parentheses: not closed", "(01)09501101020917(10",
         "the parenthesis opened at character 19 is not closed", p, true},
        {"parentheses: a parenthesis in data", "(10)AB)C",
         "AI (10): character 3 ')' has no opening parenthesis", p, true},
        {"parentheses: an AI in data is an AI", "(10)A(1)",
         "(1) is not an AI: an AI is 2 to 4 digits", p, true},
        {"parentheses: checked like brackets", "(01)09501101020918",
         "AI (01): check digit 8 is wrong: 0950110102091 needs 7", p, true},
        {"empty input", "", "it must begin with an AI in brackets, as in [01]", b, false},
    };
    for (const Refused& c : cases) {
        const Outcome r = Convert(c.in, c.form, c.check);
        // A wrongly accepted row prints what it became, and the test stops there because no
        // sentence exists to compare.
        ASSERT_FALSE(r.ok) << c.name << " gave " << r.elements;
        EXPECT_EQ(r.message, c.message) << c.name;
    }
}

// An AI outside the table passes unchecked with one warning per element when
// checks are on, and silently when they are off.
TEST(Gs1, AnAiOutsideTheTablePassesWithAWarning) {
    // Four elements, of which only [10] is in the table. [7240] comes twice to show that warnings
    // are given per element and not once per AI.
    const std::string in = "[7240]x[10]A3[7240]y[3955]12";
    const Outcome checked = Convert(in);
    ASSERT_TRUE(checked.ok) << checked.message;
    // An unknown AI has no predefined length here, so it is ended by GS like other variable data.
    // The 28 input bytes lose 8 marks and gain 3 separators, giving 23.
    EXPECT_EQ(checked.elements, "7240x" + kGs + "10A3" + kGs + "7240y" + kGs + "395512");
    // The vectors are compared whole, so the order of the elements and the repeated sentence both
    // matter.
    EXPECT_EQ(checked.warnings,
              (std::vector<std::string>{
                  "AI (7240) is not one the program knows: its data is not checked",
                  "AI (7240) is not one the program knows: its data is not checked",
                  "AI (3955) is not one the program knows: its data is not checked"}));
    const Outcome unchecked = Convert(in, Gs1Form::kBrackets, false);
    ASSERT_TRUE(unchecked.ok);
    // The switch may change the warnings but not the bytes written.
    EXPECT_EQ(unchecked.elements, checked.elements);
    EXPECT_TRUE(unchecked.warnings.empty());

    // No callback: the same result.
    std::vector<unsigned char> out(in.size());
    size_t n = 0;
    char message[8];
    // Checks are on, so the three warnings still arise and must be dropped without a call through
    // the null pointer. The small message buffer does not matter, as nothing is refused.
    EXPECT_TRUE(Gs1ElementString(reinterpret_cast<const unsigned char*>(in.data()), in.size(),
                                 Gs1Form::kBrackets, true, nullptr, nullptr, out.data(), &n,
                                 message, sizeof message));
    EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)),
              checked.elements);
}

// A short message buffer gets the start of the sentence, ended by a zero.
TEST(Gs1, MessagesAreCutToTheirRoom) {
    // A wrong check digit, chosen because its sentence has 54 characters: longer than each room
    // below can hold, so every round cuts it.
    const std::string in = "[01]09501101020918";
    std::vector<unsigned char> out(in.size());
    size_t n = 0;
    // Room includes the closing zero. Room 1 leaves an empty string, room 9 gives "AI (01):" and
    // room 40 gives the first 39 characters.
    for (size_t room : {1, 2, 9, 40}) {
        // Exactly room bytes on the heap, with no zero among them: the converter must write the
        // end itself, and a sanitizer build sees a write past it.
        std::vector<char> message(room, 'z');
        ASSERT_FALSE(Gs1ElementString(reinterpret_cast<const unsigned char*>(in.data()), in.size(),
                                      Gs1Form::kBrackets, true, nullptr, nullptr, out.data(), &n,
                                      message.data(), room));
        EXPECT_EQ(std::string(message.data()),
                  std::string("AI (01): check digit 8 is wrong: 0950110102091 needs 7")
                      .substr(0, room - 1))
            << room;
    }
}

}  // namespace
}  // namespace qrsym
