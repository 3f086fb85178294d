// 3D constraints: the factory with the 3D sketch's per-type rules and measured dimensions and
// the live-geometry check of parts and assemblies, kind texts, owned mate entities, valid
// geometries and sameness. Unsuitable geometry answers false or null (the factory logs one
// line); unknown kinds and texts answer "" and 0.
#include "sketch/QzConstraint3d.h"

#include "entity/QzEntityLinks.h"
#include "entity/QzKindTexts.h"
#include "sketch/QzConstraintShared.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzSketchBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// The table holds no type codes, so a text's position is all that ties it to its kind.
// GetTypeString and GetTypeFromString both read it, so moving or inserting an entry would change
// the answers in both directions.
constexpr std::array<const char*, 15> kTypeTexts{"",
                                                 "Coincident",
                                                 "Concentric",
                                                 "Tangent",
                                                 "Parallel",
                                                 "Perpendicular",
                                                 "Symmetric",
                                                 "Equal",
                                                 "Angle",
                                                 "Radius",
                                                 "Distance",
                                                 "Pattern",
                                                 "KinematicPair",
                                                 "CurveProperties",
                                                 "GeometrySet"};

constexpr const char* kFailedLine = "\tMakeConstraint3d: Failed with given parameters.";

// Compares the exact type code and answers false for null. The rules below lean on that: they pass
// geometries that may be missing without checking them first, and a test such as !IsPoint(second)
// is true for a null second.
bool IsOneOf(const QzGeom3d* geometry, std::initializer_list<QzEntityType_e> types) {
    return geometry != nullptr &&
           std::find(types.begin(), types.end(), geometry->GetEntityType()) != types.end();
}

bool IsPoint(const QzGeom3d* g) {
    return IsOneOf(g, {QzEntityType_Point3d});
}

bool IsLine(const QzGeom3d* g) {
    return IsOneOf(g, {QzEntityType_Line3d});
}

// B-splines are not in this list, so rules that take them, such as the tangent rule, name them
// separately.
bool IsConic(const QzGeom3d* g) {
    return IsOneOf(g, {QzEntityType_Circle3d, QzEntityType_Ellipse3d, QzEntityType_Arc3d,
                       QzEntityType_EllipticalArc3d});
}

bool IsCircleOrArc(const QzGeom3d* g) {
    return IsOneOf(g, {QzEntityType_Circle3d, QzEntityType_Arc3d});
}

bool IsValidGeometry(const QzGeom3d* geometry) {
    return geometry != nullptr && QzModeler::ValidEntity(geometry) &&
           QzConstraintShared::KeyPointCurveValid<QzPoint3d>(geometry, QzEntityType_Point3d);
}

// Callers put the measured value into value first and ignore the result, so a given value replaces
// the measured one. This works only as long as GetDValue leaves value alone when the parameter has
// none.
bool GivenValue(const QzConstraint3dParam* param, double& value) {
    return param != nullptr && param->GetDValue(value, 0);
}

// A parameter of kind 0 with one integer and one double, as the Distance modes and the
// dimensions made from one curve store them.
QzConstraint3dParam ModeAndValue(int mode, double value) {
    QzConstraint3dParam param;
    param.SetIValue(mode, 0);
    param.SetDValue(value, 0);
    return param;
}

// Modes 1 to 3 give the unsigned difference along one axis, and any other mode gives the straight
// distance. For p = (1, 2, 3) and q = (4, 6, 3), mode 1 gives 3, mode 2 gives 4, mode 3 gives 0
// and mode 0 gives 5.
double MeasuredDistance(int mode, const zRPoint3<double>& p, const zRPoint3<double>& q) {
    switch (mode) {
        case 1:
            return std::abs(q.X() - p.X());
        case 2:
            return std::abs(q.Y() - p.Y());
        case 3:
            return std::abs(q.Z() - p.Z());
        default:
            return p.DistanceTo(q);
    }
}

// The first integer of a Distance parameter when it names a mode (0 to 3), else 0.
int DistanceMode(const QzConstraint3dParam& param) {
    int mode = 0;
    param.GetIValue(mode, 0);
    // A mode outside the range, say 7, counts as 0, which agrees with MeasuredDistance, where such
    // a mode also measures the straight distance.
    return mode >= 0 && mode <= 3 ? mode : 0;
}

