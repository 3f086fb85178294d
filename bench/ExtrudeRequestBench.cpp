// Cost of QzWeb_Extrude of one side face of a 500-face plate drawn in millimetres with a view-data
// directory, beside its shares measured alone in the same run (the kernel extrusion of that face
// through the layer, the transaction with its partition mark, the view files rebuilt after the
// change) and the same face move done directly by OpenCASCADE: the whole-solid offset, the
// feature prism, and the fuse with the face's prism; and the same extrusion replayed from its
// recorded feature. Each iteration's change is undone outside the timing, so every one meets the
// same part.
#include <Varnholt/QzWeb.h>

#include "document/QzModelDoc.h"
#include "entity/QzTransactionDoc.h"
#include "kernel/QzInterfaceGuards.h"
#include "kernel/QzModeler.h"
#include "kernel/QzTopologyQueries.h"
#include "viewdata/QzWeb3DViewData.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRcbFrame.h"

#include "BenchEngine.h"
#include "BenchPlates.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFeat_MakePrism.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace {

constexpr int kPlateFaces = 500;
// 5 mm along +X, in the part's millimetres.
constexpr double kPath[3] = {5, 0, 0};

QzModelDoc* Doc() {
    return QzModeler::ActiveModelDoc(1);
}

// The engine with the plate as the part's one body, and the plate's face facing +X.
struct PlatePart {
    StartedEngine engine{"extrude-bench"};
    cvBody plate = 0;
    cvFace side = 0;
    std::string views = (Folder().path / "extrude-views").string();

    PlatePart() {
        const PartitionSwitch current = Doc()->Partition().MakeCurrent();
        // The plate drawn in millimetres, as a part of this kind is: 130 mm square, 2 mm thick.
        gp_Trsf millimetres;
        millimetres.SetScaleFactor(0.001);
        plate = qzmodel::CreateBodyFromShape(
            BRepBuilderAPI_Transform(bench::PlateShape(kPlateFaces), millimetres, true).Shape());
        Doc()->AddBody(plate);
        cvEntArray<cvFace> faces;
        PK_BODY_ask_faces(plate, faces.CountOut(), faces.DataOut());
        for (cvFace face : faces) {
            zRPoint3<double> point;
            zRVector3<double> normal;
            if (GetFacePointAndNormal(face, point, normal) && normal.X() > 0.999)
                side = face;
        }
    }
    std::string SideId() const { return std::to_string(-side); }
};

// The request under measure: QzWeb_Extrude of the plate's side face by kPath, its ids written
// once, the view files into the directory given (none for null).
class SideExtrusion {
public:
    explicit SideExtrusion(const PlatePart& part)
        : body_(std::to_string(QzModeler::UUID(part.plate))), face_(part.SideId()) {}
    bool operator()(const char* viewDataDirectory) const {
        const char* ids[1] = {face_.c_str()};
        return QzWeb_Extrude(1, nullptr, body_.c_str(), 1, ids, kPath, viewDataDirectory);
    }

private:
    std::string body_;
    std::string face_;
};

// Times each request, undoing its change outside the timing so every iteration meets the same
// part; a request that fails in any iteration marks the run as failed.
template <class Request>
void TimeEachUndoneOutside(benchmark::State& state, const char* failure, Request request) {
    bool succeeded = true;
    for (auto _ : state) {
        succeeded = request() && succeeded;
        state.PauseTiming();
        Doc()->Undo();
        state.ResumeTiming();
    }
    if (!succeeded)
        state.SkipWithError(failure);
}

void BM_ExtrudeRequestWithViews(benchmark::State& state) {
    PlatePart part;
    QuietStandardOutput quiet;
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    const SideExtrusion extrude(part);
    TimeEachUndoneOutside(state, "the extrusion failed",
                          [&] { return extrude(part.views.c_str()); });
}
BENCHMARK(BM_ExtrudeRequestWithViews)->Unit(benchmark::kMillisecond);

// The same extrusion replayed from its recorded feature by QzWeb_ApplyFeature, the view files
// written once by the replay: beside the request above, the cost of replaying a feature.
void BM_ApplyExtrudeFeatureWithViews(benchmark::State& state) {
    PlatePart part;
    QuietStandardOutput quiet;
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    if (!SideExtrusion(part)(nullptr)) {
        state.SkipWithError("the extrusion failed");
        return;
    }
    TimeEachUndoneOutside(state, "the replay failed", [&] {
        int count = 0;
        return QzWeb_ApplyFeature(1, nullptr, 1, &count, part.views.c_str()) == 1;
    });
}
BENCHMARK(BM_ApplyExtrudeFeatureWithViews)->Unit(benchmark::kMillisecond);

