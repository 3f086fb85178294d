// Constraint parameters, QzConstraint2dParam and QzConstraint3dParam: the values a constraint
// asks the solver to keep, with a kind saying how to read them, and their one-line text form.
// FromString answers the empty parameter (kind 0) for any text it cannot read.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzParam.h"

#include <cstdint>
#include <string>

// The kinds of constraint parameters: 2D constraints take kinds up to BiScalableSet, 3D ones
// also the patterns and kinematic pairs.
struct QzConstraintParamKinds {
    enum ParamType : std::int32_t {
        Empty = 0,
        SingleInt = 1,
        SingleDouble = 2,
        EqualK = 3,
        EqualD = 4,
        SetK = 5,
        SetD = 6,
        EqualN = 7,
        RigidSet = 8,
        ScalableSet = 9,
        UniScalableSet = 10,
        BiScalableSet = 11,
        LinearPattern = 12,
        CircularPattern = 13,
        FixedPair = 14,
        CylindricalPair = 15,
        RotatePair = 16,
        SphericalPair = 17,
        PlanarPair = 18,
        LinearPair = 19,
        GearPair = 20,
        SpiralPair = 21,
    };
};

namespace QzConstraintParamText {
// The name of a kind from 1 to maxKind; "" for any other.
VARNHOLT_API const char* KindText(int kind, int maxKind);
// The kind in decimal, ", ", then the values' text.
VARNHOLT_API std::string TextForm(int kind, const QzParam& values);
// Reads "kind, values" with a kind from 0 to maxKind, or a bare number as one double of kind
// SingleDouble; false for anything else, a text that is no number included.
VARNHOLT_API bool Read(const std::string& text, int maxKind, int& kind, QzParam& values);
// The counts of integers and doubles the kind requires; false for kind 0 and every kind above
// BiScalableSet (the patterns and pairs are not checked by shape).
VARNHOLT_API bool HasValidShape(int kind, const QzParam& values);
}  // namespace QzConstraintParamText

// What the 2D and 3D parameters share; they differ only in the highest kind they take.
template <class Self, std::int16_t MaxKind>
class QzConstraintParamOf : public QzParam, public QzConstraintParamKinds {
public:
    static constexpr std::int16_t MaxType = MaxKind;

    QzConstraintParamOf() = default;
    explicit QzConstraintParamOf(ParamType type) : type_(type) {}
    explicit QzConstraintParamOf(int value) : QzParam(value), type_(SingleInt) {}
    explicit QzConstraintParamOf(double value) : QzParam(value), type_(SingleDouble) {}

    bool operator==(const Self& other) const {
        return type_ == other.type_ && ValuesEqualTo(&other);
    }
    ParamType Type() const { return type_; }
    const char* GetTypeString() const { return QzConstraintParamText::KindText(type_, MaxType); }
    std::string ToString() const { return QzConstraintParamText::TextForm(type_, *this); }
    bool IsValid() const { return QzConstraintParamText::HasValidShape(type_, *this); }
    static Self FromString(const std::string& text) {
        int kind = 0;
        Self result;
        if (!QzConstraintParamText::Read(text, MaxType, kind, result)) {
            return Self();
        }
        result.type_ = static_cast<ParamType>(kind);
        return result;
    }

private:
    ParamType type_ = Empty;
};

class VARNHOLT_API QzConstraint2dParam
    : public QzConstraintParamOf<QzConstraint2dParam, QzConstraintParamKinds::BiScalableSet> {
public:
    using QzConstraintParamOf::QzConstraintParamOf;
    // The parameter of every constraint that takes no values.
    static const QzConstraint2dParam None;
};

class VARNHOLT_API QzConstraint3dParam
    : public QzConstraintParamOf<QzConstraint3dParam, QzConstraintParamKinds::SpiralPair> {
public:
    using QzConstraintParamOf::QzConstraintParamOf;
    static const QzConstraint3dParam None;
};
