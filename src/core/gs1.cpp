#include "core/gs1.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace qrsym {

namespace {

// ---- The AI table ----------------------------------------------------------

// How one part of an AI's data is checked beyond its characters.
enum class Check : unsigned char {
    kNone,
    kCheckDigit,  // the last digit is the mod-10 check digit of the others
    kDateDay0,    // YYMMDD; DD may be 00 (no day given)
    kDate,        // YYMMDD
    kDateTime,    // YYMMDDHHMM
    kDateHour,    // YYMMDDHH
    kMinSec,      // MM or MMSS (after kDateHour)
    kPiece,       // PPTT: piece PP of TT pieces, 01 <= PP <= TT
};

// A run of an AI's data: digits ('N'), the GS1 character set of 82 ('X') or
// of 39 ('Y'), from min to max characters in steps of `step` beyond min.
struct Part {
    char set;
    unsigned char min;
    unsigned char max;
    unsigned char step;
    Check check;
};

// An AI and its data: every part but the last has a fixed length. An 'n' as
// the AI's last character stands for the digits 0 to lastN (the decimal
// point position of amounts and measures, or a number of the family).
struct AiRule {
    char ai[5];
    char lastN;
    Part parts[2];
};

constexpr Part N(int length, Check check = Check::kNone) {
    return Part{'N', static_cast<unsigned char>(length), static_cast<unsigned char>(length), 1,
                check};
}
constexpr Part NUpTo(int max) {
    return Part{'N', 1, static_cast<unsigned char>(max), 1, Check::kNone};
}
constexpr Part XUpTo(int max) {
    return Part{'X', 1, static_cast<unsigned char>(max), 1, Check::kNone};
}
constexpr Part X(int length) {
    return Part{'X', static_cast<unsigned char>(length), static_cast<unsigned char>(length), 1,
                Check::kNone};
}
// An optional tail after a fixed part: 0 to max characters, in steps.
constexpr Part NTail(int max, int step = 1, Check check = Check::kNone) {
    return Part{'N', 0, static_cast<unsigned char>(max), static_cast<unsigned char>(step), check};
}
constexpr Part XTail(int max) {
    return Part{'X', 0, static_cast<unsigned char>(max), 1, Check::kNone};
}
constexpr Part kEnd{0, 0, 0, 1, Check::kNone};

// The AIs of the GS1 system that labels commonly carry, with
// the format of each (trade measures 31nn to 36nn follow in kMeasure).
constexpr AiRule kRules[] = {
    {"00", 0, {N(18, Check::kCheckDigit), kEnd}},        // SSCC
    {"01", 0, {N(14, Check::kCheckDigit), kEnd}},        // GTIN
    {"02", 0, {N(14, Check::kCheckDigit), kEnd}},        // GTIN of contained trade items
    {"10", 0, {XUpTo(20), kEnd}},                        // batch or lot number
    {"11", 0, {N(6, Check::kDateDay0), kEnd}},           // production date
    {"12", 0, {N(6, Check::kDateDay0), kEnd}},           // due date
    {"13", 0, {N(6, Check::kDateDay0), kEnd}},           // packaging date
    {"15", 0, {N(6, Check::kDateDay0), kEnd}},           // best before date
    {"16", 0, {N(6, Check::kDateDay0), kEnd}},           // sell by date
    {"17", 0, {N(6, Check::kDateDay0), kEnd}},           // expiration date
    {"20", 0, {N(2), kEnd}},                             // internal product variant
    {"21", 0, {XUpTo(20), kEnd}},                        // serial number
    {"22", 0, {XUpTo(20), kEnd}},                        // consumer product variant
    {"235", 0, {XUpTo(28), kEnd}},                       // third-party serial number
    {"240", 0, {XUpTo(30), kEnd}},                       // additional product identification
    {"241", 0, {XUpTo(30), kEnd}},                       // customer part number
    {"242", 0, {NUpTo(6), kEnd}},                        // made-to-order variation
    {"243", 0, {XUpTo(20), kEnd}},                       // packaging component number
    {"250", 0, {XUpTo(30), kEnd}},                       // secondary serial number
    {"251", 0, {XUpTo(30), kEnd}},                       // reference to source entity
    {"253", 0, {N(13, Check::kCheckDigit), XTail(17)}},  // GDTI
    {"254", 0, {XUpTo(20), kEnd}},                       // GLN extension component
    {"255", 0, {N(13, Check::kCheckDigit), NTail(12)}},  // GCN
    {"30", 0, {NUpTo(8), kEnd}},                         // variable count
    {"37", 0, {NUpTo(8), kEnd}},                         // count of trade items
    {"390n", '9', {NUpTo(15), kEnd}},                    // amount payable
    {"391n", '9', {N(3), NUpTo(15)}},                    // amount payable with currency
    {"392n", '9', {NUpTo(15), kEnd}},                    // amount payable, single area
    {"393n", '9', {N(3), NUpTo(15)}},                    // the same with currency
    {"394n", '3', {N(4), kEnd}},                         // percentage discount
    {"400", 0, {XUpTo(30), kEnd}},                       // customer's order number
    {"401", 0, {XUpTo(30), kEnd}},                       // GINC
    {"402", 0, {N(17, Check::kCheckDigit), kEnd}},       // GSIN
    {"403", 0, {XUpTo(30), kEnd}},                       // routing code
    {"410", 0, {N(13, Check::kCheckDigit), kEnd}},       // ship to GLN
    {"411", 0, {N(13, Check::kCheckDigit), kEnd}},       // bill to GLN
    {"412", 0, {N(13, Check::kCheckDigit), kEnd}},       // purchased from GLN
    {"413", 0, {N(13, Check::kCheckDigit), kEnd}},       // ship for GLN
    {"414", 0, {N(13, Check::kCheckDigit), kEnd}},       // GLN of a physical location
    {"415", 0, {N(13, Check::kCheckDigit), kEnd}},       // GLN of the invoicing party
    {"416", 0, {N(13, Check::kCheckDigit), kEnd}},       // GLN of the production place
    {"417", 0, {N(13, Check::kCheckDigit), kEnd}},       // party GLN
    {"420", 0, {XUpTo(20), kEnd}},                       // ship to postal code
    {"421", 0, {N(3), XUpTo(9)}},                        // ship to postal code with country
    {"422", 0, {N(3), kEnd}},                            // country of origin
    {"423", 0, {N(3), NTail(12)}},                       // countries of initial processing
    {"424", 0, {N(3), kEnd}},                            // country of processing
    {"425", 0, {N(3), NTail(12)}},                       // countries of disassembly
    {"426", 0, {N(3), kEnd}},                            // country covering the full process
    {"427", 0, {XUpTo(3), kEnd}},                        // country subdivision of origin
    {"7001", 0, {N(13), kEnd}},                          // NATO stock number
    {"7002", 0, {XUpTo(30), kEnd}},                      // carcass classification
    {"7003", 0, {N(10, Check::kDateTime), kEnd}},        // expiration date and time
    {"7004", 0, {NUpTo(4), kEnd}},                       // active potency
    {"7005", 0, {XUpTo(12), kEnd}},                      // catch area
    {"7006", 0, {N(6, Check::kDate), kEnd}},             // first freeze date
    {"7007", 0, {N(6, Check::kDate), NTail(6, 6, Check::kDate)}},  // harvest date or dates
    {"7008", 0, {XUpTo(3), kEnd}},                                 // aquatic catch
    {"7009", 0, {XUpTo(10), kEnd}},                                // fishing gear type
    {"7010", 0, {XUpTo(2), kEnd}},                                 // production method
    {"7020", 0, {XUpTo(20), kEnd}},                                // refurbishment lot
    {"7021", 0, {XUpTo(20), kEnd}},                                // functional status
    {"7022", 0, {XUpTo(20), kEnd}},                                // revision status
    {"7023", 0, {XUpTo(30), kEnd}},                                // GIAI of an assembly
    {"703n", '9', {N(3), XUpTo(27)}},                              // processor with country
    {"710", 0, {XUpTo(20), kEnd}},                                 // 710 to 714: national
    {"711", 0, {XUpTo(20), kEnd}},                                 // healthcare reimbursement
    {"712", 0, {XUpTo(20), kEnd}},                                 // numbers
    {"713", 0, {XUpTo(20), kEnd}},
    {"714", 0, {XUpTo(20), kEnd}},
    {"723n", '9', {X(2), XUpTo(28)}},                                    // certification reference
    {"8001", 0, {N(14), kEnd}},                                          // roll products
    {"8002", 0, {XUpTo(20), kEnd}},                                      // mobile phone identifier
    {"8003", 0, {N(14, Check::kCheckDigit), XTail(16)}},                 // GRAI
    {"8004", 0, {XUpTo(30), kEnd}},                                      // GIAI
    {"8005", 0, {N(6), kEnd}},                                           // price per unit
    {"8006", 0, {N(14, Check::kCheckDigit), N(4, Check::kPiece)}},       // ITIP
    {"8007", 0, {XUpTo(34), kEnd}},                                      // IBAN
    {"8008", 0, {N(8, Check::kDateHour), NTail(4, 2, Check::kMinSec)}},  // production time
    {"8010", 0, {Part{'Y', 1, 30, 1, Check::kNone}, kEnd}},              // component part id
    {"8011", 0, {NUpTo(12), kEnd}},                                      // its serial number
    {"8012", 0, {XUpTo(20), kEnd}},                                      // software version
    {"8017", 0, {N(18, Check::kCheckDigit), kEnd}},                      // GSRN of a provider
    {"8018", 0, {N(18, Check::kCheckDigit), kEnd}},                      // GSRN of a recipient
    {"8019", 0, {NUpTo(10), kEnd}},                                 // service relation instance
    {"8020", 0, {XUpTo(25), kEnd}},                                 // payment slip reference
    {"8026", 0, {N(14, Check::kCheckDigit), N(4, Check::kPiece)}},  // ITIP content
    {"8110", 0, {XUpTo(70), kEnd}},                                 // coupon code
    {"8111", 0, {N(4), kEnd}},                                      // loyalty points
    {"8112", 0, {XUpTo(70), kEnd}},                                 // paperless coupon code
    {"8200", 0, {XUpTo(70), kEnd}},                                 // extended packaging URL
    {"90", 0, {XUpTo(30), kEnd}},                                   // agreed between partners
    {"91", 0, {XUpTo(90), kEnd}},                                   // 91 to 99: company internal
    {"92", 0, {XUpTo(90), kEnd}},
    {"93", 0, {XUpTo(90), kEnd}},
    {"94", 0, {XUpTo(90), kEnd}},
    {"95", 0, {XUpTo(90), kEnd}},
    {"96", 0, {XUpTo(90), kEnd}},
    {"97", 0, {XUpTo(90), kEnd}},
    {"98", 0, {XUpTo(90), kEnd}},
    {"99", 0, {XUpTo(90), kEnd}},
};

// Trade measures 31nn to 36nn: six digits, the AI's last digit placing the
// decimal point (0 to 5). The third digit goes up to kMeasureLast[second - 1]
// (310n..316n, 320n..329n, 330n..337n, 340n..349n, 350n..357n, 360n..369n).
constexpr AiRule kMeasure = {"3nnn", '5', {N(6), kEnd}};
constexpr char kMeasureLast[] = {'6', '9', '7', '9', '7', '9'};

// The lengths of AI and data together that every element whose AI begins
// with these two digits has, known to every reader: such an element needs no
// GS after it. (GS1's table of predefined lengths.)
struct PredefinedLength {
    char prefix[3];
    unsigned char length;
};
constexpr PredefinedLength kPredefined[] = {
    {"00", 20}, {"01", 16}, {"02", 16}, {"03", 16}, {"04", 18}, {"11", 8},  {"12", 8}, {"13", 8},
    {"14", 8},  {"15", 8},  {"16", 8},  {"17", 8},  {"18", 8},  {"19", 8},  {"20", 4}, {"31", 10},
    {"32", 10}, {"33", 10}, {"34", 10}, {"35", 10}, {"36", 10}, {"41", 16},
};

// The predefined length of elements by the AI's first two digits; 0 for none.
struct PredefinedIndex {
    unsigned char length[100];
};
constexpr PredefinedIndex MakePredefinedIndex() {
    PredefinedIndex index{};
    for (const PredefinedLength& p : kPredefined)
        index.length[(p.prefix[0] - '0') * 10 + (p.prefix[1] - '0')] = p.length;
    return index;
}
constexpr PredefinedIndex kPredefinedIndex = MakePredefinedIndex();

// The predefined length of elements whose AI begins with the digits a, b.
constexpr int PredefinedLengthOf(unsigned char a, unsigned char b) {
    return kPredefinedIndex.length[(a - '0') * 10 + (b - '0')];
}

constexpr int AiLength(const AiRule& r) {
    int n = 0;
    while (n < 4 && r.ai[n] != '\0') ++n;
    return n;
}

// Every AI of the table whose first two digits have a predefined length has
// data of exactly the rest of it, so the table and the separator rule agree;
// every part but the last is of fixed length.
constexpr bool RuleConsistent(const AiRule& r) {
    if (r.parts[0].set == 0 || (r.parts[1].set != 0 && r.parts[0].min != r.parts[0].max))
        return false;
    int least = 0, most = 0;
    for (const Part& p : r.parts) {
        least += p.min;
        most += p.max;
    }
    const int predefined = PredefinedLengthOf(static_cast<unsigned char>(r.ai[0]),
                                              static_cast<unsigned char>(r.ai[1]));
    return predefined == 0 || (least == most && AiLength(r) + least == predefined);
}

constexpr bool TableConsistent() {
    for (const AiRule& r : kRules)
        if (!RuleConsistent(r)) return false;
    return RuleConsistent(AiRule{"3100", '5', {N(6), kEnd}});
}
static_assert(TableConsistent(), "the AI table disagrees with the predefined lengths");

constexpr int kRuleCount = static_cast<int>(sizeof kRules / sizeof kRules[0]);

constexpr int PrefixOf(const AiRule& r) {
    return (r.ai[0] - '0') * 10 + (r.ai[1] - '0');
}

// The table is in order of its AIs' first two digits, so that the rules of
// one prefix are found by an index.
constexpr bool TableInPrefixOrder() {
    for (int k = 1; k < kRuleCount; ++k)
        if (PrefixOf(kRules[k - 1]) > PrefixOf(kRules[k])) return false;
    return true;
}
static_assert(TableInPrefixOrder(), "the AI table is out of order");

// kRuleIndex.first[p] .. first[p + 1] - 1: the rules whose AI begins with p.
struct RuleIndex {
    unsigned char first[101];
};
constexpr RuleIndex MakeRuleIndex() {
    RuleIndex index{};
    int k = 0;
    for (int p = 0; p <= 100; ++p) {
        while (k < kRuleCount && PrefixOf(kRules[k]) < p) ++k;
        index.first[p] = static_cast<unsigned char>(k);
    }
    return index;
}
constexpr RuleIndex kRuleIndex = MakeRuleIndex();
static_assert(kRuleCount < 256, "the index holds rule numbers in bytes");

// The rule of an AI (2 to 4 digits), or null. *family is set when the AI
// belongs to a family of the table but its last digit is beyond the family's.
const AiRule* FindRule(const unsigned char* ai, size_t n, const AiRule** family) {
    *family = nullptr;
    const int prefix = (ai[0] - '0') * 10 + (ai[1] - '0');
    for (int k = kRuleIndex.first[prefix]; k < kRuleIndex.first[prefix + 1]; ++k) {
        const AiRule& r = kRules[k];
        if (static_cast<size_t>(AiLength(r)) != n) continue;
        bool same = true;
        for (size_t i = 0; i + 1 < n && same; ++i) same = r.ai[i] == static_cast<char>(ai[i]);
        if (!same) continue;
        const char last = static_cast<char>(ai[n - 1]);
        if (r.ai[n - 1] == 'n') {
            if (last <= r.lastN) return &r;
            *family = &r;
            return nullptr;
        }
        if (r.ai[n - 1] == last) return &r;
    }
    if (n == 4 && ai[0] == '3' && ai[1] >= '1' && ai[1] <= '6' &&
        ai[2] <= kMeasureLast[ai[1] - '1']) {
        if (ai[3] <= kMeasure.lastN) return &kMeasure;
        *family = &kMeasure;
    }
    return nullptr;
}

// ---- Messages --------------------------------------------------------------

#if defined(__GNUC__)
#define QRSYM_PRINTF_LIKE __attribute__((format(printf, 2, 3)))
#else
#define QRSYM_PRINTF_LIKE
#endif

// Counts go out as unsigned long long: every C library the builds use
// knows %llu.
unsigned long long Count(size_t n) {
    return n;
}

// A sentence built in the caller's buffer; anything beyond its room is cut.
struct Text {
    char* buffer;
    size_t room;
    size_t used;

