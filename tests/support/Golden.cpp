// Golden-file comparison and acceptance. A golden file that cannot be read or written is a test
// failure naming the path; nothing here throws.
#include "support/Golden.h"

#include "support/TempDirectory.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace vt {

namespace {

bool IsWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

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
    if (golden.size() == now.size() && line >= golden.size())
        out << "\n  (the texts differ in their line ends)";
    return out.str();
}

}  // namespace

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
        out += floating ? Normalised(std::strtod(number.c_str(), nullptr)) : number;
        at = end;
    }
    return out;
}

bool AcceptingGolden() {
    const char* accept = std::getenv("VARNHOLT_ACCEPT_GOLDEN");
    return accept && std::string(accept) == "1";
}

std::filesystem::path GoldenPath(const std::string& relativeName) {
    return std::filesystem::path(VARNHOLT_TEST_DATA_DIR) / "golden" / relativeName;
}

void ExpectMatchesGolden(const std::string& relativeName, const std::string& text) {
    const std::filesystem::path path = GoldenPath(relativeName);
    const std::string actual = NormaliseFloats(text);
    if (AcceptingGolden()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << actual;
        out.close();
        EXPECT_TRUE(out.good()) << "could not write the golden file " << path;
        return;
    }
    if (!std::filesystem::exists(path)) {
        ADD_FAILURE() << "the golden file " << path
                      << " is missing; run scripts/accept-golden to write it";
        return;
    }
    const std::string golden = NormaliseFloats(TempDirectory::readFile(path));
    if (golden != actual)
        ADD_FAILURE() << "the text differs from the golden file " << path << "; "
                      << FirstDifference(golden, actual)
                      << "\nrun scripts/accept-golden after a deliberate change (texts that hold "
                         "tags or ids expect a fresh test process, as ctest runs each test)";
}

}  // namespace vt
