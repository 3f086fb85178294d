// 2D constraints: the factory with its per-type geometry rules and measured dimensions, kind
// texts, valid geometries and sameness. Unsuitable geometry answers false or null (the factory
// logs one line); unknown kinds and texts answer "" and 0.
#include "sketch/QzConstraint2d.h"

#include "entity/QzEntityLinks.h"
#include "entity/QzKindTexts.h"
#include "sketch/QzConstraintShared.h"
#include "sketch/QzSketchBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Whether a constraint may exist is decided in one place: TryMakeConstraint2d drops geometries of
// other sketches, orders the rest and lets ApplyRule judge them by kind, with the ValidFor tests
// doing the checks. A Made carries the outcome back, and a constraint is built from it unless only
// a check was asked for. MakeConstraint2d and the joining of loop ends create through this path,
// and IsValid sends a stored constraint down it again, so a changed rule affects existing
// constraints as well as new ones. Geometries and the owning sketch are kept as records that can
// tell when their entity is gone.
constexpr std::array<const char*, 15> kTypeTexts{"",
                                                 "Coincident",
                                                 "Concentric",
                                                 "Tangent",
                                                 "Parallel",
                                                 "Perpendicular",
                                                 "Horizontal",
                                                 "Vertical",
                                                 "Angle",
                                                 "Radius",
                                                 "Distance",
                                                 "HorizonDistance",
                                                 "VerticalDistance",
                                                 "CurveProperties",
                                                 "GeometrySet"};

bool CurveIsValid(const QzGeom2d* geometry) {
    return QzConstraintShared::KeyPointCurveValid<QzPoint2d>(geometry, QzEntityType_Point2d);
}

bool IsValidGeometry(const QzGeom2d* geometry) {
    // The order matters: a null or no longer valid geometry is turned away before CurveIsValid
    // looks at it.
    if (geometry == nullptr || !QzModeler::ValidEntity(geometry)) {
        return false;
    }
    return CurveIsValid(geometry);
}

// The first two valid geometries, the lower type code first; a missing first takes the second.
std::pair<const QzGeom2d*, const QzGeom2d*> OrderedPair(const std::vector<QzGeom2d*>& geometries) {
    const QzGeom2d* a = geometries.size() > 0 ? geometries[0] : nullptr;
    const QzGeom2d* b = geometries.size() > 1 ? geometries[1] : nullptr;
    // Sorting by type code makes the pair independent of the order given when the types differ:
    // codes 7 and 3 come out as 3 and 7. Equal codes stay as they were, which IsSame has to allow
    // for.
    if (a != nullptr && b != nullptr && a->GetEntityType() > b->GetEntityType()) {
        std::swap(a, b);
    }
    return {a, b};
}

constexpr const char* kFailedLine = "\tMakeConstraint2d: Failed with given parameters.";

QzEntityType_e TypeOf(const QzGeom2d* geometry) {
    // Null maps to the general entity type, which is neither point nor line, so IsPoint and IsLine
    // can be asked about a missing geometry and answer false.
    return geometry != nullptr ? geometry->GetEntityType() : QzEntityType_Entity;
}

bool IsOneOf(const QzGeom2d* geometry, std::initializer_list<QzEntityType_e> types) {
    return geometry != nullptr &&
           std::find(types.begin(), types.end(), geometry->GetEntityType()) != types.end();
}

bool IsConic(const QzGeom2d* g) {
    return IsOneOf(g, {QzEntityType_Circle2d, QzEntityType_Ellipse2d, QzEntityType_Arc2d,
                       QzEntityType_EllipticalArc2d});
}

bool IsPoint(const QzGeom2d* g) {
    return TypeOf(g) == QzEntityType_Point2d;
}

bool IsLine(const QzGeom2d* g) {
    return TypeOf(g) == QzEntityType_Line2d;
}

// The first double of a given parameter, the value of a dimension; none without one.
bool GivenValue(const QzConstraint2dParam* param, double& value) {
    return param != nullptr && param->GetDValue(value, 0);
}

QzConstraint2dParam SingleValue(double value) {
    return QzConstraint2dParam(value);
}

// The Angle's parameter, measured between the lines' curves in the sketch's plane when no value
// is given. False when the lines do not meet.
bool AngleParameter(const QzSketch2d* sketch, const QzGeom2d* a, const QzGeom2d* b,
                    const QzConstraint2dParam* given, QzConstraint2dParam& param, int& sector) {
    const zRcbPlane plane = sketch->getPlane();
    // Both curves are kept in named variables so that they outlive the call that uses their raw
    // pointers.
    const auto first = a->Get3DCurve(plane);
    const auto second = b->Get3DCurve(plane);
    return QzConstraintShared::MeasureAngle(first.Get(), second.Get(), given, param, sector);
}