// What the type's rule decided: the type, geometries and parameter to store, or a refusal.
struct Made {
    // Stays false in a default Made, so a rule refuses by returning {} or Made{}. Accept fills the
    // fields by position, so their order here must match its list.
    bool ok = false;
    QzConstraint3dType_e type = QzConstraint3d_None;
    std::vector<QzGeom3d*> geometries;
    QzConstraint3dParam param;
    int sector = 1;
};

Made Accept(QzConstraint3dType_e type, std::vector<QzGeom3d*> geometries,
            const QzConstraint3dParam& param = QzConstraint3dParam::None) {
    return {true, type, std::move(geometries), param, 1};
}

// The geometry list is built by the caller before ok is looked at and may hold null entries; on a
// refusal it is simply dropped.
Made AcceptIf(bool ok, QzConstraint3dType_e type, std::vector<QzGeom3d*> geometries) {
    return ok ? Accept(type, std::move(geometries)) : Made{};
}

// Distance on a single curve: the length of a line between its end key points, the radius of a
// conic as a Radius.
Made DistanceOfOneCurve(QzGeom3d* a) {
    double radius = 0.0;
    // A line is stored as its two end key points, not as itself. When IsValid runs the factory
    // again on such a constraint, it therefore sees two geometries and goes through
    // DistanceOfTwoPoints.
    if (IsLine(a)) {
        auto* line = static_cast<QzLine3d*>(a);
        QzPoint3d* start = line->getKeyPoint(QzPoint2d_CurveStart);
        QzPoint3d* end = line->getKeyPoint(QzPoint2d_CurveEnd);
        // Without both ends there is nothing to measure, and a null entry would end up among the
        // stored geometries.
        if (start == nullptr || end == nullptr) {
            return {};
        }
        const double length = start->getPosition(false).DistanceTo(end->getPosition(false));
        return Accept(QzConstraint3d_Distance, {start, end}, ModeAndValue(0, length));
    }
    // The kind changes here: a Distance asked for on a circle of radius 5 becomes a Radius with
    // mode 0 and value 5. This is why Made carries a type of its own and TryMakeConstraint3d
    // builds from made.type, not from the type it was asked for.
    if (QzConstraint3d::ValidForSketch3dRadius(a, radius)) {
        return Accept(QzConstraint3d_Radius, {a}, ModeAndValue(0, radius));
    }
    return {};
}

Made DistanceOfTwoPoints(QzGeom3d* a, QzGeom3d* b, const QzConstraint3dParam* param) {
    zRPoint3<double> p;
    zRPoint3<double> q;
    if (!QzConstraint3d::ValidForSketch3dDistance(a, p) ||
        !QzConstraint3d::ValidForSketch3dDistance(b, q)) {
        return {};
    }
    // With no parameter the straight distance is stored alone, without a mode; DistanceMode starts
    // from 0 and so reads it as a straight distance.
    if (param == nullptr) {
        return Accept(QzConstraint3d_Distance, {a, b},
                      QzConstraint3dParam(MeasuredDistance(0, p, q)));
    }
    int mode = 0;
    param->GetIValue(mode, 0);
    // The distance is measured in the requested mode first and then replaced by a given value. For
    // points (0, 0, 0) and (3, 4, 0) with mode 1, the stored value is 3, or 10 when the parameter
    // brings 10.
    double value = MeasuredDistance(mode, p, q);
    GivenValue(param, value);
    return Accept(QzConstraint3d_Distance, {a, b}, ModeAndValue(mode, value));
}

Made AngleRule(QzGeom3d* a, QzGeom3d* b, const QzConstraint3dParam* param) {
    if (!QzConstraint3d::ValidForSketch3dDirection(a) ||
        !QzConstraint3d::ValidForSketch3dDirection(b)) {
        return {};
    }
    Made made = Accept(QzConstraint3d_Angle, {a, b});
    // The curves are kept in locals while MeasureAngle works with the raw pointers taken from
    // them.
    const auto first = a->Get3DCurve();
    const auto second = b->Get3DCurve();
    int sector = 1;
    // A refusal by MeasureAngle refuses the whole constraint, so an angle can fail because of
    // where its geometries lie even though both have a direction. ValidityFollowsPositions reports
    // this case.
    if (!QzConstraintShared::MeasureAngle(first.Get(), second.Get(), param, made.param, sector)) {
        return {};
    }
    // A 3D angle tells only whether it spans the lines' own directions or one of them reversed.
    made.sector = sector == 2 || sector == 4 ? 2 : 1;
    return made;
}

