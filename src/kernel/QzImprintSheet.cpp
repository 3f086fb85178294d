// The bounded sheet for a surface, arc normalisation, and the sheet of a sketch's regions made by
// imprinting its curves on such a sheet and keeping the faces a parity walk finds inside. Every
// failure rolls the session back to the mark taken on entry and answers 0.
#include "kernel/QzImprintSheet.h"

#include "kernel/PkMarkGuard.h"
#include "kernel/QzBodyCopies.h"
#include "kernel/QzBooleans.h"
#include "kernel/QzGeometryConversion.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "kernel/QzMonikerAttribute.h"
#include "kernel/QzTopologyQueries.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbSurfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

PK_UVBOX_t UvBox(double uLow, double vLow, double uHigh, double vHigh) {
    return PK_UVBOX_t{{uLow, vLow, uHigh, vHigh}};
}

// The cone runs from its apex, -r / tan(a) along the axis, to d along the axis; the kernel's
// cone parameter runs along the generator, so both ends are divided by cos(a).
std::optional<PK_UVBOX_t> ConeBox(const zRcbCone& cone, double d) {
    const double a = cone.SemiAngle();
    const double tangent = std::tan(a);
    if (!(std::abs(tangent) > 0))
        return std::nullopt;
    const double apex = -cone.Radius() / tangent;
    return UvBox(0, apex / std::cos(a), kTwoPi, d / std::cos(a));
}

// The uv box of a sheet on the surface that holds the box; none for kinds without a sheet.
std::optional<PK_UVBOX_t> SheetBox(const zRcbSurface& surface, const zRBox3<double>& box) {
    switch (surface.GetType()) {
        case zRcbSurfacePlane: {
            const double d = surface.HalfExtendDistanceForSheet(box);
            return UvBox(-d, -d, d, d);
        }
        case zRcbSurfaceCylinder: {
            const double d = surface.HalfExtendDistanceForSheet(box);
            return UvBox(0, -d, kTwoPi, d);
        }
        case zRcbSurfaceCone:
            return ConeBox(static_cast<const zRcbCone&>(surface),
                           surface.HalfExtendDistanceForSheet(box));
        case zRcbSurfaceTorus: {
            const double b = static_cast<const zRcbTorus&>(surface).GetTorusType();
            return UvBox(0, -b, kTwoPi, b);
        }
        default:
            return std::nullopt;
    }
}

// A sphere gives the solid ball; its kernel surface only carries the radius and basis.
cvBody MakeSolidSphere(PK_SURF_t sphere) {
    PK_SPHERE_sf_t sf{};
    if (PK_SPHERE_ask(sphere, &sf) != PK_ERROR_no_errors)
        return 0;
    PK_BODY_t body = 0;
    if (PK_BODY_create_solid_sphere(sf.radius, &sf.basis_set, &body) != PK_ERROR_no_errors)
        return 0;
    PK_ENTITY_delete(1, &sphere);
    return body;
}

cvBody MakeSheetInMark(const zRcbSurface& surface, const zRBox3<double>& box) {
    const bool isSphere = surface.GetType() == zRcbSurfaceSphere;
    const std::optional<PK_UVBOX_t> uv = isSphere ? std::nullopt : SheetBox(surface, box);
    if (!isSphere && !uv)
        return 0;
    const PK_SURF_t kernelSurface = SurfaceToPkSurface(&surface);
    if (kernelSurface == 0)
        return 0;
    if (isSphere)
        return MakeSolidSphere(kernelSurface);
    PK_BODY_t sheet = 0;
    return PK_SURF_make_sheet_body(kernelSurface, *uv, &sheet) == PK_ERROR_no_errors ? sheet : 0;
}

// The body `make` answers, made under a mark that rolls back when it answers 0 or throws.
cvBody MakeBodyUnderMark(const std::function<cvBody()>& make) {
    cvBody body = 0;
    RunUnderPMark([&] {
        const cvBody made = make();
        body = made;
        return made != 0;
    });
    return body;
}

}  // namespace

cvBody MakeSheetForSurface(const zRcbSurface* surface, const zRBox3<double>& box) {
    if (surface == nullptr)
        return 0;
    return MakeBodyUnderMark([&] { return MakeSheetInMark(*surface, box); });
}

