// Trimming, splitting (empty tokens kept), leading numbers, UTF-8 validity, GBK through iconv
// and UTF-16/32.
#include "zRCommonBase/zRStringConverter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

using SC = zRStringConverter;

// "参考平面" (reference plane) in GBK and in UTF-8.
const std::string kGbkReferencePlane = "\xB2\xCE\xBF\xBC\xC6\xBD\xC3\xE6";
// Each of these characters takes three bytes in UTF-8 and two in GBK, so the strings are 12 and 8
// bytes long and no length check can mistake one for the other.
const std::string kUtf8ReferencePlane = "\xE5\x8F\x82\xE8\x80\x83\xE5\xB9\xB3\xE9\x9D\xA2";

TEST(zRStringConverterTest, TrimRemovesOuterWhiteSpaceInPlace) {
    struct Case {
        std::string input, expected;
    };
    // Text of nothing but white space shrinks to the empty string, and inner spaces stay. The last
    // case ends in a multi-byte character, whose bytes must not be taken for white space.
    const Case cases[] = {
        {"  mm ", "mm"},
        {"\t\r\nkey = v\r\n", "key = v"},
        {"", ""},
        {" \t ", ""},
        {"inner  space", "inner  space"},
        {"x", "x"},
        {kUtf8ReferencePlane + " ", kUtf8ReferencePlane},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::string text = c.input;
        SC::Trim(text);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(zRStringConverterTest, SplitKeepsEmptyTokens) {
    using Tokens = std::vector<std::string>;
    struct Case {
        std::string text, separator;
        Tokens expected;
    };
    // A text with n separators gives n + 1 tokens, so the empty text gives one empty token and a
    // lone comma gives two. An empty separator never matches and returns the text whole.
    const Case cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a,", ",", {"", "a", ""}},
        {"", ",", {""}},
        {",", ",", {"", ""}},
        {"no separator", ",", {"no separator"}},
        {"2,5-8,11", "-", {"2,5", "8,11"}},
        {"a::b::", "::", {"a", "b", ""}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " at " + c.separator);
        EXPECT_EQ(SC::Split(c.text, c.separator), c.expected);
    }
    // The overload for a single character also splits at every match; a value that contains the
    // separator is not kept together.
    EXPECT_EQ(SC::Split("k=v=w", '='), (Tokens{"k", "v", "w"}));
}

TEST(zRStringConverterTest, LeadingNumbersSaturateAndNonFiniteDoublesReadAsZero) {
    // Reading stops at the first character that does not fit. In 1e999 the integer readers stop at
    // the e and give 1, while the double reader takes the whole number, overflows and gives 0.
    // Integers out of range stick at the nearest limit of their type.
    const struct {
        const char* text;
        int asInt;
        std::int64_t asInt64;
        double asDouble;
    } rows[] = {
        {"12", 12, 12, 12.0},
        {"  -7.5abc", -7, -7, -7.5},
        {"abc", 0, 0, 0.0},
        {"", 0, 0, 0.0},
        {"99999999999", INT_MAX, 99999999999LL, 99999999999.0},
        {"-99999999999", INT_MIN, -99999999999LL, -99999999999.0},
        {"99999999999999999999", INT_MAX, INT64_MAX, 1e20},
        {"nan", 0, 0, 0.0},
        {"-inf", 0, 0, 0.0},
        {"infinity", 0, 0, 0.0},
        {"1e999", 1, 1, 0.0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SC::LeadingInt32(row.text), row.asInt) << row.text;
        EXPECT_EQ(SC::LeadingInt64(row.text), row.asInt64) << row.text;
        EXPECT_EQ(SC::LeadingDouble(row.text), row.asDouble) << row.text;
    }
    // A null pointer reads like an empty text and gives zero.
    EXPECT_EQ(SC::LeadingInt32(nullptr), 0);
    EXPECT_EQ(SC::LeadingDouble(nullptr), 0.0);
}

TEST(zRStringConverterTest, Utf8ValidityIsStrict) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    };
    // The rejected cases cover different rules: the overlong forms spell a character in more bytes
    // than it needs, surrogates belong to UTF-16 alone, and U+10FFFF is the highest code point, so
    // the form just above it fails.
    const Case cases[] = {
        {"ascii", "plain", true},
        {"empty", "", true},
        {"chinese", kUtf8ReferencePlane, true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"gbk bytes", kGbkReferencePlane, false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"truncated", "\xE5\x8F", false},
        {"stray continuation", "a\x80z", false},
        {"invalid lead", "\xFF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SC::IsValidUtf8(c.text), c.valid);
    }
}

