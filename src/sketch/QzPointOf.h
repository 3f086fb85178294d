// QzPointOf, what 2D and 3D sketch points share on top of their family's base: the kind, index
// and reference curve of a key point, its stored position, and the answers it takes from its
// curve (the effective position, construction, fixed, the document its edits go to). Nothing
// here fails.
#pragma once

#include "entity/QzProperty.h"

#include <cstdint>

// Point is the kind itself (QzPoint2d or QzPoint3d), Base its family's base, Curve the curves
// a key point refers to, Position the family's point, KindType the key-point kinds.
template <class Point, class Base, class Curve, class Position, class KindType>
class QzPointOf : public Base {
public:
    KindType getRefType() const { return kind_; }
    // The names the constraint code shares between the families.
    KindType Kind() const { return kind_; }
    Curve* RefCurve() const { return refCurve_; }
    // For a spline's key point its place among the defining or control points; -1 otherwise.
    int Index() const { return index_; }
    void SetIndex(int index) { index_ = index; }

    // The stored position with own, else the effective one: the curve's for the start, middle,
    // end and centre kinds (2 to 5).
    Position getPosition(bool own) const {
        const auto k = static_cast<std::int32_t>(kind_);
        const bool curveDecides = k >= 2 && k <= 5;
        return !own && curveDecides && refCurve_ != nullptr ? refCurve_->getPosition(kind_)
                                                            : position_.Value();
    }
    // Stores the position (undoable) and hands it on to the reference curve, answering the
    // curve's result; true for a free point.
    bool setPosition(const Position& position) {
        position_.SetValue(position);
        return IsKeyPoint() ? refCurve_->setPosition(static_cast<const Point&>(*this)) : true;
    }

    // A key point is construction or fixed when its curve is.
    bool getIsConstruction() const override {
        return (refCurve_ != nullptr && refCurve_->getIsConstruction()) ||
               Base::getIsConstruction();
    }
    bool getIsFixed() const override {
        return (refCurve_ != nullptr && refCurve_->getIsFixed()) || Base::getIsFixed();
    }

    // A key point's edits are recorded in its curve's document, whenever the curve joined it.
    void onBeforeChangeProperty(const QzProperty* property) override {
        if (IsKeyPoint()) {
            this->SetOwnerDoc(refCurve_->OwnerDoc());
        }
        Base::onBeforeChangeProperty(property);
    }

protected:
    QzPointOf() = default;
    QzPointOf(KindType kind, Curve* refCurve) : kind_(kind), refCurve_(refCurve) {}
    explicit QzPointOf(const Position& position) : position_(this, position) {}

    // A kind other than Simple (0) with its curve.
    bool IsKeyPoint() const {
        return static_cast<std::int32_t>(kind_) != 0 && refCurve_ != nullptr;
    }

private:
    int index_ = -1;
    KindType kind_ = static_cast<KindType>(0);
    // Owns this point, so it outlives it.
    Curve* refCurve_ = nullptr;
    QzSimpleProperty<Position> position_{this};
};
