// The predefined length units, unit lookup and choice, and value formatting with a postfix.
// Nothing here fails; formatting answers the empty text only if the C library refuses it.
#include "entity/QzUnit.h"

#include "entity/QzFormatString.h"

#include <array>
#include <cctype>
#include <cmath>

namespace {
// The degree sign, in UTF-8 like every text of the library.
constexpr const char* kDegreeSign = "\xC2\xB0";

std::string LowerAscii(const char* text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lowered;
}
}  // namespace

const QzUnit QzUnit::MetricM("m", 1.0, 5);
const QzUnit QzUnit::MetricDM("dm", 0.1, 4);
const QzUnit QzUnit::MetricCM("cm", 0.01, 3);
const QzUnit QzUnit::MetricMM("mm", 0.001, 2);
const QzUnit QzUnit::MetricKM("km", 1000.0, 6);
const QzUnit QzUnit::BritishInch("In", 0.0254, 3);
// Twelve inches as the double product, one step below the double nearest 0.3048, so that a
// foot is exactly twelve inches here.
const QzUnit QzUnit::BritishFeet("Ft", 12 * 0.0254, 4);

QzUnit::QzUnit() : name_("mm"), scaleToSys_(0.001), decimals_(2) {}

QzUnit::QzUnit(const char* name, double scaleToSys, std::uint16_t decimals)
    : name_(name == nullptr ? "" : name), scaleToSys_(scaleToSys), decimals_(decimals) {}

bool QzUnit::GetPredefinedUnit(const char* name, QzUnit& out) {
    if (name == nullptr || *name == '\0') {
        return false;
    }
    const std::string wanted = LowerAscii(name);
    for (const QzUnit* unit :
         {&MetricM, &MetricDM, &MetricCM, &MetricMM, &MetricKM, &BritishInch, &BritishFeet}) {
        if (LowerAscii(unit->PostFix()) == wanted) {
            out = *unit;
            return true;
        }
    }
    return false;
}

QzUnit QzUnit::GetUnit(double largest, double /*smallest*/) {
    if (largest > 500.0) {
        return MetricKM;
    }
    // The first unit in which the size reads as at least 45 whole units.
    for (const QzUnit* unit : {&MetricM, &MetricDM, &MetricCM, &MetricMM}) {
        if (std::trunc(largest / unit->ScaleToSys()) >= 45.0) {
            return *unit;
        }
    }
    return MetricMM;
}

std::string QzUnit::FormatValue(double value, const std::uint16_t* decimals, bool isAngle,
                                std::uint16_t power) const {
    int digits = decimals != nullptr ? *decimals : decimals_;
    if (digits == 0) {
        digits = 2;
    }
    const std::string format = FormatString("%c0.%df%cs", '%', digits, '%');
    if (isAngle) {
        return FormatString(format, value, kDegreeSign);
    }
    std::string postfix = name_;
    for (int i = 0; i < power; ++i) {
        value /= scaleToSys_;
    }
    if (power >= 2) {
        postfix += '^';
        postfix += std::to_string(power);
    }
    return FormatString(format, value, postfix.c_str());
}
