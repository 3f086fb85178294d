// Constraint parameters, QzConstraint2dParam and QzConstraint3dParam: the values a constraint
// asks the solver to keep, with a kind saying how to read them, and their one-line text form.
// FromString answers the empty parameter (kind 0) for any text it cannot read.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzParam.h"

#include <cstdint>
#include <string>

class VARNHOLT_API QzConstraint2dParam : public QzParam {
public:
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
    };
    static constexpr std::int16_t MaxType = 11;
    // The parameter of every constraint that takes no values.
    static const QzConstraint2dParam None;

    QzConstraint2dParam() = default;
    explicit QzConstraint2dParam(ParamType type) : type_(type) {}
    explicit QzConstraint2dParam(int value) : QzParam(value), type_(SingleInt) {}
    explicit QzConstraint2dParam(double value) : QzParam(value), type_(SingleDouble) {}

    bool operator==(const QzConstraint2dParam& other) const;
    ParamType Type() const { return type_; }
    const char* GetTypeString() const;
    // The kind in decimal, ", ", then the values' text.
    std::string ToString() const;
    // "kind, values" with a kind from 0 to MaxType, or a bare number read as one double of kind
    // SingleDouble; anything else gives the empty parameter.
    static QzConstraint2dParam FromString(const std::string& text);

private:
    ParamType type_ = Empty;
};

class VARNHOLT_API QzConstraint3dParam : public QzParam {
public:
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
    static constexpr std::int16_t MaxType = 21;
    static const QzConstraint3dParam None;

    QzConstraint3dParam() = default;
    explicit QzConstraint3dParam(ParamType type) : type_(type) {}
    explicit QzConstraint3dParam(int value) : QzParam(value), type_(SingleInt) {}
    explicit QzConstraint3dParam(double value) : QzParam(value), type_(SingleDouble) {}

    bool operator==(const QzConstraint3dParam& other) const;
    ParamType Type() const { return type_; }
    const char* GetTypeString() const;
    std::string ToString() const;
    static QzConstraint3dParam FromString(const std::string& text);

private:
    ParamType type_ = Empty;
};