// The distance between the points that the dimension type measures.
double MeasuredDistance(QzConstraint2dType_e type, const zRPoint2<double>& p,
                        const zRPoint2<double>& q) {
    // For the points (1, 2) and (4, 6) this gives 3 horizontally, 4 vertically and 5 for the plain
    // distance. Signs are dropped, so swapping the points changes nothing.
    switch (type) {
        case QzConstraint2d_HorizonDistance:
            return std::abs(q.X() - p.X());
        case QzConstraint2d_VerticalDistance:
            return std::abs(q.Y() - p.Y());
        default:
            return std::hypot(q.X() - p.X(), q.Y() - p.Y());
    }
}

// What the type's rule decided: the geometries and parameter to store, or a refusal.
struct Made {
    // False by default, so an empty Made is a refusal and each rule has to accept explicitly.
    bool ok = false;
    std::vector<QzGeom2d*> geometries;
    QzConstraint2dParam param;
    // Stays 1 for each kind but Angle, whose measurement may choose another.
    int sector = 1;
};

Made Accept(std::vector<QzGeom2d*> geometries,
            const QzConstraint2dParam& param = QzConstraint2dParam::None) {
    return {true, std::move(geometries), param, 1};
}

// Here a and b have already been filtered and ordered by TryMakeConstraint2d, and b may be null;
// the predicates take null as unsuitable. The unfiltered geoms serve the geometry set alone, which
// can hold more than two.
Made ApplyRule(QzSketch2d* sketch, QzConstraint2dType_e type, QzGeom2d* a, QzGeom2d* b,
               const std::vector<QzGeom2d*>& geoms, const QzConstraint2dParam* param) {
    double value = 0.0;
    zRPoint2<double> p;
    zRPoint2<double> q;
    switch (type) {
        case QzConstraint2d_Coincident:
            return QzConstraint2d::ValidForCoincident(a, b) ? Accept({a, b}) : Made{};
        case QzConstraint2d_Concentric:
            return QzConstraint2d::ValidForConcentric(a) && QzConstraint2d::ValidForConcentric(b)
                       ? Accept({a, b})
                       : Made{};
        case QzConstraint2d_Tangent:
            return QzConstraint2d::ValidForTangent(a, b) ? Accept({a, b}) : Made{};
        case QzConstraint2d_Parallel:
        case QzConstraint2d_Perpendicular:
            return IsLine(a) && IsLine(b) ? Accept({a, b}) : Made{};
        case QzConstraint2d_Horizontal:
        case QzConstraint2d_Vertical:
            // Only the line is stored; a second geometry that came along is dropped without a
            // refusal.
            return IsLine(a) ? Accept({a}) : Made{};
        case QzConstraint2d_Angle: {
            Made made;
            // The measurement writes straight into made, both parameter and sector, which is why
            // this case does not go through Accept. On a refusal a fresh Made is returned, so
            // nothing half-filled gets out.
            if (!IsLine(a) || !IsLine(b) ||
                !AngleParameter(sketch, a, b, param, made.param, made.sector)) {
                return {};
            }
            made.ok = true;
            made.geometries = {a, b};
            return made;
        }
        case QzConstraint2d_Radius:
            if (!QzConstraint2d::ValidForRadius(a, value)) {
                return {};
            }
            // The measured radius is already in value and a given one replaces it, so measuring
            // has to come first. The answer can be ignored, since a value to store exists either
            // way.
            GivenValue(param, value);
            return Accept({a}, SingleValue(value));
        case QzConstraint2d_Distance:
        case QzConstraint2d_HorizonDistance:
        case QzConstraint2d_VerticalDistance:
            if (!QzConstraint2d::ValidForDistance(a, p) ||
                !QzConstraint2d::ValidForDistance(b, q)) {
                return {};
            }
            // The current distance is the default and a given value wins: points 5 apart with a
            // given 8 store 8, leaving the geometry itself unmoved here.
            value = MeasuredDistance(type, p, q);
            GivenValue(param, value);
            return Accept({a, b}, SingleValue(value));
        case QzConstraint2d_CurveProperties:
            // The test takes b by reference and may clear it. The condition is evaluated before
            // Accept, so the cleared b is what gets stored. It also refuses a null param, which
            // must hold before param is dereferenced.
            return QzConstraint2d::ValidForCurveProperties(a, b, param) ? Accept({a, b}, *param)
                                                                        : Made{};
        case QzConstraint2d_GeometrySet:
            // The whole list is judged and stored in the caller's order. TryMakeConstraint2d
            // filters just the first two geometries by sketch, so this test must check the sketch
            // of each one itself.
            return QzConstraint2d::ValidForGeometrySet(geoms, param, sketch) ? Accept(geoms, *param)
                                                                             : Made{};
        default:
            return {};
    }
}

}  // namespace