// Expects a and b already filtered and ordered by SketchPath, with b possibly null. geoms is still
// the caller's full list, which the Distance and GeometrySet cases need.
Made ApplySketchRule(QzSketch3d* sketch, QzConstraint3dType_e type, QzGeom3d* a, QzGeom3d* b,
                     QzGeom3d* c, const std::vector<QzGeom3d*>& geoms,
                     const QzConstraint3dParam* param) {
    double value = 0.0;
    switch (type) {
        case QzConstraint3d_Coincident:
            return AcceptIf(QzConstraint3d::ValidForSketch3dCoincident(a, b), type, {a, b});
        case QzConstraint3d_Concentric:
            return AcceptIf(QzConstraint3d::ValidForSketch3dConcentric(a) &&
                                QzConstraint3d::ValidForSketch3dConcentric(b),
                            type, {a, b});
        case QzConstraint3d_Tangent:
            return AcceptIf(QzConstraint3d::ValidForSketch3dTangent(a, b), type, {a, b});
        case QzConstraint3d_Parallel:
        case QzConstraint3d_Perpendicular:
            return AcceptIf(QzConstraint3d::ValidForSketch3dDirection(a) &&
                                QzConstraint3d::ValidForSketch3dDirection(b),
                            type, {a, b});
        case QzConstraint3d_Symmetric:
            // The third geometry must be the sketch's own like the first two.
            return AcceptIf(c != nullptr && c->getOwner() == sketch &&
                                QzConstraint3d::ValidForSketch3dSymmetric(a, b, c),
                            type, {a, b, c});
        case QzConstraint3d_Equal:
            return AcceptIf(QzConstraint3d::ValidForSketch3dEqual(a, b), type, {a, b});
        case QzConstraint3d_Angle:
            return AngleRule(a, b, param);
        case QzConstraint3d_Radius:
            // Only a is stored, so a second geometry passed along is ignored. The measured radius,
            // say 5, is kept unless the parameter has a value, say 8, which then wins.
            if (!QzConstraint3d::ValidForSketch3dRadius(a, value)) {
                return {};
            }
            GivenValue(param, value);
            return Accept(type, {a}, QzConstraint3dParam(value));
        case QzConstraint3d_Distance:
            // The choice goes by how many geometries the caller passed, not by how many belong to
            // the sketch. With two passed and one foreign, b is null and DistanceOfTwoPoints
            // refuses, instead of the remaining curve being measured by itself.
            if (geoms.size() == 1) {
                return DistanceOfOneCurve(a);
            }
            return geoms.size() == 2 ? DistanceOfTwoPoints(a, b, param) : Made{};
        case QzConstraint3d_CurveProperties:
            // The check takes b by reference and may clear it, and it runs before {a, b} is built,
            // so SetK and SetD store a null second entry. It also refuses a null param, which is
            // what allows *param afterwards.
            return QzConstraint3d::ValidForSketch3dCurveProperties(a, b, param)
                       ? Accept(type, {a, b}, *param)
                       : Made{};
        case QzConstraint3d_GeometrySet:
            // The whole list is checked and stored in the caller's order, not just the pair a and
            // b.
            return QzConstraint3d::ValidForSketch3dGeometrySet(geoms, param, sketch)
                       ? Accept(type, geoms, *param)
                       : Made{};
        default:
            // Patterns and kinematic pairs belong to assemblies.
            return {};
    }
}

// The first two geometries as the sketch path orders them: a missing first takes the second,
// and below CurveProperties the lower type code comes first.
std::pair<QzGeom3d*, QzGeom3d*> OrderedPair(QzGeom3d* a, QzGeom3d* b, QzConstraint3dType_e type) {
    // Moving the second geometry forward lets rules for one geometry look only at a. A Radius
    // asked for on a foreign curve and an own circle thus uses the circle.
    if (a == nullptr) {
        return {b, nullptr};
    }
    // Ordering lets a pair rule test one arrangement only: ValidForSketch3dCoincident accepts a
    // point followed by a line but not a line followed by a point. From CurveProperties on, the
    // caller's order is kept.
    if (b != nullptr && type < QzConstraint3d_CurveProperties &&
        a->GetEntityType() > b->GetEntityType()) {
        std::swap(a, b);
    }
    return {a, b};
}

