// Constraint parameter text forms: the written form, round trips in 2D and 3D, bare numbers,
// the texts that give the empty parameter whatever the numeric locale, and the shape test.
#include "sketch/QzConstraintParam.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

// The order is kind, number of integers, the integers, number of doubles, the doubles. "2, 0, 1,
// 12.5..." is thus kind 2 with no integers and one double, and "1, 1, 3, 0" is kind 1 with the
// single integer 3 and no doubles.
TEST(QzConstraintParamTest, TextFormWritesKindThenValues) {
    EXPECT_EQ(QzConstraint2dParam(12.5).ToString(), "2, 0, 1, 12.5000000000000000");
    EXPECT_EQ(QzConstraint2dParam().ToString(), "0, 0, 0");
    EXPECT_EQ(QzConstraint3dParam(3).ToString(), "1, 1, 3, 0");
    EXPECT_STREQ(QzConstraint2dParam(QzConstraint2dParam::RigidSet).GetTypeString(), "RigidSet");
    EXPECT_STREQ(QzConstraint3dParam(QzConstraint3dParam::SpiralPair).GetTypeString(),
                 "SpiralPair");
    EXPECT_STREQ(
        QzConstraint2dParam(static_cast<QzConstraint2dParam::ParamType>(12)).GetTypeString(), "");
}