    void Add(const char* format, ...) QRSYM_PRINTF_LIKE {
        if (used + 1 >= room) return;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer + used, room - used, format, args);
        va_end(args);
        if (n > 0)
            used = used + static_cast<size_t>(n) < room ? used + static_cast<size_t>(n) : room - 1;
    }
    // Bytes of the input as they are.
    void AddBytes(const unsigned char* bytes, size_t n) {
        for (size_t i = 0; i < n && used + 1 < room; ++i)
            buffer[used++] = static_cast<char>(bytes[i]);
        buffer[used] = '\0';
    }
    // A character of the data: 'c' when printable ASCII, else 0xNN.
    void AddCharacter(unsigned char c) {
        if (c >= 0x20 && c < 0x7F)
            Add("'%c'", c);
        else
            Add("0x%02X", c);
    }
    void AddCount(size_t n) { Add("%llu character%s", Count(n), n == 1 ? "" : "s"); }
};

// "AI (01): " before a reason about an element.
void BeginAbout(Text* t, const unsigned char* ai, size_t n) {
    t->Add("AI (");
    t->AddBytes(ai, n);
    t->Add("): ");
}

// ---- Checks ----------------------------------------------------------------

int TwoDigits(const unsigned char* d) {
    return (d[0] - '0') * 10 + (d[1] - '0');
}

