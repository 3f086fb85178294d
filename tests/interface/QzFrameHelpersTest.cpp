// The helpers the frame and the requests share: the switch to the cooperating channel's
// document, the conversion of input lengths, and the reading of null texts and pointers.
#include "interface/QzInterfaceFrame.h"

#include "document/QzModelDoc.h"
#include "document/QzPart.h"
#include "entity/QzUnit.h"
#include "interface/FrameTestSupport.h"
#include "support/DocumentImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using FrameHelpersTest = vt::StartedEngineTest;

// The lines of a switch to a cooperating channel's document.
std::vector<std::string> SwitchLines(const std::vector<std::string>& lines) {
    // Keeps the matching lines in their order and drops the rest, so other lines logged during the
    // call do not disturb the comparison.
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find("cooperating channel") != std::string::npos)
            found.push_back(line);
    }
    return found;
}

// Who the channel user is and what it works on before the switch.
enum class ChannelDocument {
    // User 3 did have a document, but it has been deleted since.
    None,
    SameAsUser,
    Other
};

// The channel is the number stored in KernelClientChannel, which also serves as the id of the user
// whose document is taken over.
struct SwitchRow {
    const char* what;
    int user;
    int channel;
    ChannelDocument channelDocument;
    bool switched;
};

TEST_F(FrameHelpersTest, ChannelSwitchGivesTheUserTheChannelsDocumentOnlyWhenItDiffers) {
    // Each of the first five rows breaks one condition for the switch and keeps the others, so a
    // dropped check shows up under its own row. The last row meets them and is the one that
    // switches.
    const std::vector<SwitchRow> rows = {
        {"user 0", 0, 3, ChannelDocument::Other, false},
        {"user equal to the channel", 3, 3, ChannelDocument::Other, false},
        {"no channel", 1, 0, ChannelDocument::Other, false},
        {"a channel user without a document", 1, 3, ChannelDocument::None, false},
        {"the same document", 1, 3, ChannelDocument::SameAsUser, false},
        {"a different document", 1, 3, ChannelDocument::Other, true},
    };
    // Read once before the loop, because a row that switches leaves user 1 on another document.
    QzModelDoc* own = QzModeler::ActiveModelDoc(1);
    auto* other = new QzPart();  // deleted with the engine
    for (const SwitchRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Puts user 1 back on its own part, so that a row does not depend on what the row before
        // it did.
        ASSERT_TRUE(QzModeler::SwitchActiveModelDoc(1, own));
        // User 3 works on the other part, on user 1's, or on one that is gone.
        QzPart* gone = nullptr;
        // A part is made current for user 3 and then deleted, which leaves that user without a
        // document.
        if (row.channelDocument == ChannelDocument::None) {
            gone = new QzPart();
            ASSERT_TRUE(QzModeler::SwitchActiveModelDoc(3, gone));
            delete gone;
        } else {
            ASSERT_TRUE(QzModeler::SwitchActiveModelDoc(
                3, row.channelDocument == ChannelDocument::Other ? static_cast<QzModelDoc*>(other)
                                                                 : own));
        }
        // Taken after the set-up and before the call, as the values to compare with. In the row
        // where user and channel are both 3 they are the same document.
        QzModelDoc* userBefore = QzModeler::ActiveModelDoc(row.user);
        QzModelDoc* channelBefore = QzModeler::ActiveModelDoc(3);
        KernelClientChannel.store(row.channel);

        // Opened after the set-up, since the SwitchActiveModelDoc calls above are not what is
        // being measured.
        vt::LogCursor cursor;
        SwitchToCooperatingChannelDoc(row.user);
        EXPECT_EQ(SwitchLines(cursor.NewLines()),
                  row.switched ? std::vector<std::string>{"\tSwitch user (1)'s active-doc to "
                                                          "cooperating channel (3)'s doc!"}
                               : std::vector<std::string>{});
        EXPECT_EQ(QzModeler::ActiveModelDoc(row.user), row.switched ? channelBefore : userBefore);
        // The document is shared and not moved: the channel user still works on it after the
        // switch.
        EXPECT_EQ(QzModeler::ActiveModelDoc(3), channelBefore);
        // The channel is a global of the process, so it goes back to 0 before the next row and the
        // next test.
        KernelClientChannel.store(0);
    }
}

struct LengthRow {
    const char* what;
    const char* unit;
    // When true the value is no length and passes unchanged: 45 stays 45 although the unit is
    // millimetres.
    bool skip;
    bool refuseNegative;
    double value;
    // The answer of ConvertInputLength. It is false for a refused value, which then keeps what it
    // held.
    bool converted;
    double expected;   // the value afterwards
    const char* line;  // the error line, or null
};

