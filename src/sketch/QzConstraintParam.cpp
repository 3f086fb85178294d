// Text forms of constraint parameters. Unreadable text gives the empty parameter; nothing is
// logged and nothing throws.
#include "sketch/QzConstraintParam.h"

#include "zRCommonBase/zRStringConverter.h"

#include <array>
#include <cstdlib>

namespace {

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

}  // namespace

namespace QzConstraintParamText {

const char* KindText(int kind, int maxKind) {
    return kind >= 1 && kind <= maxKind ? kKindTexts[kind] : "";
}

std::string TextForm(int kind, const QzParam& values) {
    return std::to_string(static_cast<std::uint32_t>(kind)) + ", " + values.ToString();
}

bool Read(const std::string& text, int maxKind, int& kind, QzParam& values) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        std::string number = text;
        zRStringConverter::Trim(number);
        if (number.empty()) {
            return false;
        }
        kind = 2;
        values = QzParam(std::atof(number.c_str()));
        return true;
    }
    std::string kindText = text.substr(0, comma);
    zRStringConverter::Trim(kindText);
    if (kindText.empty()) {
        return false;
    }
    kind = std::atoi(kindText.c_str());
    return kind >= 0 && kind <= maxKind && values.ParseString(text.substr(comma + 1));
}

}  // namespace QzConstraintParamText

const QzConstraint2dParam QzConstraint2dParam::None;
const QzConstraint3dParam QzConstraint3dParam::None;
