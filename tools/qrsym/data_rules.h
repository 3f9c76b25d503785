// What each kind of symbol can carry: the character sets of the fixed modes,
// the tilde escapes as the encoder reads them, and the Micro QR capacities.
// The library only reports success or failure, so the program checks a
// request against these rules itself to say why a symbol cannot be made.
#ifndef QRSYM_TOOLS_DATA_RULES_H
#define QRSYM_TOOLS_DATA_RULES_H

#include <cstddef>
#include <string>
#include <vector>

namespace qrsym_cli {

// "numeric", "alphanumeric", "byte", "Kanji" or "automatic" for a mode number.
const char* ModeName(int mode);

// What the data length counts in a mode: "digits", "characters", "bytes" or
// "Kanji characters".
const char* ModeUnit(int mode);

// An ECI escape met while expanding tilde escapes.
struct EciEscape {
    size_t at;      // the expanded byte it stands before
    size_t source;  // offset of its "~" in the data as given
};

// The data after tilde escapes: "~~" is one "~", "~dNNN" the byte NNN (above
// 255: 255), "~eNNNNNN" an ECI designator that adds no byte; a "~" before
// anything else, or at the end, is dropped. *escapes, when given, receives
// the ECI escapes in order.
std::string ExpandTilde(const std::string& data, std::vector<EciEscape>* escapes = nullptr);

// Checks that every byte of data belongs to the mode's character set (digits,
// the 45 alphanumeric characters, Shift JIS Kanji pairs); byte and automatic
// mode take anything. In Kanji mode an ECI escape may stand only between two
// characters. On failure *why says which byte or escape breaks the rule.
bool FitsModeCharacters(const std::string& data, int mode, std::string* why,
                        const std::vector<EciEscape>& escapes = {});

// The mode a Micro QR symbol gets for data: numeric when every byte is a
// digit, alphanumeric when every byte is in the alphanumeric set, byte
// otherwise; Kanji when it was asked for.
int MicroQrModeOf(const std::string& data, bool kanjiRequested);

// The largest data length (bytes; a Kanji character counts two) that Micro
// QR version 1..4 holds at level 0..2 (L, M, Q) in a mode; 0 when that
// version cannot carry the mode or the level at all.
int MicroQrCapacity(int version, int level, int mode);

// Why Micro QR version 1..4 cannot take the level or the mode, or an empty
// text when it can.
std::string MicroQrVersionRefusal(int version, int level, int mode);

// "L", "M", "Q" or "H".
char LevelLetter(int level);

}  // namespace qrsym_cli

#endif
