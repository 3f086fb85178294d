// The shape validity check: the analyzer's own per-shape checks (BRepCheck_Vertex, _Edge, _Wire,
// _Face, _Shell, _Solid in the analyzer's order), with each face's wire layout (wires that cross,
// nest or are oriented wrongly) tested only on box-overlapping pairs. Nothing throws out of it.
#include "ShapeValidity.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Edge.hxx>
#include <BRepCheck_Face.hxx>
#include <BRepCheck_IndexedDataMapOfShapeResult.hxx>
#include <BRepCheck_ListIteratorOfListOfStatus.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepCheck_Solid.hxx>
#include <BRepCheck_Vertex.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Bnd_Box.hxx>
#include <Bnd_Box2d.hxx>
#include <ElSLib.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dInt_GInter.hxx>
#include <IntRes2d_Domain.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <NCollection_DataMap.hxx>
#include <Precision.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_OrientedShapeMapHasher.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <memory>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qzmodel {
namespace {

using ResultMap = BRepCheck_IndexedDataMapOfShapeResult;
using EdgeBoxes = NCollection_DataMap<TopoDS_Shape, Bnd_Box2d, TopTools_OrientedShapeMapHasher>;

// Below this many wires the analyzer's own pairwise face checks cost no more than the pruning.
constexpr int kFewestPrunedWires = 4;

// ---- the face's wire layout ------------------------------------------------------------------

// A wire of the face with what the layout checks need of it.
struct LaidWire {
    TopoDS_Wire wire;               // as the face (not its forward copy) holds it
    TopoDS_Wire forward;            // as the face turned forward holds it
    Bnd_Box2d box;                  // of its edges' 2D curves
    std::optional<gp_Pnt2d> probe;  // the point the nesting test classifies for it
    bool hole = false;              // its own loop leaves the infinite point inside
    int contains = 0;               // wires whose probe lies inside its loop
};

// The case the pruned checks do not claim to decide the same way: the caller runs the
// analyzer's own face routine instead.
struct NotPrunable {};

Bnd_Box2d EdgeBox(const TopoDS_Edge& edge, const TopoDS_Face& face) {
    double first = 0, last = 0;
    Geom2dAdaptor_Curve curve(BRep_Tool::CurveOnSurface(edge, face, first, last));
    first = std::max(first, curve.FirstParameter());  // a B-spline must not be cut outside
    last = std::min(last, curve.LastParameter());
    Bnd_Box2d box;
    BndLib_Add2dCurve::Add(curve, first, last, 0., box);
    return box;
}

std::vector<LaidWire> WiresWithBoxes(const TopoDS_Face& face, EdgeBoxes& edgeBoxes) {
    std::vector<LaidWire> wires;
    TopTools_MapOfShape seen;
    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) {
        LaidWire laid;
        laid.wire = TopoDS::Wire(w.Current());
        if (!seen.Add(laid.wire))
            throw NotPrunable{};  // a wire met twice is the analyzer's own verdict
        for (TopExp_Explorer e(laid.wire, TopAbs_EDGE); e.More(); e.Next()) {
            Bnd_Box2d box = EdgeBox(TopoDS::Edge(e.Current()), face);
            edgeBoxes.Bind(e.Current(), box);
            laid.box.Add(box);
        }
        if (laid.box.IsVoid())
            throw NotPrunable{};
        wires.push_back(laid);
    }
    std::size_t i = 0;
    for (TopExp_Explorer w(face.Oriented(TopAbs_FORWARD), TopAbs_WIRE); w.More(); w.Next())
        wires.at(i++).forward = TopoDS::Wire(w.Current());
    return wires;
}

double XMin(const Bnd_Box2d& box) {
    double xmin, ymin, xmax, ymax;
    box.Get(xmin, ymin, xmax, ymax);
    return xmin;
}
double XMax(const Bnd_Box2d& box) {
    double xmin, ymin, xmax, ymax;
    box.Get(xmin, ymin, xmax, ymax);
    return xmax;
}

// A vertex the two wires share, as the face places it.
struct CommonPoint {
    gp_Pnt point;
    double tolerance;
};

bool OnCommonPoint(const gp_Pnt2d& uv, const std::vector<CommonPoint>& common,
                   const BRepAdaptor_Surface& surface, double slack) {
    const gp_Pnt p = surface.Value(uv.X(), uv.Y());
    for (const CommonPoint& c : common)
        if (p.SquareDistance(c.point) <= (c.tolerance + slack) * (c.tolerance + slack))
            return true;
    return false;
}

// Wires touching only at the vertices they share do not cross; a segment of overlap counts as
// touching when one of its ends lies on such a vertex.
bool OnlyTouching(const Geom2dInt_GInter& inter, const std::vector<CommonPoint>& common,
                  const BRepAdaptor_Surface& surface) {
    if (common.empty())
        return false;
    for (int i = 1; i <= inter.NbSegments(); ++i) {
        const IntRes2d_IntersectionSegment& s = inter.Segment(i);
        if (!s.HasFirstPoint() || !s.HasLastPoint())
            return false;
        if (!OnCommonPoint(s.FirstPoint().Value(), common, surface, 0) &&
            !OnCommonPoint(s.LastPoint().Value(), common, surface, 0))
            return false;
    }
    if (inter.NbSegments() > 0)
        return true;
    for (int i = 1; i <= inter.NbPoints(); ++i)
        if (!OnCommonPoint(inter.Point(i).Value(), common, surface, 1.e-8))
            return false;
    return true;
}

std::vector<CommonPoint> CommonPoints(const TopoDS_Wire& w1, const TopoDS_Wire& w2,
                                      const TopoDS_Face& face, const BRepAdaptor_Surface& surface) {
    TopTools_MapOfShape vertices1;
    for (TopExp_Explorer v(w1, TopAbs_VERTEX); v.More(); v.Next())
        vertices1.Add(v.Current());
    std::vector<CommonPoint> common;
    for (TopExp_Explorer v(w2, TopAbs_VERTEX); v.More(); v.Next()) {
        if (!vertices1.Contains(v.Current()))
            continue;
        const TopoDS_Vertex& vertex = TopoDS::Vertex(v.Current());
        const gp_Pnt2d uv = BRep_Tool::Parameters(vertex, face);
        common.push_back({surface.Value(uv.X(), uv.Y()), BRep_Tool::Tolerance(vertex)});
    }
    return common;
}

