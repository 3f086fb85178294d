// Trimming, splitting and text encodings. The Unicode forms are converted here by hand; GBK goes
// through iconv. Nothing throws: bad input is reported by the result or repaired with U+FFFD.
#include "zRCommonBase/zRStringConverter.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iconv.h>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
static_assert(sizeof(wchar_t) == 4, "wide text is taken as UTF-32");

// A fixed set is used instead of std::isspace, so the answer does not change with the locale and a
// negative char does no harm.
bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decodes one code point at text[pos]; answers false for a malformed or overlong sequence,
// a surrogate or a value above U+10FFFF. On success pos moves past the sequence.
bool DecodeUtf8(const std::string& text, std::size_t& pos, char32_t& cp) {
    // Bytes are compared as unsigned. Where char is signed, 0xC3 would read as -61 and pass the
    // ASCII test below.
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(text[i]);
    };
    const unsigned char lead = byte(pos);
    int extra = 0;
    // The smallest value that needs this many bytes. Anything lower is an overlong form: C0 80
    // decodes to 0, which is under 0x80, and is refused.
    char32_t minimum = 0;
    if (lead < 0x80) {
        cp = lead;
        ++pos;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a sequence.
        return false;
    }
    // The last byte needed sits at pos + extra. A three-byte lead at index 4 of a 6-byte text
    // would need index 6, so it is refused before any read.
    if (pos + extra >= text.size())
        return false;
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80)
            return false;
        // Each continuation byte brings in six low bits: E4 B8 AD goes from 0x4 to 0x138 to
        // 0x4E2D.
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    // A failed decode leaves pos on the lead byte, so ForEachCodePoint has to step over it by
    // itself.
    pos += extra + 1;
    return true;
}

// Writes the shortest form. Surrogates and values above U+10FFFF are replaced first, so what is
// appended is well-formed for any cp.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For example U+20AC becomes E2 82 AC: the top four bits, then two groups of six.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Calls f for each code point of the text, a malformed byte giving one U+FFFD.
template <class F>
void ForEachCodePoint(const std::string& text, F f) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        if (DecodeUtf8(text, pos, cp)) {
            f(cp);
        } else {
            f(kReplacement);
            // Skipping just one byte lets decoding pick up at the next good character: E4 41 gives
            // U+FFFD and then "A". It also guarantees that the loop ends.
            ++pos;
        }
    }
}

std::string RepairUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t cp) { AppendUtf8(out, cp); });
    return out;
}

// Converts a whole text with iconv; false when iconv is unavailable or meets a sequence that
// the source encoding does not define or that the target cannot hold.
bool IconvConvert(const char* to, const char* from, const std::string& in, std::string& out) {
    // This empties out before in is read, so the two must be different strings.
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string result;
    char buffer[1024];
    // iconv takes a non-const pointer for its input but does not write to the bytes.
    char* input = const_cast<char*>(in.data());
    std::size_t inputLeft = in.size();
    bool ok = true;
    while (inputLeft > 0) {
        char* output = buffer;
        std::size_t outputLeft = sizeof buffer;
        // iconv advances input and lowers inputLeft, so each round continues where the last one
        // stopped.
        const std::size_t done = iconv(cd, &input, &inputLeft, &output, &outputLeft);
        result.append(buffer, output - buffer);
        // E2BIG only means that the buffer is full: its bytes are already saved and the next round
        // starts with an empty one. Other errors, such as a sequence cut off at the end of the
        // input, fail the whole conversion.
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    if (ok) {
        // Flush any shift state left by the last sequence.
        char* output = buffer;
        std::size_t outputLeft = sizeof buffer;
        if (iconv(cd, nullptr, nullptr, &output, &outputLeft) == static_cast<std::size_t>(-1))
            ok = false;
        result.append(buffer, output - buffer);
    }
    iconv_close(cd);
    // Filled only after both the conversion and the flush succeed, so a failure leaves out empty
    // and not half converted.
    if (ok)
        out = std::move(result);
    return ok;
}

}  // namespace

std::string zRStringConverter::CutUtf8(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte left out, and it exists because the text is longer than
    // maxBytes. With "a" followed by E4 B8 AD and a limit of 3, end moves from 3 to 1 and the
    // result is "a".
    std::size_t end = maxBytes;
    // Back up over continuation bytes to the lead byte of the character that the cut splits.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// The tail is cut first, so the second loop can stop at end; an all-blank text gives an empty
// string.
void zRStringConverter::Trim(std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && IsAsciiSpace(text[end - 1]))
        --end;
    std::size_t begin = 0;
    while (begin < end && IsAsciiSpace(text[begin]))
        ++begin;
    text = text.substr(begin, end - begin);
}