// YYMMDD; day 00 only where allowed.
bool CheckDate(const unsigned char* d, bool dayZero, Text* why) {
    const int month = TwoDigits(d + 2);
    const int day = TwoDigits(d + 4);
    if (month < 1 || month > 12) {
        why->Add("month %c%c is not 01 to 12", d[2], d[3]);
        return false;
    }
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Two-digit years: 00 (2000) is a leap year, as every fourth one here.
    const int days = month == 2 && TwoDigits(d) % 4 != 0 ? 28 : kDays[month - 1];
    if (day > days || (day == 0 && !dayZero)) {
        why->Add("day %c%c is not in month %c%c (%s to %d)", d[4], d[5], d[2], d[3],
                 dayZero ? "00" : "01", days);
        return false;
    }
    return true;
}

bool CheckClock(const unsigned char* d, const char* unit, int most, Text* why) {
    if (TwoDigits(d) <= most) return true;
    why->Add("%s %c%c is not 00 to %d", unit, d[0], d[1], most);
    return false;
}

bool CheckPiece(const unsigned char* d, Text* why) {
    const int piece = TwoDigits(d);
    const int total = TwoDigits(d + 2);
    if (total == 0) {
        why->Add("total count 00 is not 01 to 99");
        return false;
    }
    if (piece == 0 || piece > total) {
        why->Add("piece number %c%c is not 01 to %c%c", d[0], d[1], d[2], d[3]);
        return false;
    }
    return true;
}