// An edge's 2D curve on the face, cut to what the curve itself spans (a B-spline must not be
// evaluated outside).
struct TrimmedCurve {
    Geom2dAdaptor_Curve curve;
    double first = 0, last = 0;
};

TrimmedCurve CurveOnFace(const TopoDS_Edge& edge, const TopoDS_Face& face) {
    TrimmedCurve trimmed;
    trimmed.curve.Load(BRep_Tool::CurveOnSurface(edge, face, trimmed.first, trimmed.last));
    trimmed.first = std::max(trimmed.first, trimmed.curve.FirstParameter());
    trimmed.last = std::min(trimmed.last, trimmed.curve.LastParameter());
    return trimmed;
}

// What the 2D intersector finds of two edges of the face; undecided when it fails.
enum class Meeting {
    apart,
    meet,
    undecided
};

Meeting EdgesMeet(const TopoDS_Edge& edge1, const TrimmedCurve& c1, const TopoDS_Edge& edge2,
                  const TopoDS_Face& face, Geom2dInt_GInter& inter) {
    constexpr double kTol = 1.e-10;
    const TrimmedCurve c2 = CurveOnFace(edge2, face);
    gp_Pnt2d start1, end1, start2, end2;
    BRep_Tool::UVPoints(edge1, face, start1, end1);
    BRep_Tool::UVPoints(edge2, face, start2, end2);
    IntRes2d_Domain d1(start1, c1.first, kTol, end1, c1.last, kTol);
    IntRes2d_Domain d2(start2, c2.first, kTol, end2, c2.last, kTol);
    inter.Perform(c1.curve, d1, c2.curve, d2, kTol, kTol);
    if (!inter.IsDone())
        return Meeting::undecided;
    return inter.NbSegments() > 0 || inter.NbPoints() > 0 ? Meeting::meet : Meeting::apart;
}

// The analyzer's crossing test of two wires of a face, edge pair by edge pair in the same order,
// with the same 2D intersector and tolerances, deciding on the first pair that meets. Curves are
// loaded only for pairs whose boxes meet (each loaded once already, for its box).
bool WiresCross(const TopoDS_Wire& w1, const TopoDS_Wire& w2, const TopoDS_Face& face,
                const EdgeBoxes& edgeBoxes) {
    BRepAdaptor_Surface surface(face, Standard_False);  // no bounds: none are needed
    const std::vector<CommonPoint> common = CommonPoints(w1, w2, face, surface);
    Geom2dInt_GInter inter;
    for (TopExp_Explorer e1(w1, TopAbs_EDGE); e1.More(); e1.Next()) {
        const TopoDS_Edge& edge1 = TopoDS::Edge(e1.Current());
        const Bnd_Box2d& box1 = edgeBoxes(edge1);
        std::optional<TrimmedCurve> c1;
        for (TopExp_Explorer e2(w2, TopAbs_EDGE); e2.More(); e2.Next()) {
            const TopoDS_Edge& edge2 = TopoDS::Edge(e2.Current());
            if (edge1.IsSame(edge2) || box1.IsOut(edgeBoxes(edge2)))
                continue;
            if (!c1)
                c1 = CurveOnFace(edge1, face);
            switch (EdgesMeet(edge1, *c1, edge2, face, inter)) {
                case Meeting::apart:
                    continue;
                case Meeting::undecided:
                    return true;
                case Meeting::meet:
                    return !OnlyTouching(inter, common, surface);
            }
        }
    }
    return false;
}

// Any two wires that cross, testing only the pairs whose boxes meet (a sweep along u), each pair
// in the face's order as the analyzer tests it.
bool AnyWiresCross(const std::vector<LaidWire>& wires, const TopoDS_Face& face,
                   const EdgeBoxes& edgeBoxes) {
    std::vector<std::size_t> byStart(wires.size());
    for (std::size_t i = 0; i < wires.size(); ++i)
        byStart[i] = i;
    std::sort(byStart.begin(), byStart.end(), [&](std::size_t a, std::size_t b) {
        return XMin(wires[a].box) < XMin(wires[b].box);
    });
    for (std::size_t k = 0; k < byStart.size(); ++k) {
        const double end = XMax(wires[byStart[k]].box);
        for (std::size_t l = k + 1; l < byStart.size() && XMin(wires[byStart[l]].box) <= end; ++l) {
            const std::size_t i = std::min(byStart[k], byStart[l]);
            const std::size_t j = std::max(byStart[k], byStart[l]);
            if (!wires[i].box.IsOut(wires[j].box) &&
                WiresCross(wires[i].wire, wires[j].wire, face, edgeBoxes))
                return true;
        }
    }
    return false;
}