// Gives IsSame the same order as the factory, so two constraints made from the same pair in
// opposite orders compare equal. Missing entries become null.
std::pair<QzGeom3d*, QzGeom3d*> FirstTwo(const std::vector<QzGeom3d*>& geometries,
                                         QzConstraint3dType_e type) {
    return OrderedPair(geometries.size() > 0 ? geometries[0] : nullptr,
                       geometries.size() > 1 ? geometries[1] : nullptr, type);
}

Made SketchPath(QzSketch3d* sketch, QzConstraint3dType_e type, const std::vector<QzGeom3d*>& geoms,
                const QzConstraint3dParam* param) {
    // A geometry of another owner is treated as if it had not been passed.
    auto ownOrNull = [sketch](QzGeom3d* g) {
        return g != nullptr && g->getOwner() == sketch ? g : nullptr;
    };
    // Reading the first entry needs a non-empty list; TryMakeConstraint3d has already refused an
    // empty one.
    QzGeom3d* a = ownOrNull(geoms[0]);
    QzGeom3d* b = geoms.size() > 1 ? ownOrNull(geoms[1]) : nullptr;
    // The third geometry is taken unfiltered, so a rule that uses it must check its owner itself,
    // as the Symmetric case does.
    QzGeom3d* c = geoms.size() > 2 ? geoms[2] : nullptr;
    // Refuses one geometry constrained against itself and a list whose first two entries are both
    // missing. A single remaining geometry goes on, since Radius and some other kinds need no
    // second.
    if ((a != nullptr && a == b) || (a == nullptr && b == nullptr)) {
        return {};
    }
    std::tie(a, b) = OrderedPair(a, b, type);
    return ApplySketchRule(sketch, type, a, b, c, geoms, param);
}

// Parts and assemblies: every geometry live, not undone and standing for something that still
// exists; their solvers decide what each type means.
Made OwnerPath(QzConstraint3dType_e type, const std::vector<QzGeom3d*>& geoms,
               const QzConstraint3dParam* param) {
    // The null test must come first because the other two use the pointer. One bad geometry
    // refuses the whole constraint, and the type is passed on without a check of its own.
    const bool allValid = std::all_of(geoms.begin(), geoms.end(), [](const QzGeom3d* g) {
        return g != nullptr && QzModeler::ValidEntity(g) && g->IsValid();
    });
    if (!allValid) {
        return {};
    }
    return Accept(type, geoms, param != nullptr ? *param : QzConstraint3dParam::None);
}

}  // namespace

// Adds nothing to its base. Inherited constructors keep the access they have in QzConstraint3d
// whatever the section the using line stands in, so code that creates this class needs access to
// the base's constructors.
class QzConstraint3dMaker : public QzConstraint3d {
public:
    using QzConstraint3d::QzConstraint3d;
};

QzConstraint3d::QzConstraint3d(QzConstraint3dType_e kind, const std::vector<QzGeom3d*>& geometries,
                               const QzConstraint3dParam& params)
    : QzHasWeb3dObjId("Constraint3d"),
      kind_(kind),
      params_(this, params),
      geometries_(RecordsOf(geometries)) {
    for (QzGeom3d* geometry : geometries) {
        // A mate entity belongs to the constraint that records it; other geometries are only
        // referred to. The destructor relies on the owner set here to know what it must delete.
        if (geometry != nullptr && geometry->GetEntityType() == QzEntityType_MateEntity) {
            geometry->setOwner(this);
        }
    }
}

QzConstraint3d::~QzConstraint3d() {
    for (const auto& geometry : geometries_) {
        // LiveOrNull comes before any use of the pointer because a recorded geometry may be
        // destroyed before the constraint. A mate entity that is undone or has another owner by
        // now is left alone; deleting it here would take it from whoever still holds it.
        QzGeom3d* live = geometry.LiveOrNull();
        if (live != nullptr && !live->Undone() &&
            live->GetEntityType() == QzEntityType_MateEntity && live->getOwner() == this) {
            delete live;
        }
    }
}

