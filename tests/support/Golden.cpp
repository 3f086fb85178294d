// Golden-file comparison and acceptance. A golden file that cannot be read or written is a test
// failure naming the path; nothing here throws.
#include "support/Golden.h"

#include "support/TempDirectory.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace vt {

namespace {

bool IsWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Whether a number begins at `at`, judged by the character before and up to two after. A digit
// inside a word never begins one, so the 2 in "x2" stays text. A sign counts only directly before
// a digit or a dot with a digit: "-.5" is a number, the minus in "- 5" is not. In "3-4" the minus
// follows a word character, so it is copied as text and 4 is read on its own.
bool StartsNumber(const std::string& text, size_t at) {
    const auto digit = [&](size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    };
    if (at > 0 && IsWordCharacter(text[at - 1]))
        return false;
    if (digit(at))
        return true;
    if (text[at] == '.')
        return digit(at + 1);
    if (text[at] == '-' || text[at] == '+')
        return digit(at + 1) || (at + 1 < text.size() && text[at + 1] == '.' && digit(at + 2));
    return false;
}

// The end of the number starting at `at`, and whether it is written as a floating-point one.
size_t NumberEnd(const std::string& text, size_t at, bool& floating) {
    size_t end = at;
    if (text[end] == '-' || text[end] == '+')
        ++end;
    const auto digits = [&] {
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
    };
    digits();
    floating = false;
    if (end < text.size() && text[end] == '.') {
        floating = true;
        ++end;
        digits();
    }
    // The exponent is taken only when a digit follows it. In "2e" or "2e+" the end stays behind
    // the 2, and NormaliseFloats then sees the "e" as a word running on.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+'))
            ++exponent;
        if (exponent < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent]))) {
            floating = true;
            end = exponent;
            digits();
        }
    }
    return end;
}

// Ten significant digits hide rounding noise: 0.30000000000000004 becomes "0.3", and "5.0" becomes
// "5". The early return also gives negative zero and tiny negative values as a plain "0".
std::string Normalised(double value) {
    if (std::fabs(value) < 1e-12)
        return "0";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

std::string FirstDifference(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> golden = LinesOf(expected), now = LinesOf(actual);
    const size_t line = FirstDifferingLine(golden, now);
    std::ostringstream out;
    out << "first difference at line " << line + 1
        << "\n  golden: " << (line < golden.size() ? golden[line] : "(end of file)")
        << "\n  actual: " << (line < now.size() ? now[line] : "(end of text)");
    // With equal counts and no differing line, the index lies past both lists and both lines above
    // read as ended, so the message needs this reason.
    if (golden.size() == now.size() && line >= golden.size())
        out << "\n  (the texts differ in their line ends)";
    return out.str();
}

// Both parameters are copies, so sorting and replacing leave the caller's rules and text alone.
// With "/tmp/a" replaced before "/tmp/a/b", the second would survive as "@FOLDER@/b".
std::string ReplaceFolders(std::string text, std::vector<std::string> folders) {
    // Longer folders first, so that a folder inside another is not replaced in part.
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    const std::string token = "@FOLDER@";
    // The search resumes behind the inserted token. An empty folder must be skipped, because find
    // matches it at every position and the text would grow without end.
    for (const std::string& folder : folders)
        for (size_t at = 0; !folder.empty() && (at = text.find(folder, at)) != std::string::npos;
             at += token.size())
            text.replace(at, folder.size(), token);
    return text;
}

// The prefix that ends at `at` and is followed by a digit there, or null.
const std::string* IdPrefixEndingAt(const std::string& text, size_t at,
                                    const std::vector<std::string>& prefixes) {
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
        return nullptr;
    for (const std::string& prefix : prefixes)
        if (!prefix.empty() && at >= prefix.size() &&
            text.compare(at - prefix.size(), prefix.size(), prefix) == 0)
            return &prefix;
    return nullptr;
}

// Ids become stable across runs by their order of appearance: with the prefix "ent_", "ent_52
// ent_7 ent_52" becomes "ent_#1 ent_#2 ent_#1". All prefixes share one numbering, so the same
// digits behind two different prefixes get the same number.
std::string MapIds(const std::string& text, const std::vector<std::string>& prefixes) {
    if (prefixes.empty())
        return text;
    std::map<std::string, size_t> order;
    std::string out;
    for (size_t at = 0; at < text.size();) {
        if (!IdPrefixEndingAt(text, at, prefixes)) {
            out += text[at++];
            continue;
        }
        size_t end = at;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        // The size is read before the insertion, so the first id gets 1. For an id already known,
        // emplace changes nothing and returns the existing entry. Keys are the digits as text, so
        // no id is too long, and "07" and "7" are distinct.
        const auto [entry, added] = order.emplace(text.substr(at, end - at), order.size() + 1);
        out += '#';
        out += std::to_string(entry->second);
        at = end;
    }
    return out;
}

}  // namespace