zRPtrWrapper<zRcbArc*> NormalizeArc(const zRcbTrimmedCurve* curve) {
    const auto* arc = dynamic_cast<const zRcbArc*>(curve);
    if (arc == nullptr)
        return {};
    const zRcbCircle& circle = arc->Circle();
    const zRVector3<double> towardsStart = arc->StartPoint() - circle.Frame().Origin();
    const zRcbCircle normalized(zRcbFrame(circle.Frame().Axis(), towardsStart, true),
                                circle.Radius());
    return zRPtrWrapper<zRcbArc*>(new zRcbArc(
        normalized, zRcbInterval(0, arc->Interval().Length(), zRcbGeoAccuracy::LengthAccuracy)));
}

namespace {

constexpr double kLargestImprintTolerance = 0.0001;

using CurveSources = std::unordered_map<PK_CURVE_t, const zRcbTrimmedCurve*>;

// The sketch curves as kernel curves over their intervals, each kernel curve's source, and the
// box of them all. Curves that do not convert are left out.
struct KernelCurves {
    std::vector<PK_CURVE_t> curves;
    std::vector<PK_INTERVAL_t> intervals;
    CurveSources sources;
    zRBox3<double> box;
};

zRBox3<double> CurveBox(PK_CURVE_t curve, const PK_INTERVAL_t& interval,
                        const zRcbTrimmedCurve& used) {
    PK_CURVE_find_box_o_t options;
    options.tight = PK_LOGICAL_true;
    PK_BOX_t box{};
    if (PK_CURVE_find_box(curve, interval, &options, &box) != PK_ERROR_no_errors)
        return used.GetBoundingBox();
    return zRBox3<double>(zRPoint3<double>(box.coord[0], box.coord[1], box.coord[2]),
                          zRPoint3<double>(box.coord[3], box.coord[4], box.coord[5]));
}

KernelCurves ConvertCurves(const std::vector<const zRcbTrimmedCurve*>& curves, bool corvid) {
    KernelCurves converted;
    for (const zRcbTrimmedCurve* curve : curves) {
        if (curve == nullptr)
            continue;
        // The Corvid modeller imprints an arc only when its parameter starts at 0.
        zRPtrWrapper<zRcbArc*> normalized = corvid ? NormalizeArc(curve) : nullptr;
        const zRcbTrimmedCurve& used = normalized ? *normalized : *curve;
        const PK_CURVE_t kernelCurve = CurveToPkCurve(used.Curve());
        if (kernelCurve == 0)
            continue;
        const PK_INTERVAL_t interval{{used.Interval().Start(), used.Interval().End()}};
        converted.sources.emplace(kernelCurve, curve);
        converted.curves.push_back(kernelCurve);
        converted.intervals.push_back(interval);
        const zRBox3<double> box = CurveBox(kernelCurve, interval, used);
        if (converted.curves.size() == 1)
            converted.box = box;
        else
            converted.box.Add(box);
    }
    return converted;
}

bool IsEdge(PK_ENTITY_t entity) {
    PK_CLASS_t entityClass = 0;
    return PK_ENTITY_ask_class(entity, &entityClass) == PK_ERROR_no_errors &&
           entityClass == PK_CLASS_edge;
}

// Gives every new edge the id of the sketch curve it came from; an edge reported twice keeps
// the first curve's id.
void TagImprintedEdges(const PK_ENTITY_track_r_t& tracking, const CurveSources& sources) {
    std::unordered_map<PK_EDGE_t, const zRcbTrimmedCurve*> edgeSources;
    for (int r = 0; r < tracking.n_track_records; ++r) {
        const PK_ENTITY_track_record_t& record = tracking.track_records[r];
        if (record.track != PK_ENTITY_track_product_c || record.n_original_entities < 1)
            continue;
        const auto source = sources.find(record.original_entities[0]);
        if (source == sources.end())
            continue;
        for (int p = 0; p < record.n_product_entities; ++p) {
            const PK_ENTITY_t edge = record.product_entities[p];
            if (IsEdge(edge) && edgeSources.emplace(edge, source->second).second)
                QzMonikerAttribute::CreateMonikerSIDAttribute(
                    edge, static_cast<std::uint32_t>(source->second->Tag()));
        }
    }
}

bool Imprint(cvBody sheet, const KernelCurves& curves) {
    cvEntArray<cvFace> faces;
    if (PK_BODY_ask_faces(sheet, faces.CountOut(), faces.DataOut()) != PK_ERROR_no_errors ||
        faces.IsEmpty())
        return false;
    LogDetail("CreateSheetFromSketch: Imprint sketch curves.");
    const PK_FACE_imprint_curves_2_o_t options;
    PK_ENTITY_track_r_t tracking;
    PkResultGuard<PK_ENTITY_track_r_t, PK_ENTITY_track_r_f> trackingGuard(tracking);
    if (PK_FACE_imprint_curves_2(faces[0], static_cast<int>(curves.curves.size()),
                                 curves.curves.data(), curves.intervals.data(), &options,
                                 &tracking) != PK_ERROR_no_errors)
        return false;
    TagImprintedEdges(tracking, curves.sources);
    return true;
}

// The parity of each face of the imprinted sheet: faces reached from the sheet's own boundary
// get 1, each imprinted edge crossed flips the sign. 0 stays on faces never reached.
class ParityWalk {
public:
    explicit ParityWalk(cvBody sheet) {
        PK_BODY_ask_faces(sheet, faces_.CountOut(), faces_.DataOut());
        PK_BODY_ask_edges(sheet, edges_.CountOut(), edges_.DataOut());
        for (int i = 0; i < faces_.Size(); ++i)
            faceIndex_.emplace(faces_[i], i);
        for (int i = 0; i < edges_.Size(); ++i)
            edgeIndex_.emplace(edges_[i], i);
        faceState_.assign(faces_.Size(), 0);
        edgeState_.assign(edges_.Size(), 0);
    }

