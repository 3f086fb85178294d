// Persistent addresses of the faces of a 500-face plate in a part, written and read back, beside
// the same work done directly on the OpenCASCADE shape (index the faces, find one); and a walk
// over an unchanged assembly of assemblies, which reuses every proxy. A set-up failure ends its
// benchmark with an error.
#include "assembly/QzAssembly.h"
#include "assembly/QzDocReference.h"
#include "assembly/QzEntityReference.h"
#include "document/QzEntityParser.h"
#include "document/QzPart.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/QzKernelFileCallbacks.h"
#include "kernel/QzModeler.h"
#include "kernel/pkMemory.h"

#include "QzModel/PK.h"

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <benchmark/benchmark.h>

#include "BenchPlates.h"
#include "../fuzz/FuzzEngineSession.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPlateFaces = 500;

// The kernel session with its file callbacks and an engine object, started once for the program.
bool EngineStarted() {
    static const bool started = StartEngineSession();
    return started;
}

// A part holding the plate, and the plate's faces in the kernel's order.
struct PlatePart {
    PlatePart() {
        part.AddBody(bench::MakePlate(kPlateFaces));
        const std::vector<cvBody> bodies = part.AliveBodies();
        cvEntArray<cvEnt> items;
        if (bodies.size() == 1 &&
            PK_BODY_ask_faces(bodies[0], items.CountOut(), items.DataOut()) == PK_ERROR_no_errors)
            faces.assign(items.begin(), items.end());
    }
    QzPart part;
    std::vector<cvEnt> faces;
};

void BM_FaceAddressWritten(benchmark::State& state) {
    if (!EngineStarted()) {
        state.SkipWithError("no engine");
        return;
    }
    PlatePart plate;
    if (plate.faces.empty()) {
        state.SkipWithError("no plate");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        i = (i + 37) % plate.faces.size();
        benchmark::DoNotOptimize(
            QzEntityReference(QzEntityRef_cvFace, plate.faces[i]).GetIndexString(&plate.part));
    }
}
BENCHMARK(BM_FaceAddressWritten);

void BM_FaceAddressRead(benchmark::State& state) {
    if (!EngineStarted()) {
        state.SkipWithError("no engine");
        return;
    }
    PlatePart plate;
    if (plate.faces.empty()) {
        state.SkipWithError("no plate");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        i = (i + 37) % plate.faces.size();
        const std::string address = "Body#1-Face#" + std::to_string(i + 1);
        benchmark::DoNotOptimize(QzEntityParser::ParseFace(address, &plate.part));
    }
}
BENCHMARK(BM_FaceAddressRead);

// The same work on the shape itself: index its faces, then find the face's place.
void BM_FaceIndexDirect(benchmark::State& state) {
    const TopoDS_Shape& shape = bench::PlateShape(kPlateFaces);
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(shape, TopAbs_FACE, all);
    int i = 0;
    for (auto _ : state) {
        i = (i + 37) % all.Extent();
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        benchmark::DoNotOptimize(faces.FindIndex(all.FindKey(i + 1)));
    }
}
BENCHMARK(BM_FaceIndexDirect);

// range(0) copies of a sub-assembly that shows a part four times, in one assembly.
void BM_WalkUnchangedAssembly(benchmark::State& state) {
    if (!EngineStarted()) {
        state.SkipWithError("no engine");
        return;
    }
    QzPart part;
    auto sub = std::make_unique<QzAssembly>();
    for (int i = 0; i < 4; ++i)
        sub->MakeSubComponent(&part, zRXform());
    auto top = std::make_unique<QzAssembly>();
    for (std::int64_t i = 0; i < state.range(0); ++i)
        top->MakeSubComponent(sub.get(), zRXform());
    for (auto _ : state) {
        if (!top->WalkthroughUpdateSubs()) {
            state.SkipWithError("walk failed");
            break;
        }
    }
    state.counters["nodes"] = static_cast<double>(state.range(0) * 5);
    top.reset();
    sub.reset();
}
BENCHMARK(BM_WalkUnchangedAssembly)->Arg(10)->Arg(100);

}  // namespace
