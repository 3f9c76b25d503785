/*
 * Turns a failure code and the details that come with it into one line for the user.
 * ExplainFailure chooses by code; its helpers fill in kind, version, level, mode and counts from
 * the details and the options, and fall back on the details' own message where they have nothing
 * more exact to say. Nothing here prints or keeps state: the caller prints the string.
 */
#include "messages.h"

#include <cstdio>

namespace qrsym_cli {

namespace {

// What a count of data in a mode counts: "digits", "characters", "bytes" or
// "Kanji characters".
const char* ModeUnit(int mode) {
    switch (mode) {
        case kModeAlphanumeric:
            return "characters";
        case kModeNumeric:
            return "digits";
        case kModeKanji:
            return "Kanji characters";
        default:
            return "bytes";
    }
}

// Which symbols were tried: the kind and the version or versions.
std::string SymbolsTried(const Options& o, const qrsym_error_details& d) {
    int height = 0;
    int width = 0;
    // Filled in only when the version has an rMQR size; the height comes first, as in R13x43.
    if (o.rmqr && qrsym_rmqr_size(d.version, &height, &width) != 0)
        return "rMQR R" + std::to_string(height) + "x" + std::to_string(width);
    if (o.micro) return o.version > 0 ? "Micro QR M" + std::to_string(d.version) : "Micro QR";
    if (o.fixedVersion) return "QR Code version " + std::to_string(d.version);
    // Without a fixed version the search may start above 1: first_version 5 and version 40 give
    // "QR Code versions 5 to 40". A search from version 1 needs no range.
    if (d.first_version > 1)
        return "QR Code versions " + std::to_string(d.first_version) + " to " +
               std::to_string(d.version);
    return "QR Code";
}

std::string TooLong(const Options& o, const Input& input, const qrsym_error_details& d) {
    // This limit is one of the whole sequence, so the sentence below, about one symbol's capacity,
    // would not fit it.
    if (d.reason == QRSYM_REASON_SEQUENCE_LIMIT) return d.message;
    // Cut data holds one unit past the limit; the whole is longer still.
    const std::string given =
        input.cut ? "more than " + std::to_string(d.given - 1) : std::to_string(d.given);
    // The unit follows the mode, so the two counts compare like with like: cut data with given
    // 7090 in numeric mode reads "more than 7089 digits given". A negative capacity is shown as 0.
    return "data too long for " + SymbolsTried(o, d) + " at level " + LevelLetter(d.level) +
           " in " + ModeName(d.mode) + " mode: " + given + " " + ModeUnit(d.mode) +
           " given, at most " + std::to_string(d.capacity < 0 ? 0 : d.capacity) + " fit" +
           (d.before_escapes ? " (counted before tilde escapes)" : "") +
           (o.gs1 ? " (counted in the GS1 element string)" : "");
}

// Offsets count from 0 and are shown from 1. Printable ASCII appears as itself and other values in
// hex, so that no control byte reaches the terminal: offset 4 gives "byte 5 ('A')" for 0x41 and
// "byte 5 (0x0A)" for 0x0A.
std::string ByteAt(long long offset, int value) {
    char text[64];
    if (value >= 0x20 && value < 0x7F) {
        std::snprintf(text, sizeof text, "byte %lld ('%c')", offset + 1, value);
    } else {
        std::snprintf(text, sizeof text, "byte %lld (0x%02X)", offset + 1, value);
    }
    return text;
}

// Why a fixed mode cannot carry the data, at the first place it fails.
std::string ModeData(const qrsym_error_details& d) {
    char text[200];
    switch (d.reason) {
        case QRSYM_REASON_NOT_NUMERIC:
            return ByteAt(d.offset, d.value) + " is not a digit";
        case QRSYM_REASON_NOT_ALPHANUMERIC:
            return ByteAt(d.offset, d.value) + " is not one of 0-9, A-Z, space and $ % * + - . / :";
        case QRSYM_REASON_NOT_KANJI:
            // The pair holds the first byte in its high half: 0x8140 is shown as 0x81 0x40.
            std::snprintf(text, sizeof text,
                          "bytes %lld-%lld (0x%02X 0x%02X) are not a Shift JIS Kanji character",
                          static_cast<long long>(d.offset) + 1,
                          static_cast<long long>(d.offset) + 2, (d.pair >> 8) & 0xFF,
                          d.pair & 0xFF);
            return text;
        case QRSYM_REASON_HALF_KANJI:
            std::snprintf(text, sizeof text,
                          "the data ends in half a double-byte character (byte %lld)",
                          static_cast<long long>(d.offset) + 1);
            return text;
        case QRSYM_REASON_ESCAPE_SPLITS_KANJI:
            // Two positions are needed here: input_offset is where the escape stands, offset where
            // the split character starts.
            std::snprintf(text, sizeof text,
                          "the ECI escape at byte %lld splits the Kanji character of bytes "
                          "%lld-%lld; an ECI escape may stand only between two-byte characters",
                          static_cast<long long>(d.input_offset) + 1,
                          static_cast<long long>(d.offset) + 1,
                          static_cast<long long>(d.offset) + 2);
            return text;
        default:
            return d.message;
    }
}

// A setting the symbol cannot take: a level or a mode of a Micro QR version.
std::string Unsupported(const Options& o, const qrsym_error_details& d) {
    if (o.micro && d.field == QRSYM_FIELD_LEVEL) {
        // With no version asked for, the level is refused for the kind as a whole, so the message
        // lists the levels to use; otherwise it names the one version that cannot take it.
        if (o.version <= 0)
            return std::string("Micro QR symbols have no error correction level ") +
                   LevelLetter(d.level) + ": use -l L, M or Q";
        return "Micro QR M" + std::to_string(d.version) + " cannot take level " +
               LevelLetter(d.level);
    }
    if (o.micro && d.field == QRSYM_FIELD_MODE && o.version > 0)
        return "Micro QR M" + std::to_string(d.version) + " cannot carry " + ModeName(d.mode) +
               " data";
    return d.message;
}

}  // namespace

// Values without a case of their own, kModeAuto among them, read "automatic".
const char* ModeName(int mode) {
    switch (mode) {
        case kModeAlphanumeric:
            return "alphanumeric";
        case kModeByte:
            return "byte";
        case kModeNumeric:
            return "numeric";
        case kModeKanji:
            return "Kanji";
        default:
            return "automatic";
    }
}

char LevelLetter(int level) {
    // The mask keeps the index within the four letters for any int; 0 to 3 stand for L, M, Q and H
    // in that order.
    return "LMQH"[level & 3];
}

std::string Gs1TooLong(const Input& input) {
    // Expects cut input, which holds one byte more than the limit: size() - 1 is the limit itself.
    // On empty bytes the subtraction would wrap round.
    return "GS1 data: more than " + std::to_string(input.bytes.size() - 1) +
           " bytes given, more than a QR Code holds";
}

std::string ExplainFailure(const Options& o, const Input& input, int code,
                           const qrsym_error_details& d) {
    switch (code) {
        case QRSYM_ERR_TOO_LONG:
            return TooLong(o, input, d);
        case QRSYM_ERR_MODE_DATA:
            return std::string("the data cannot be written in ") + ModeName(d.mode) + " mode" +
                   (o.tilde ? " (after tilde escapes): " : ": ") + ModeData(d);
        case QRSYM_ERR_UNSUPPORTED:
            return Unsupported(o, d);
        case QRSYM_ERR_LOGO:
            return std::string(d.message) + " (lower --logo-size or --ec-reserve" +
                   (o.fixedVersion ? ", or let the version grow" : "") + ")";
        case QRSYM_ERR_GS1:
            return std::string("GS1 data: ") + d.message;
        default:
            // An empty message means the details add nothing, and the general text for the code is
            // used.
            if (d.message[0] != '\0') return d.message;
            return qrsym_error_message(code);
    }
}

}  // namespace qrsym_cli
