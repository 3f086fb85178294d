// The journal line of a configurable boolean names the function, both side tokens and the
// flags at bytes 32, 33 and 40, so each attempt of the program's boolean driver can be read
// back from the journal.
#include "PKHelpers.h"

#include "QzModel/QzModelLibrary.h"
#include "support/TempDirectory.h"

#include <string>

namespace {

// Runs one boolean per table row on a fresh pair of blocks and builds, from the tags and option
// values just used, the line the journal should hold for it. The lines are looked up only after
// the session has stopped and the journal is closed, when the whole text is read back at once.
TEST(BooleanJournal, EachAttemptShowsItsFunctionSidesAndFlags) {
    vt::TempDirectory folder;
    std::string path = (folder / "boolean.journal").string();
    // Each char becomes one UTF-16 unit, which gives the same path as long as it is plain ASCII.
    std::u16string wide(path.begin(), path.end());
    ASSERT_NE(InitializeQzModelLog(wide.c_str()), 0);
    ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
    struct Attempt {
        int function, targetSide, toolSide;
        bool flag32, flag33, flag40;
    } attempts[] = {
        {PK_boolean_unite_c, PK_boolean_side_positive_c, PK_boolean_side_positive_c, true, false,
         true},
        {PK_boolean_subtract_c, PK_boolean_side_negative_c, PK_boolean_side_positive_c, false, true,
         false},
        {PK_boolean_intersect_c, PK_boolean_side_none_c, PK_boolean_side_default_c, true, true,
         true},
    };
    std::vector<std::string> expected;
    for (const Attempt& a : attempts) {
        PK_BODY_t target = vt::MakeBlock(2, 2, 2);
        // Shifted by 1 along x, the tool shares a volume of 4 with the target, so the intersect
        // row has a common part.
        PK_BODY_t tool = vt::MakeBlock(2, 2, 2, vt::Basis(1, 0, 0));
        PK_BODY_boolean_o_t options;
        options.function = a.function;
        options.target_side = a.targetSide;
        options.tool_side = a.toolSide;
        options.flag32 = a.flag32;
        options.flag33 = a.flag33;
        options.flag40 = a.flag40;
        ASSERT_EQ(PK_BODY_boolean_2(target, 1, &tool, &options, nullptr, nullptr),
                  PK_ERROR_no_errors);
        // std::to_string prints a bool as 0 or 1, so the first row's line ends in "1, 0, 1) -> 0".
        expected.push_back("PK_BODY_boolean_2(" + std::to_string(target) + ", 1, " +
                           std::to_string(tool) + ", " + std::to_string(a.function) + ", " +
                           std::to_string(a.targetSide) + ", " + std::to_string(a.toolSide) + ", " +
                           std::to_string(a.flag32) + ", " + std::to_string(a.flag33) + ", " +
                           std::to_string(a.flag40) + ") -> 0\n");
    }
    PK_SESSION_stop();
    CloseQzModelLog();
    std::string text = vt::TempDirectory::readFile(path);
    for (const std::string& line : expected)
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

}  // namespace