TEST(QzConstraintParamTest, FromStringReadsKindsWithinRangeAndBareNumbers) {
    QzConstraint2dParam set(QzConstraint2dParam::RigidSet);
    set.SetDValue(1.5, 0);
    set.SetDValue(2.5, 1);
    EXPECT_EQ(QzConstraint2dParam::FromString(set.ToString()), set);

    // The 3D kinds go further than the 2D ones. The same text is therefore a pattern for the 3D
    // reader and out of range, hence Empty, for the 2D reader.
    const std::string pattern = QzConstraint3dParam(QzConstraint3dParam::LinearPattern).ToString();
    EXPECT_EQ(QzConstraint2dParam::FromString(pattern).Type(), QzConstraint2dParam::Empty);
    EXPECT_EQ(QzConstraint3dParam::FromString(pattern).Type(), QzConstraint3dParam::LinearPattern);

    struct Case {
        const char* text;
        QzConstraint2dParam::ParamType type;
        std::size_t doubles;
    };
    // A text without a comma has to be one number from end to end, apart from blanks around it.
    // With a comma it is the full form, whose counts must agree exactly with the values that
    // follow: "3, 0, 2, 1.0, 2.0" is kind 3, no integers, two doubles.
    const Case cases[] = {
        {" 7.25 ", QzConstraint2dParam::SingleDouble, 1},
        {"abc", QzConstraint2dParam::Empty, 0},  // no number: the dimension is measured instead
        {"12abc", QzConstraint2dParam::Empty, 0},
        {"1,5", QzConstraint2dParam::Empty, 0},  // a decimal comma is a separator
        {"2x, 0, 1, 5.0", QzConstraint2dParam::Empty, 0},
        {"2, 0, 1, five", QzConstraint2dParam::Empty, 0},
        {"2, 0, 1, 5.0, 6.0", QzConstraint2dParam::Empty, 0},  // a value too many
        {"2, 0, 99999, 5.0", QzConstraint2dParam::Empty, 0},   // a count beyond the text
        {"+4", QzConstraint2dParam::SingleDouble, 1},
        {"-2.5e-3", QzConstraint2dParam::SingleDouble, 1},
        {"", QzConstraint2dParam::Empty, 0},
        {"   ", QzConstraint2dParam::Empty, 0},
        {", 0, 0", QzConstraint2dParam::Empty, 0},
        {"-1, 0, 0", QzConstraint2dParam::Empty, 0},
        {"3, 0, 2, 1.0", QzConstraint2dParam::Empty, 0},  // one double short
        {"3, 0, 2, 1.0, 2.0", QzConstraint2dParam::EqualK, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QzConstraint2dParam parsed = QzConstraint2dParam::FromString(c.text);
        EXPECT_EQ(parsed.Type(), c.type);
        // A refused text must leave no values behind either, so the count is checked along with
        // the kind.
        EXPECT_EQ(parsed.DoubleValues().size(), c.doubles);
    }
    EXPECT_DOUBLE_EQ(QzConstraint2dParam::FromString("7.25").DoubleValues()[0], 7.25);
}

TEST(QzConstraintParamTest, NumbersAreReadTheSameWhateverTheNumericLocale) {
    // A null name only asks for the current locale. The answer is copied into a string because
    // later setlocale calls may overwrite the buffer it points to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A locale with a decimal comma, when the machine has one; the C locale otherwise.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C"}) {
        // For a locale that is not installed setlocale returns null and leaves the current one in
        // force. "C" exists on any machine, so at least one round is checked.
        if (std::setlocale(LC_NUMERIC, name) == nullptr) {
            continue;
        }
        SCOPED_TRACE(name);
        const QzConstraint2dParam bare = QzConstraint2dParam::FromString(" 7.25 ");
        ASSERT_EQ(bare.DoubleValues().size(), 1u);
        // Exact comparison is possible because 7.25 and 0.125 are sums of powers of two and have
        // no rounding in a double.
        EXPECT_EQ(bare.DoubleValues()[0], 7.25);
        const QzConstraint2dParam full = QzConstraint2dParam::FromString("2, 0, 1, 0.125");
        ASSERT_EQ(full.DoubleValues().size(), 1u);
        EXPECT_EQ(full.DoubleValues()[0], 0.125);
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(QzConstraintParamTest, IsValidChecksTheCountsEachKindRequires) {
    struct Case {
        int kind;
        std::vector<int> ints;
        std::vector<double> doubles;
        bool valid;
    };
    // Some kinds look at the integers and some do not. Kind 3 refuses an integer, kind 4 wants 1
    // or 2 as its integer next to two doubles, and kind 7 takes two or four doubles but not three.
    const Case cases[] = {
        {0, {}, {}, false},
        {1, {4}, {}, true},
        {1, {4}, {1.0}, false},
        {2, {}, {1.0}, true},
        {2, {7, 8}, {1.0}, true},  // integers are not looked at
        {2, {}, {1.0, 2.0}, false},
        {3, {}, {1.0, 2.0}, true},
        {3, {1}, {1.0, 2.0}, false},
        {4, {1}, {1.0, 2.0}, true},
        {4, {2}, {1.0, 2.0}, true},
        {4, {3}, {1.0, 2.0}, false},
        {5, {}, {1.0, 2.0}, true},
        {6, {2}, {1.0, 2.0, 3.0}, true},
        {6, {2}, {1.0, 2.0}, false},
        {7, {}, {1.0, 2.0}, true},
        {7, {}, {1.0, 2.0, 3.0}, false},
        {7, {}, {1.0, 2.0, 3.0, 4.0}, true},
        {8, {}, {1.0, 2.0}, true},
        {11, {}, {1.0, 2.0}, true},
        {11, {}, {1.0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QzConstraint2dParam param(static_cast<QzConstraint2dParam::ParamType>(c.kind));
        // Values are set by index from 0 upwards, so the list grows by one with each call and ends
        // at the length the row asks for.
        for (std::size_t i = 0; i < c.ints.size(); ++i) {
            param.SetIValue(c.ints[i], static_cast<int>(i));
        }
        for (std::size_t i = 0; i < c.doubles.size(); ++i) {
            param.SetDValue(c.doubles[i], static_cast<int>(i));
        }
        EXPECT_EQ(param.IsValid(), c.valid);
    }
    // Two doubles and no integers is a shape that kinds 3, 5, 7, 8 and 11 accept above. The
    // refusal of 12 to 21 therefore comes from the kind and not from the counts.
    for (int kind = 12; kind <= 21; ++kind) {
        QzConstraint3dParam param(static_cast<QzConstraint3dParam::ParamType>(kind));
        param.SetDValue(1.0, 0);
        param.SetDValue(2.0, 1);
        EXPECT_FALSE(param.IsValid()) << kind;
    }
}

}  // namespace