// Empty tokens are kept, so ",a," split at "," gives "", "a" and "". An empty text gives one empty
// token.
std::vector<std::string> zRStringConverter::Split(const std::string& text,
                                                  const std::string& separator) {
    // An empty separator would match at start every time without moving on, and the loop would not
    // end.
    if (separator.empty())
        return {text};
    std::vector<std::string> tokens;
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(separator, start);
        if (found == std::string::npos) {
            tokens.push_back(text.substr(start));
            return tokens;
        }
        tokens.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

std::vector<std::string> zRStringConverter::Split(const std::string& text, char separator) {
    return Split(text, std::string(1, separator));
}

// Reads the number at the front, after any white space, and ignores the rest: "42px" gives 42 and
// "px" gives 0.
std::int64_t zRStringConverter::LeadingInt64(const char* text) {
    // strtoll clamps an out-of-range value at LLONG_MIN or LLONG_MAX.
    return text == nullptr ? 0 : static_cast<std::int64_t>(std::strtoll(text, nullptr, 10));
}

// The clamp is done in 64 bits, before narrowing: "3000000000" gives 2147483647 and does not wrap
// to a negative number.
std::int32_t zRStringConverter::LeadingInt32(const char* text) {
    const std::int64_t value = LeadingInt64(text);
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    return value < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(value);
}

double zRStringConverter::LeadingDouble(const char* text) {
    if (text == nullptr) {
        return 0.0;
    }
    // strtod also reads "inf" and "nan" and answers infinity on overflow; all of these become 0.0.
    const double value = std::strtod(text, nullptr);
    return std::isfinite(value) ? value : 0.0;
}

bool zRStringConverter::IsValidUtf8(const std::string& text) {
    std::size_t pos = 0;
    char32_t cp = 0;
    while (pos < text.size()) {
        if (!DecodeUtf8(text, pos, cp))
            return false;
    }
    return true;
}

bool zRStringConverter::GbkToUtf8(const std::string& gbk, std::string& utf8) {
    return IconvConvert("UTF-8", "CP936", gbk, utf8);
}

bool zRStringConverter::Utf8ToGbk(const std::string& utf8, std::string& gbk) {
    // iconv accepts some malformed UTF-8 on some platforms; check first so the answer is stable.
    if (!IsValidUtf8(utf8)) {
        gbk.clear();
        return false;
    }
    return IconvConvert("CP936", "UTF-8", utf8, gbk);
}

// The order matters. UTF-8 bytes can often be read as GBK too, giving wrong characters, so GBK is
// tried only on text that is not valid UTF-8. Repair comes last because it loses the bad bytes.
std::string zRStringConverter::toUtf8(const std::string& text) {
    if (IsValidUtf8(text))
        return text;
    std::string converted;
    if (GbkToUtf8(text, converted))
        return converted;
    return RepairUtf8(text);
}

std::string zRStringConverter::decodeUTF8(const std::string& text) {
    return toUtf8(text);
}

std::u16string zRStringConverter::Utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    ForEachCodePoint(utf8, [&](char32_t cp) {
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            // Splits the 20 bits above 0x10000 into two tens: U+1F600 leaves 0xF600, which gives
            // D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
    });
    return out;
}

std::string zRStringConverter::Utf16ToUtf8(const std::u16string& utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char32_t unit = utf16[i];
        // A high surrogate counts only with a low one right after it. D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = U+1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            // The low half has been used; without this step it would be read again as a lone
            // surrogate.
            ++i;
        } else {
            AppendUtf8(out, unit);  // a lone surrogate becomes U+FFFD there
        }
    }
    return out;
}

std::wstring zRStringConverter::Utf8ToWide(const std::string& utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    ForEachCodePoint(utf8, [&](char32_t cp) { out += static_cast<wchar_t>(cp); });
    return out;
}

// A negative wchar_t turns into a huge unsigned value here, which AppendUtf8 replaces with U+FFFD.
std::string zRStringConverter::WideToUtf8(const std::wstring& wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t c : wide)
        AppendUtf8(out, static_cast<char32_t>(static_cast<std::uint32_t>(c)));
    return out;
}
