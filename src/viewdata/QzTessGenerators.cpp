// The analytic mesh generators of cvTessellation: a closed curve swept along a segment, a cone
// and a whole sphere, appended to the facet store. Each answers false (store as described in
// the header) for a missing body tag or face id, a curve that samples to fewer than two points
// or a path without a frame.
#include "viewdata/QzTessellation.h"

#include "zRCommonBase/zRXform.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbSurfaces.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <cmath>
#include <deque>
#include <numbers>

namespace {

// Compared with squared lengths, so it stands for a length of 1e-8.
constexpr double kUnitFloor = 1e-16;

// A vector too short to normalise becomes zero, so a straight stretch of profile, whose second
// derivative vanishes, gets a zero normal and not a division by zero.
zRVector3<double> Unit(const zRVector3<double>& vector) {
    const double squared = vector.SquaredLength();
    return squared < kUnitFloor ? zRVector3<double>(0, 0, 0) : vector / std::sqrt(squared);
}

void SetNormal(cvFacetVertex& vertex, const zRVector3<double>& normal) {
    const zRVector3<double> unit = Unit(normal);
    vertex.normal[0] = unit.X();
    vertex.normal[1] = unit.Y();
    vertex.normal[2] = unit.Z();
}

// Makes a new point for each vertex and shares nothing; sharing happens only through CopyVertex,
// which reuses the point index. The answer is the vertex index, not the point index.
int AddVertexAt(cvFacetStore& store, const zRPoint3<double>& at, const zRVector3<double>& normal,
                double u, double v) {
    const cvFacetPoint* point = store.AddPoint(at.X(), at.Y(), at.Z());
    cvFacetVertex* vertex = store.AddVertex(point->index);
    SetNormal(*vertex, normal);
    vertex->param[0] = u;
    vertex->param[1] = v;
    return vertex->index;
}

// The point and unit tangent of a curve at t; false where the curve has no speed.
bool CurveFrameAt(const zRcbTrimmedCurve& curve, double t, zRcbFrame& frame) {
    if (curve.Curve() == nullptr) {
        return false;
    }
    const zRVector3<double> tangent = curve.Curve()->Derivative1(t);
    if (tangent.SquaredLength() < kUnitFloor) {
        return false;
    }
    frame = zRcbFrame(curve.Curve()->Evaluate(t), tangent, true);
    return true;
}

// A sampled closed profile: the points, their parameters and their outward directions (minus
// the second derivative, which points to the centre of a circle).
struct Ring {
    // The three lists run in parallel: entry i of each belongs to the same sample. SampleCurve
    // fills the first two and AddRadials the third.
    std::vector<double> parameters;
    std::vector<zRPoint3<double>> points;
    std::vector<zRVector3<double>> radials;
};

// The ring's vertices without the closing point that repeats the first, as a cap or an edge
// loop needs them.
std::vector<int> OpenLoop(const cvFacetStore& store, const std::vector<int>& ring) {
    // Compares positions, not indices, since the closing sample has a vertex and a point of its
    // own. A square sampled as five points with the last on the first yields four; an open profile
    // keeps its last vertex.
    std::vector<int> loop = ring;
    if (loop.size() > 2) {
        const cvFacetPoint& first = *store.points[store.vertices[loop.front()]->point];
        const cvFacetPoint& last = *store.points[store.vertices[loop.back()]->point];
        const zRVector3<double> gap =
            zRPoint3<double>(last.position) - zRPoint3<double>(first.position);
        if (gap.SquaredLength() <= zRcbGeoAccuracy::LengthAccuracySquared) {
            loop.pop_back();
        }
    }
    return loop;
}

// A fan-free zigzag strip over the copies of the ring's vertices on the cap plane.
void AddCap(cvFacetStore& store, const std::vector<int>& ring, const zRcbPlane& plane, int faceId,
            bool flip) {
    // The copies share the wall's points but take normal and parameters from the plane, so the
    // wall vertices keep their radial normals and the rim stays sharp.
    std::vector<int> copies;
    for (int vertex : OpenLoop(store, ring)) {
        copies.push_back(store.CopyVertex(vertex, &plane)->index);
    }
    const int n = static_cast<int>(copies.size());
    if (n < 3) {
        return;
    }
    cvFacetFace* face = store.FaceRecord(faceId);
    // The strip works inwards from both ends of the loop with one winding throughout. For n = 6 it
    // gives (0,1,5), (2,5,1), (5,2,4) and (3,4,2): n - 2 triangles.
    store.AddFacet(copies[0], copies[1], copies[n - 1], face, flip);
    int lastLow = 1;
    int lastHigh = n - 1;
    for (int low = 2, high = n - 2; low <= high; ++low, --high) {
        store.AddFacet(copies[low], copies[lastHigh], copies[lastLow], face, flip);
        lastLow = low;
        // When low and high meet, both name the same last vertex, and a second triangle would use
        // it twice.
        if (low < high) {
            store.AddFacet(copies[lastHigh], copies[low], copies[high], face, flip);
            lastHigh = high;
        }
    }
}

// Fins on the edge between consecutive copies of the loop's vertices, closing the loop.
void AddLoopEdge(cvFacetStore& store, const std::vector<int>& ring, int edgeId) {
    // Copying with no surface keeps the wall's normals and parameters. The fins added here belong
    // to the edge alone and to no facet, so they do not disturb the mesh.
    std::vector<int> copies;
    for (int vertex : OpenLoop(store, ring)) {
        copies.push_back(store.CopyVertex(vertex, nullptr)->index);
    }
    if (copies.size() < 2) {
        return;
    }
    cvFacetEdge* edge = store.EdgeRecord(edgeId);
    for (std::size_t at = 0; at < copies.size(); ++at) {
        // The modulo joins the last copy back to the first, so n copies give n fins.
        store.AddFin(copies[at], copies[(at + 1) % copies.size()], edge);
    }
}

}  // namespace

