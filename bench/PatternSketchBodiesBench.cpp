// Face patterns and bodies from sketches through the kernel bridge against the same OpenCASCADE
// work done directly, in one run: a round boss on a 40 x 10 plate patterned into ten instances
// (PatternFaces; against the defeaturing, the feature's transformed copies and their fuses) and a
// 100-curve sketch, a square with 96 round holes, made one body (CreateBodyFromSketches; against
// the curves' edges split out of the plane square, its check and the same face removal). Each
// bridge run goes back to a mark outside the timing.
#include "document/QzPart.h"
#include "kernel/QzFacePatterns.h"
#include "kernel/QzModeler.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"

#include "zRCommonBase/zRcbPlane.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <benchmark/benchmark.h>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include "BenchDirect.h"
#include "BenchLayerTiming.h"
#include "EntityTable.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

struct EngineObject {
    EngineObject() { QzModeler::CreateEngineObject(); }
    ~EngineObject() { QzModeler::DestroyEngineObject(); }
};

// ---- face pattern: a boss of radius 1 at x = -16 repeated every 3.5 along x, ten in all ----
constexpr int kInstances = 10;
constexpr double kBossStep = 3.5;

constexpr double kPlateHalfLength = 20;

void BM_PatternFacesThroughBridge(benchmark::State& state) {
    PK_BODY_t body = 0;
    std::vector<int> faces;
    std::vector<zRXform> transforms;
    for (int k = 0; k < kInstances; ++k)
        transforms.push_back(zRXform::TranslateXform(V3(k * kBossStep, 0, 0)));
    bench::ThroughLayer(
        state,
        [&] {
            std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
            body = qzmodel::CreateBodyFromShape(bench::PlateWithBoss(kPlateHalfLength));
            const qzmodel::BodyData& data = qzmodel::BodyOf(body);
            for (const TopoDS_Shape& face : bench::BossFaces(data.shape))
                faces.push_back(data.TagOf(face));
        },
        [&] {
            return PatternFaces(body, static_cast<int>(faces.size()), faces.data(), transforms, 0,
                                nullptr);
        });
}
BENCHMARK(BM_PatternFacesThroughBridge)->Unit(benchmark::kMillisecond);

void BM_PatternFacesDirect(benchmark::State& state) {
    const TopoDS_Shape body = bench::PlateWithBoss(kPlateHalfLength);
    const std::vector<TopoDS_Shape> faces = bench::BossFaces(body);
    std::vector<gp_Trsf> shifts;
    for (int k = 1; k < kInstances; ++k)
        shifts.push_back(bench::Shift(k * kBossStep));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::PatternFacesDirect(body, faces, shifts));
}
BENCHMARK(BM_PatternFacesDirect)->Unit(benchmark::kMillisecond);

// ---- a 60 x 60 square with 96 round holes: 100 sketch curves ----
constexpr int kHoles = 96;
constexpr double kHalfSide = 30;

P3 HoleCentre(int i) {
    return P3(-27.5 + 5.0 * (i % 12), -22.5 + 5.0 * (i / 12), 0);
}

void BM_CreateBodyFromSketchesThroughBridge(benchmark::State& state) {
    const EngineObject engine;
    std::unique_ptr<QzPart> part;
    std::optional<PartitionSwitch> current;
    std::string id;
    bench::ThroughLayer(
        state,
        [&] {
            part = std::make_unique<QzPart>();
            current.emplace(part->Partition().MakeCurrent());
            auto* sketch = new QzSketch2d(zRcbPlane(P3(0, 0, 0), V3(0, 0, 1)));
            part->addSketch(sketch);
            auto* profile = new QzProfile2d();
            sketch->addProfile(profile);
            const zRPoint2<double> corners[4] = {{-kHalfSide, -kHalfSide},
                                                 {kHalfSide, -kHalfSide},
                                                 {kHalfSide, kHalfSide},
                                                 {-kHalfSide, kHalfSide}};
            std::vector<QzGeom2d*> curves;
            for (int i = 0; i < 4; ++i)
                curves.push_back(new QzLine2d(corners[i], corners[(i + 1) % 4]));
            for (int i = 0; i < kHoles; ++i)
                curves.push_back(new QzCircle2d(HoleCentre(i).X(), HoleCentre(i).Y(), 1.0));
            for (QzGeom2d* curve : curves) {
                profile->addElement(curve);
                curve->setOwningSketch2d(sketch);
            }
            id = std::to_string(sketch->UUID());
        },
        [&] {
            const char* ids[] = {id.c_str()};
            return QzModeler::CreateBodyFromSketches(part.get(), 1, ids, 1e-6) != 0;
        },
        [&] {
            current.reset();
            part.reset();
        });
}
BENCHMARK(BM_CreateBodyFromSketchesThroughBridge)->Unit(benchmark::kMillisecond);

void BM_CreateBodyFromSketchesDirect(benchmark::State& state) {
    // The bridge's sheet: the plane square that holds the sketch's box.
    const zRcbPlane plane(P3(0, 0, 0), V3(0, 0, 1));
    const double half = plane.HalfExtendDistanceForSheet(
        zRBox3<double>(P3(-kHalfSide, -kHalfSide, 0), P3(kHalfSide, kHalfSide, 0)));
    const TopoDS_Face sheet = BRepBuilderAPI_MakeFace(gp_Pln(), -half, half, -half, half).Face();
    std::vector<gp_Pnt> centres;
    for (int i = 0; i < kHoles; ++i)
        centres.emplace_back(HoleCentre(i).X(), HoleCentre(i).Y(), 0);
    for (auto _ : state) {
        const TopTools_ListOfShape edges = bench::SquareAndCircleEdges(kHalfSide, centres);
        // The outer frame and the discs go; the square with its holes stays.
        benchmark::DoNotOptimize(bench::SplitSheetDirect(sheet, edges, kHoles + 1));
    }
}
BENCHMARK(BM_CreateBodyFromSketchesDirect)->Unit(benchmark::kMillisecond);

}  // namespace
