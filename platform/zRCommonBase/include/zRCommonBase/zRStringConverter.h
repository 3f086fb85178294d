// zRStringConverter: trimming, splitting and conversion between UTF-8, UTF-16, UTF-32 and GBK.
// Conversions never throw: malformed input is repaired (U+FFFD) or reported by a bool result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The library's narrow text is UTF-8 throughout. Names that arrive in another encoding (files
// written by older tools keep GBK bytes) are brought to UTF-8 with toUtf8 or decodeUTF8.
class zRStringConverter {
public:
    // Removes leading and trailing ASCII white space (space, \t, \n, \v, \f, \r) in place.
    static void Trim(std::string& text);
    // Splits at every occurrence of separator and keeps empty tokens: "a,,b" gives "a", "", "b"
    // and "" gives one empty token. An empty separator gives the whole text as one token.
    static std::vector<std::string> Split(const std::string& text, const std::string& separator);
    static std::vector<std::string> Split(const std::string& text, char separator);

    // The decimal number at the start of the text, as atoll, atoi and atof read it: leading
    // white space skipped, the longest numeric beginning taken, 0 for a null text or one without
    // a number. Unlike those, an out-of-range integer saturates at the type's limit instead of
    // being undefined, and a double that is not finite ("nan", "inf", an overflow) reads as 0.
    static std::int64_t LeadingInt64(const char* text);
    static std::int32_t LeadingInt32(const char* text);
    static double LeadingDouble(const char* text);

    // The text cut to at most maxBytes bytes, never inside a UTF-8 sequence: a character that
    // would not fit whole is left out.
    static std::string CutUtf8(const std::string& text, std::size_t maxBytes);

    // Strict check: no overlong forms, no surrogates, nothing above U+10FFFF.
    static bool IsValidUtf8(const std::string& text);

    // GBK (code page 936) to UTF-8 and back through iconv. False, with out cleared, when the
    // input holds a byte sequence that the source encoding does not define.
    static bool GbkToUtf8(const std::string& gbk, std::string& utf8);
    static bool Utf8ToGbk(const std::string& utf8, std::string& gbk);

    // Any narrow text to UTF-8: valid UTF-8 is returned unchanged, other text is read as GBK,
    // and text that is neither has each undecodable byte replaced by U+FFFD.
    static std::string toUtf8(const std::string& text);
    // Text said to be UTF-8 to the library's narrow form, which is UTF-8 as well: the same
    // repair as toUtf8 for input that is not valid UTF-8.
    static std::string decodeUTF8(const std::string& text);

    // UTF-8 to UTF-16 and back; malformed sequences and unpaired surrogates become U+FFFD.
    static std::u16string Utf8ToUtf16(const std::string& utf8);
    static std::string Utf16ToUtf8(const std::u16string& utf16);
    static std::u16string String2WString(const std::string& utf8) { return Utf8ToUtf16(utf8); }
    static std::string WString2String(const std::u16string& utf16) { return Utf16ToUtf8(utf16); }
    static std::u16string toWstring(const std::string& utf8) { return Utf8ToUtf16(utf8); }

    // UTF-8 and wchar_t text (UTF-32 on Linux); invalid code points become U+FFFD.
    static std::wstring Utf8ToWide(const std::string& utf8);
    static std::string WideToUtf8(const std::wstring& wide);
};
