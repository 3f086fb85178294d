// QzParam's values, its text form and the number-text helpers shared by the document files.
// Parsing never throws; a malformed text answers false and changes nothing.
#include "entity/QzParam.h"

#include "entity/QzFormatString.h"
#include "zRCommonBase/zRStringConverter.h"
#include "zRCommonBase/zRcbGeoAccuracy.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {
// Leaves out untouched when the index is outside the list.
template <class T>
bool GetAt(const std::vector<T>& values, T& out, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= values.size()) {
        return false;
    }
    out = values[static_cast<std::size_t>(index)];
    return true;
}

// Setting index 3 in a list of one value leaves four values, with zeros at 1 and 2.
template <class T>
bool SetAt(std::vector<T>& values, T value, int index) {
    if (index < 0) {
        return false;
    }
    // The cast comes before the addition, so the largest int index cannot overflow.
    if (values.size() < static_cast<std::size_t>(index) + 1) {
        values.resize(static_cast<std::size_t>(index) + 1, T(0));
    }
    values[static_cast<std::size_t>(index)] = value;
    return true;
}

// Reads up to `count` tokens from `next` on with `read`, keeping those that read; answers
// the position after the last token looked at.
template <class T, class Reader>
std::size_t ReadTokens(std::vector<std::string>& tokens, std::size_t next, int count, Reader read,
                       std::vector<T>& kept) {
    // A token that does not read still uses up one of the count, so a blank or missing token
    // leaves kept shorter than count. ParseString detects malformed text by that difference.
    for (int i = 0; i < count && next < tokens.size(); ++i, ++next) {
        T value{};
        if (read(tokens[next], value)) {
            kept.push_back(value);
        }
    }
    return next;
}
}  // namespace

void QzParam::ClearValues() {
    ints_.clear();
    doubles_.clear();
}

// Null leaves the pack as it is; it does not clear it.
void QzParam::CopyValues(const QzParam* other) {
    if (other != nullptr && other != this) {
        ints_ = other->ints_;
        doubles_ = other->doubles_;
    }
}

// The sizes must be compared before the loop, which indexes both lists by the same i.
bool QzParam::ValuesEqualTo(const QzParam* other) const {
    if (other == nullptr || ints_ != other->ints_ || doubles_.size() != other->doubles_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < doubles_.size(); ++i) {
        if (!zRcbGeoAccuracy::EqualLengths(doubles_[i], other->doubles_[i])) {
            return false;
        }
    }
    return true;
}

bool QzParam::GetIValue(int& out, int index) const {
    return GetAt(ints_, out, index);
}
bool QzParam::GetDValue(double& out, int index) const {
    return GetAt(doubles_, out, index);
}
bool QzParam::SetIValue(int value, int index) {
    return SetAt(ints_, value, index);
}
bool QzParam::SetDValue(double value, int index) {
    return SetAt(doubles_, value, index);
}

// Ints 3 and 7 with the double 0.5 give "2, 3, 7, 1, 0.5000000000000000"; an empty pack gives "0,
// 0".
std::string QzParam::ToString() const {
    std::string text = std::to_string(ints_.size());
    for (int value : ints_) {
        text += ", " + std::to_string(value);
    }
    text += ", " + std::to_string(doubles_.size());
    for (double value : doubles_) {
        text += ", " + DoubleToText(value);
    }
    return text;
}

// Inverse of ToString. In "2, 3, 7, 1, 0.5" the int count 2 makes tokens 1 and 2 the ints, token 3
// the double count and token 4 the double. Tokens past the last double are ignored.
bool QzParam::ParseString(const std::string& text) {
    std::vector<std::string> tokens = zRStringConverter::Split(text, ',');
    int intCount = 0;
    if (tokens.empty() || !TrimmedAtoi(tokens[0], intCount) || intCount < 0) {
        return false;
    }
    std::vector<int> ints;
    std::size_t next = ReadTokens(tokens, 1, intCount, TrimmedAtoi, ints);
    // The double count is required even when it is 0: "1, 5" fails here because no token follows
    // the int.
    if (ints.size() != static_cast<std::size_t>(intCount) || next >= tokens.size()) {
        return false;
    }
    int doubleCount = 0;
    if (!TrimmedAtoi(tokens[next], doubleCount) || doubleCount < 0) {
        return false;
    }
    std::vector<double> doubles;
    ReadTokens(tokens, next + 1, doubleCount, TrimmedAtof, doubles);
    if (doubles.size() != static_cast<std::size_t>(doubleCount)) {
        return false;
    }
    // Members change only after both lists have been read in full, which keeps the old values on
    // every earlier return.
    ints_ = std::move(ints);
    doubles_ = std::move(doubles);
    return true;
}

// Fixed notation with 16 decimals and no exponent: 1000 becomes "1000.0000000000000000".
std::string DoubleToText(double value) {
    return FormatString("%0.16lf", value);
}

bool TrimmedAtoi(std::string& text, int& out) {
    out = 0;
    zRStringConverter::Trim(text);
    if (text.empty()) {
        return false;
    }
    out = zRStringConverter::LeadingInt32(text.c_str());
    return true;
}

// strtod stops at the first character that does not fit, so "2.5mm" gives 2.5 and still answers
// true. It also accepts exponents, "inf" and "nan".
bool TrimmedAtof(std::string& text, double& out) {
    out = 0.0;
    zRStringConverter::Trim(text);
    if (text.empty()) {
        return false;
    }
    out = std::strtod(text.c_str(), nullptr);
    return true;
}
