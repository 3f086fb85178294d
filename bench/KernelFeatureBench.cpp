// The kernel bridge's feature operations against the same OpenCASCADE work done directly, in one
// run: a sheet with 100 holes extruded whole (ExtrudeOrSpinFaces: redundant topology merged,
// swept, merged again, each checked; against the same calls, and beside the bare prism) and a
// 50-curve sketch made a sheet by imprinting (CreateTrimmedSheetFromSketchByImprint; against
// the curves' edges, BRepAlgoAPI_Splitter, its check and the same face removal).
#include "document/QzPart.h"
#include "kernel/QzModeler.h"

#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools_ReShape.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include "BenchDirect.h"
#include "BenchLayerTiming.h"
#include "BenchPlates.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

using bench::Valid;

// Merges neighbouring edges and faces that lie on the same geometry. The last flag is off, so
// B-spline pieces stay separate rather than being joined into one curve or surface. Build has to
// run before Shape, which only hands back its result.
TopoDS_Shape Unified(const TopoDS_Shape& shape) {
    ShapeUpgrade_UnifySameDomain unify(shape, Standard_True, Standard_True, Standard_False);
    unify.Build();
    return unify.Shape();
}

// ---- a sheet with 100 holes extruded whole by (0, 0, 2) ----
constexpr int kSheetPlateFaces = 106;
// Shared by the bridge run and both direct runs, so that all three sweep the sheet by the same
// vector; the bridge takes it component by component in its own vector type.
const gp_Vec kSheetPath(0, 0, 2);

void BM_SheetExtrudeThroughBridge(benchmark::State& state) {
    std::unique_ptr<QzPart> part;
    std::optional<PartitionSwitch> current;
    cvBody sheet = 0;
    bench::ThroughLayer(
        state,
        [&] {
            // A new part for each set-up, made current before the body is created. The API lock
            // covers only the creation and ends with this lambda, so it is not held when the timed
            // call starts.
            part = std::make_unique<QzPart>();
            current.emplace(part->Partition().MakeCurrent());
            std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
            sheet = qzmodel::CreateBodyFromShape(bench::PlateBaseFace(kSheetPlateFaces));
        },
        [&] {
            // The 0 and nullptr name no single faces, which leaves the whole sheet to be swept.
            return QzModeler::ExtrudeOrSpinFaces(part.get(), &sheet, 0, nullptr, true,
                                                 V3(kSheetPath.X(), kSheetPath.Y(), kSheetPath.Z()),
                                                 zRcbAxis(), 0);
        },
        [&] {
            // The switch was obtained from the part's partition, so it is given up first, while
            // the part still exists. Declaring it after the part gives the same order on scope
            // exit.
            current.reset();
            part.reset();
        });
}
BENCHMARK(BM_SheetExtrudeThroughBridge)->Unit(benchmark::kMillisecond);

void BM_SheetExtrudeDirect(benchmark::State& state) {
    const TopoDS_Face& sheet = bench::PlateBaseFace(kSheetPlateFaces);
    for (auto _ : state) {
        const TopoDS_Shape merged = Unified(sheet);
        // The checks are chained with &&: a failed one skips those after it, and the timing is
        // comparable with the bridge's only while every shape is valid.
        bool valid = Valid(merged);
        BRepPrimAPI_MakePrism prism(merged, kSheetPath, Standard_True);
        valid = valid && Valid(prism.Shape());
        const TopoDS_Shape solid = Unified(prism.Shape());
        benchmark::DoNotOptimize(valid && Valid(solid));
    }
}
BENCHMARK(BM_SheetExtrudeDirect)->Unit(benchmark::kMillisecond);

void BM_SheetExtrudePrismOnly(benchmark::State& state) {
    const TopoDS_Face& sheet = bench::PlateBaseFace(kSheetPlateFaces);
    for (auto _ : state) {
        // No merging and no checks here, so the gap to BM_SheetExtrudeDirect is what those steps
        // cost.
        BRepPrimAPI_MakePrism prism(sheet, kSheetPath, Standard_True);
        benchmark::DoNotOptimize(prism.Shape());
    }
}
BENCHMARK(BM_SheetExtrudePrismOnly)->Unit(benchmark::kMillisecond);

