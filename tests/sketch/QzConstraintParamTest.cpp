// Constraint parameter text forms: the written form, round trips in 2D and 3D, bare numbers,
// and the texts that give the empty parameter.
#include "sketch/QzConstraintParam.h"

#include <gtest/gtest.h>

namespace {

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

    const std::string pattern = QzConstraint3dParam(QzConstraint3dParam::LinearPattern).ToString();
    EXPECT_EQ(QzConstraint2dParam::FromString(pattern).Type(), QzConstraint2dParam::Empty);
    EXPECT_EQ(QzConstraint3dParam::FromString(pattern).Type(), QzConstraint3dParam::LinearPattern);

    struct Case {
        const char* text;
        QzConstraint2dParam::ParamType type;
        std::size_t doubles;
    };
    const Case cases[] = {
        {" 7.25 ", QzConstraint2dParam::SingleDouble, 1},
        {"abc", QzConstraint2dParam::SingleDouble, 1},  // read as 0.0, as atof does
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
        EXPECT_EQ(parsed.DoubleValues().size(), c.doubles);
    }
    EXPECT_DOUBLE_EQ(QzConstraint2dParam::FromString("7.25").DoubleValues()[0], 7.25);
}

}  // namespace