// The point of a wire the nesting test classifies: the middle of its first edge that is neither
// too short in parameter nor in length (the same choice, quirks included, as the analyzer's).
std::optional<gp_Pnt2d> NestingProbe(const TopoDS_Wire& wire, const TopoDS_Face& face) {
    for (TopExp_Explorer e(wire, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        double first, last;
        Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
        double at = 0;
        if (!Precision::IsNegativeInfinite(first) && !Precision::IsPositiveInfinite(last)) {
            at = (first + last) * 0.5;
            if (std::abs(at - first) < Precision::PConfusion())
                continue;
            double first3d, last3d;
            Handle(Geom_Curve) curve3d = BRep_Tool::Curve(edge, first3d, last3d);
            if (curve3d.IsNull())
                continue;
            if (curve3d->Value(first).Distance(curve3d->Value((first3d + last3d) / 2.)) <
                Precision::Confusion())
                continue;
        } else if (!Precision::IsNegativeInfinite(first)) {
            at = first + 1.;
        } else if (!Precision::IsPositiveInfinite(last)) {
            at = last - 1.;
        }
        return curve->Value(at);
    }
    return std::nullopt;
}

// Far enough beyond a wire's 2D box that its classifier's polygon box, widened by the polygon's
// deflection and the face's tolerances, cannot reach: a probe there classifies as the infinite
// point does.
double OutsideMargin(const Bnd_Box2d& box, double uvTolerance) {
    double xmin, ymin, xmax, ymax;
    box.Get(xmin, ymin, xmax, ymax);
    if (!(xmax - xmin > Precision::PConfusion()) || !(ymax - ymin > Precision::PConfusion()))
        throw NotPrunable{};  // a flat loop: its classifier skips the box test
    return std::max(xmax - xmin, ymax - ymin) + 10 * uvTolerance + 1.e-7;
}

double FaceUVTolerance(const TopoDS_Face& face) {
    const double tolerance = std::max(BRep_Tool::MaxTolerance(face, TopAbs_EDGE),
                                      BRep_Tool::MaxTolerance(face, TopAbs_VERTEX));
    BRepAdaptor_Surface surface(face, Standard_False);
    const double uv = std::max(surface.UResolution(tolerance), surface.VResolution(tolerance));
    if (!std::isfinite(uv))
        throw NotPrunable{};
    return uv;
}

// One wire's loop alone, classified as the analyzer's nesting test classifies it.
class LoneLoop {
public:
    LoneLoop(const TopoDS_Face& face, const TopoDS_Wire& forward) {
        TopoDS_Face alone = TopoDS::Face(face.EmptyCopied());
        alone.Orientation(TopAbs_FORWARD);
        BRep_Builder().Add(alone, forward);
        classifier_ = std::make_unique<BRepTopAdaptor_FClass2d>(alone, Precision::PConfusion());
        hole_ = classifier_->PerformInfinitePoint() != TopAbs_OUT;
    }
    bool Hole() const { return hole_; }
    // Whether the loop holds the point; none for a point on it.
    std::optional<bool> Holds(const gp_Pnt2d& point) const {
        const TopAbs_State state = classifier_->Perform(point, Standard_False);
        if (state == TopAbs_ON)
            return std::nullopt;
        return state == (hole_ ? TopAbs_OUT : TopAbs_IN);
    }

private:
    std::unique_ptr<BRepTopAdaptor_FClass2d> classifier_;
    bool hole_ = false;
};

// Classifies each wire's loop alone, as the analyzer does, and counts the other wires whose
// probe it holds, classifying only the probes near its box.
void ClassifyNesting(std::vector<LaidWire>& wires, const TopoDS_Face& face) {
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    std::vector<std::size_t> byU;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        wires[i].probe = NestingProbe(wires[i].forward, forward);
        if (wires[i].probe)
            byU.push_back(i);
    }
    auto u = [&](std::size_t i) {
        return wires[i].probe->X();
    };
    std::sort(byU.begin(), byU.end(), [&](std::size_t a, std::size_t b) { return u(a) < u(b); });
    const double uvTolerance = FaceUVTolerance(face);
    for (LaidWire& outer : wires) {
        const LoneLoop loop(face, outer.forward);
        outer.hole = loop.Hole();
        const double margin = OutsideMargin(outer.box, uvTolerance);
        double xmin, ymin, xmax, ymax;
        outer.box.Get(xmin, ymin, xmax, ymax);
        auto from = std::lower_bound(byU.begin(), byU.end(), xmin - margin,
                                     [&](std::size_t i, double x) { return u(i) < x; });
        for (auto it = from; it != byU.end() && u(*it) <= xmax + margin; ++it) {
            const LaidWire& inner = wires[*it];
            const double v = inner.probe->Y();
            if (inner.wire.IsSame(outer.wire) || v < ymin - margin || v > ymax + margin)
                continue;
            if (loop.Holds(*inner.probe).value_or(false))
                ++outer.contains;
        }
    }
}

// One wire holds all the others and none holds any: the analyzer's nesting rule.
const LaidWire* OuterWire(const std::vector<LaidWire>& wires) {
    const LaidWire* outer = nullptr;
    for (const LaidWire& w : wires) {
        if (w.contains == 0)
            continue;
        if (outer != nullptr)
            return nullptr;
        outer = &w;
    }
    if (outer != nullptr && outer->contains != static_cast<int>(wires.size()) - 1)
        return nullptr;
    return outer;
}

// The outer wire must bound material, every other wire a hole.
BRepCheck_Status OrientationStatus(const std::vector<LaidWire>& wires, const LaidWire& outer) {
    for (const LaidWire& w : wires) {
        if (&w == &outer && w.hole) {
            int edges = 0;
            for (TopExp_Explorer e(w.forward, TopAbs_EDGE); e.More(); e.Next())
                ++edges;
            if (edges == 2)
                throw NotPrunable{};  // a thin two-edge loop the analyzer accepts by its shape
            return BRepCheck_BadOrientationOfSubshape;
        }
        if (&w != &outer && !w.hole)
            return BRepCheck_BadOrientationOfSubshape;
    }
    return BRepCheck_NoError;
}

int WireCount(const TopoDS_Face& face) {
    int count = 0;
    for (TopoDS_Iterator w(face); w.More(); w.Next())
        count += w.Value().ShapeType() == TopAbs_WIRE ? 1 : 0;
    return count;
}

// Whether some face has enough wires for the pruned layout checks to pay for their set-up.
bool HasManyWiredFace(const TopoDS_Shape& shape) {
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        if (WireCount(TopoDS::Face(f.Current())) >= kFewestPrunedWires)
            return true;
    return false;
}

BRepCheck_Status PrunedWireLayout(const TopoDS_Face& face) {
    if (face.Infinite() || WireCount(face) < kFewestPrunedWires)
        throw NotPrunable{};
    EdgeBoxes edgeBoxes;
    std::vector<LaidWire> wires = WiresWithBoxes(face, edgeBoxes);
    if (AnyWiresCross(wires, face, edgeBoxes))
        return BRepCheck_IntersectingWires;
    ClassifyNesting(wires, face);
    const LaidWire* outer = OuterWire(wires);
    if (outer == nullptr)
        return BRepCheck_InvalidImbricationOfWires;
    return OrientationStatus(wires, *outer);
}

// The face's wire layout verdict, recorded on its result as the analyzer records it.
void CheckWireLayout(const TopoDS_Face& face, const Handle(BRepCheck_Face) & result) {
    try {
        OCC_CATCH_SIGNALS
        result->SetStatus(PrunedWireLayout(face));
        return;
    } catch (const NotPrunable&) {
    } catch (const Standard_Failure&) {
        // The analyzer's own routine decides, and fails, as it would.
    }
    result->OrientationOfWires(Standard_True);
}