// The kernel's share: the same face offset through the layer, in the part's partition, rolled
// back outside the timing.
void BM_ExtrudeKernelShare(benchmark::State& state) {
    PlatePart part;
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    const PartitionSwitch current = Doc()->Partition().MakeCurrent();
    const zRVector3<double> path(0.005, 0, 0);
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<QzAutoBeginEndTransaction> transaction(std::in_place, Doc(), "bench");
        state.ResumeTiming();
        cvBody body = part.plate;
        benchmark::DoNotOptimize(
            QzModeler::ExtrudeOrSpinFaces(Doc(), &body, 1, &part.side, true, path, zRcbAxis(), 0));
        state.PauseTiming();
        transaction.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExtrudeKernelShare)->Unit(benchmark::kMillisecond);

// The transaction's share: an empty one on the plate's partition, kept on the undo list.
void BM_ExtrudeTransactionShare(benchmark::State& state) {
    PlatePart part;
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    const PartitionSwitch current = Doc()->Partition().MakeCurrent();
    for (auto _ : state) {
        QzAutoBeginEndTransaction transaction(Doc(), "Make Extrusion");
        transaction.succeeded = true;
    }
}
BENCHMARK(BM_ExtrudeTransactionShare)->Unit(benchmark::kMillisecond);

// The view's share: the view files of the changed plate, faceting and writing included.
void BM_ExtrudeViewShare(benchmark::State& state) {
    PlatePart part;
    QuietStandardOutput quiet;
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    const PartitionSwitch current = Doc()->Partition().MakeCurrent();
    const zRVector3<double> path(0.005, 0, 0);
    bool written = true;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<QzAutoBeginEndTransaction> transaction(std::in_place, Doc(), "bench");
        cvBody body = part.plate;
        QzModeler::ExtrudeOrSpinFaces(Doc(), &body, 1, &part.side, true, path, zRcbAxis(), 0);
        state.ResumeTiming();
        written = CreateWeb3DViewData(Doc(), part.views.c_str(), false) && written;
        state.PauseTiming();
        transaction.reset();
        state.ResumeTiming();
    }
    if (!written)
        state.SkipWithError("the view files were not written");
}
BENCHMARK(BM_ExtrudeViewShare)->Unit(benchmark::kMillisecond);

// A plate in millimetres as OpenCASCADE holds it, and its face facing +X.
struct DirectPlate {
    TopoDS_Shape shape;
    TopoDS_Face side;
    explicit DirectPlate(int faces = kPlateFaces) {
        gp_Trsf millimetres;
        millimetres.SetScaleFactor(0.001);
        shape = BRepBuilderAPI_Transform(bench::PlateShape(faces), millimetres, true).Shape();
        const double x = bench::PlateSide(faces) * 0.001 / 2;
        for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
            BRepAdaptor_Surface surface(TopoDS::Face(faces.Current()));
            if (surface.GetType() == GeomAbs_Plane &&
                std::abs(surface.Plane().Location().X() - x) < 1e-9 &&
                surface.Plane().Axis().Direction().IsParallel(gp::DX(), 1e-9))
                side = TopoDS::Face(faces.Current());
        }
    }
};

// The whole-solid offset the layer ran before for this move, on a plate of 100 faces: on the
// 500-face plate one run takes several seconds, more than the rest of this program together.
void BM_ExtrudeDirectWholeSolidOffset100(benchmark::State& state) {
    const DirectPlate plate(100);
    for (auto _ : state) {
        BRepOffset_MakeOffset maker;
        maker.Initialize(plate.shape, 0, 1e-6, BRepOffset_Skin, Standard_False, Standard_False,
                         GeomAbs_Intersection);
        maker.SetOffsetOnFace(plate.side, 0.005);
        maker.MakeOffsetShape();
        benchmark::DoNotOptimize(maker.Shape());
    }
}
BENCHMARK(BM_ExtrudeDirectWholeSolidOffset100)->Unit(benchmark::kMillisecond);

void BM_ExtrudeDirectFeaturePrism(benchmark::State& state) {
    const DirectPlate plate;
    for (auto _ : state) {
        BRepFeat_MakePrism prism(plate.shape, plate.side, plate.side, gp::DX(), 1, Standard_True);
        prism.Perform(0.005);
        benchmark::DoNotOptimize(prism.Shape());
    }
}
BENCHMARK(BM_ExtrudeDirectFeaturePrism)->Unit(benchmark::kMillisecond);

// What the layer's local move does when the move meets other faces (it rebuilds the face and its
// walls in place otherwise): the face's prism fused on, coplanar pieces merged again.
void BM_ExtrudeDirectFuseWithPrism(benchmark::State& state) {
    const DirectPlate plate;
    for (auto _ : state) {
        BRepAlgoAPI_Fuse fuse;
        TopTools_ListOfShape arguments, tools;
        arguments.Append(plate.shape);
        tools.Append(BRepPrimAPI_MakePrism(plate.side, gp_Vec(0.005, 0, 0), Standard_True).Shape());
        fuse.SetArguments(arguments);
        fuse.SetTools(tools);
        fuse.SetNonDestructive(Standard_True);
        fuse.Build();
        fuse.SimplifyResult(Standard_True, Standard_True);
        benchmark::DoNotOptimize(fuse.Shape());
    }
}
BENCHMARK(BM_ExtrudeDirectFuseWithPrism)->Unit(benchmark::kMillisecond);

}  // namespace