TEST_F(FrameHelpersTest, InputLengthsComeIntoMetresExceptWhatIsNoLengthOrIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 2.5 mm gives 0.0025, and 2 inches give 2 * 0.0254 = 0.0508. The value -1e-9 becomes zero
    // although negatives are refused, so tiny values are settled before the sign is looked at.
    // Minus infinity gets the general line and not the negative one, so the finite check also
    // comes before the sign check.
    const std::vector<LengthRow> rows = {
        {"millimetres", "mm", false, true, 2.5, true, 0.0025, nullptr},
        {"inches", "In", false, true, 2.0, true, 0.0508, nullptr},
        {"metres", "m", false, true, 2.5, true, 2.5, nullptr},
        {"near zero", "mm", false, true, 1e-9, true, 0.0, nullptr},
        {"near zero below", "mm", false, true, -1e-9, true, 0.0, nullptr},
        {"negative refused", "mm", false, true, -1.0, false, -1.0,
         "\t[Error] Negative value = -1.000000 is not valid for this."},
        {"negative allowed", "mm", false, false, -1.0, true, -0.001, nullptr},
        {"an angle", "mm", true, true, 45.0, true, 45.0, nullptr},
        {"not a number", "mm", false, false, nan, false, nan,
         "\t[Error] Value = nan is not valid for this."},
        {"infinite", "mm", false, false, inf, false, inf,
         "\t[Error] Value = inf is not valid for this."},
        {"negative infinite", "mm", false, true, -inf, false, -inf,
         "\t[Error] Value = -inf is not valid for this."},
    };
    QzModelDoc* document = QzModeler::ActiveModelDoc(1);
    for (const LengthRow& row : rows) {
        SCOPED_TRACE(row.what);
        QzUnit unit;
        ASSERT_TRUE(QzUnit::GetPredefinedUnit(row.unit, unit));
        // Changing the unit alters the document, so it is done before the unchanged check below
        // begins.
        document->SetLengthUnit(unit);
        double value = row.value;
        vt::LogCursor cursor;
        EXPECT_DOCUMENT_UNCHANGED(
            *document, EXPECT_EQ(ConvertInputLength(document, row.skip, row.refuseNegative, &value),
                                 row.converted));
        // NaN compares unequal even to itself and needs its own test. Zero is compared exactly,
        // because near-zero input has to become 0.0 and not merely something small; the other
        // values may differ by rounding.
        if (std::isnan(row.expected))
            EXPECT_TRUE(std::isnan(value));
        else if (row.expected == 0.0)
            EXPECT_EQ(value, 0.0);  // exactly
        else
            EXPECT_DOUBLE_EQ(value, row.expected);
        EXPECT_EQ(cursor.NewLines(),
                  row.line ? std::vector<std::string>{row.line} : std::vector<std::string>{});
    }
}

TEST_F(FrameHelpersTest, ALengthWithoutValueOrDocumentIsRefused) {
    QzModelDoc* document = QzModeler::ActiveModelDoc(1);
    vt::LogCursor cursor;
    // The two calls lack one thing each, so each line can be traced to its cause. Without a
    // document there is no unit to convert by, and the value keeps its 2.0.
    EXPECT_FALSE(ConvertInputLength(document, false, true, nullptr));
    double value = 2.0;
    EXPECT_FALSE(ConvertInputLength(nullptr, false, true, &value));
    EXPECT_EQ(value, 2.0);
    EXPECT_EQ(cursor.NewLines(),
              (std::vector<std::string>{"\t[Error] The output length is null.",
                                        "\t[Error] No document gives the unit of the length."}));
}

TEST_F(FrameHelpersTest, NullTextsReadAsEmptyAndNullRequiredPointersAreRefused) {
    // A null text reads as "", so code that goes through InputText can use the result without a
    // null check of its own.
    EXPECT_STREQ(InputText(nullptr), "");
    EXPECT_STREQ(InputText("12"), "12");

    const char* ids[] = {"1", "2"};
    int count = 0;
    vt::LogCursor cursor;
    EXPECT_TRUE(RequireOutput(&count, "count"));
    EXPECT_FALSE(RequireOutput(nullptr, "count"));
    EXPECT_TRUE(RequireList(2, ids, "faceIds"));
    // With a count of 0 or -1 there is nothing to read, so a null list is accepted. It is refused
    // once the count is positive, and the line then names both the list and the count.
    EXPECT_TRUE(RequireList(0, nullptr, "faceIds"));
    EXPECT_TRUE(RequireList(-1, nullptr, "faceIds"));
    EXPECT_FALSE(RequireList(2, nullptr, "faceIds"));
    // Two lines for six calls: the accepted ones log nothing.
    EXPECT_EQ(cursor.NewLines(),
              (std::vector<std::string>{"\t[Error] The output count is null.",
                                        "\t[Error] The input faceIds is null for n = 2."}));
}

}  // namespace