bool QzConstraint3d::TryMakeConstraint3d(QzEntity* owner, QzConstraint3dType_e type,
                                         const std::vector<QzGeom3d*>& geoms,
                                         const QzConstraint3dParam* param, QzConstraint3d*& out,
                                         bool checkOnly) {
    // Cleared before any check, so out is null after every refusal and after a check-only call,
    // whatever it held before.
    out = nullptr;
    if (geoms.empty() || owner == nullptr) {
        return false;
    }
    // The owner's type picks the rules: a 3D sketch gets the checks per type, any other owner gets
    // OwnerPath. The static_cast rests on the type code just compared.
    auto* sketch =
        owner->GetEntityType() == QzEntityType_Sketch3d ? static_cast<QzSketch3d*>(owner) : nullptr;
    const Made made =
        sketch != nullptr ? SketchPath(sketch, type, geoms, param) : OwnerPath(type, geoms, param);
    if (!made.ok) {
        return false;
    }
    if (!checkOnly) {
        // The owner has served only for the checks. The new constraint is not tied to it here;
        // setOwner does that.
        out = new QzConstraint3dMaker(made.type, made.geometries, made.param);
        // Only AngleRule yields a sector other than 1, so other kinds keep the one a new
        // constraint starts with.
        if (made.sector != 1) {
            out->setAngleSector(made.sector);
        }
    }
    return true;
}

QzConstraint3d* QzConstraint3d::MakeConstraint3d(QzEntity* owner, QzConstraint3dType_e type,
                                                 const std::vector<QzGeom3d*>& geoms,
                                                 const QzConstraint3dParam* param) {
    QzConstraint3d* made = nullptr;
    if (!TryMakeConstraint3d(owner, type, geoms, param, made, false) || made == nullptr) {
        QzModeler::WriteLogLine(kFailedLine, true, true);
        return nullptr;
    }
    return made;
}

bool QzConstraint3d::AddCoincidentForEndPointsOfLoop(QzSketch3d* sketch,
                                                     const std::vector<QzGeom3d*>& curves,
                                                     const std::vector<bool>& reversed,
                                                     bool closed) {
    // True means only that the geometry is a curve; start or end can still be null when the curve
    // lacks that key point.
    auto endsOf = [](QzGeom3d* geometry, QzPoint3d*& start, QzPoint3d*& end) {
        auto* curve = dynamic_cast<QzCurve3d*>(geometry);
        if (curve == nullptr) {
            return false;
        }
        start = curve->getKeyPoint(QzPoint2d_CurveStart);
        end = curve->getKeyPoint(QzPoint2d_CurveEnd);
        return true;
    };
    auto join = [sketch](QzPoint3d* exit, QzPoint3d* entry) {
        QzConstraint3d* made = nullptr;
        // A null sketch is refused here like unsuitable geometry, so it ends in the log line.
        if (!TryMakeConstraint3d(sketch, QzConstraint3d_Coincident, {exit, entry}, nullptr, made,
                                 false)) {
            QzModeler::WriteLogLine(kFailedLine, true, true);
        }
        if (sketch != nullptr) {
            sketch->addConstraint(made, true);
        }
    };
    // JoinLoopEnds decides which ends meet; the two lambdas supply what is particular to 3D,
    // reading a curve's ends and adding the constraint to the sketch.
    return QzConstraintShared::JoinLoopEnds<QzPoint3d>(curves, reversed, closed, endsOf, join);
}

// Depends on the order set by OrderedPair, because a point is looked for only in first place.
// Without a point only two lines will do; a line with a conic, or two conics, are refused.
bool QzConstraint3d::ValidForSketch3dCoincident(const QzGeom3d* a, const QzGeom3d* b) {
    if (IsPoint(a)) {
        return IsPoint(b) || IsLine(b) || IsConic(b);
    }
    return IsLine(a) && IsLine(b);
}

bool QzConstraint3d::ValidForSketch3dConcentric(const QzGeom3d* geometry) {
    return IsPoint(geometry) || IsLine(geometry) || IsConic(geometry);
}

bool QzConstraint3d::ValidForSketch3dTangent(const QzGeom3d* a, const QzGeom3d* b) {
    const auto curve = [](const QzGeom3d* g) {
        return IsLine(g) || IsConic(g) || IsOneOf(g, {QzEntityType_BSpline3d});
    };
    // Two lines are refused, so at least one side must be a conic or a B-spline.
    return curve(a) && curve(b) && !(IsLine(a) && IsLine(b));
}

// Narrower than IsConic, as elliptical arcs are not accepted. AngleRule and the parallel and
// perpendicular cases share this test.
bool QzConstraint3d::ValidForSketch3dDirection(const QzGeom3d* geometry) {
    return IsOneOf(geometry, {QzEntityType_Line3d, QzEntityType_Circle3d, QzEntityType_Ellipse3d,
                              QzEntityType_Arc3d});
}