// ---- a face's sub-shapes checked on a face of their wire alone ------------------------------

// A check result whose checks in a face context can run against a stand-in for that face (the
// same surface, location, orientation and flags, holding one wire of it), recorded as made in the
// face itself.
template <class Check>
class StandInChecked : public Check {
public:
    template <class Shape>
    explicit StandInChecked(const Shape& shape) : Check(shape) {}

    void InContextOf(const TopoDS_Shape& face, const TopoDS_Shape& standIn) {
        if (this->myMap.IsBound(face))
            return;
        this->InContext(standIn);
        Handle(BRepCheck_HListOfStatus) statuses = this->myMap(standIn);
        this->myMap.UnBind(standIn);
        this->myMap.Bind(face, statuses);
    }
};

using StandInVertex = StandInChecked<BRepCheck_Vertex>;
using StandInEdge = StandInChecked<BRepCheck_Edge>;
using StandInWire = StandInChecked<BRepCheck_Wire>;

// The analyzer's vertex, edge and wire checks in a face context look at the face's surface and
// at the sub-shapes of the face that share the checked one's vertices, plus (for a wire on a
// periodic, conic or meshed face) at the whole face. On a plane without a mesh whose wires share
// no vertex and no edge, a face holding only the checked shape's wire answers the same.
bool WiresStandAlone(const TopoDS_Face& face) {
    TopLoc_Location location;
    if (BRepAdaptor_Surface(face, Standard_False).GetType() != GeomAbs_Plane ||
        !BRep_Tool::Triangulation(face, location).IsNull())
        return false;
    TopTools_MapOfShape seen;
    int wires = 0;
    for (TopoDS_Iterator w(face); w.More(); w.Next()) {
        if (w.Value().ShapeType() != TopAbs_WIRE)
            return false;
        ++wires;
        TopTools_MapOfShape own;
        for (TopExp_Explorer e(w.Value(), TopAbs_EDGE); e.More(); e.Next()) {
            own.Add(e.Current());
            for (TopoDS_Iterator v(e.Current()); v.More(); v.Next())
                own.Add(v.Value());
        }
        for (TopTools_MapOfShape::Iterator it(own); it.More(); it.Next())
            if (!seen.Add(it.Value()))
                return false;
    }
    return wires >= kFewestPrunedWires;
}

TopoDS_Face StandInFace(const TopoDS_Face& face, const TopoDS_Shape& wire) {
    TopoDS_Face standIn = TopoDS::Face(face.EmptyCopied());
    BRep_Builder builder;
    builder.NaturalRestriction(standIn, BRep_Tool::NaturalRestriction(face));
    builder.Add(standIn, wire);
    // The face's 2D end points are brought up to date once, by the first wire check that gets
    // that far; until then the stand-in must not do it on its own.
    standIn.TShape()->Checked(face.Checked());
    return standIn;
}

// One wire's vertices, edges and the wire itself checked in the face, as the analyzer checks
// them, a failure marking both as the analyzer marks them.
template <class Result>
void InStandIn(const TopoDS_Shape& sub, const TopoDS_Face& face, const TopoDS_Face& standIn,
               const Handle(BRepCheck_Result) & faceResult, const ResultMap& results) {
    const Handle(BRepCheck_Result)& subResult = results.FindFromKey(sub);
    try {
        OCC_CATCH_SIGNALS
        Handle(Result)::DownCast(subResult)->InContextOf(face, standIn);
    } catch (const Standard_Failure&) {
        faceResult->SetFailStatus(face);
        subResult->SetFailStatus(sub);
        subResult->SetFailStatus(face);
    }
}

// ---- the analyzer's order of checks ----------------------------------------------------------

void Put(const TopoDS_Shape& shape, ResultMap& results) {
    if (results.Contains(shape))
        return;
    Handle(BRepCheck_Result) result;
    switch (shape.ShapeType()) {
        case TopAbs_VERTEX:
            result = new StandInVertex(TopoDS::Vertex(shape));
            break;
        case TopAbs_EDGE:
            result = new StandInEdge(TopoDS::Edge(shape));
            break;
        case TopAbs_WIRE:
            result = new StandInWire(TopoDS::Wire(shape));
            break;
        case TopAbs_FACE:
            result = new BRepCheck_Face(TopoDS::Face(shape));
            break;
        case TopAbs_SHELL:
            result = new BRepCheck_Shell(TopoDS::Shell(shape));
            break;
        case TopAbs_SOLID:
            result = new BRepCheck_Solid(TopoDS::Solid(shape));
            break;
        default:
            break;
    }
    results.Add(shape, result);
    for (TopoDS_Iterator it(shape); it.More(); it.Next())
        Put(it.Value(), results);
}

// Checks a sub-shape in a context; a failure marks both, as the analyzer marks them.
bool InContext(const TopoDS_Shape& sub, const TopoDS_Shape& context,
               const Handle(BRepCheck_Result) & contextResult, const ResultMap& results) {
    const Handle(BRepCheck_Result)& subResult = results.FindFromKey(sub);
    try {
        OCC_CATCH_SIGNALS
        subResult->InContext(context);
        return true;
    } catch (const Standard_Failure&) {
        if (!contextResult.IsNull())
            contextResult->SetFailStatus(context);
        if (!subResult.IsNull()) {
            subResult->SetFailStatus(sub);
            subResult->SetFailStatus(context);
        }
        return false;
    }
}

bool AnyStatusIn(const Handle(BRepCheck_Result) & result, const TopoDS_Shape& context,
                 std::initializer_list<BRepCheck_Status> wanted, bool anyError) {
    if (!result->IsStatusOnShape(context))
        return false;
    for (BRepCheck_ListIteratorOfListOfStatus it(result->StatusOnShape(context)); it.More();
         it.Next()) {
        if (anyError && it.Value() != BRepCheck_NoError)
            return true;
        if (std::find(wanted.begin(), wanted.end(), it.Value()) != wanted.end())
            return true;
    }
    return false;
}

void InContextOnce(const TopoDS_Shape& shape, TopAbs_ShapeEnum type,
                   const Handle(BRepCheck_Result) & result, const ResultMap& results) {
    TopTools_MapOfShape seen;
    for (TopExp_Explorer e(shape, type); e.More(); e.Next())
        if (seen.Add(e.Current()))
            InContext(e.Current(), shape, result, results);
}

