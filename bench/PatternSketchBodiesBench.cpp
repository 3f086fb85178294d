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

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools_ReShape.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <benchmark/benchmark.h>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include "BenchLayerTiming.h"
#include "BenchUnite.h"
#include "EntityTable.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

bool Valid(const TopoDS_Shape& shape) {
    return BRepCheck_Analyzer(shape).IsValid();
}

struct EngineObject {
    EngineObject() { QzModeler::CreateEngineObject(); }
    ~EngineObject() { QzModeler::DestroyEngineObject(); }
};

// ---- face pattern: a boss of radius 1 at x = -16 repeated every 3.5 along x, ten in all ----
constexpr int kInstances = 10;
constexpr double kBossStep = 3.5;

TopoDS_Shape LongPlateWithBoss() {
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(-20, -5, 0), 40, 10, 2).Shape();
    TopoDS_Shape boss =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-16, 0, 2), gp_Dir(0, 0, 1)), 1, 1).Shape();
    return bench::Unite(plate, boss);
}

// The boss's wall and end: the faces above the plate's top.
std::vector<TopoDS_Shape> BossFaces(const TopoDS_Shape& body) {
    std::vector<TopoDS_Shape> faces;
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(body, TopAbs_FACE, map);
    for (int i = 1; i <= map.Extent(); ++i) {
        Bnd_Box box;
        BRepBndLib::Add(map(i), box);
        if (box.CornerMin().Z() > 1.99 && box.CornerMax().Z() > 2.01)
            faces.push_back(map(i));
    }
    return faces;
}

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
            body = qzmodel::CreateBodyFromShape(LongPlateWithBoss());
            const qzmodel::BodyData& data = qzmodel::BodyOf(body);
            for (const TopoDS_Shape& face : BossFaces(data.shape))
                faces.push_back(data.TagOf(face));
        },
        [&] {
            return PatternFaces(body, static_cast<int>(faces.size()), faces.data(), transforms, 0,
                                nullptr);
        });
}
BENCHMARK(BM_PatternFacesThroughBridge)->Unit(benchmark::kMillisecond);

void BM_PatternFacesDirect(benchmark::State& state) {
    const TopoDS_Shape body = LongPlateWithBoss();
    const std::vector<TopoDS_Shape> faces = BossFaces(body);
    for (auto _ : state) {
        BRepAlgoAPI_Defeaturing defeaturing;
        defeaturing.SetShape(body);
        for (const TopoDS_Shape& face : faces)
            defeaturing.AddFaceToRemove(face);
        defeaturing.SetRunParallel(Standard_False);
        defeaturing.SetToFillHistory(Standard_False);
        defeaturing.Build();
        BRepAlgoAPI_Cut feature;
        TopTools_ListOfShape arguments, tools;
        arguments.Append(body);
        tools.Append(defeaturing.Shape());
        feature.SetArguments(arguments);
        feature.SetTools(tools);
        feature.SetNonDestructive(Standard_True);
        feature.SetRunParallel(Standard_False);
        feature.Build();
        feature.SimplifyResult(Standard_True, Standard_True);
        TopoDS_Shape patterned = body;
        for (int k = 1; k < kInstances; ++k) {
            gp_Trsf shift;
            shift.SetTranslation(gp_Vec(k * kBossStep, 0, 0));
            patterned = bench::Unite(
                patterned, BRepBuilderAPI_Transform(feature.Shape(), shift, true).Shape());
        }
        benchmark::DoNotOptimize(Valid(patterned));
    }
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

int WireCount(const TopoDS_Shape& face) {
    int wires = 0;
    for (TopExp_Explorer wire(face, TopAbs_WIRE); wire.More(); wire.Next())
        ++wires;
    return wires;
}

void BM_CreateBodyFromSketchesDirect(benchmark::State& state) {
    // The bridge's sheet: the plane square that holds the sketch's box.
    const zRcbPlane plane(P3(0, 0, 0), V3(0, 0, 1));
    const double half = plane.HalfExtendDistanceForSheet(
        zRBox3<double>(P3(-kHalfSide, -kHalfSide, 0), P3(kHalfSide, kHalfSide, 0)));
    const TopoDS_Face sheet = BRepBuilderAPI_MakeFace(gp_Pln(), -half, half, -half, half).Face();
    for (auto _ : state) {
        TopTools_ListOfShape arguments, tools;
        arguments.Append(sheet);
        const gp_Pnt corners[4] = {
            gp_Pnt(-kHalfSide, -kHalfSide, 0), gp_Pnt(kHalfSide, -kHalfSide, 0),
            gp_Pnt(kHalfSide, kHalfSide, 0), gp_Pnt(-kHalfSide, kHalfSide, 0)};
        for (int i = 0; i < 4; ++i)
            tools.Append(BRepBuilderAPI_MakeEdge(corners[i], corners[(i + 1) % 4]).Edge());
        for (int i = 0; i < kHoles; ++i) {
            const P3 c = HoleCentre(i);
            tools.Append(
                BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(c.X(), c.Y(), 0), gp::DZ()), 1.0))
                    .Edge());
        }
        BRepAlgoAPI_Splitter splitter;
        splitter.SetArguments(arguments);
        splitter.SetTools(tools);
        splitter.SetNonDestructive(Standard_True);
        splitter.SetRunParallel(Standard_False);
        splitter.Build();
        bool valid = Valid(splitter.Shape());
        // The outer frame and the discs go; the square with its holes stays.
        BRepTools_ReShape reshape;
        for (TopExp_Explorer face(splitter.Shape(), TopAbs_FACE); face.More(); face.Next())
            if (WireCount(face.Current()) != kHoles + 1)
                reshape.Remove(face.Current());
        benchmark::DoNotOptimize(valid && !reshape.Apply(splitter.Shape()).IsNull());
    }
}
BENCHMARK(BM_CreateBodyFromSketchesDirect)->Unit(benchmark::kMillisecond);

}  // namespace
