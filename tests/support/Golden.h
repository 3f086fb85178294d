// Golden files: a text compared with its stored form under tests/data/golden/, floating-point
// numbers normalised on both sides. With VARNHOLT_ACCEPT_GOLDEN=1 in the environment the text is
// written as the new golden file instead: scripts/accept-golden does that for every test whose
// name holds "Golden", so a test that compares with a golden file carries the word in its name.
// Texts that hold tags or entity ids are those of a fresh test process, as ctest runs each test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vt {

// Every number written with a decimal point or an exponent is rewritten with 10 significant
// digits, "-0" as "0" and magnitudes below 1e-12 as 0; integers and other text stay as they are.
std::string NormaliseFloats(const std::string& text);

// The rules a text may add to the number rounding, applied before it.
struct GoldenRules {
    // A decimal integer right after one of these texts (such as "ent_" or "uuid=\"") is an id:
    // each id becomes "#n", n counting distinct ids in their order of first appearance.
    std::vector<std::string> idPrefixes;
    // Each occurrence of one of these folders (a test's temporary folder) becomes "@FOLDER@".
    std::vector<std::string> folders;
};

// The folders replaced, then the ids mapped, then the numbers rounded.
std::string NormaliseGolden(const std::string& text, const GoldenRules& rules);

std::filesystem::path GoldenPath(const std::string& relativeName);
// Whether this run rewrites the golden files (VARNHOLT_ACCEPT_GOLDEN=1).
bool AcceptingGolden();

// A non-fatal failure unless the normalised text equals the normalised golden file; the message
// names the file, the first differing line and the accept command. A missing file fails too.
void ExpectMatchesGolden(const std::string& relativeName, const std::string& text,
                         const GoldenRules& rules = {});

}  // namespace vt
