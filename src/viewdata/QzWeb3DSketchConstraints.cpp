// The geometric constraints of a shown sketch as symbols in its "Sketch constraints Group":
// squares, circles, bars, corners and plus marks beside the geometry they bind, with the 2D
// solver result as a text. A constraint whose geometry does not fit its kind draws nothing.
#include "viewdata/QzWeb3DBuilder.h"

#include "kernel/QzLog.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"
#include "viewdata/QzWeb3DSketchAccess.h"
#include "viewdata/QzWeb3DSketchDimensions.h"

#include <cstdint>

using namespace ModelTransfer;
using QzSketchView::Access2d;
using QzSketchView::Access3d;
using QzSketchView::NearestOn;

namespace {

using QzSketchView::Point;

constexpr double kCoincidentFactor = 0.003;
constexpr double kConcentricFactor = 0.002;
// Concentric symbols get two sizes because the centres of a satisfied constraint coincide, where
// circles of one size would lie on each other.
constexpr double kSecondConcentricFactor = 0.0015;
constexpr double kTangentFactor = 0.002;
constexpr double kParallelFactor = 0.005;
constexpr double kPerpendicularFactor = 0.003;
constexpr double kPlusFactor = 0.007;

// One constraint's symbol into the group; false when its geometry does not fit its kind.
// Anchors receive the places of the solver-result text.
template <class Access, class Geom>
bool DrawSymbol(const QzWeb3DBuilder::SketchDisplay& display, QzWeb3DBuilder::SketchGroup& group,
                JVREdgeInfo* record, int kind, const std::vector<Geom*>& geoms,
                const Access& access, std::vector<Point>& anchors) {
    // Anchors may be filled before the symbol function reports failure, so they mean something
    // only when the result is true. Both callers drop them otherwise.
    const double scale = display.scale;
    switch (kind) {
        // The order of the geometries matters, since the second place is found by projecting the
        // first onto it. The first must be a point in 2D, while in 3D a curve may stand in with
        // its midpoint.
        case 1: {  // coincident
            if (geoms.size() != 2)
                return false;
            Point p0;
            if (const auto* point = access.AsPoint(*geoms[0])) {
                p0 = access.Position(*point);
            } else {
                const auto curve = access.Curve(*geoms[0]);
                if (!Access::kThreeD || !curve)
                    return false;
                p0 = curve->MidPoint();
            }
            Point p1;
            if (const auto* point = access.AsPoint(*geoms[1])) {
                p1 = access.Position(*point);
            } else {
                const auto curve = access.Curve(*geoms[1]);
                if (!curve || !NearestOn(*curve, p0, p1))
                    return false;
            }
            anchors.push_back(p0);
            // The two squares fall together when the geometries really meet and stand apart when
            // they do not.
            return AddSquareSymbols(record, *group.geometry, group.counters,
                                    {access.FrameAt(*geoms[0], p0), access.FrameAt(*geoms[1], p1)},
                                    {display.Size(kCoincidentFactor)}, scale);
        }
        case 2: {  // concentric
            Point c0, c1;
            // The count is tested first so that neither index can run past the list. A point
            // counts as its own centre, so a point and a circle can be concentric.
            if (geoms.size() != 2 || !access.Centre(*geoms[0], c0) || !access.Centre(*geoms[1], c1))
                return false;
            anchors.push_back(c0);
            return AddCircleSymbols(
                record, *group.geometry, group.counters,
                {access.FrameAt(*geoms[0], c0), access.FrameAt(*geoms[1], c1)},
                {display.Size(kConcentricFactor), display.Size(kSecondConcentricFactor)}, scale,
                false);
        }
        // The second geometry must lie on a circle or an ellipse, while the first may be any curve
        // that can be projected onto. The first mark is the point of the first curve nearest to
        // the centre, the second the point of the second curve nearest to that. For the line y = 5
        // and a circle of radius 4 about the origin they are (0, 5) and (0, 4); at radius 5 they
        // coincide.
        case 3: {  // tangent
            const auto curves = TwoCurves(access, geoms);
            if (!curves || curves->second->Curve() == nullptr)
                return false;
            const auto& [first, second] = *curves;
            const zRcbCurve* base = second->Curve();
            Point centre;
            if (const auto* circle = dynamic_cast<const zRcbCircle*>(base))
                centre = circle->Frame().Origin();
            else if (const auto* ellipse = dynamic_cast<const zRcbEllipse*>(base))
                centre = ellipse->Frame().Origin();
            else
                return false;
            Point p0, p1;
            if (!NearestOn(*first, centre, p0) || !NearestOn(*second, p0, p1))
                return false;
            anchors.push_back(p0);
            return AddCircleSymbols(record, *group.geometry, group.counters,
                                    {access.FrameAt(*geoms[0], p0), access.FrameAt(*geoms[1], p1)},
                                    {display.Size(kTangentFactor)}, scale, false);
        }
        case 4: {  // parallel
            if (geoms.size() != 2 || !access.IsLine(*geoms[0]) || !access.IsLine(*geoms[1]))
                return false;
            const auto curves = TwoCurves(access, geoms);
            if (!curves)
                return false;
            const auto& [first, second] = *curves;
            const Point m0 = first->MidPoint();
            const Point m1 = second->MidPoint();
            // Two anchors mean that a solver result is written twice in a 2D sketch, once beside
            // each geometry.
            anchors.push_back(m0);
            anchors.push_back(m1);
            return AddParallelSymbols(
                record, *group.geometry, group.counters,
                {access.FrameAt(*geoms[0], m0), access.FrameAt(*geoms[1], m1)},
                display.Size(kParallelFactor), scale);
        }
        case 5: {  // perpendicular
            const auto curves = TwoCurves(access, geoms);
            if (!curves)
                return false;
            const auto& [first, second] = *curves;
            // The corner is known only after AddRightAngleSymbol has succeeded, so here the anchor
            // is added last. That function also decides whether the two curves can carry the
            // symbol at all.
            Point corner;
            if (!AddRightAngleSymbol(record, *group.geometry, group.counters,
                                     display.Size(kPerpendicularFactor), &*first, &*second, scale,
                                     corner))
                return false;
            anchors.push_back(corner);
            return true;
        }
        // Both kinds draw the same plus mark at the line's midpoint; nothing in the symbol tells
        // them apart.
        case 6:
        case 7: {  // horizontal, vertical: 2D only
            if (Access::kThreeD || geoms.size() != 1 || !access.IsLine(*geoms[0]))
                return false;
            const auto curve = access.Curve(*geoms[0]);
            if (!curve)
                return false;
            const Point middle = curve->MidPoint();
            anchors.push_back(middle);
            return AddPlusSymbols(record, *group.geometry, group.counters,
                                  {access.FrameAt(*geoms[0], middle)}, display.Size(kPlusFactor),
                                  scale);
        }
        default:
            return false;
    }
}

// Joins the values without spaces, so 0 and 3 become "[0,3]".
std::string ResultText(const std::vector<int>& integers) {
    std::string text = "[";
    for (std::size_t at = 0; at < integers.size(); ++at)
        text.append(at ? "," : "").append(std::to_string(integers[at]));
    return text + "]";
}

// The log entry of one counted constraint: its id, type word and geometries.
template <class Constraint>
void LogConstraint(std::string& log, const Constraint& constraint) {
    // Geometries 3 and 5 under constraint 12 give "12 [", the type word, then ":  3, 5 ]". The
    // line break comes first, so the entries follow the heading that BeginSketchConstraints wrote.
    log += "\n\t\t\t\t\t" + std::to_string(constraint.UUID()) + " [" + constraint.GetTypeString() +
           ": ";
    bool first = true;
    for (const auto* geom : constraint.ValidGeometries()) {
        log.append(first ? " " : ", ").append(std::to_string(geom->UUID()));
        first = false;
    }
    log += " ]";
}

std::unique_ptr<JVREdgeInfo> NewConstraintRecord(const QzEntity& constraint) {
    auto record = std::make_unique<JVREdgeInfo>();
    // The cast through an unsigned type keeps the low 32 bits of the id, so a wider id is cut and
    // not rejected.
    record->id = static_cast<std::int32_t>(static_cast<std::uint32_t>(constraint.UUID()));
    // The -1 stands until a value is written: symbols end with 0, dimensions with whatever their
    // drawing code stores.
    record->value = -1.0f;
    return record;
}

}  // namespace