char Mod10CheckDigit(const unsigned char* digits, size_t n) {
    int sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const int weight = (n - i) % 2 == 1 ? 3 : 1;  // 3 on the digit next to the check digit
        sum += (digits[i] - '0') * weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool InCharacterSet82(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return c != 0 && std::strchr("!\"%&'()*+,-./:;<=>?_", c) != nullptr;
}

bool InCharacterSet39(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '#' || c == '-' || c == '/';
}

// The part's own check, on its n characters (all of the part's set).
bool CheckPart(const Part& p, const unsigned char* d, size_t n, Text* why) {
    switch (p.check) {
        case Check::kCheckDigit: {
            const char expected = Mod10CheckDigit(d, n - 1);
            if (static_cast<char>(d[n - 1]) == expected) return true;
            why->Add("check digit %c is wrong: ", d[n - 1]);
            why->AddBytes(d, n - 1);
            why->Add(" needs %c", expected);
            return false;
        }
        case Check::kDateDay0:
            return CheckDate(d, true, why);
        case Check::kDate:
            return n == 0 || CheckDate(d, false, why);
        case Check::kDateTime:
            return CheckDate(d, false, why) && CheckClock(d + 6, "hour", 23, why) &&
                   CheckClock(d + 8, "minute", 59, why);
        case Check::kDateHour:
            return CheckDate(d, false, why) && CheckClock(d + 6, "hour", 23, why);
        case Check::kMinSec:
            return (n < 2 || CheckClock(d, "minute", 59, why)) &&
                   (n < 4 || CheckClock(d + 2, "second", 59, why));
        case Check::kPiece:
            return CheckPiece(d, why);
        case Check::kNone:
            return true;
    }
    return true;
}

// Checks data against a rule; on failure *why says what is wrong.
bool CheckData(const AiRule& rule, const unsigned char* data, size_t size, Text* why) {
    size_t least = 0, most = 0;
    const Part* last = &rule.parts[0];
    for (const Part& p : rule.parts) {
        if (p.set == 0) break;
        least += p.min;
        most += p.max;
        last = &p;
    }
    if (size < least || size > most || (size - least) % last->step != 0) {
        why->AddCount(size);
        why->Add(" given, ");
        if (least == most) {
            why->Add("%llu", Count(least));
        } else if (last->step == 1) {
            why->Add("%llu to %llu", Count(least), Count(most));
        } else {
            for (size_t k = least; k <= most; k += last->step)
                why->Add("%llu%s", Count(k),
                         k == most                ? ""
                         : k + last->step == most ? " or "
                                                  : ", ");
        }
        why->Add(" wanted");
        return false;
    }
    size_t at = 0;
    for (const Part& p : rule.parts) {
        if (p.set == 0) break;
        const size_t n = &p == last ? size - at : p.max;
        for (size_t i = at; i < at + n; ++i) {
            const unsigned char c = data[i];
            const bool ok = p.set == 'N'   ? c >= '0' && c <= '9'
                            : p.set == 'X' ? InCharacterSet82(c)
                                           : InCharacterSet39(c);
            if (ok) continue;
            why->Add("character %llu ", Count(i + 1));
            why->AddCharacter(c);
            why->Add("%s", p.set == 'N'   ? " is not a digit"
                           : p.set == 'X' ? " is not in the GS1 character set"
                                          : " is not one of 0-9, A-Z, # - /");
            return false;
        }
        if (!CheckPart(p, data + at, n, why)) return false;
        at += n;
    }
    return true;
}

// What every element must be whatever is checked: no GS inside its data, and
// the predefined length where its AI's first two digits have one.
bool CheckStructure(const unsigned char* ai, size_t aiLength, const unsigned char* data,
                    size_t size, Text* why) {
    const void* gs = std::memchr(data, kGs1Separator, size);
    if (gs != nullptr) {
        why->Add("character %llu 0x1D is the separator GS, not data",
                 Count(static_cast<size_t>(static_cast<const unsigned char*>(gs) - data) + 1));
        return false;
    }
    const int predefined = PredefinedLengthOf(ai[0], ai[1]);
    if (predefined == 0 || aiLength + size == static_cast<size_t>(predefined)) return true;
    why->AddCount(size);
    why->Add(" given, %d wanted (an AI beginning with %c%c has a predefined length)",
             predefined - static_cast<int>(aiLength), ai[0], ai[1]);
    return false;
}

}  // namespace