void cvTessellation::SamplingTolerances(double& distance, double& angleDegrees) const {
    // The two settings are used as a pair: if either is not positive, both fall back to the
    // defaults.
    const bool usable = curveTolerance > 0 && curveAngle > 0;
    distance = usable ? curveTolerance : 0.0006092517542641666;
    // The setting is in radians and Tessellate is given degrees; the default 0.2618 becomes 15.
    angleDegrees = (usable ? curveAngle : 0.26179938779915) * 180.0 / std::numbers::pi;
}

bool cvTessellation::SampleCurve(const zRcbTrimmedCurve& curve, std::vector<double>& parameters,
                                 std::vector<zRPoint3<double>>& points) const {
    double distance = 0;
    double angle = 0;
    SamplingTolerances(distance, angle);
    // The null test has to come first, as the sampling goes through the curve pointer. A single
    // point is refused because the generators need at least one segment.
    return curve.Curve() != nullptr &&
           curve.Curve()->Tessellate(curve.Interval(), distance, angle, 1, parameters, points) &&
           points.size() >= 2;
}

// The tag and face id are checked before the store is dropped, so a refused call leaves earlier
// facets in place. Without append the old store goes at once, and a generator that fails later
// leaves none. The new store is made by the caller, once its input has proved usable.
bool cvTessellation::BeginGenerator(int firstFace, bool append) {
    if (bodyTag == 0 || firstFace == 0) {
        return false;
    }
    if (!append) {
        store.reset();
    }
    return true;
}

namespace {

// Calls through profile.Curve() without a test, so it may run only after SampleCurve has accepted
// the profile.
void AddRadials(const zRcbTrimmedCurve& profile, Ring& ring) {
    for (double s : ring.parameters) {
        ring.radials.push_back(Unit(-profile.Curve()->Derivative2(s)));
    }
}

}  // namespace

