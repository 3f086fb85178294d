// The golden-file helper itself: the float normaliser rewrites floating-point numbers only, and a
// text that differs from its golden file fails naming the file, the line and the accept command.
#include "support/Golden.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// One text and what the normaliser must make of it.
struct Normalised {
    const char* text;
    const char* expected;
};

// Numbers with a fraction or an exponent are cut to ten significant digits, and noise around zero,
// such as -3.2e-14, becomes a plain 0 without its sign. Whole numbers, names, dates and versions
// must come through untouched, even where a part such as the 1.2 of v1.2 looks like a float.
const Normalised normalisedCases[] = {
    {"0.33333333333333331", "0.3333333333"},
    {"1.0000000000000002 2.5", "1 2.5"},
    {"-0.0 1e-17 -3.2e-14", "0 0 0"},
    {"1e+300 6.02214076e23", "1e+300 6.02214076e+23"},
    {"tags 12 40 -3 stay", "tags 12 40 -3 stay"},
    {"body#1-face#7 x_t v1.2 PK_CLASS_3001", "body#1-face#7 x_t v1.2 PK_CLASS_3001"},
    {"(1.50000000001,-2.0)", "(1.5,-2)"},
    {"2026-12-27 dates stay", "2026-12-27 dates stay"},
    {"Version: 1.0.0.1 and 2.5x stay", "Version: 1.0.0.1 and 2.5x stay"},
    {"(0.30000000000000004)", "(0.3)"},
};

// Empty, there only to give the tests their parameter type.
class NormaliseFloatsTest : public ::testing::TestWithParam<Normalised> {};

TEST_P(NormaliseFloatsTest, RewritesFloatingPointNumbersOnly) {
    EXPECT_EQ(vt::NormaliseFloats(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, NormaliseFloatsTest, ::testing::ValuesIn(normalisedCases));

// Both prefixes share one numbering: 907 is met first and becomes #1 after either of them, then 12
// becomes #2. The folders lie one inside the other with the outer one listed first, yet the inner
// must win where it matches, or the result would read @FOLDER@/sub/a.qzdoc.
TEST(NormaliseGolden, MapsIdsByFirstAppearanceAndReplacesFolders) {
    const vt::GoldenRules rules{{"ent_", "uuid=\""}, {"/tmp/run-1", "/tmp/run-1/sub"}};
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<ent_907 uuid=\"907\"><ent_12 uuid=\"12\"/>",
         "<ent_#1 uuid=\"#1\"><ent_#2 uuid=\"#2\"/>"},
        // Only numbers right after a prefix are ids; floats are still rounded afterwards.
        {"ent_5 ment 5 uuid=\"x5\" 0.30000000000000004", "ent_#1 ment 5 uuid=\"x5\" 0.3"},
        {"<file_name>/tmp/run-1/sub/a.qzdoc</file_name> /tmp/run-1/b",
         "<file_name>@FOLDER@/a.qzdoc</file_name> @FOLDER@/b"},
        // A text already normalised stays as it is.
        {"<ent_#1 uuid=\"#1\">@FOLDER@", "<ent_#1 uuid=\"#1\">@FOLDER@"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vt::NormaliseGolden(c.text, rules), c.expected) << c.text;
    // Without rules, ids and folders stay as they are.
    EXPECT_EQ(vt::NormaliseGolden("ent_5 /tmp/run-1", {}), "ent_5 /tmp/run-1");
}

// The text is rounded before it is compared, so the long fraction matches the ten digits in the
// file.
TEST(Golden, MatchesItsFileUpToFloatNoise) {
    vt::ExpectMatchesGolden("support_checks/sample.txt",
                            "A golden file of the checks themselves.\n"
                            "volume 0.33333333333333331 at (1 -2 0)\n");
}

TEST(Golden, ADifferenceNamesTheFileTheLineAndTheAcceptCommand) {
    if (vt::AcceptingGolden())
        GTEST_SKIP() << "accepting would write the wrong text as the golden file";
    // The expected text need only be part of the message, and the failure must be a non-fatal one.
    // Both lines show the volume already rounded, so -2 against -3 is the only difference left.
    EXPECT_NONFATAL_FAILURE(vt::ExpectMatchesGolden("support_checks/sample.txt",
                                                    "A golden file of the checks themselves.\n"
                                                    "volume 0.3333333333 at (1 -3 0)\n"),
                            "first difference at line 2\n"
                            "  golden: volume 0.3333333333 at (1 -2 0)\n"
                            "  actual: volume 0.3333333333 at (1 -3 0)\n"
                            "run scripts/accept-golden");
    // Relies on this file never being added to the golden files.
    EXPECT_NONFATAL_FAILURE(vt::ExpectMatchesGolden("support_checks/missing.txt", "text"),
                            "is missing; run scripts/accept-golden");
}

}  // namespace