bool QzConstraint3d::ValidForSketch3dSymmetric(const QzGeom3d* axis, const QzGeom3d* first,
                                               const QzGeom3d* second) {
    // The two mirrored geometries need the same type code, so a circle with an arc is refused here
    // although ValidForSketch3dEqual accepts that pair.
    return IsLine(axis) && first != nullptr && second != nullptr &&
           first->GetEntityType() == second->GetEntityType();
}

bool QzConstraint3d::ValidForSketch3dEqual(const QzGeom3d* a, const QzGeom3d* b) {
    return (IsLine(a) && IsLine(b)) || (IsCircleOrArc(a) && IsCircleOrArc(b));
}

// The casts go by class, not type code, and give null for a null geometry, which then ends in
// false. radius is written only on success.
bool QzConstraint3d::ValidForSketch3dRadius(const QzGeom3d* geometry, double& radius) {
    if (const auto* circle = dynamic_cast<const QzCircleForm3d*>(geometry)) {
        radius = circle->getRadius();
        return true;
    }
    if (const auto* ellipse = dynamic_cast<const QzEllipseForm3d*>(geometry)) {
        radius = ellipse->getMajorRadius();
        return true;
    }
    return false;
}

// position is written only when the answer is true, so callers must test the result before using
// it.
bool QzConstraint3d::ValidForSketch3dDistance(const QzGeom3d* geometry,
                                              zRPoint3<double>& position) {
    if (!IsPoint(geometry)) {
        return false;
    }
    position = static_cast<const QzPoint3d*>(geometry)->getPosition(false);
    return true;
}

bool QzConstraint3d::ValidForSketch3dCurveProperties(const QzGeom3d* a, QzGeom3d*& second,
                                                     const QzConstraint3dParam* param) {
    if (param == nullptr || !param->IsValid() || a == nullptr || IsPoint(a)) {
        return false;
    }
    // A null second passes for EqualK and EqualD, since it is not a point, while EqualN insists on
    // one. SetK and SetD clear second, so what the caller passed there is not stored.
    switch (param->Type()) {
        case QzConstraint3dParam::EqualK:
        case QzConstraint3dParam::EqualD:
            return !IsPoint(second);
        case QzConstraint3dParam::SetK:
        case QzConstraint3dParam::SetD:
            second = nullptr;
            return true;
        case QzConstraint3dParam::EqualN:
            return second != nullptr && !IsPoint(second);
        default:
            return false;
    }
}

bool QzConstraint3d::ValidForSketch3dGeometrySet(const std::vector<QzGeom3d*>& geoms,
                                                 const QzConstraint3dParam* param,
                                                 const QzSketch3d* sketch) {
    // The set kinds are recognised as a range, so they must stay together in the enum, from
    // RigidSet to BiScalableSet.
    if (geoms.empty() || param == nullptr || !param->IsValid() ||
        param->Type() < QzConstraint3dParam::RigidSet ||
        param->Type() > QzConstraint3dParam::BiScalableSet) {
        return false;
    }
    return std::all_of(geoms.begin(), geoms.end(), [sketch](const QzGeom3d* g) {
        return IsPoint(g) && IsValidGeometry(g) && (sketch == nullptr || g->getOwner() == sketch);
    });
}

const char* QzConstraint3d::GetTypeString(QzConstraint3dType_e kind) {
    return QzKindText(kTypeTexts, kind);
}

QzConstraint3dType_e QzConstraint3d::GetTypeFromString(const char* text) {
    return QzKindOfText<QzConstraint3dType_e>(kTypeTexts, text);
}

bool QzConstraint3d::setOwner(QzEntity* owner) {
    QzEntity* current = getOwner();
    // Moving to another owner takes two steps: with owner A, setOwner(B) answers false, but
    // setOwner(nullptr) followed by setOwner(B) succeeds. Passing the current owner again is
    // accepted and reports no change.
    if (current != nullptr && owner != nullptr && current != owner) {
        return false;
    }
    if (owner != current) {
        QzEntityLinks::Changed();
    }
    owner_ = QzEntityRecord<QzEntity>(owner);
    return true;
}

std::vector<QzGeom3d*> QzConstraint3d::ValidGeometries() const {
    return QzConstraintShared::ValidGeometries<QzPoint3d>(geometries_, QzEntityType_Point3d);
}

