// Body meshes of a 500-face plate: faceting into the facet store through cvTessellation (the
// layer's faceting, its tables and the store) against BRepMesh_IncrementalMesh with the same
// tolerances and a direct read of the triangulations; then the part's body pass and the body
// pass with the writing of the view files. A failed step ends its benchmark with an error.
#include "QzModel/PK.h"
#include "document/QzModelDoc.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "QzModel/QzModelLibrary.h"
#include "viewdata/QzTessellation.h"
#include "viewdata/QzWeb3DBuilder.h"

#include <benchmark/benchmark.h>

#include "BenchMeshDirect.h"
#include "BenchPlates.h"

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kFaces = 500;

// The engine for user 1 with its configuration and log in a folder of the program's own, and
// the plate in its part; made once and removed at exit.
class PlatePart {
public:
    PlatePart()
        : folder_(std::filesystem::temp_directory_path() /
                  ("varnholt-tess-bench-" + std::to_string(static_cast<long>(::getpid())))) {
        std::filesystem::create_directories(folder_ / "views");
        QzEngineConfig::SetConfigFolderForTesting(folder_.string());
        OpenLogger((folder_ / "tess-bench").c_str());
        QzModeler::StartEngine(1, true);
        if (QzModelDoc* part = QzModeler::ActiveModelDoc(1)) {
            const PK_BODY_t plate = bench::MakePlate(kFaces);
            if (plate != 0 && part->AddBody(plate)) {
                bodies_ = part->AliveBodies();
            }
        }
    }
    ~PlatePart() {
        QzModeler::StopEngine(0);
        const std::string journal = QzModeler::KernelJournalPath();
        CloseQzModelLog();
        std::error_code ignored;
        std::filesystem::remove(journal, ignored);
        std::filesystem::remove_all(folder_, ignored);
        QzEngineConfig::SetConfigFolderForTesting("");
    }
    PlatePart(const PlatePart&) = delete;
    PlatePart& operator=(const PlatePart&) = delete;

    const std::vector<cvBody>& Bodies() const { return bodies_; }
    std::string Views() const { return (folder_ / "views").string(); }

private:
    std::filesystem::path folder_;
    std::vector<cvBody> bodies_;
};

PlatePart& Part() {
    static PlatePart part;
    return part;
}

// The body pass as a part node calls it, on a builder that writes nothing.
struct BodyPass : QzWeb3DBuilder {
    BodyPass() : QzWeb3DBuilder("") {}
    bool Run(const std::vector<cvBody>& bodies) {
        return ProcessPartBodies(nullptr, Root(), bodies, PeekPaletteMaterial(), Named().line, 1.0,
                                 true);
    }
};

void BM_TessellatePlateIntoStore(benchmark::State& state) {
    if (Part().Bodies().size() != 1) {
        state.SkipWithError("the plate was not made");
        return;
    }
    for (auto _ : state) {
        cvTessellation tessellation(Part().Bodies()[0]);
        tessellation.SetDetailLevel(QzTessellationDetailLevel_Normal);
        if (!tessellation.Tessellate()) {
            state.SkipWithError("the faceting failed");
        }
        benchmark::DoNotOptimize(tessellation.FacetCount());
    }
}
BENCHMARK(BM_TessellatePlateIntoStore)->Unit(benchmark::kMillisecond);

void BM_TessellatePlateDirect(benchmark::State& state) {
    bench::MeshPlateDirect(state, kFaces);
}
BENCHMARK(BM_TessellatePlateDirect)->Unit(benchmark::kMillisecond);

void BM_PlateBodyPass(benchmark::State& state) {
    if (Part().Bodies().size() != 1) {
        state.SkipWithError("the plate was not made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto pass = std::make_unique<BodyPass>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(pass->Run(Part().Bodies()));
        state.PauseTiming();
        pass.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlateBodyPass)->Unit(benchmark::kMillisecond);

void BM_PlateBodiesWritten(benchmark::State& state) {
    if (Part().Bodies().size() != 1) {
        state.SkipWithError("the plate was not made");
        return;
    }
    for (auto _ : state) {
        QzWeb3DBuilder builder(Part().Views().c_str());
        if (!builder.CreateDisplayData(Part().Bodies(), nullptr, 1.0)) {
            state.SkipWithError("the view files were not written");
        }
    }
}
BENCHMARK(BM_PlateBodiesWritten)->Unit(benchmark::kMillisecond);

}  // namespace