class QzConstraint2dMaker : public QzConstraint2d {
public:
    using QzConstraint2d::QzConstraint2d;
};

QzConstraint2d::QzConstraint2d(QzConstraint2dType_e kind, const std::vector<QzGeom2d*>& geometries,
                               const QzConstraint2dParam& params)
    : kind_(kind), geometries_(RecordsOf(geometries)), params_(this, params) {}

bool QzConstraint2d::TryMakeConstraint2d(QzSketch2d* sketch, QzConstraint2dType_e type,
                                         const std::vector<QzGeom2d*>& geoms,
                                         const QzConstraint2dParam* param, QzConstraint2d*& out,
                                         bool checkOnly) {
    // Cleared first, so that it is null after each refusal. It is also null after a successful
    // check-only call, so success has to be read from the returned value.
    out = nullptr;
    if (geoms.empty() || sketch == nullptr) {
        return false;
    }
    auto ownOrNull = [sketch](QzGeom2d* g) {
        // A geometry of another sketch is treated as if it had not been given. The pointer is
        // followed to find its owner, so callers must pass live geometries or null.
        return g != nullptr && g->getOwningSketch2d() == sketch ? g : nullptr;
    };
    QzGeom2d* a = ownOrNull(geoms[0]);
    QzGeom2d* b = geoms.size() > 1 ? ownOrNull(geoms[1]) : nullptr;
    if (a != nullptr) {
        // A constraint between a geometry and itself is refused for each kind, even those that
        // would use only the first.
        if (a == b) {
            return false;
        }
        // The rules for these kinds expect the lower type code first. From CurveProperties on, the
        // caller's order is kept, because there the first geometry carries the property and the
        // second may be dropped. The comparison relies on the order of the enum, so a new kind
        // must be placed on the proper side of CurveProperties.
        if (b != nullptr && type < QzConstraint2d_CurveProperties &&
            a->GetEntityType() > b->GetEntityType()) {
            std::swap(a, b);
        }
    } else {
        if (b == nullptr) {
            return false;
        }
        // The second moves to the front, so a is never null from here on. A Radius asked for a
        // foreign geometry and a circle of this sketch therefore uses the circle.
        std::swap(a, b);
    }
    if (type < QzConstraint2d_Coincident || type > QzConstraint2d_GeometrySet) {
        return false;
    }
    Made made = ApplyRule(sketch, type, a, b, geoms, param);
    if (!made.ok) {
        return false;
    }
    // The constraint is not added to the sketch here; that is left to the caller, as the loop
    // joining below does. With checkOnly the rules run in full but nothing is allocated.
    if (!checkOnly) {
        out = new QzConstraint2dMaker(type, made.geometries, made.param);
        out->setAngleSector(made.sector);
    }
    return true;
}

QzConstraint2d* QzConstraint2d::MakeConstraint2d(QzSketch2d* sketch, QzConstraint2dType_e type,
                                                 const std::vector<QzGeom2d*>& geoms,
                                                 const QzConstraint2dParam* param) {
    QzConstraint2d* made = nullptr;
    if (!TryMakeConstraint2d(sketch, type, geoms, param, made, false) || made == nullptr) {
        QzModeler::WriteLogLine(kFailedLine, true, true);
        return nullptr;
    }
    return made;
}

bool QzConstraint2d::ValidForCoincident(const QzGeom2d* a, const QzGeom2d* b) {
    // The point must come first. For a line given before a point this depends on the swap by type
    // code in TryMakeConstraint2d; a direct caller has to order the two itself.
    return IsPoint(a) && (IsPoint(b) || IsLine(b) || IsConic(b));
}

bool QzConstraint2d::ValidForConcentric(const QzGeom2d* geometry) {
    return IsPoint(geometry) || IsConic(geometry);
}