void CheckEdge(const TopoDS_Edge& edge, const Handle(BRepCheck_Result) & result,
               const ResultMap& results) {
    try {
        Handle(BRepCheck_Edge) edgeResult = Handle(BRepCheck_Edge)::DownCast(result);
        const BRepCheck_Status status = edgeResult->CheckPolygonOnTriangulation(edge);
        if (status != BRepCheck_NoError)
            edgeResult->SetStatus(status);
    } catch (const Standard_Failure&) {
        result->SetFailStatus(edge);
    }
    InContextOnce(edge, TopAbs_VERTEX, result, results);
}

bool CurvesUsable(const TopoDS_Shape& edge, const TopoDS_Face& face, const ResultMap& results) {
    return !AnyStatusIn(results.FindFromKey(edge), face,
                        {BRepCheck_NoCurveOnSurface, BRepCheck_InvalidCurveOnSurface,
                         BRepCheck_InvalidRange, BRepCheck_InvalidCurveOnClosedSurface},
                        false);
}

// The face's vertices, edges and wires checked in it, in the analyzer's order; whether all its
// edges have usable 2D curves and all its wires are sound, so that their layout is checked.
bool SubShapesSound(const TopoDS_Face& face, const Handle(BRepCheck_Result) & result,
                    const ResultMap& results) {
    InContextOnce(face, TopAbs_VERTEX, result, results);
    bool sound = true;
    TopTools_MapOfShape seen;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        if (seen.Add(e.Current()) && InContext(e.Current(), face, result, results))
            sound = sound && CurvesUsable(e.Current(), face, results);
    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next())
        if (InContext(w.Current(), face, result, results) && sound)
            sound = !AnyStatusIn(results.FindFromKey(w.Current()), face, {}, true);
    return sound;
}

// The same checks, each shape checked on the stand-in face of its own wire.
bool SubShapesSoundOnStandIns(const TopoDS_Face& face, const Handle(BRepCheck_Result) & result,
                              const ResultMap& results) {
    std::vector<TopoDS_Face> standIns;
    TopTools_DataMapOfShapeInteger wireOf;
    for (TopoDS_Iterator w(face); w.More(); w.Next()) {
        for (TopExp_Explorer e(w.Value(), TopAbs_EDGE); e.More(); e.Next()) {
            wireOf.Bind(e.Current(), static_cast<int>(standIns.size()));
            for (TopoDS_Iterator v(e.Current()); v.More(); v.Next())
                wireOf.Bind(v.Value(), static_cast<int>(standIns.size()));
        }
        standIns.push_back(StandInFace(face, w.Value()));
    }
    TopTools_MapOfShape seen;
    for (TopExp_Explorer v(face, TopAbs_VERTEX); v.More(); v.Next())
        if (seen.Add(v.Current()))
            InStandIn<StandInVertex>(v.Current(), face, standIns.at(wireOf(v.Current())), result,
                                     results);
    bool sound = true;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        if (!seen.Add(e.Current()))
            continue;
        InStandIn<StandInEdge>(e.Current(), face, standIns.at(wireOf(e.Current())), result,
                               results);
        sound = sound && CurvesUsable(e.Current(), face, results);
    }
    std::size_t k = 0;
    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next(), ++k) {
        standIns.at(k).TShape()->Checked(face.Checked());
        InStandIn<StandInWire>(w.Current(), face, standIns.at(k), result, results);
        const bool wireSound = !AnyStatusIn(results.FindFromKey(w.Current()), face, {}, true);
        // A sound wire got as far as the face-wide update of 2D end points the analyzer makes
        // on the first wire; the later wires must see it.
        if (wireSound && !face.Checked())
            BRepTools::Update(face);
        sound = sound && wireSound;
    }
    return sound;
}

void CheckFace(const TopoDS_Face& face, const Handle(BRepCheck_Result) & result,
               const ResultMap& results) {
    const bool wiresSound = WiresStandAlone(face) ? SubShapesSoundOnStandIns(face, result, results)
                                                  : SubShapesSound(face, result, results);
    const Handle(BRepCheck_Face) faceResult = Handle(BRepCheck_Face)::DownCast(result);
    try {
        OCC_CATCH_SIGNALS
        if (wiresSound)
            CheckWireLayout(face, faceResult);
        else
            faceResult->SetUnorientable();
    } catch (const Standard_Failure&) {
        result->SetFailStatus(face);
        for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) {
            const Handle(BRepCheck_Result)& wireResult = results.FindFromKey(w.Current());
            if (!wireResult.IsNull()) {
                wireResult->SetFailStatus(w.Current());
                wireResult->SetFailStatus(face);
                result->SetFailStatus(w.Current());
            }
        }
    }
}

void Perform(const ResultMap& results) {
    for (int i = 1; i <= results.Size(); ++i) {
        const TopoDS_Shape& shape = results.FindKey(i);
        const Handle(BRepCheck_Result)& result = results(i);
        switch (shape.ShapeType()) {
            case TopAbs_EDGE:
                CheckEdge(TopoDS::Edge(shape), result, results);
                break;
            case TopAbs_FACE:
                CheckFace(TopoDS::Face(shape), result, results);
                break;
            case TopAbs_SOLID:
                for (TopExp_Explorer s(shape, TopAbs_SHELL); s.More(); s.Next())
                    InContext(s.Current(), shape, result, results);
                break;
            default:
                break;
        }
    }
}

// The analyzer's reading of the results: every status of a sub-shape in this context is clean
// (it stops at the first sub-shape checked in no context at all, as the analyzer does).
bool ValidSub(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, const ResultMap& results) {
    for (TopExp_Explorer e(shape, type); e.More(); e.Next()) {
        const Handle(BRepCheck_Result)& result = results.FindFromKey(e.Current());
        for (result->InitContextIterator(); result->MoreShapeInContext();
             result->NextShapeInContext())
            if (result->ContextualShape().IsSame(shape))
                break;
        if (!result->MoreShapeInContext())
            break;
        for (BRepCheck_ListIteratorOfListOfStatus it(result->StatusOnShape()); it.More(); it.Next())
            if (it.Value() != BRepCheck_NoError)
                return false;
    }
    return true;
}

