#include "gs1.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace qrsym_cli {

namespace {

// How one part of an AI's data is checked.
enum class Check : unsigned char {
    kNone,
    kCheckDigit,  // the last digit is the mod-10 check digit of the others
    kDate,        // YYMMDD; DD may be 00 (no day given)
};

// A run of characters in an AI's data: digits only ('N') or the GS1
// character set ('X'), from min to max long.
struct Part {
    char set;
    unsigned char min;
    unsigned char max;
    Check check;
};

// An AI and the parts of its data. Every part but the last has a fixed
// length. In the pattern, 'n' stands for any digit (the decimal-point
// position of measures and amounts).
struct AiRule {
    const char* pattern;
    Part parts[2];
};

constexpr Part N(int length, Check check = Check::kNone) {
    return Part{'N', static_cast<unsigned char>(length), static_cast<unsigned char>(length), check};
}
constexpr Part NUpTo(int max) {
    return Part{'N', 1, static_cast<unsigned char>(max), Check::kNone};
}
constexpr Part XUpTo(int max) {
    return Part{'X', 1, static_cast<unsigned char>(max), Check::kNone};
}
// An optional tail after a fixed part.
constexpr Part NTail(int max) {
    return Part{'N', 0, static_cast<unsigned char>(max), Check::kNone};
}
constexpr Part XTail(int max) {
    return Part{'X', 0, static_cast<unsigned char>(max), Check::kNone};
}
constexpr Part kEnd{0, 0, 0, Check::kNone};

// The AIs of the GS1 General Specifications that labels commonly carry.
const AiRule kRules[] = {
    {"00", {N(18, Check::kCheckDigit), kEnd}},         // SSCC
    {"01", {N(14, Check::kCheckDigit), kEnd}},         // GTIN
    {"02", {N(14, Check::kCheckDigit), kEnd}},         // GTIN of contained trade items
    {"10", {XUpTo(20), kEnd}},                         // batch or lot number
    {"11", {N(6, Check::kDate), kEnd}},                // production date
    {"12", {N(6, Check::kDate), kEnd}},                // due date
    {"13", {N(6, Check::kDate), kEnd}},                // packaging date
    {"15", {N(6, Check::kDate), kEnd}},                // best before date
    {"16", {N(6, Check::kDate), kEnd}},                // sell by date
    {"17", {N(6, Check::kDate), kEnd}},                // expiration date
    {"20", {N(2), kEnd}},                              // internal product variant
    {"21", {XUpTo(20), kEnd}},                         // serial number
    {"22", {XUpTo(20), kEnd}},                         // consumer product variant
    {"235", {XUpTo(28), kEnd}},                        // third-party serial number
    {"240", {XUpTo(30), kEnd}},                        // additional product identification
    {"241", {XUpTo(30), kEnd}},                        // customer part number
    {"242", {NUpTo(6), kEnd}},                         // made-to-order variation
    {"243", {XUpTo(20), kEnd}},                        // packaging component number
    {"250", {XUpTo(30), kEnd}},                        // secondary serial number
    {"251", {XUpTo(30), kEnd}},                        // reference to source entity
    {"253", {N(13, Check::kCheckDigit), XTail(17)}},   // GDTI
    {"254", {XUpTo(20), kEnd}},                        // GLN extension component
    {"255", {N(13, Check::kCheckDigit), NTail(12)}},   // GCN
    {"30", {NUpTo(8), kEnd}},                          // variable count
    {"37", {NUpTo(8), kEnd}},                          // count of trade items
    {"390n", {NUpTo(15), kEnd}},                       // amount payable
    {"391n", {N(3), NUpTo(15)}},                       // amount payable with currency
    {"392n", {NUpTo(15), kEnd}},                       // amount payable, single area
    {"393n", {N(3), NUpTo(15)}},                       // the same with currency
    {"394n", {N(4), kEnd}},                            // percentage discount
    {"400", {XUpTo(30), kEnd}},                        // customer's order number
    {"401", {XUpTo(30), kEnd}},                        // GINC
    {"402", {N(17, Check::kCheckDigit), kEnd}},        // GSIN
    {"403", {XUpTo(30), kEnd}},                        // routing code
    {"410", {N(13, Check::kCheckDigit), kEnd}},        // ship to GLN
    {"411", {N(13, Check::kCheckDigit), kEnd}},        // bill to GLN
    {"412", {N(13, Check::kCheckDigit), kEnd}},        // purchased from GLN
    {"413", {N(13, Check::kCheckDigit), kEnd}},        // ship for GLN
    {"414", {N(13, Check::kCheckDigit), kEnd}},        // GLN of a physical location
    {"415", {N(13, Check::kCheckDigit), kEnd}},        // GLN of the invoicing party
    {"416", {N(13, Check::kCheckDigit), kEnd}},        // GLN of the production place
    {"417", {N(13, Check::kCheckDigit), kEnd}},        // party GLN
    {"420", {XUpTo(20), kEnd}},                        // ship to postal code
    {"421", {N(3), XUpTo(9)}},                         // ship to postal code with country
    {"422", {N(3), kEnd}},                             // country of origin
    {"424", {N(3), kEnd}},                             // country of processing
    {"426", {N(3), kEnd}},                             // country covering the full process
    {"7001", {N(13), kEnd}},                           // NATO stock number
    {"7002", {XUpTo(30), kEnd}},                       // carcass classification
    {"7003", {N(10), kEnd}},                           // expiration date and time
    {"8001", {N(14), kEnd}},                           // roll products
    {"8002", {XUpTo(20), kEnd}},                       // mobile phone identifier
    {"8003", {N(14, Check::kCheckDigit), XTail(16)}},  // GRAI
    {"8004", {XUpTo(30), kEnd}},                       // GIAI
    {"8005", {N(6), kEnd}},                            // price per unit
    {"8006", {N(14, Check::kCheckDigit), N(4)}},       // ITIP
    {"8007", {XUpTo(34), kEnd}},                       // IBAN
    {"8017", {N(18, Check::kCheckDigit), kEnd}},       // GSRN of a provider
    {"8018", {N(18, Check::kCheckDigit), kEnd}},       // GSRN of a recipient
    {"8020", {XUpTo(25), kEnd}},                       // payment slip reference
    {"8200", {XUpTo(70), kEnd}},                       // extended packaging URL
    {"90", {XUpTo(30), kEnd}},                         // agreed between partners
    {"91", {XUpTo(90), kEnd}},                         // 91 to 99: company internal
    {"92", {XUpTo(90), kEnd}},
    {"93", {XUpTo(90), kEnd}},
    {"94", {XUpTo(90), kEnd}},
    {"95", {XUpTo(90), kEnd}},
    {"96", {XUpTo(90), kEnd}},
    {"97", {XUpTo(90), kEnd}},
    {"98", {XUpTo(90), kEnd}},
    {"99", {XUpTo(90), kEnd}},
};

// Trade measures 31nn to 36nn: six digits, the last AI digit placing the
// decimal point. The largest third digit in use for each second digit.
const AiRule kMeasure = {"3nnn", {N(6), kEnd}};

bool Matches(const char* pattern, const std::string& ai) {
    if (std::strlen(pattern) != ai.size()) return false;
    for (size_t i = 0; i < ai.size(); ++i)
        if (pattern[i] != 'n' && pattern[i] != ai[i]) return false;
    return true;
}

const AiRule* FindRule(const std::string& ai) {
    for (const AiRule& r : kRules)
        if (Matches(r.pattern, ai)) return &r;
    if (ai.size() == 4 && ai[0] == '3' && ai[1] >= '1' && ai[1] <= '6') {
        // The largest third digit in use after 31 .. 36 (310n..316n, 320n..329n, ...).
        static const char kLast[] = {'6', '9', '7', '9', '7', '9'};
        if (ai[2] <= kLast[ai[1] - '1']) return &kMeasure;
    }
    return nullptr;
}

// The AIs whose first two digits are in this list have a length known to
// every reader, so their element needs no GS after it.
bool HasPredefinedLength(const std::string& ai) {
    static const char* const kPrefixes[] = {"00", "01", "02", "03", "04", "11", "12", "13",
                                            "14", "15", "16", "17", "18", "19", "20", "31",
                                            "32", "33", "34", "35", "36", "41"};
    for (const char* p : kPrefixes)
        if (ai.compare(0, 2, p) == 0) return true;
    return false;
}

// The 82 characters GS1 allows in alphanumeric data.
bool InCharacterSet82(unsigned char c) {
    if (std::isalnum(c) && c < 0x80) return true;
    return c != 0 && std::strchr("!\"%&'()*+,-./:;<=>?_", c) != nullptr;
}

std::string Printable(unsigned char c) {
    if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", c);
    return text;
}

char Mod10CheckDigit(const char* digits, size_t n) {
    int sum = 0;
    for (size_t i = 0; i < n; ++i) {
        int weight = (n - i) % 2 == 1 ? 3 : 1;  // 3 on the digit next to the check digit
        sum += (digits[i] - '0') * weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool CheckDate(const std::string& d, std::string* why) {
    const int month = (d[2] - '0') * 10 + (d[3] - '0');
    const int day = (d[4] - '0') * 10 + (d[5] - '0');
    if (month < 1 || month > 12) {
        *why = "month " + d.substr(2, 2) + " is not 01 to 12";
        return false;
    }
    const int year = (d[0] - '0') * 10 + (d[1] - '0');
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int days = month == 2 && year % 4 != 0 ? 28 : kDays[month - 1];
    if (day > days) {
        *why = "day " + d.substr(4, 2) + " is not in month " + d.substr(2, 2) + " (00 to " +
               std::to_string(days) + ")";
        return false;
    }
    return true;
}

std::string Characters(size_t n) {
    return std::to_string(n) + (n == 1 ? " character" : " characters");
}

// Checks data against a rule; on failure *why says what is wrong.
bool CheckData(const AiRule& rule, const std::string& data, std::string* why) {
    size_t at = 0;
    size_t least = 0, most = 0;
    for (const Part& p : rule.parts) {
        least += p.min;
        most += p.max;
    }
    if (data.size() < least || data.size() > most) {
        std::string wanted = least == most ? std::to_string(least)
                                           : std::to_string(least) + " to " + std::to_string(most);
        *why = Characters(data.size()) + " given, " + wanted + " wanted";
        return false;
    }
    for (const Part& p : rule.parts) {
        if (p.set == 0) break;
        size_t n = p.min == p.max ? p.max : data.size() - at;
        for (size_t i = at; i < at + n; ++i) {
            unsigned char c = static_cast<unsigned char>(data[i]);
            if (p.set == 'N' && !std::isdigit(c)) {
                *why =
                    "character " + std::to_string(i + 1) + " " + Printable(c) + " is not a digit";
                return false;
            }
            if (p.set == 'X' && !InCharacterSet82(c)) {
                *why = "character " + std::to_string(i + 1) + " " + Printable(c) +
                       " is not in the GS1 character set";
                return false;
            }
        }
        const std::string part = data.substr(at, n);
        if (p.check == Check::kCheckDigit) {
            char expected = Mod10CheckDigit(part.data(), n - 1);
            if (part[n - 1] != expected) {
                *why = "check digit " + std::string(1, part[n - 1]) +
                       " is wrong: " + part.substr(0, n - 1) + " needs " + std::string(1, expected);
                return false;
            }
        } else if (p.check == Check::kDate && !CheckDate(part, why)) {
            return false;
        }
        at += n;
    }
    return true;
}

}  // namespace

bool Gs1ElementString(const std::string& in, bool check, std::string* elements, std::string* error,
                      std::vector<std::string>* warnings) {
    elements->clear();
    if (in.empty() || in[0] != '[') {
        *error = "it must begin with an AI in brackets, as in [01]";
        return false;
    }
    size_t at = 0;
    bool separatorDue = false;
    while (at < in.size()) {
        size_t close = in.find(']', at);
        if (close == std::string::npos) {
            *error = "the bracket opened at character " + std::to_string(at + 1) + " is not closed";
            return false;
        }
        const std::string ai = in.substr(at + 1, close - at - 1);
        bool digits = ai.size() >= 2 && ai.size() <= 4;
        for (char c : ai) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (!digits) {
            *error = "[" + ai + "] is not an AI: an AI is 2 to 4 digits";
            return false;
        }
        size_t next = in.find_first_of("[]", close + 1);
        if (next != std::string::npos && in[next] == ']') {
            *error = "AI (" + ai + "): character " + std::to_string(next - close) +
                     " ']' has no opening bracket";
            return false;
        }
        if (next == std::string::npos) next = in.size();
        const std::string data = in.substr(close + 1, next - close - 1);
        if (data.empty()) {
            *error = "AI (" + ai + ") has no data";
            return false;
        }
        if (check) {
            const AiRule* rule = FindRule(ai);
            std::string why;
            if (rule == nullptr) {
                warnings->push_back("AI (" + ai + ") is not one the program knows: its data is " +
                                    "not checked");
            } else if (!CheckData(*rule, data, &why)) {
                *error = "AI (" + ai + "): " + why;
                return false;
            }
        }
        if (separatorDue) *elements += kGs1Separator;
        *elements += ai;
        *elements += data;
        separatorDue = !HasPredefinedLength(ai);
        at = next;
    }
    return true;
}

}  // namespace qrsym_cli