bool QzConstraint2d::ValidForTangent(const QzGeom2d* a, const QzGeom2d* b) {
    const auto curve = [](const QzGeom2d* g) {
        return IsLine(g) || IsConic(g);
    };
    // At least one side has to be curved: line with circle or circle with arc passes, two lines do
    // not.
    return curve(a) && curve(b) && !(IsLine(a) && IsLine(b));
}

bool QzConstraint2d::ValidForDirection(const QzGeom2d* geometry) {
    return IsLine(geometry);
}

bool QzConstraint2d::ValidForRadius(const QzGeom2d* geometry, double& radius) {
    // The cast also copes with null, which falls through both tests to false and leaves radius
    // untouched.
    if (const auto* circle = dynamic_cast<const QzCircleForm2d*>(geometry)) {
        radius = circle->getRadius();
        return true;
    }
    if (const auto* ellipse = dynamic_cast<const QzEllipseForm2d*>(geometry)) {
        // An ellipse is represented by its major radius alone: radii 5 and 3 answer 5.
        radius = ellipse->getMajorRadius();
        return true;
    }
    return false;
}

bool QzConstraint2d::ValidForDistance(const QzGeom2d* geometry, zRPoint2<double>& position) {
    if (!IsPoint(geometry)) {
        return false;
    }
    // IsPoint has compared the type code, which is what allows the unchecked cast.
    position = static_cast<const QzPoint2d*>(geometry)->getPosition(false);
    return true;
}

bool QzConstraint2d::ValidForCurveProperties(const QzGeom2d* a, QzGeom2d*& second,
                                             const QzConstraint2dParam* param) {
    if (param == nullptr || !param->IsValid() || a == nullptr || IsPoint(a)) {
        return false;
    }
    switch (param->Type()) {
        case QzConstraint2dParam::EqualK:
        case QzConstraint2dParam::EqualD:
            // A missing second geometry passes here, since null is not a point; EqualN below
            // insists on one.
            return !IsPoint(second);
        case QzConstraint2dParam::SetK:
        case QzConstraint2dParam::SetD:
            // These properties concern one curve only. Clearing the caller's pointer keeps a
            // second geometry from being stored with the constraint.
            second = nullptr;
            return true;
        case QzConstraint2dParam::EqualN:
            return second != nullptr && !IsPoint(second);
        default:
            return false;
    }
}

bool QzConstraint2d::ValidForGeometrySet(const std::vector<QzGeom2d*>& geoms,
                                         const QzConstraint2dParam* param,
                                         const QzSketch2d* sketch) {
    if (geoms.empty() || param == nullptr || !param->IsValid() ||
        param->Type() < QzConstraint2dParam::RigidSet ||
        param->Type() > QzConstraint2dParam::BiScalableSet) {
        return false;
    }
    // A point of another sketch would tie two sketches' solves together: it is refused.
    return std::all_of(geoms.begin(), geoms.end(), [sketch](const QzGeom2d* g) {
        return IsPoint(g) && IsValidGeometry(g) &&
               (sketch == nullptr || g->getOwningSketch2d() == sketch);
    });
}

bool QzConstraint2d::AddCoincidentForEndPointsOfLoop(QzSketch2d* sketch,
                                                     const std::vector<QzGeom2d*>& curves,
                                                     const std::vector<bool>& reversed,
                                                     bool closed) {
    auto endsOf = [](QzGeom2d* curve, QzPoint2d*& start, QzPoint2d*& end) {
        start = curve != nullptr ? curve->getKeyPoint(QzPoint2d_CurveStart) : nullptr;
        end = curve != nullptr ? curve->getKeyPoint(QzPoint2d_CurveEnd) : nullptr;
        // A missing curve or key point is not reported here: it yields null, and the join is then
        // left to TryMakeConstraint2d, which refuses when both points are missing or the remaining
        // one has no partner.
        return true;
    };
    auto join = [sketch](QzPoint2d* exit, QzPoint2d* entry) {
        QzConstraint2d* made = nullptr;
        // Ends that already share one point object are refused too, as a geometry cannot be
        // constrained to itself, and the line is logged for them as well.
        if (!TryMakeConstraint2d(sketch, QzConstraint2d_Coincident, {exit, entry}, nullptr, made,
                                 false)) {
            QzModeler::WriteLogLine(kFailedLine, true, true);
        }
        if (sketch != nullptr) {
            sketch->addConstraint(made, true);
        }
    };
    return QzConstraintShared::JoinLoopEnds<QzPoint2d>(curves, reversed, closed, endsOf, join);
}

