// The two built-in tests the host may call: a holed square plate extruded into a block, and a
// holed face of every body copied into a sheet and extruded out of it. They check nothing and
// report nothing; a failing step leaves the document as the kernel left it.
#include "document/QzModelDoc.h"
#include "kernel/QzBooleans.h"
#include "kernel/QzGeometryConversion.h"
#include "kernel/QzModeler.h"
#include "kernel/QzTopologyQueries.h"
#include "kernel/pkMemory.h"

#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include "QzModel/PK.h"

#include <deque>

namespace {

using P3 = zRPoint3<double>;
using CurveLoop = std::vector<const zRcbTrimmedCurve*>;

// Trimmed curves kept alive for as long as the loops that point at them.
class LoopStore {
public:
    CurveLoop Segments(const std::vector<std::pair<P3, P3>>& ends) {
        CurveLoop loop;
        for (const auto& [from, to] : ends) {
            const double length = (to - from).Length();
            curves_.emplace_back(zRcbLine(from, to - from), 0.0, length);
            loop.push_back(&curves_.back());
        }
        return loop;
    }
    void Add(zRcbTrimmedCurve curve, CurveLoop& loop) {
        curves_.push_back(std::move(curve));
        loop.push_back(&curves_.back());
    }

private:
    std::deque<zRcbTrimmedCurve> curves_;
};

// The square outline with corners at lo and hi in z = 0, its sides in mixed directions.
std::vector<std::pair<P3, P3>> SquareSides(double lo, double hi) {
    return {{P3(lo, lo, 0), P3(hi, lo, 0)},
            {P3(hi, hi, 0), P3(hi, lo, 0)},
            {P3(hi, hi, 0), P3(lo, hi, 0)},
            {P3(lo, lo, 0), P3(lo, hi, 0)}};
}

// The first face of the body with exactly two loops whose surface converts.
cvFace FirstHoledFace(cvBody body, zRPtrWrapper<zRcbSurface*>& surface) {
    cvEntArray<cvFace> faces;
    if (PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut()) != PK_ERROR_no_errors)
        return 0;
    for (cvFace face : faces) {
        cvEntArray<PK_LOOP_t> loops;
        if (PK_FACE_ask_loops(face, loops.CountOut(), loops.DataOut()) != PK_ERROR_no_errors ||
            loops.Size() != 2) {
            continue;
        }
        surface = PkSurfaceToSurface(GetFaceSurface(face));
        if (surface)
            return face;
    }
    return 0;
}

// The face's loops as trimmed copies of their edges' curves; lastLength gets the length of the
// last edge visited.
std::vector<CurveLoop> LoopsOfFace(cvFace face, LoopStore& store, double& lastLength) {
    std::vector<CurveLoop> result;
    cvEntArray<PK_LOOP_t> loops;
    PK_FACE_ask_loops(face, loops.CountOut(), loops.DataOut());
    for (PK_LOOP_t loop : loops) {
        CurveLoop curves;
        cvEntArray<PK_FIN_t> fins;
        PK_LOOP_ask_fins(loop, fins.CountOut(), fins.DataOut());
        for (PK_FIN_t fin : fins) {
            PK_EDGE_t edge = 0;
            PK_INTERVAL_t interval{};
            if (PK_FIN_ask_edge(fin, &edge) != PK_ERROR_no_errors ||
                !GetEdgeInterval(edge, interval)) {
                continue;
            }
            const zRPtrWrapper<zRcbCurve*> curve = PkCurveToCurve(GetEdgeCurve(edge));
            if (curve) {
                store.Add(zRcbTrimmedCurve(*curve, interval.value[0], interval.value[1],
                                           zRcbGeoAccuracy::LengthAccuracy),
                          curves);
            }
            lastLength = GetEdgeLength(edge);
        }
        result.push_back(std::move(curves));
    }
    return result;
}

void ExtrudeHoledFaceOfBody(QzModelDoc* doc, cvBody body) {
    zRPtrWrapper<zRcbSurface*> surface;
    const cvFace face = FirstHoledFace(body, surface);
    if (face == 0)
        return;
    LoopStore store;
    double length = 0.0;
    const std::vector<CurveLoop> loops = LoopsOfFace(face, store, length);
    cvBody sheet = QzModeler::CreateTrimmedSheetFromSketch(surface.Get(), loops, 1e-7);
    P3 point;
    zRVector3<double> normal;
    if (sheet == 0 || !GetFacePointAndNormal(face, point, normal))
        return;
    QzModeler::ExtrudeOrSpinFaces(doc, &sheet, 0, nullptr, true, normal * (0.1 * length),
                                  zRcbAxis(), 0.0);
    int count = 0;
    int* results = nullptr;
    UniteBodies(body, nullptr, &sheet, &count, &results);
    PK_MEMORY_free(results);
    PK_TOPOL_delete_redundant(body);
    doc->AddBody(sheet);
}

}  // namespace

void QzModeler::TestSketch(QzModelDoc* doc) {
    if (doc == nullptr)
        return;
    LoopStore store;
    const std::vector<CurveLoop> loops = {store.Segments(SquareSides(0.0, 1.0)),
                                          store.Segments(SquareSides(0.2, 0.6))};
    const zRcbPlane plane(P3(0, 0, 0), zRVector3<double>(0, 0, 1));
    cvBody sheet = CreateTrimmedSheetFromSketch(&plane, loops, 1e-7);
    if (sheet == 0)
        return;
    doc->AddBody(sheet);
    ExtrudeOrSpinFaces(doc, &sheet, 0, nullptr, true, zRVector3<double>(0, 0, 2), zRcbAxis(), 0.0);
}

void QzModeler::TestExtrudeFaceByCopyEdges(QzModelDoc* doc) {
    if (doc == nullptr)
        return;
    for (cvBody body : doc->AliveBodies())
        ExtrudeHoledFaceOfBody(doc, body);
}