    void Run() {
        int changed = MarkBoundary();
        LogDetail("CreateSheetFromSketch: Searching unwanted faces.");
        while (changed > 0) {
            changed = 0;
            for (int e = 0; e < edges_.Size(); ++e)
                if (edgeState_[e] == 1 || edgeState_[e] == -1)
                    changed += CrossEdge(e);
        }
    }

    const cvEntArray<cvFace>& Faces() const { return faces_; }
    std::int16_t FaceState(int i) const { return faceState_[i]; }

private:
    int MarkBoundary() {
        int boundary = 0;
        for (int e = 0; e < edges_.Size(); ++e) {
            pkMemory<PK_FIN_t> fins;
            const bool asked =
                PK_EDGE_ask_fins(edges_[e], fins.CountOut(), fins.DataOut()) == PK_ERROR_no_errors;
            if (!asked || fins.Size() == 1) {
                edgeState_[e] = 1;
                ++boundary;
            }
        }
        return boundary;
    }

    // Gives the faces of the edge that are not yet reached the edge's state, and their other
    // edges the opposite one; edges already set step away from the active values.
    int CrossEdge(int e) {
        const std::int16_t state = edgeState_[e];
        int changed = 0;
        cvEntArray<cvFace> faces;
        PK_EDGE_ask_faces(edges_[e], faces.CountOut(), faces.DataOut());
        for (const cvFace face : faces) {
            const auto f = faceIndex_.find(face);
            if (f == faceIndex_.end() || faceState_[f->second] != 0)
                continue;
            faceState_[f->second] = state;
            cvEntArray<cvEdge> faceEdges;
            PK_FACE_ask_edges(face, faceEdges.CountOut(), faceEdges.DataOut());
            for (const cvEdge edge : faceEdges) {
                const auto g = edgeIndex_.find(edge);
                if (g == edgeIndex_.end())
                    continue;
                std::int16_t& other = edgeState_[g->second];
                if (other == 0) {
                    other = static_cast<std::int16_t>(-state);
                    ++changed;
                } else {
                    other = static_cast<std::int16_t>(other > 0 ? other + 1 : other - 1);
                }
            }
        }
        return changed;
    }