bool IsValidIn(const TopoDS_Shape& shape, const ResultMap& results) {
    const Handle(BRepCheck_Result)& result = results.FindFromKey(shape);
    if (!result.IsNull() && result->Status().First() != BRepCheck_NoError)
        return false;
    for (TopoDS_Iterator it(shape); it.More(); it.Next())
        if (!IsValidIn(it.Value(), results))
            return false;
    switch (shape.ShapeType()) {
        case TopAbs_EDGE:
            return ValidSub(shape, TopAbs_VERTEX, results);
        case TopAbs_FACE:
            return ValidSub(shape, TopAbs_WIRE, results) && ValidSub(shape, TopAbs_EDGE, results) &&
                   ValidSub(shape, TopAbs_VERTEX, results);
        case TopAbs_SOLID:
            return ValidSub(shape, TopAbs_SHELL, results);
        default:
            return true;
    }
}

// ---- what a change made, checked against what it kept -----------------------------------------

// Whether every status a check recorded, on its shape and in each context, is clean.
bool Clean(const Handle(BRepCheck_Result) & result) {
    for (BRepCheck_ListIteratorOfListOfStatus it(result->Status()); it.More(); it.Next())
        if (it.Value() != BRepCheck_NoError)
            return false;
    for (result->InitContextIterator(); result->MoreShapeInContext(); result->NextShapeInContext())
        for (BRepCheck_ListIteratorOfListOfStatus it(result->StatusOnShape()); it.More(); it.Next())
            if (it.Value() != BRepCheck_NoError)
                return false;
    return true;
}

// The faces of the shape before, by the surface they lie on, to find the ones a changed face
// kept its surface from.
using FacesBySurface = std::unordered_map<const Geom_Surface*, std::vector<TopoDS_Face>>;

FacesBySurface FacesOfSurfaces(const TopoDS_Shape& before) {
    FacesBySurface faces;
    TopTools_MapOfShape seen;
    for (TopExp_Explorer f(before, TopAbs_FACE); f.More(); f.Next()) {
        if (!seen.Add(f.Current()))
            continue;
        TopLoc_Location location;
        const Geom_Surface* surface = BRep_Tool::Surface(TopoDS::Face(f.Current()), location).get();
        faces[surface].push_back(TopoDS::Face(f.Current()));
    }
    return faces;
}

// What a changed face kept of the old faces on the same surface, location and orientation: their
// sub-shapes (whose checks in this face answer what they answered there), and that face when
// there is exactly one.
struct Origin {
    TopoDS_Face face;
    TopTools_IndexedMapOfShape parts;
};

Origin OriginOf(const TopoDS_Face& face, const FacesBySurface& before) {
    Origin origin;
    TopLoc_Location location;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, location);
    const auto old = before.find(surface.get());
    if (old == before.end())
        return origin;
    int found = 0;
    for (const TopoDS_Face& candidate : old->second) {
        TopLoc_Location candidateLocation;
        BRep_Tool::Surface(candidate, candidateLocation);
        if (candidateLocation.IsEqual(location) && candidate.Orientation() == face.Orientation()) {
            TopExp::MapShapes(candidate, origin.parts);
            origin.face = candidate;
            ++found;
        }
    }
    if (found != 1)
        origin.face.Nullify();
    return origin;
}

// ---- the wire layout of a face that kept most of its wires ------------------------------------

// The plane of a face as its 2D curves are parametrized, or none (another surface, or a scaled
// location, whose parameters are not the placed plane's).
std::optional<gp_Pln> PlaneOfCurves(const TopoDS_Face& face) {
    BRepAdaptor_Surface surface(face, Standard_False);
    if (surface.GetType() != GeomAbs_Plane ||
        std::abs(face.Location().Transformation().ScaleFactor() - 1) > Precision::PConfusion())
        return std::nullopt;
    return surface.Plane();
}

// A wire's box in the plane's parameters from its 3D box: wider than its 2D curves' box, never
// narrower.
Bnd_Box2d PlaneBox(const Bnd_Box& box, const gp_Pln& plane) {
    if (box.IsVoid())
        throw NotPrunable{};
    double x[2], y[2], z[2];
    box.Get(x[0], y[0], z[0], x[1], y[1], z[1]);
    Bnd_Box2d flat;
    for (int corner = 0; corner < 8; ++corner) {
        double u = 0, v = 0;
        ElSLib::Parameters(plane, gp_Pnt(x[corner & 1], y[(corner >> 1) & 1], z[corner >> 2]), u,
                           v);
        flat.Add(gp_Pnt2d(u, v));
    }
    return flat;
}

// A point of a wire in the plane's parameters: the middle of its first edge's 3D curve.
gp_Pnt2d PlaneProbe(const TopoDS_Wire& wire, const gp_Pln& plane) {
    for (TopExp_Explorer e(wire, TopAbs_EDGE); e.More(); e.Next()) {
        double first = 0, last = 0;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(e.Current()), first, last);
        if (curve.IsNull() || BRep_Tool::Degenerated(TopoDS::Edge(e.Current())))
            continue;
        double u = 0, v = 0;
        ElSLib::Parameters(plane, curve->Value((first + last) / 2), u, v);
        return gp_Pnt2d(u, v);
    }
    throw NotPrunable{};
}

// The old face's wires with their 3D boxes, and the one that held all the others: the one whose
// box holds all their boxes.
struct OldWires {
    NCollection_DataMap<TopoDS_Shape, Bnd_Box, TopTools_ShapeMapHasher> boxes;
    TopoDS_Shape outer;
};

OldWires OldWiresOf(const TopoDS_Face& origin) {
    OldWires old;
    TopoDS_Shape widest;
    double widestExtent = -1;
    for (TopoDS_Iterator w(origin); w.More(); w.Next()) {
        Bnd_Box box;
        BRepBndLib::Add(w.Value(), box, Standard_False);
        if (box.IsVoid() || !old.boxes.Bind(w.Value(), box))
            throw NotPrunable{};
        if (box.SquareExtent() > widestExtent) {
            widest = w.Value();
            widestExtent = box.SquareExtent();
        }
    }
    if (widest.IsNull())
        throw NotPrunable{};
    // Only the widest box can hold all the others; one as wide as it leaves the choice open.
    const Bnd_Box& outer = old.boxes(widest);
    for (decltype(old.boxes)::Iterator it(old.boxes); it.More(); it.Next())
        if (!it.Key().IsSame(widest) &&
            (outer.IsOut(it.Value().CornerMin()) || outer.IsOut(it.Value().CornerMax()) ||
             it.Value().SquareExtent() >= widestExtent))
            throw NotPrunable{};
    old.outer = widest;
    return old;
}