void QzConstraint3d::CleanDeletedGeoms(bool ignoreUndone) {
    const auto erased =
        std::erase_if(geometries_, [ignoreUndone](const QzEntityRecord<QzGeom3d>& geometry) {
            // Live is tested before Get, so the pointer of a destroyed geometry is not handed to
            // ValidEntity.
            return !geometry.Live() || !QzModeler::ValidEntity(geometry.Get(), ignoreUndone);
        });
    // Unlike ValidGeometries, which only filters a copy, this removes the records for good; the
    // links are reported as changed only if something was removed.
    if (erased > 0) {
        QzEntityLinks::Changed();
    }
}

bool QzConstraint3d::ContainsGeometry(const QzGeom3d* geometry) const {
    // Searches the stored records rather than the result of ValidGeometries.
    return geometry != nullptr && IsRecorded(geometries_, geometry);
}

bool QzConstraint3d::IsValid() const {
    QzConstraint3d* unused = nullptr;
    // Runs the factory as a check only, so nothing is made or logged. It sees just the geometries
    // that are still valid: a sketch's Coincident that lost one of its two is refused for want of
    // a second. A constraint without an owner is not valid.
    return TryMakeConstraint3d(getOwner(), kind_, ValidGeometries(), &Params(), unused, true);
}

bool QzConstraint3d::ValidityFollowsPositions() const {
    const QzEntity* owner = getOwner();
    // OwnerPath also asks each geometry's own IsValid, so for parts and assemblies the answer is
    // true for every kind. Without an owner, the angle test below decides.
    if (owner != nullptr && owner->GetEntityType() != QzEntityType_Sketch3d) {
        return true;
    }
    double value = 0.0;
    // Only whether a value exists matters; the number read is not used.
    return kind_ == QzConstraint3d_Angle && !Params().GetDValue(value, 0);
}

// The address of params_ tells a parameter change from a change of another property, for which the
// flag passed on is false.
void QzConstraint3d::onChangedProperty(const QzProperty* property) {
    // These kinds are valid or not by their parameter; the other kinds only carry a value.
    QzConstraintShared::CountPropertyChange(
        propertyChanges_, property == &params_ && (kind_ == QzConstraint3d_Angle ||
                                                   kind_ == QzConstraint3d_CurveProperties ||
                                                   kind_ == QzConstraint3d_GeometrySet));
}

bool QzConstraint3d::IsSame(const QzConstraint3d* other) const {
    if (other == this) {
        return true;
    }
    if (other == nullptr || !QzModeler::ValidEntity(other) || other->kind_ != kind_) {
        return false;
    }
    // Relies on EqualK and the types after it having the higher numbers; a parameter type below
    // EqualK is not compared here.
    if (Params().Type() >= QzConstraint3dParam::EqualK &&
        Params().Type() != other->Params().Type()) {
        return false;
    }
    // Between the same two points, a distance along X (mode 1) and one along Y (mode 2) are
    // different constraints. Two with equal modes but different values can still be the same.
    if (kind_ == QzConstraint3d_Distance &&
        DistanceMode(Params()) != DistanceMode(other->Params())) {
        return false;
    }
    const std::vector<QzGeom3d*> mine = ValidGeometries();
    const std::vector<QzGeom3d*> theirs = other->ValidGeometries();
    const QzEntity* owner = getOwner();
    if (owner != nullptr && owner->GetEntityType() == QzEntityType_Sketch3d) {
        // In a sketch the geometries are compared as pointers, in factory order; a Radius compares
        // only the first.
        const auto a = FirstTwo(mine, kind_);
        const auto b = FirstTwo(theirs, kind_);
        return kind_ == QzConstraint3d_Radius ? a.first == b.first : a == b;
    }
    // Elsewhere order does not matter, but each geometry of the other may be matched only once: A,
    // A, B against A, B, B fails at the second A. IsSameGeometry is used instead of pointers
    // because each constraint owns its mate entities, so equal mates are separate objects.
    std::vector<const QzGeom3d*> unmatched(theirs.begin(), theirs.end());
    for (const QzGeom3d* geometry : mine) {
        const auto match = std::find_if(
            unmatched.begin(), unmatched.end(),
            [geometry](const QzGeom3d* candidate) { return geometry->IsSameGeometry(candidate); });
        if (match == unmatched.end()) {
            return false;
        }
        unmatched.erase(match);
    }
    // Anything left over means the other constraint has more geometries than this one.
    return unmatched.empty();
}