// The 127-byte limit of document names: a character the cut would split is left out whole.
TEST(zRStringConverterTest, CutUtf8NeverSplitsACharacter) {
    const std::string name = std::string(125, 'a') + "零件";  // 125 + 3 + 3 bytes
    struct Case {
        const char* name;
        std::string text;
        std::size_t limit;
        std::string cut;
    };
    // The limit counts bytes. At 127 there is room for two of the three bytes of the first Chinese
    // character, so the cut falls back to 125; at 128 the character fits exactly. The four-byte
    // case has 6 bytes, and a limit of 5 leaves just the two letters.
    const Case cases[] = {
        {"short text", "abc", 127, "abc"},
        {"exact fit", std::string(127, 'a'), 127, std::string(127, 'a')},
        {"inside the first character", name, 127, std::string(125, 'a')},
        {"after the first character", name, 128, std::string(125, 'a') + "零"},
        {"inside the second character", name, 130, std::string(125, 'a') + "零"},
        {"four-byte character", "ab\xF0\x9F\x98\x80", 5, "ab"},
        {"zero bytes", "abc", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cut = SC::CutUtf8(c.text, c.limit);
        EXPECT_EQ(cut, c.cut);
        // Checked apart from the expected text, because a split character would make the result
        // invalid UTF-8.
        EXPECT_TRUE(SC::IsValidUtf8(cut));
    }
}

TEST(zRStringConverterTest, GbkConvertsBothWays) {
    std::string utf8;
    // The result arrives through the second argument, and the return value tells whether the whole
    // input could be converted.
    ASSERT_TRUE(SC::GbkToUtf8(kGbkReferencePlane, utf8));
    EXPECT_EQ(utf8, kUtf8ReferencePlane);
    std::string gbk;
    ASSERT_TRUE(SC::Utf8ToGbk(kUtf8ReferencePlane, gbk));
    EXPECT_EQ(gbk, kGbkReferencePlane);
    // The degree sign.
    ASSERT_TRUE(SC::GbkToUtf8("\xA1\xE3", utf8));
    EXPECT_EQ(utf8, "\xC2\xB0");
    // A lead byte without its trail byte is not GBK; an emoji has no GBK form.
    EXPECT_FALSE(SC::GbkToUtf8("ab\xB2", utf8));
    // The string still held the degree sign from the call before, so this shows that a failed
    // conversion clears its output.
    EXPECT_TRUE(utf8.empty());
    EXPECT_FALSE(SC::Utf8ToGbk("\xF0\x9F\x98\x80", gbk));
    // The input is not valid UTF-8 to begin with, so it is refused and not passed on as something
    // else.
    EXPECT_FALSE(SC::Utf8ToGbk("\xC0\xAF", gbk));
}

TEST(zRStringConverterTest, ToUtf8KeepsUtf8ConvertsGbkAndRepairsTheRest) {
    // Valid UTF-8 comes back unchanged. GBK is tried only for text that fails that test, or good
    // text would be converted a second time.
    EXPECT_EQ(SC::toUtf8(kUtf8ReferencePlane), kUtf8ReferencePlane);
    EXPECT_EQ(SC::toUtf8(kGbkReferencePlane), kUtf8ReferencePlane);
    EXPECT_EQ(SC::decodeUTF8(kGbkReferencePlane + "_1"), kUtf8ReferencePlane + "_1");
    // This is neither UTF-8 nor GBK. The good letter stays and the bad byte becomes U+FFFD, the
    // replacement character.
    EXPECT_EQ(SC::toUtf8("a\xFF"), "a\xEF\xBF\xBD");
    // Only validity is promised for such bytes, so the test does not fix the exact text.
    EXPECT_TRUE(SC::IsValidUtf8(SC::toUtf8("\x80\x80\xB2")));
}

TEST(zRStringConverterTest, Utf16AndWideRoundTrips) {
    const std::string text = "A" + kUtf8ReferencePlane + "\xF0\x9F\x98\x80";
    const std::u16string utf16 = SC::String2WString(text);
    EXPECT_EQ(utf16, u"A参考平面\U0001F600");
    // One unit for the letter, four for the Chinese characters and two for the emoji make 7.
    EXPECT_EQ(utf16.size(), 7u);  // the emoji is a surrogate pair
    EXPECT_EQ(SC::WString2String(utf16), text);
    EXPECT_EQ(SC::toWstring(text), utf16);
    EXPECT_EQ(SC::Utf8ToWide(text), L"A参考平面\U0001F600");
    EXPECT_EQ(SC::WideToUtf8(SC::Utf8ToWide(text)), text);

    // A high surrogate without its partner becomes U+FFFD, and the x after it must survive and not
    // be swallowed as the missing half.
    EXPECT_EQ(SC::Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(SC::Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    EXPECT_EQ(SC::Utf8ToUtf16("\xFFok"), u"\uFFFDok");
    // The value is one past the last code point. It fits into wchar_t here because that type has
    // 32 bits on Linux.
    EXPECT_EQ(SC::WideToUtf8(std::wstring(1, wchar_t(0x110000))), "\xEF\xBF\xBD");
}

}  // namespace
