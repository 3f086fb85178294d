// Text forms and shape tests of constraint parameters. Unreadable text gives the empty parameter;
// numbers are read whole and in the C locale, so "abc" or "1,5" is no number. Nothing throws.
#include "sketch/QzConstraintParam.h"

#include "zRCommonBase/zRStringConverter.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Indexed directly by the ParamType value, so the order must follow the enum: entry 14 is
// "FixedPair". The 22 entries cover kinds 0 to 21; a new kind needs its text at the matching
// position and a larger size.
constexpr std::array<const char*, 22> kKindTexts{"",
                                                 "SingleInt",
                                                 "SingleDouble",
                                                 "EqualK",
                                                 "EqualD",
                                                 "SetK",
                                                 "SetD",
                                                 "EqualN",
                                                 "RigidSet",
                                                 "ScalableSet",
                                                 "UniScalableSet",
                                                 "BiScalableSet",
                                                 "LinearPattern",
                                                 "CircularPattern",
                                                 "FixedPair",
                                                 "CylindricalPair",
                                                 "RotatePair",
                                                 "SphericalPair",
                                                 "PlanarPair",
                                                 "LinearPair",
                                                 "GearPair",
                                                 "SpiralPair"};

// The trimmed token read whole as a number of type T; nothing for blank text, trailing
// characters or a value that does not fit. from_chars never looks at the locale.
template <class T>
std::optional<T> ReadWholeNumber(std::string token) {
    zRStringConverter::Trim(token);
    T value{};
    // Taken after the trim, which changes the string these pointers look into.
    const char* first = token.data();
    const char* last = first + token.size();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over: "+5" reads
    // as 5.
    if (!token.empty() && *first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    // An int read of "2.0" stops at the dot, so end differs from last and the token is refused
    // rather than cut to 2.
    if (token.empty() || error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

// Reads count, then that many numbers, from tokens at next; false when any is missing or is no
// number. The count is bounded by the tokens that remain.
template <class T>
bool ReadCountedNumbers(const std::vector<std::string>& tokens, std::size_t& next,
                        std::vector<T>& values) {
    if (next >= tokens.size()) {
        return false;
    }
    const std::optional<int> count = ReadWholeNumber<int>(tokens[next++]);
    // next already stands past the count here, so the subtraction cannot wrap. With tokens "2" and
    // "7", a count of 2 exceeds the one token left and is refused before anything is read.
    if (!count || *count < 0 || static_cast<std::size_t>(*count) > tokens.size() - next) {
        return false;
    }
    for (int i = 0; i < *count; ++i) {
        const std::optional<T> value = ReadWholeNumber<T>(tokens[next++]);
        if (!value) {
            return false;
        }
        values.push_back(*value);
    }
    return true;
}

// "n, ints..., m, doubles..." with nothing after the last double.
bool ReadValues(const std::string& text, QzParam& values) {
    const std::vector<std::string> tokens = zRStringConverter::Split(text, ',');
    std::size_t next = 0;
    std::vector<int> ints;
    std::vector<double> doubles;
    // The integers must be read first, since that leaves next on the count of doubles. For "1, 2,
    // 2, 0.5, 3" the integers are {2}, the doubles {0.5, 3}, and next ends at 5, the token count.
    // Both counts are required even when zero, as in "0, 0".
    if (!ReadCountedNumbers(tokens, next, ints) || !ReadCountedNumbers(tokens, next, doubles) ||
        next != tokens.size()) {
        return false;
    }
    // Filled apart and assigned at the end, so a refused text leaves the caller's values as they
    // were.
    QzParam read;
    for (std::size_t i = 0; i < ints.size(); ++i) {
        read.SetIValue(ints[i], static_cast<int>(i));
    }
    for (std::size_t i = 0; i < doubles.size(); ++i) {
        read.SetDValue(doubles[i], static_cast<int>(i));
    }
    values = read;
    return true;
}

}  // namespace

namespace QzConstraintParamText {

const char* KindText(int kind, int maxKind) {
    // maxKind bounds the index, so it must not exceed 21. A 2D parameter passes 11 and gets "" for
    // kind 12, although the table has a text there.
    return kind >= 1 && kind <= maxKind ? kKindTexts[kind] : "";
}

std::string TextForm(int kind, const QzParam& values) {
    return std::to_string(static_cast<std::uint32_t>(kind)) + ", " + values.ToString();
}

bool Read(const std::string& text, int maxKind, int& kind, QzParam& values) {
    const std::size_t comma = text.find(',');
    // Without a comma the text is a value, not a kind: "2" becomes SingleDouble holding 2.0.
    if (comma == std::string::npos) {
        const std::optional<double> number = ReadWholeNumber<double>(text);
        if (!number) {
            return false;
        }
        kind = QzConstraintParamKinds::SingleDouble;
        values = QzParam(*number);
        return true;
    }
    // "3, 0, 2, 1.5, 4" gives kind 3 (EqualK), no integers and the doubles 1.5 and 4.
    const std::optional<int> readKind = ReadWholeNumber<int>(text.substr(0, comma));
    if (!readKind || *readKind < 0 || *readKind > maxKind) {
        return false;
    }
    // Set before the values are read, so kind may have changed even when the answer is false;
    // FromString then drops its half-filled result and returns a new empty one.
    kind = *readKind;
    return ReadValues(text.substr(comma + 1), values);
}

bool HasValidShape(int kind, const QzParam& values) {
    const std::size_t ints = values.IntValues().size();
    const std::size_t doubles = values.DoubleValues().size();
    // The size is tested first, so an empty list is never indexed.
    const bool derivativeOrder =
        ints == 1 && (values.IntValues()[0] == 1 || values.IntValues()[0] == 2);
    switch (kind) {
        case QzConstraintParamKinds::SingleInt:
            return ints == 1 && doubles == 0;
        case QzConstraintParamKinds::SingleDouble:
            // Integers are left unchecked because a measured Angle stores its two side indicators
            // beside its one double.
            return doubles == 1;
        case QzConstraintParamKinds::EqualK:
        case QzConstraintParamKinds::SetK:
        case QzConstraintParamKinds::RigidSet:
        case QzConstraintParamKinds::ScalableSet:
        case QzConstraintParamKinds::UniScalableSet:
        case QzConstraintParamKinds::BiScalableSet:
            return ints == 0 && doubles == 2;
        case QzConstraintParamKinds::EqualD:
            return derivativeOrder && doubles == 2;
        case QzConstraintParamKinds::SetD:
            return derivativeOrder && doubles == 3;
        case QzConstraintParamKinds::EqualN:
            return ints == 0 && (doubles == 2 || doubles == 4);
        // False here does not mean unreadable: Read accepts "12, 0, 0" for a 3D parameter, yet its
        // IsValid answers false, as it does for the empty parameter.
        default:
            return false;
    }
}

}  // namespace QzConstraintParamText

// Default constructed, so its kind is Empty and its IsValid answers false.
const QzConstraint2dParam QzConstraint2dParam::None;
const QzConstraint3dParam QzConstraint3dParam::None;