// Prepares the group shared by all constraints of one sketch. On false the log line has already
// been written and the caller must just return; on true the caller goes on appending to log and
// writes it out itself.
bool QzWeb3DBuilder::BeginSketchConstraints(SketchDisplay& display, std::size_t count,
                                            std::string& log) {
    log = "\t\tConstraints: ";
    if (count == 0) {
        LogLine(log + ", n = 0");
        return false;
    }
    // The group is reset before it is filled, because its counters have to start afresh with the
    // new, empty geometry.
    display.constraints = SketchGroup{};
    CreateEdgeGroupGeometry(*display.node, "Sketch constraints Group", named_.symbol,
                            display.brepBody, display.constraints.edgeGroup,
                            display.constraints.geometry);
    // The PMI node is made here even if no text follows. If the builder has no font yet, this call
    // also settles the font size, with a scale of 1.0.
    if (display.pmiNode == nullptr)
        CreateOrGetPmiNode(*display.node, display.pmiNode, display.pmiId, display.unitFactor, 1.0);
    return true;
}

// Draws each visible constraint into one shared group and adds an info record for each one drawn.
// Dimensions write their own text and log part, while solver results are placed here at the
// anchors.
void QzWeb3DBuilder::ShowSketch2dConstraints(SketchDisplay& display, const QzSketch2d& sketch) {
    const std::vector<QzConstraint2d*> constraints = sketch.getValidConstraints();
    std::string log;
    if (!BeginSketchConstraints(display, constraints.size(), log))
        return;
    const Access2d access{sketch.getPlane()};
    // Lifts the result text one text height along the plane's Y. The offset is added before
    // scaling: with height 2 and scale 0.001, an anchor at (1, 0, 0) on the XY plane gives (0.001,
    // 0.002, 0).
    const zRVector3<double> textOffset =
        zRVector3<double>(access.plane.Frame().DirY()) * display.textHeight;
    std::size_t counted = 0;
    for (QzConstraint2d* constraint : constraints) {
        // The list holds only live constraints that are not undone; their geometries may not be.
        if (!constraint->IsValid())
            continue;
        // Counting and logging come before the visibility test, so hidden constraints are in the
        // log and in n although they are not drawn.
        ++counted;
        LogConstraint(log, *constraint);
        if (!constraint->Visible())
            continue;
        auto record = NewConstraintRecord(*constraint);
        std::vector<Point> anchors;
        const int kind = static_cast<int>(constraint->Type());
        const bool dimension = kind >= QzConstraint2d_Angle;
        // Drawing a dimension can change the constraint: missing angle sides and a new leader
        // index for a full circle are stored in its parameters. This happens even though the
        // sketch is passed as const.
        const bool drawn = dimension ? QzSketchView::DrawDimension(*this, display, *constraint,
                                                                   *record, access, anchors, log)
                                     : DrawSymbol(display, display.constraints, record.get(), kind,
                                                  constraint->ValidGeometries(), access, anchors);
        if (!drawn)
            continue;
        // Dimensions keep the value they measured.
        if (!dimension)
            record->value = 0.0f;
        // The record is given away here, so its value has to be set before this line. A constraint
        // that was not drawn never gets this far and leaves no record.
        display.constraints.edgeGroup->infos.push_back(std::move(record));
        const std::vector<int>& integers = constraint->ResultData().IntValues();
        if (integers.empty())
            continue;
        const std::string text = ResultText(integers);
        // Curve-property and geometry-set constraints add no anchors, so their integer results are
        // not shown.
        for (const Point& anchor : anchors)
            CreateDimsionText(*display.node, display.pmiNode, display.pmiId, text,
                              anchor + textOffset, access.plane, display.unitFactor, display.scale);
    }
    LogLine(log + ", n = " + std::to_string(counted));
}