    cvEntArray<cvFace> faces_;
    cvEntArray<cvEdge> edges_;
    std::unordered_map<cvFace, int> faceIndex_;
    std::unordered_map<cvEdge, int> edgeIndex_;
    std::vector<std::int16_t> faceState_;
    std::vector<std::int16_t> edgeState_;
};

bool HasNoArea(cvFace face) {
    return zRcbGeoAccuracy::LengthSquaredIsZero(GetTopolAmount(face));
}

// The faces outside the sketch's material (reached from the boundary) and those of no area.
std::vector<int> FacesOutside(const ParityWalk& walk) {
    std::vector<int> outside;
    for (int i = 0; i < walk.Faces().Size(); ++i)
        if (walk.FaceState(i) == 1 || HasNoArea(walk.Faces()[i]))
            outside.push_back(walk.Faces()[i]);
    return outside;
}

std::vector<int> FacesInside(const ParityWalk& walk) {
    std::vector<int> inside;
    for (int i = 0; i < walk.Faces().Size(); ++i)
        if (walk.FaceState(i) == -1 && !HasNoArea(walk.Faces()[i]))
            inside.push_back(walk.Faces()[i]);
    return inside;
}

cvBody KeepInsideByDeletion(cvBody sheet, const ParityWalk& walk) {
    const std::vector<int> outside = FacesOutside(walk);
    LogDetail(FormatString("CreateSheetFromSketch: deleting %d faces.",
                           static_cast<int>(outside.size())));
    // A sheet left without faces encloses nothing: that is no sheet of the sketch.
    if (static_cast<int>(outside.size()) == walk.Faces().Size())
        return 0;
    if (!outside.empty() &&
        !DeleteFacesFromBody(sheet, static_cast<int>(outside.size()), outside.data()))
        return 0;
    return sheet;
}

// The Corvid modeller keeps the inside faces as sheets of their own, combined into the last.
cvBody KeepInsideByCopies(cvBody sheet, const ParityWalk& walk) {
    const std::vector<int> inside = FacesInside(walk);
    PK_FACE_make_sheet_bodies_o_t options;
    cvEntArray<cvBody> bodies;
    if (PK_FACE_make_sheet_bodies(static_cast<int>(inside.size()), inside.data(), &options,
                                  bodies.CountOut(), bodies.DataOut(),
                                  nullptr) != PK_ERROR_no_errors)
        return 0;
    DeletePkEntity(sheet);
    if (bodies.IsEmpty())
        return 0;
    const int last = bodies.Size() - 1;
    if (last > 0 && !CombineBodyRegions(bodies[last], last, bodies.Data()))
        return 0;
    return bodies[last];
}

cvBody ImprintInMark(const zRcbSurface& surface,
                     const std::vector<const zRcbTrimmedCurve*>& curves) {
    LogDetail("CreateSheetFromSketch: Making surface." + surface.Dump());
    // Only the check that the surface converts: the sheet makes its own kernel surface.
    PK_SURF_t check = SurfaceToPkSurface(&surface);
    if (check == 0)
        return 0;
    PK_ENTITY_delete(1, &check);
    const bool corvid = QzModeler::IsCorvidModeler();
    const KernelCurves converted = ConvertCurves(curves, corvid);
    if (converted.curves.empty())
        return 0;
    LogDetail("CreateSheetFromSketch: Making rectangle sheet.");
    const cvBody sheet = MakeSheetForSurface(&surface, converted.box);
    if (sheet == 0 || !Imprint(sheet, converted))
        return 0;
    ParityWalk walk(sheet);
    walk.Run();
    return corvid ? KeepInsideByCopies(sheet, walk) : KeepInsideByDeletion(sheet, walk);
}

}  // namespace

cvBody QzModeler::CreateTrimmedSheetFromSketchByImprint(
    const zRcbSurface* surface, const std::vector<const zRcbTrimmedCurve*>& curves,
    double tolerance) {
    double t = std::max(tolerance, zRcbGeoAccuracy::LengthAccuracy);
    if (!(t < kLargestImprintTolerance))
        t = kLargestImprintTolerance;
    if (surface == nullptr)
        return CreateSheetFromSketch(curves, t);
    if (curves.empty())
        return 0;
    return MakeBodyUnderMark([&] { return ImprintInMark(*surface, curves); });
}