QzSketch2d* QzConstraint2d::getOwningSketch2d() const {
    return owningSketch_.LiveOrNull();
}

bool QzConstraint2d::setOwningSketch2d(QzSketch2d* sketch) {
    const QzSketch2d* owner = getOwningSketch2d();
    // A constraint cannot move directly between two live sketches; it must first be released with
    // null. An owner that has died reads as null and does not block a new one.
    if (sketch != nullptr && owner != nullptr && owner != sketch) {
        return false;
    }
    if (sketch != owner) {
        QzEntityLinks::Changed();
    }
    // Written even when the owner reads the same, so that releasing a constraint whose sketch has
    // died also replaces the stale record.
    owningSketch_ = QzEntityRecord<QzSketch2d>(sketch);
    return true;
}

const char* QzConstraint2d::GetTypeString(QzConstraint2dType_e kind) {
    // A text is tied to its kind only by its place in kTypeTexts, so a kind added to the enum
    // needs its text at the same position.
    return QzKindText(kTypeTexts, kind);
}

QzConstraint2dType_e QzConstraint2d::GetTypeFromString(const char* text) {
    return QzKindOfText<QzConstraint2dType_e>(kTypeTexts, text);
}

std::vector<QzGeom2d*> QzConstraint2d::ValidGeometries() const {
    return QzConstraintShared::ValidGeometries<QzPoint2d>(geometries_, QzEntityType_Point2d);
}

void QzConstraint2d::CleanDeletedGeoms(bool ignoreUndone) {
    const auto erased =
        std::erase_if(geometries_, [ignoreUndone](const QzEntityRecord<QzGeom2d>& geometry) {
            // Live is asked first, so the pointer of a dead record is not passed on to
            // ValidEntity.
            return !geometry.Live() || !QzModeler::ValidEntity(geometry.Get(), ignoreUndone);
        });
    // The links are reported as changed only when a record really went, so a clean-up that finds
    // nothing has no effect.
    if (erased > 0) {
        QzEntityLinks::Changed();
    }
}

bool QzConstraint2d::ContainsGeometry(const QzGeom2d* geometry) const {
    return geometry != nullptr && IsRecorded(geometries_, geometry);
}

bool QzConstraint2d::IsValid() const {
    QzConstraint2d* unused = nullptr;
    const std::vector<QzGeom2d*> geometries = ValidGeometries();
    // The stored geometries and parameter go through the creation rules again without building
    // anything. A constraint that has no live owning sketch is invalid, because a null sketch is
    // refused at once.
    return TryMakeConstraint2d(getOwningSketch2d(), kind_, geometries, &Params(), unused, true);
}

bool QzConstraint2d::ValidityFollowsPositions() const {
    double value = 0.0;
    // An angle without a stored value is measured afresh by each validity check, so moving its
    // lines until they no longer meet can change the answer.
    return kind_ == QzConstraint2d_Angle && !Params().GetDValue(value, 0);
}

void QzConstraint2d::onChangedProperty(const QzProperty* property) {
    // These kinds are valid or not by their parameter; the other kinds only carry a value.
    QzConstraintShared::CountPropertyChange(
        propertyChanges_, property == &params_ && (kind_ == QzConstraint2d_Angle ||
                                                   kind_ == QzConstraint2d_CurveProperties ||
                                                   kind_ == QzConstraint2d_GeometrySet));
}

bool QzConstraint2d::IsSame(const QzConstraint2d* other) const {
    if (other == this) {
        return true;
    }
    // Only kind and geometries are compared, not values: distances of 5 and 8 between the same two
    // points count as the same constraint.
    if (other == nullptr || !QzModeler::ValidEntity(other) || other->kind_ != kind_) {
        return false;
    }
    const auto mine = OrderedPair(ValidGeometries());
    const auto theirs = OrderedPair(other->ValidGeometries());
    if (kind_ == QzConstraint2d_Horizontal || kind_ == QzConstraint2d_Vertical ||
        kind_ == QzConstraint2d_Radius) {
        // These kinds store a single geometry, so there is no second one to compare.
        return mine.first == theirs.first;
    }
    const bool sameOrder = mine.first == theirs.first && mine.second == theirs.second;
    // Two geometries of one type keep the order they were given in, so either order counts.
    const bool swapped = mine.first == theirs.second && mine.second == theirs.first;
    return sameOrder || swapped;
}