// Follows the same steps as the 2D version, but each geometry brings its own plane through
// Access3d, and solver results are not written.
void QzWeb3DBuilder::ShowSketch3dConstraints(SketchDisplay& display, const QzSketch3d& sketch) {
    const std::vector<QzConstraint3d*> constraints = sketch.getValidConstraints();
    std::string log;
    if (!BeginSketchConstraints(display, constraints.size(), log))
        return;
    std::size_t counted = 0;
    for (QzConstraint3d* constraint : constraints) {
        // The list holds only live constraints that are not undone; their geometries may not be.
        if (!constraint->IsValid())
            continue;
        ++counted;
        LogConstraint(log, *constraint);
        if (!constraint->Visible())
            continue;
        auto record = NewConstraintRecord(*constraint);
        const int kind = static_cast<int>(constraint->Type());
        bool drawn = false;
        // Kinds between Perpendicular and Angle, or beyond Distance, match neither branch. They
        // are still counted and logged but leave drawn false.
        if (kind >= QzConstraint3d_Angle && kind <= QzConstraint3d_Distance) {
            drawn =
                QzSketchView::DrawDimension(*this, display, *constraint, *record, Access3d{}, log);
        } else if (kind <= QzConstraint3d_Perpendicular) {
            // A 3D sketch shows no solver-result text: its anchors are not kept.
            std::vector<Point> anchors;
            drawn = DrawSymbol(display, display.constraints, record.get(), kind,
                               constraint->ValidGeometries(), Access3d{}, anchors);
            record->value = 0.0f;
        }
        if (!drawn)
            continue;
        display.constraints.edgeGroup->infos.push_back(std::move(record));
    }
    // The whole list goes out as one log entry, with n counting the valid constraints and not the
    // drawn ones.
    LogLine(log + ", n = " + std::to_string(counted));
}