// Folders go first because the later steps could rewrite digits inside a folder's path, which
// would then no longer be found.
std::string NormaliseGolden(const std::string& text, const GoldenRules& rules) {
    return NormaliseFloats(MapIds(ReplaceFolders(text, rules.folders), rules.idPrefixes));
}

std::string NormaliseFloats(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (!StartsNumber(text, at)) {
            out += text[at++];
            continue;
        }
        bool floating = false;
        size_t end = NumberEnd(text, at, floating);
        // A number run into a word or a dotted version ("1.0.0.1", "2x") is text.
        if (end < text.size() && IsWordCharacter(text[end])) {
            while (end < text.size() && IsWordCharacter(text[end]))
                ++end;
            floating = false;
        }
        const std::string number = text.substr(at, end - at);
        // Integers are copied as written, since a trip through double would lose digits of long
        // ones.
        out += floating ? Normalised(std::strtod(number.c_str(), nullptr)) : number;
        at = end;
    }
    return out;
}

// Only the exact value "1" accepts; an unset variable, an empty one or "true" compares as usual.
bool AcceptingGolden() {
    const char* accept = std::getenv("VARNHOLT_ACCEPT_GOLDEN");
    return accept && std::string(accept) == "1";
}

// The name must be relative: an absolute one would replace the data folder, as operator/ drops its
// left side then.
std::filesystem::path GoldenPath(const std::string& relativeName) {
    return std::filesystem::path(VARNHOLT_TEST_DATA_DIR) / "golden" / relativeName;
}

void ExpectMatchesGolden(const std::string& relativeName, const std::string& text,
                         const GoldenRules& rules) {
    const std::filesystem::path path = GoldenPath(relativeName);
    const std::string actual = NormaliseGolden(text, rules);
    if (AcceptingGolden()) {
        std::error_code error;
        // The error is not looked at here, because a folder that could not be made shows up as a
        // failed stream below.
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << actual;
        // Closing flushes the buffer, so a write that fails only then still shows in good().
        out.close();
        EXPECT_TRUE(out.good()) << "could not write the golden file " << path;
        return;
    }
    if (!std::filesystem::exists(path)) {
        ADD_FAILURE() << "the golden file " << path
                      << " is missing; run scripts/accept-golden to write it";
        return;
    }
    // The stored text is normalised as well, so a file edited by hand compares by the same rules.
    // An accepted "ent_#1" stays as it is, because no digit follows the prefix.
    const std::string golden = NormaliseGolden(TempDirectory::readFile(path), rules);
    if (golden != actual)
        ADD_FAILURE() << "the text differs from the golden file " << path << "; "
                      << FirstDifference(golden, actual)
                      << "\nrun scripts/accept-golden after a deliberate change (texts that hold "
                         "tags or ids expect a fresh test process, as ctest runs each test)";
}

}  // namespace vt