bool NearBox(const gp_Pnt2d& point, const Bnd_Box2d& box, double uvTolerance) {
    const double margin = OutsideMargin(box, uvTolerance);
    double xmin, ymin, xmax, ymax;
    box.Get(xmin, ymin, xmax, ymax);
    return point.X() >= xmin - margin && point.X() <= xmax + margin && point.Y() >= ymin - margin &&
           point.Y() <= ymax + margin;
}

// Whether some edge of the wire (its box known) reaches the box.
bool AnyEdgeMeets(const TopoDS_Wire& wire, const EdgeBoxes& edgeBoxes, const Bnd_Box2d& box) {
    for (TopExp_Explorer e(wire, TopAbs_EDGE); e.More(); e.Next())
        if (!edgeBoxes(e.Current()).IsOut(box))
            return true;
    return false;
}

// The layout verdict of a planar face whose wires are those of one valid old face on the same
// plane, some replaced or added: the old wires neither cross nor hold each other but for the old
// outer one holding all, so only pairs with a new wire are tested, and the old wires' boxes and
// probes come from their 3D curves, with no 2D curve computed for them.
BRepCheck_Status ChangedWireLayout(const TopoDS_Face& face, const Origin& origin) {
    const std::optional<gp_Pln> plane = PlaneOfCurves(face);
    if (!plane || origin.face.IsNull() || face.Infinite() || WireCount(face) < kFewestPrunedWires)
        throw NotPrunable{};
    const OldWires old = OldWiresOf(origin.face);
    const double uvTolerance = FaceUVTolerance(face);
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    EdgeBoxes edgeBoxes;
    std::vector<LaidWire> wires;
    std::vector<bool> kept;
    std::vector<std::unique_ptr<LoneLoop>> loops;
    TopExp_Explorer f(forward, TopAbs_WIRE);
    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next(), f.Next()) {
        LaidWire laid;
        laid.wire = TopoDS::Wire(w.Current());
        laid.forward = TopoDS::Wire(f.Current());
        kept.push_back(origin.parts.Contains(laid.wire));
        if (kept.back()) {
            const Bnd_Box* box = old.boxes.Seek(laid.wire);
            if (box == nullptr)
                throw NotPrunable{};
            laid.box = PlaneBox(*box, *plane);
            laid.probe = PlaneProbe(laid.forward, *plane);
            laid.hole = !laid.wire.IsSame(old.outer);
            loops.emplace_back();
        } else {
            for (TopExp_Explorer e(laid.wire, TopAbs_EDGE); e.More(); e.Next()) {
                Bnd_Box2d box = EdgeBox(TopoDS::Edge(e.Current()), face);
                edgeBoxes.Bind(e.Current(), box);
                laid.box.Add(box);
            }
            laid.probe = NestingProbe(laid.forward, forward);
            if (laid.box.IsVoid() || !laid.probe)
                throw NotPrunable{};
            loops.push_back(std::make_unique<LoneLoop>(face, laid.forward));
            laid.hole = loops.back()->Hole();
        }
        wires.push_back(laid);
    }
    const int keptCount = static_cast<int>(std::count(kept.begin(), kept.end(), true));
    for (std::size_t i = 0; i < wires.size(); ++i) {
        if (kept[i]) {
            if (!wires[i].hole)
                wires[i].contains = keptCount - 1;
            continue;
        }
        for (std::size_t j = 0; j < wires.size(); ++j) {
            if (j == i || (j < i && !kept[j]) ||
                !AnyEdgeMeets(wires[i].wire, edgeBoxes, wires[j].box))
                continue;
            for (TopExp_Explorer e(wires[j].wire, TopAbs_EDGE); e.More(); e.Next())
                if (!edgeBoxes.IsBound(e.Current()))
                    edgeBoxes.Bind(e.Current(), EdgeBox(TopoDS::Edge(e.Current()), face));
            if (WiresCross(wires[std::min(i, j)].wire, wires[std::max(i, j)].wire, face, edgeBoxes))
                return BRepCheck_IntersectingWires;
        }
    }
    // Each new wire against every other wire, both ways; old wires classified only near a new
    // wire's probe.
    auto countIfHeld = [&](std::size_t holder, std::size_t held) {
        if (!NearBox(*wires[held].probe, wires[holder].box, uvTolerance))
            return;
        if (!loops[holder])
            loops[holder] = std::make_unique<LoneLoop>(face, wires[holder].forward);
        const std::optional<bool> holds = loops[holder]->Holds(*wires[held].probe);
        if (!holds)
            throw NotPrunable{};  // a probe on the loop is not decided here
        if (*holds)
            ++wires[holder].contains;
    };
    for (std::size_t i = 0; i < wires.size(); ++i) {
        if (kept[i])
            continue;
        for (std::size_t j = 0; j < wires.size(); ++j) {
            if (j == i)
                continue;
            countIfHeld(i, j);
            if (kept[j])
                countIfHeld(j, i);
        }
    }
    const LaidWire* outer = OuterWire(wires);
    if (outer == nullptr)
        return BRepCheck_InvalidImbricationOfWires;
    return OrientationStatus(wires, *outer);
}

// The layout of a changed face: by what it kept when it can be, else whole.
void CheckChangedWireLayout(const TopoDS_Face& face, const Origin& origin,
                            const Handle(BRepCheck_Face) & result) {
    try {
        OCC_CATCH_SIGNALS
        result->SetStatus(ChangedWireLayout(face, origin));
        return;
    } catch (const NotPrunable&) {
    } catch (const Standard_Failure&) {
    }
    CheckWireLayout(face, result);
}

// A vertex, edge or wire checked in the face (or its stand-in), as the analyzer checks it there.
template <class Check, class Shape>
bool CleanInContext(const Shape& shape, const TopoDS_Shape& context) {
    Handle(Check) result = new Check(shape);
    result->InContext(context);
    return Clean(result);
}

