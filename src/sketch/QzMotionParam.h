// QzMotionParam, the motion expressions of a kinematic pair: per degree of freedom (tx, ty, tz,
// rx, ry, rz) an expression text in the time variable. A plain value held by an undoable
// property of the 3D constraint; nothing here fails.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzValueText.h"

#include <cstdint>
#include <map>
#include <string>

class VARNHOLT_API QzMotionParam {
public:
    enum QzMotionType : std::int32_t {
        Tx = 1,
        Ty = 2,
        Tz = 3,
        Rx = 4,
        Ry = 5,
        Rz = 6,
    };
    using Expressions = std::map<QzMotionType, std::string>;

    QzMotionParam() = default;
    explicit QzMotionParam(Expressions expressions) : expressions_(std::move(expressions)) {}

    const Expressions& GetExpressions() const { return expressions_; }
    bool operator==(const QzMotionParam& other) const = default;

private:
    Expressions expressions_;
};

// "{1: \"t\", 4: \"2*t\"}": each degree of freedom's number and its quoted expression.
template <>
struct QzValueText<QzMotionParam> {
    static std::string Of(const QzMotionParam& value) {
        std::string text = "{";
        for (const auto& [motion, expression] : value.GetExpressions()) {
            if (text.size() > 1) {
                text += ", ";
            }
            text += QzValueTextParts::Integer(motion) + ": " + QzValueTextParts::Quoted(expression);
        }
        return text + "}";
    }
};
