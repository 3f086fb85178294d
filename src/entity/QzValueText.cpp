// The out-of-line pieces of the value text forms: exact numbers, quoted text, bytes in hex and
// the forms of the base library's compound values. Nothing here fails.
#include "entity/QzValueText.h"

#include "entity/QzFormatString.h"

#include <utility>
#include <vector>

namespace {

// Each element goes through its own QzValueText form. The text starts as the single character "[",
// so a length above 1 means an element is already written and a separator is due; an empty vector
// gives "[]".
template <class Number>
std::string List(const std::vector<Number>& values) {
    std::string text = "[";
    for (const Number& value : values) {
        if (text.size() > 1) {
            text += ", ";
        }
        text += QzValueText<Number>::Of(value);
    }
    return text += "]";
}

template <class Vector>
std::string Coordinates3(const Vector& v) {
    return QzValueTextParts::Coordinates({v.X(), v.Y(), v.Z()});
}

// "label value" for each pair, one after the other.
std::string Labelled(std::initializer_list<std::pair<const char*, std::string>> parts) {
    // No separator is added between pairs, so each label after the first must bring its own, as ",
    // doubles" and " direction" do.
    std::string text;
    for (const auto& [label, value] : parts) {
        text.append(label).append(" ").append(value);
    }
    return text;
}

}  // namespace

namespace QzValueTextParts {

const char* const NoTextForm = "<no text form>";

// 17 significant digits keep neighbouring doubles apart: 0.1 reads "0.10000000000000001". Negative
// zero reads "-0", so it differs from "0" when texts are compared.
std::string Real(double value) {
    return FormatString("%.17g", value);
}

std::string Integer(long long value) {
    return FormatString("%lld", value);
}

std::string Unsigned(unsigned long long value) {
    return FormatString("%llu", value);
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // The backslash is escaped too; otherwise a real line feed, written \x0a, would read the
        // same as those four characters typed in the text.
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            // Going through unsigned char keeps bytes from 0x80 up out of this branch where char
            // is signed, so UTF-8 text passes unchanged.
            quoted += FormatString("\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
        } else {
            quoted += c;
        }
    }
    return quoted += '"';
}

std::string Bytes(const void* data, std::size_t size) {
    std::string text = "bytes ";
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        // The fixed width keeps byte borders clear: 01 23 and 12 03 would both read "123" without
        // the leading zeros.
        text += FormatString("%02x", static_cast<unsigned>(bytes[i]));
    }
    return text;
}

std::string Coordinates(std::initializer_list<double> coordinates) {
    std::string text = "(";
    for (const double coordinate : coordinates) {
        if (text.size() > 1) {
            text += ' ';
        }
        text += Real(coordinate);
    }
    return text += ")";
}

std::string Param(const QzParam& param) {
    return Labelled({{"ints", List(param.IntValues())}, {", doubles", List(param.DoubleValues())}});
}

std::string Axis(const zRcbAxis& axis) {
    return Labelled(
        {{"origin", Coordinates3(axis.Origin())}, {" direction", Coordinates3(axis.Direction())}});
}

std::string Frame(const zRcbFrame& frame) {
    return Labelled({{"origin", Coordinates3(frame.Origin())},
                     {" x", Coordinates3(frame.DirX())},
                     {" y", Coordinates3(frame.DirY())},
                     {" z", Coordinates3(frame.DirZ())}});
}

std::string Interval(const zRcbInterval& interval) {
    // The tolerance is part of the text, so two intervals with equal ends but different tolerances
    // compare as different.
    return FormatString("[%.17g, %.17g] tolerance %.17g", interval.Start(), interval.End(),
                        interval.Tolerance());
}

}  // namespace QzValueTextParts