bool Gs1ElementString(const unsigned char* in, size_t length, Gs1Form form, bool check,
                      Gs1WarningFn warning, void* warningContext, unsigned char* out,
                      size_t* outLength, char* message, size_t room) {
    const bool brackets = form == Gs1Form::kBrackets;
    const unsigned char open = brackets ? '[' : '(';
    const unsigned char close = brackets ? ']' : ')';
    const char* markName = brackets ? "bracket" : "parenthesis";
    Text why{message, room, 0};
    message[0] = '\0';
    *outLength = 0;
    if (length == 0 || in[0] != open) {
        why.Add(brackets ? "it must begin with an AI in brackets, as in [01]"
                         : "it must begin with an AI in parentheses, as in (01)");
        return false;
    }
    size_t n = 0;
    size_t at = 0;
    bool separatorDue = false;
    while (at < length) {
        // in[at] is an opening mark.
        const unsigned char* ai = in + at + 1;
        const void* found = std::memchr(ai, close, length - at - 1);
        if (found == nullptr) {
            why.Add("the %s opened at character %llu is not closed", markName, Count(at + 1));
            return false;
        }
        const size_t end = static_cast<size_t>(static_cast<const unsigned char*>(found) - in);
        const size_t aiLength = end - at - 1;
        bool digits = aiLength >= 2 && aiLength <= 4;
        for (size_t i = 0; i < aiLength && digits; ++i) digits = ai[i] >= '0' && ai[i] <= '9';
        if (!digits) {
            // Quote a long non-AI only in part.
            why.Add("%c", open);
            why.AddBytes(ai, aiLength > 16 ? 16 : aiLength);
            why.Add("%s%c is not an AI: an AI is 2 to 4 digits", aiLength > 16 ? "..." : "", close);
            return false;
        }
        size_t next = end + 1;
        while (next < length && in[next] != open && in[next] != close) ++next;
        if (next < length && in[next] == close) {
            BeginAbout(&why, ai, aiLength);
            why.Add("character %llu '%c' has no opening %s", Count(next - end), close, markName);
            return false;
        }
        const unsigned char* data = in + end + 1;
        const size_t size = next - end - 1;
        if (size == 0) {
            why.Add("AI (");
            why.AddBytes(ai, aiLength);
            why.Add(") has no data");
            return false;
        }
        const AiRule* family = nullptr;
        const AiRule* rule = check ? FindRule(ai, aiLength, &family) : nullptr;
        char reasonText[160];
        reasonText[0] = '\0';
        Text reason{reasonText, sizeof reasonText, 0};
        bool ok;
        if (family != nullptr) {
            reason.Add("decimal point position %c is not 0 to %c", ai[aiLength - 1], family->lastN);
            ok = false;
        } else if (rule != nullptr) {
            ok = CheckData(*rule, data, size, &reason);
        } else {
            ok = CheckStructure(ai, aiLength, data, size, &reason);
        }
        if (!ok) {
            BeginAbout(&why, ai, aiLength);
            why.Add("%s", reasonText);
            return false;
        }
        if (check && rule == nullptr && warning != nullptr) {
            char sentence[64];
            Text w{sentence, sizeof sentence, 0};
            w.Add("AI (");
            w.AddBytes(ai, aiLength);
            w.Add(") is not one the program knows: its data is not checked");
            warning(warningContext, sentence);
        }
        if (separatorDue) out[n++] = kGs1Separator;
        std::memcpy(out + n, ai, aiLength);
        n += aiLength;
        std::memcpy(out + n, data, size);
        n += size;
        separatorDue = PredefinedLengthOf(ai[0], ai[1]) == 0;
        at = next;
    }
    *outLength = n;
    return true;
}

}  // namespace qrsym
