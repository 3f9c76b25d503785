#include "options.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "option_checks.h"
#include "option_table.h"

namespace qrsym_cli {

namespace {

// A long option that takes no value must be written in full: getopt takes
// any unambiguous prefix, and "--vers 3" would otherwise be --version (the
// program's version printed, no symbol, "3" ignored). Options with a value
// may be shortened, since the value shows what was meant. False (after the
// message) for a shortened option without a value.
bool WrittenInFull(const option& o, const char* word) {
    if (o.has_arg == required_argument || word == nullptr || word[0] != '-' || word[1] != '-')
        return true;
    const char* name = word + 2;
    const size_t n = std::strcspn(name, "=");
    if (std::strlen(o.name) == n && std::strncmp(name, o.name, n) == 0) return true;
    ReportUsageError("--" + std::string(name, n) + " is short for --" + o.name +
                     ": write it in full (only options that need a value may be shortened)");
    return false;
}

// getopt's report of a word it could not take: an unknown option or letter,
// an abbreviation that fits several, a value given to an option without one.
void ReportUnknownOption(const char* word) {
    if (optopt != 0 && optopt < 256)
        ReportUsageError(std::string("unknown option -") + static_cast<char>(optopt));
    else
        ReportUsageError("unknown option " + std::string(word));
}

}  // namespace

void ReportUsageError(const std::string& message) {
    // The text is passed as an argument and not as the format, so a '%' in what the user typed,
    // such as out/%n.png, is printed unchanged.
    std::fprintf(stderr, "qrsym: %s\nTry 'qrsym --help' for more information.\n", message.c_str());
}

void ReportError(const std::string& message) {
    // The same prefix as a usage error but without the pointer to --help, for failures where the
    // usage text would be no help.
    std::fprintf(stderr, "qrsym: %s\n", message.c_str());
}

bool ParseCommandLine(int argc, char** argv, Options* o) {
    opterr = 0;  // the messages below replace getopt's own
    optind = 1;
    int code = 0;
    int index = -1;
    while ((code = getopt_long(argc, argv, ShortOptions(), LongOptions(), &index)) != -1) {
        if (code == ':') {
            ReportUsageError("option " + std::string(argv[optind - 1]) + " needs a value");
            return false;
        }
        const int at = code == '?' ? -1 : index >= 0 ? index : LongOptionOfLetter(code);
        if (at < 0) {
            ReportUnknownOption(argv[optind - 1]);
            return false;
        }
        if (index >= 0 && !WrittenInFull(LongOptions()[index], argv[optind - 1])) return false;
        index = -1;
        const LongOptionInfo& info = InfoOf(at);
        if (!info.handler(Given{optarg, info.primary}, o)) return false;
    }
    for (int i = optind; i < argc; ++i) o->arguments.emplace_back(argv[i]);
    if (o->help || o->showVersion) return true;
    return CheckOptions(o);
}

}  // namespace qrsym_cli