// A new edge checked alone and with each of its vertices on it.
bool NewEdgeSound(const TopoDS_Edge& edge) {
    Handle(BRepCheck_Edge) result = new BRepCheck_Edge(edge);
    if (!Clean(result))
        return false;
    for (TopoDS_Iterator v(edge); v.More(); v.Next())
        if (!CleanInContext<BRepCheck_Vertex>(TopoDS::Vertex(v.Value()), edge))
            return false;
    return true;
}

// A face the change made or rebuilt: its wires holding anything new checked in it, with their
// new edges and the vertices of those, then its wire layout as a whole.
bool ChangedFaceSound(const TopoDS_Face& face, const Origin& origin,
                      const TopTools_IndexedMapOfShape& before) {
    const TopTools_IndexedMapOfShape& kept = origin.parts;
    Handle(BRepCheck_Face) result = new BRepCheck_Face(face);
    if (!Clean(result))
        return false;
    const bool standAlone = WiresStandAlone(face);
    for (TopoDS_Iterator w(face); w.More(); w.Next()) {
        if (kept.Contains(w.Value()))
            continue;
        const TopoDS_Shape context = standAlone ? StandInFace(face, w.Value()) : face;
        TopTools_MapOfShape vertices;
        for (TopExp_Explorer e(w.Value(), TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            if (kept.Contains(edge))
                continue;
            if (!before.Contains(edge) && !NewEdgeSound(edge))
                return false;
            if (!CleanInContext<BRepCheck_Edge>(edge, context))
                return false;
            for (TopoDS_Iterator v(edge); v.More(); v.Next())
                vertices.Add(v.Value());
        }
        for (TopTools_MapOfShape::Iterator v(vertices); v.More(); v.Next())
            if (!CleanInContext<BRepCheck_Vertex>(TopoDS::Vertex(v.Value()), context))
                return false;
        if (!CleanInContext<BRepCheck_Wire>(TopoDS::Wire(w.Value()), context))
            return false;
        if (standAlone && !face.Checked())
            BRepTools::Update(face);
    }
    CheckChangedWireLayout(face, origin, result);
    return Clean(result);
}

// Whether a shell is closed, connected and coherently oriented: every edge but degenerated ones
// met once forward and once reversed over its faces (a seam twice in its face), and all faces
// joined through such edges. One pass over the shell's edges, where the analyzer's shell checks
// propagate orientations face by face; anything else (internal edges, other sub-shapes) is left
// to the analyzer by answering false.
bool ShellClosedAndOriented(const TopoDS_Shape& shell) {
    struct EdgeUse {
        int forward = 0, reversed = 0, face = 0;
    };
    NCollection_DataMap<TopoDS_Shape, EdgeUse, TopTools_ShapeMapHasher> uses;
    std::vector<int> group;
    auto root = [&](int face) {
        while (group[face] != face)
            face = group[face] = group[group[face]];
        return face;
    };
    for (TopoDS_Iterator f(shell); f.More(); f.Next()) {
        if (f.Value().ShapeType() != TopAbs_FACE)
            return false;
        const int face = static_cast<int>(group.size());
        group.push_back(face);
        for (TopExp_Explorer e(f.Value(), TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            if (BRep_Tool::Degenerated(edge))
                continue;
            if (edge.Orientation() != TopAbs_FORWARD && edge.Orientation() != TopAbs_REVERSED)
                return false;
            EdgeUse* use = uses.ChangeSeek(edge);
            if (use == nullptr)
                use = uses.Bound(edge, EdgeUse{0, 0, face});
            ++(edge.Orientation() == TopAbs_FORWARD ? use->forward : use->reversed);
            group[root(face)] = root(use->face);
        }
    }
    if (group.empty())
        return false;
    for (decltype(uses)::Iterator it(uses); it.More(); it.Next())
        if (it.Value().forward != 1 || it.Value().reversed != 1)
            return false;
    const int first = root(0);
    for (int face = 1; face < static_cast<int>(group.size()); ++face)
        if (root(face) != first)
            return false;
    return true;
}

// The new solid and its new shells: the solid's own check, each shell closed and oriented.
bool ClosureSound(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& before) {
    for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next()) {
        if (before.Contains(s.Current()))
            continue;
        if (!Clean(new BRepCheck_Solid(TopoDS::Solid(s.Current()))))
            return false;
        for (TopoDS_Iterator shell(s.Current()); shell.More(); shell.Next())
            if (shell.Value().ShapeType() != TopAbs_SHELL ||
                (!before.Contains(shell.Value()) && !ShellClosedAndOriented(shell.Value())))
                return false;
    }
    return true;
}

}  // namespace

bool IsValidShape(const TopoDS_Shape& shape) {
    if (shape.IsNull())
        return false;
    if (HasManyWiredFace(shape))
        return IsValidShapeByOwnWalk(shape);
    try {
        OCC_CATCH_SIGNALS
        return BRepCheck_Analyzer(shape).IsValid();
    } catch (...) {
        return false;
    }
}

bool IsValidShapeByOwnWalk(const TopoDS_Shape& shape) {
    if (shape.IsNull())
        return false;
    try {
        OCC_CATCH_SIGNALS
        ResultMap results;
        Put(shape, results);
        Perform(results);
        return IsValidIn(shape, results);
    } catch (...) {
        return false;
    }
}

bool IsValidChange(const TopoDS_Shape& shape, const TopoDS_Shape& before) {
    if (shape.IsNull() || before.IsNull() || shape.ShapeType() != TopAbs_SOLID)
        return false;
    try {
        OCC_CATCH_SIGNALS
        TopTools_IndexedMapOfShape old;
        TopExp::MapShapes(before, old);
        const FacesBySurface surfaces = FacesOfSurfaces(before);
        TopTools_MapOfShape seen;
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
            const TopoDS_Face& face = TopoDS::Face(f.Current());
            if (old.Contains(face) || !seen.Add(face))
                continue;
            if (!ChangedFaceSound(face, OriginOf(face, surfaces), old))
                return false;
        }
        return ClosureSound(shape, old);
    } catch (...) {
        return false;
    }
}

}  // namespace qzmodel