// The profile is taken to lie at the start of the path. Each station carries the sampled ring
// there by the move from the first path frame to its own, and facets join each ring to the one
// before.
bool cvTessellation::TessellateSweep(const zRcbTrimmedCurve& profile, const zRcbTrimmedCurve& path,
                                     int sideFace, int startCapFace, int endCapFace, int startEdge,
                                     int endEdge, int pathEdge, bool append) {
    if (!BeginGenerator(sideFace, append)) {
        return false;
    }
    Ring ring;
    std::vector<double> stations;
    std::vector<zRPoint3<double>> stationPoints;
    if (!SampleCurve(profile, ring.parameters, ring.points) ||
        !SampleCurve(path, stations, stationPoints)) {
        return false;
    }
    AddRadials(profile, ring);
    // All frames are found before any vertex is added, so a path point without a tangent cannot
    // leave half a sweep behind. That failure drops the whole store, including facets that earlier
    // appended calls put there.
    std::vector<zRcbFrame> frames(stations.size());
    for (std::size_t j = 0; j < stations.size(); ++j) {
        if (!CurveFrameAt(path, stations[j], frames[j])) {
            store.reset();
            return false;
        }
    }
    if (!store) {
        store = std::make_unique<cvFacetStore>(bodyTag);
    }
    // Takes model coordinates into the first path frame; multiplying by a later frame then puts
    // the ring at that station.
    const zRXform fromFirst = zRXform(frames.front()).GetInversed();
    cvFacetFace* side = store->FaceRecord(sideFace);
    std::vector<int> previous;
    std::vector<int> current;
    for (std::size_t j = 0; j < stations.size(); ++j) {
        // Station 0 uses the identity so the first ring keeps its sampled positions exactly,
        // without rounding from a frame times its own inverse.
        const zRXform place = j == 0 ? zRXform::Identity() : zRXform(frames[j]) * fromFirst;
        current.clear();
        for (std::size_t i = 0; i < ring.points.size(); ++i) {
            current.push_back(AddVertexAt(*store, place * ring.points[i], place * ring.radials[i],
                                          ring.parameters[i], stations[j]));
            // Each quad between two rings is split along the diagonal from previous[i - 1] to
            // current[i]. A profile of 13 samples on a path of 2 stations gives 2 * 12 * 1 = 24
            // facets. The closing sample has its own vertices, so the seam can carry both end
            // parameters.
            if (j > 0 && i > 0) {
                store->AddFacet(previous[i - 1], previous[i], current[i], side, false);
                store->AddFacet(previous[i - 1], current[i], current[i - 1], side, false);
            }
        }
        if (j == 0) {
            if (startCapFace != 0) {
                // The start cap looks back along the path, so its plane normal is reversed and its
                // facets are flipped. For a profile that runs counterclockwise about the path,
                // walls and both caps then all wind outwards.
                zRVector3<double> against = -zRVector3<double>(frames.front().DirZ());
                AddCap(*store, current, zRcbPlane(frames.front().Origin(), against), startCapFace,
                       true);
            }
            if (startEdge != 0) {
                AddLoopEdge(*store, current, startEdge);
            }
        }
        // Leaves the ring just built in previous, so after the loop previous is the last ring,
        // which the end cap and end edge use.
        previous.swap(current);
    }
    if (endCapFace != 0) {
        AddCap(*store, previous, zRcbPlane(frames.back().Origin(), frames.back().DirZ()),
               endCapFace, false);
    }
    if (endEdge != 0) {
        AddLoopEdge(*store, previous, endEdge);
    }
    if (pathEdge != 0) {
        cvFacetEdge* edge = store->EdgeRecord(pathEdge);
        // The path's fins get vertices of their own, with the path direction as normal. Starting
        // from -1 skips the first station, so n stations give n - 1 fins.
        int last = -1;
        for (std::size_t j = 0; j < stations.size(); ++j) {
            const int vertex =
                AddVertexAt(*store, stationPoints[j], frames[j].DirZ(), stations[j], 0);
            if (last >= 0) {
                store->AddFin(last, vertex, edge);
            }
            last = vertex;
        }
    }
    return true;
}

// Only the ends of the axis matter: the base ring takes the first station as its second parameter
// and the apex the last. One apex vertex serves all side facets, so its normal is the axis
// direction and favours no side.
bool cvTessellation::TessellateCone(const zRcbTrimmedCurve& baseCurve, const zRcbTrimmedCurve& axis,
                                    int sideFace, int baseFace, int baseEdge, bool append) {
    if (!BeginGenerator(sideFace, append)) {
        return false;
    }
    Ring ring;
    std::vector<double> stations;
    std::vector<zRPoint3<double>> axisPoints;
    zRcbFrame start;
    // The order counts: stations.front() may be read only once the axis has been sampled. A
    // failure here comes before anything is added, so with append the store stays as it was.
    if (!SampleCurve(baseCurve, ring.parameters, ring.points) ||
        !SampleCurve(axis, stations, axisPoints) || !CurveFrameAt(axis, stations.front(), start)) {
        return false;
    }
    AddRadials(baseCurve, ring);
    if (!store) {
        store = std::make_unique<cvFacetStore>(bodyTag);
    }
    const int apex = AddVertexAt(*store, axisPoints.back(), start.DirZ(), 0, stations.back());
    cvFacetFace* side = store->FaceRecord(sideFace);
    std::vector<int> ringVertices;
    for (std::size_t i = 0; i < ring.points.size(); ++i) {
        ringVertices.push_back(AddVertexAt(*store, ring.points[i], ring.radials[i],
                                           ring.parameters[i], stations.front()));
        if (i > 0) {
            // Winds as the sweep's walls do: along the ring, then towards the far end. A ring of m
            // samples gives m - 1 facets.
            store->AddFacet(ringVertices[i - 1], ringVertices[i], apex, side, false);
        }
    }
    if (baseFace != 0) {
        const zRVector3<double> against = -zRVector3<double>(start.DirZ());
        AddCap(*store, ringVertices, zRcbPlane(start.Origin(), against), baseFace, true);
    }
    if (baseEdge != 0) {
        AddLoopEdge(*store, ringVertices, baseEdge);
    }
    return true;
}