// ---- a 60 x 60 square with 46 round holes: 50 sketch curves ----
constexpr int kHoles = 46;
constexpr double kHalfSide = 30;

// Fills rows of nine from the lower left, 5 apart: i = 8 gives (20, -20), i = 9 starts the next
// row at (-20, -15), and the last, i = 45, stands alone at (-20, 5). With radius 1 the rims stay 3
// apart and at least 9 inside the square's sides, so no two curves touch.
P3 HoleCentre(int i) {
    return P3(-20.0 + 5.0 * (i % 9), -20.0 + 5.0 * (i / 9), 0);
}

// The pointers aim at this object's own deque, so a copy would still point to the curves of the
// original. Keep the object alive and in place while they are in use.
struct HoledSquareSketch {
    std::deque<zRcbTrimmedCurve> curves;
    std::vector<const zRcbTrimmedCurve*> pointers;
    HoledSquareSketch() {
        const P3 corners[4] = {P3(-kHalfSide, -kHalfSide, 0), P3(kHalfSide, -kHalfSide, 0),
                               P3(kHalfSide, kHalfSide, 0), P3(-kHalfSide, kHalfSide, 0)};
        for (int i = 0; i < 4; ++i) {
            // The modulo closes the outline: side 3 runs from corner 3 back to corner 0. Each
            // side's range ends at its length, 60.
            const P3 a = corners[i], b = corners[(i + 1) % 4];
            curves.emplace_back(zRcbLine(a, b - a), 0.0, (b - a).Length());
        }
        for (int i = 0; i < kHoles; ++i)
            curves.emplace_back(zRcbCircle(zRcbFrame(HoleCentre(i), V3(0, 0, 1), true), 1.0), 0.0,
                                2 * M_PI);
        // Runs after all curves are in place. Tags start at 1, so the sides get 1 to 4 and the
        // holes 5 to 50, in the same order as the pointers.
        for (int i = 0; i < static_cast<int>(curves.size()); ++i) {
            curves[i].SetTag(i + 1);
            pointers.push_back(&curves[i]);
        }
    }
};

const zRcbPlane kSketchPlane(P3(0, 0, 0), V3(0, 0, 1));

void BM_ImprintSheetThroughBridge(benchmark::State& state) {
    // Built once, outside the timing, and const, so each run imprints the same curves and the
    // set-up has nothing to do.
    const HoledSquareSketch sketch;
    bench::ThroughLayer(
        state, [] {},
        [&] {
            return QzModeler::CreateTrimmedSheetFromSketchByImprint(&kSketchPlane, sketch.pointers,
                                                                    1e-6) != 0;
        });
}
BENCHMARK(BM_ImprintSheetThroughBridge)->Unit(benchmark::kMillisecond);

void BM_ImprintSheetDirect(benchmark::State& state) {
    // The bridge's sheet: the plane square that holds the sketch's box.
    const double half = kSketchPlane.HalfExtendDistanceForSheet(
        zRBox3<double>(P3(-kHalfSide, -kHalfSide, 0), P3(kHalfSide, kHalfSide, 0)));
    // A default gp_Pln is the plane z = 0 with its normal along z, the same as kSketchPlane.
    const TopoDS_Face sheet = BRepBuilderAPI_MakeFace(gp_Pln(), -half, half, -half, half).Face();
    std::vector<gp_Pnt> centres;
    for (int i = 0; i < kHoles; ++i)
        centres.emplace_back(HoleCentre(i).X(), HoleCentre(i).Y(), 0);
    for (auto _ : state) {
        // Made inside the loop, so turning the curves into edges counts as part of the direct
        // work. The split should leave 48 faces: 46 discs, the frame and the holed square; 47 of
        // them are removed.
        const TopTools_ListOfShape edges = bench::SquareAndCircleEdges(kHalfSide, centres);
        // The outer frame and the discs go; the square with its holes stays.
        benchmark::DoNotOptimize(bench::SplitSheetDirect(sheet, edges, kHoles + 1));
    }
}
BENCHMARK(BM_ImprintSheetDirect)->Unit(benchmark::kMillisecond);

}  // namespace
