// Parameter packs: text form, reading with its failure cases, value access, number helpers.
#include "entity/QzParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Writes the values at index 0, 1, 2 and so on, so each write extends the pack by one. An empty
// list writes nothing and leaves that half of the pack empty.
QzParam Pack(std::vector<int> ints, std::vector<double> doubles) {
    QzParam pack;
    for (std::size_t i = 0; i < ints.size(); ++i) {
        pack.SetIValue(ints[i], static_cast<int>(i));
    }
    for (std::size_t i = 0; i < doubles.size(); ++i) {
        pack.SetDValue(doubles[i], static_cast<int>(i));
    }
    return pack;
}

// The text is the int count, the ints, the double count and the doubles, joined by a comma and a
// blank. Doubles have 16 decimals, so ints 4 and 7 with double 0.5 give "2, 4, 7, 1,
// 0.5000000000000000".
TEST(QzParamTest, TextFormAndRoundTrip) {
    struct Case {
        QzParam pack;
        std::string text;
    } cases[] = {
        {Pack({}, {}), "0, 0"},
        {Pack({4, 7}, {0.5}), "2, 4, 7, 1, 0.5000000000000000"},
        {Pack({-3}, {}), "1, -3, 0"},
        {Pack({}, {-1.25, 1e-3}), "0, 2, -1.2500000000000000, 0.0010000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.pack.ToString(), c.text);
        // The pack starts with the int 99, so a read that added to the old values instead of
        // replacing them would fail the comparisons below.
        QzParam read(99);
        ASSERT_TRUE(read.ParseString(c.text));
        EXPECT_TRUE(read.ValuesEqualTo(&c.pack));
        EXPECT_EQ(read.IntValues(), c.pack.IntValues());
    }
}

// Counts decide what each token means. In the second row the count 2 takes "1" and "x", so the 0
// after them is the double count and not a third int.
TEST(QzParamTest, ReadingToleratesBlanksEmptyTokensAndTrailingItems) {
    struct Case {
        std::string text;
        std::vector<int> ints;
        std::vector<double> doubles;
    } cases[] = {
        {"  2 ,4,  7 , 1, 5e-1 ", {4, 7}, {0.5}},
        {"2, 1, x, 0", {1, 0}, {}},            // a token that is no number reads as 0
        {"1, 5, 1, 0.25, 9, 9", {5}, {0.25}},  // tokens after the last double are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QzParam read;
        ASSERT_TRUE(read.ParseString(c.text));
        EXPECT_EQ(read.IntValues(), c.ints);
        EXPECT_EQ(read.DoubleValues(), c.doubles);
    }
}

TEST(QzParamTest, MalformedTextIsRefusedAndLeavesThePackUnchanged) {
    const char* malformed[] = {
        "",               // no int count
        "2, 1",           // one int short
        "1, 5",           // no double count
        "1, 5, 2, 0.25",  // one double missing
        "1, 5, , ",       // double count empty
        "-1, 0",          // negative count
        "0, -2",
        "1, , 5, 0",  // an empty int token is skipped, which leaves the ints short
    };
    for (const char* text : malformed) {
        SCOPED_TRACE(text);
        // Starts with one int and one double so that a partial read would show. In "1, 5, 2, 0.25"
        // the int 5 can be read before the missing double is noticed, yet 8 must still be there
        // afterwards.
        QzParam pack = Pack({8}, {1.5});
        EXPECT_FALSE(pack.ParseString(text));
        EXPECT_EQ(pack.IntValues(), std::vector<int>{8});
        EXPECT_EQ(pack.DoubleValues(), std::vector<double>{1.5});
    }
}

TEST(QzParamTest, ValueAccessByIndex) {
    QzParam pack;
    // A setter grows the pack up to its index and fills the gap with zeros, so index 4 on an empty
    // pack makes five doubles. The getters further down refuse an index past the end.
    EXPECT_TRUE(pack.SetDValue(3.5, 4));
    EXPECT_EQ(pack.DoubleValues(), (std::vector<double>{0, 0, 0, 0, 3.5}));
    EXPECT_FALSE(pack.SetIValue(1, -1));
    EXPECT_TRUE(pack.SetIValue(6, 0));

    int i = -1;
    double d = -1;
    EXPECT_TRUE(pack.GetIValue(i, 0));
    EXPECT_EQ(i, 6);
    EXPECT_FALSE(pack.GetIValue(i, 1));  // index equal to the count
    EXPECT_FALSE(pack.GetIValue(i, -1));
    EXPECT_TRUE(pack.GetDValue(d, 4));
    EXPECT_EQ(d, 3.5);
    EXPECT_FALSE(pack.GetDValue(d, 5));

    QzParam copy;
    copy.CopyValues(&pack);
    EXPECT_TRUE(copy.ValuesEqualTo(&pack));
    // A difference of 1e-9 counts as equal, while the 0.1 set next does not.
    copy.SetDValue(3.5 + 1e-9, 4);  // within the length accuracy
    EXPECT_TRUE(copy.ValuesEqualTo(&pack));
    copy.SetDValue(3.6, 4);
    EXPECT_FALSE(copy.ValuesEqualTo(&pack));
    copy.ClearValues();
    EXPECT_FALSE(copy.ValuesEqualTo(&pack));
    EXPECT_FALSE(copy.ValuesEqualTo(nullptr));
}

// Both helpers read the leading number and ignore what follows it. They return false only for text
// that is blank after trimming; text without digits gives true and 0, and an int that is too large
// stops at 2147483647.
TEST(QzParamTest, NumberTextHelpers) {
    struct IntCase {
        std::string text;
        bool ok;
        int value;
        std::string trimmed;
    } intCases[] = {
        {" 42 ", true, 42, "42"}, {"-7abc", true, -7, "-7abc"},
        {"abc", true, 0, "abc"},  {"   ", false, 0, ""},
        {"", false, 0, ""},       {"99999999999", true, 2147483647, "99999999999"},
    };
    // The case is taken by value because TrimmedAtoi trims the string it is given in place, which
    // the last check of the loop relies on.
    for (IntCase c : intCases) {
        SCOPED_TRACE(c.text);
        // No row expects 5, so the rows with blank text prove that 0 is written even when the
        // result is false.
        int out = 5;
        EXPECT_EQ(TrimmedAtoi(c.text, out), c.ok);
        EXPECT_EQ(out, c.value);
        EXPECT_EQ(c.text, c.trimmed);
    }
    struct DoubleCase {
        std::string text;
        bool ok;
        double value;
    } doubleCases[] = {{"\t2.5e3\n", true, 2500.0},
                       {"-0.125x", true, -0.125},
                       {"x", true, 0.0},
                       {" ", false, 0.0}};
    for (DoubleCase c : doubleCases) {
        SCOPED_TRACE(c.text);
        double out = 5;
        EXPECT_EQ(TrimmedAtof(c.text, out), c.ok);
        EXPECT_EQ(out, c.value);
    }
    EXPECT_EQ(DoubleToText(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(DoubleToText(-2.0), "-2.0000000000000000");
}

}  // namespace