namespace {

struct SphereTriangle {
    zRPoint3<double> corners[3];
};

// The middle of a chord lies inside the sphere, so it is pushed out along the radius until it is
// on the surface.
zRPoint3<double> OnSphere(const zRcbSphere& sphere, const zRPoint3<double>& a,
                          const zRPoint3<double>& b) {
    const zRPoint3<double> middle((a.X() + b.X()) / 2, (a.Y() + b.Y()) / 2, (a.Z() + b.Z()) / 2);
    return sphere.Center() + Unit(middle - sphere.Center()) * sphere.Radius();
}

}  // namespace

bool cvTessellation::TessellateSphere(const zRcbSphere& sphere, int face, bool append) {
    // Written as a negated comparison so that a NaN radius is refused too. BeginGenerator runs
    // first, so without append the old store is gone even when the radius is refused.
    if (!BeginGenerator(face, append) || !(sphere.Radius() > 0)) {
        return false;
    }
    if (!store) {
        store = std::make_unique<cvFacetStore>(bodyTag);
    }
    // Compared with squared edge lengths, so facets end up with edges of at most about 0.316 of
    // the radius. For radius 10 the limit is 10 and the longest edge about 3.16.
    const double limit = 0.1 * sphere.Radius() * sphere.Radius();
    const double half = std::numbers::pi / 2;
    std::deque<SphereTriangle> queue{
        {{sphere.Evaluate(0, half), sphere.Evaluate(0, 0), sphere.Evaluate(half, 0)}}};
    cvFacetFace* record = store->FaceRecord(face);
    // Lives for this call only, so vertices merge within this sphere and never with facets
    // appended earlier.
    std::set<int> shared;
    // Cumulative sign changes that visit the eight octants: none, x, y, x, z, x, y, x.
    constexpr int kToggles[8] = {-1, 0, 1, 0, 2, 0, 1, 0};
    while (!queue.empty()) {
        const SphereTriangle triangle = queue.front();
        queue.pop_front();
        const zRPoint3<double>* c = triangle.corners;
        if ((c[1] - c[0]).SquaredLength() > limit || (c[2] - c[1]).SquaredLength() > limit ||
            (c[0] - c[2]).SquaredLength() > limit) {
            const zRPoint3<double> ab = OnSphere(sphere, c[0], c[1]);
            const zRPoint3<double> bc = OnSphere(sphere, c[1], c[2]);
            const zRPoint3<double> ca = OnSphere(sphere, c[2], c[0]);
            // The three corner triangles and the middle one keep the parent's winding, which the
            // flip below relies on.
            queue.push_back({{c[0], ab, ca}});
            queue.push_back({{ab, c[1], bc}});
            queue.push_back({{ca, bc, c[2]}});
            queue.push_back({{ab, bc, ca}});
            continue;
        }
        double signs[3] = {1, 1, 1};
        for (int copy = 0; copy < 8; ++copy) {
            if (kToggles[copy] >= 0) {
                // The signs carry over from copy to copy, one axis changing at a time: +++, -++,
                // --+, +-+, +--, ---, -+-, ++-.
                signs[kToggles[copy]] = -signs[kToggles[copy]];
            }
            int vertices[3];
            for (int k = 0; k < 3; ++k) {
                const zRPoint3<double> mirrored(c[k].X() * signs[0], c[k].Y() * signs[1],
                                                c[k].Z() * signs[2]);
                vertices[k] = store->AddSphereVertex(sphere, mirrored, shared);
            }
            // Each mirroring reverses the winding, and odd copies have an odd number of negative
            // signs, so those are flipped back.
            store->AddFacet(vertices[0], vertices[1], vertices[2], record, copy % 2 == 1);
        }
    }
    return true;
}
