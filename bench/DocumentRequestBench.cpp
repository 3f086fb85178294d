// Save and open of a ".qzdoc" part holding a 500-face plate through QzWeb_SaveFile and
// QzWeb_OpenFile, beside SaveDocument and OpenDocument called directly on the same engine.
// A failed save or open ends its benchmark with an error.
#include <Varnholt/QzWeb.h>

#include "document/QzModelDoc.h"
#include "document/QzModelDocOptions.h"
#include "entity/QzPartition.h"
#include "kernel/QzModeler.h"

#include "QzModel/PK.h"

#include "BenchEngine.h"
#include "BenchPlates.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kPlateFaces = 500;

std::string PartPath() {
    return (Folder().path / "plate.qzdoc").string();
}

// User 1's active part gets the plate; false when it cannot.
bool PlateInActivePart() {
    QzModelDoc* part = QzModeler::ActiveModelDoc(1);
    if (part == nullptr) {
        return false;
    }
    PartitionSwitch restore = part->Partition().MakeCurrent();
    return part->AddBody(bench::MakePlate(kPlateFaces));
}

bool SaveDirectly(const std::string& path) {
    QzModelDoc* part = QzModeler::ActiveModelDoc(1);
    PartitionSwitch restore = part->Partition().MakeCurrent();
    std::string error;
    return part->SaveDocument(path, QzModelDocSaveModel_EmbedAll, error);
}

// range(0) 1: through QzWeb_SaveFile; 0: SaveDocument directly.
void BM_SavePart(benchmark::State& state) {
    StartedEngine engine("document-request-bench");
    const bool request = state.range(0) != 0;
    const std::string path = PartPath();
    if (!PlateInActivePart()) {
        state.SkipWithError("no part");
        return;
    }
    QuietStandardOutput quiet;
    for (auto _ : state) {
        const bool saved = request ? QzWeb_SaveFile(1, nullptr, path.c_str()) : SaveDirectly(path);
        if (!saved) {
            state.SkipWithError("save failed");
            break;
        }
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_SavePart)->Arg(1)->Arg(0)->ArgName("request")->Unit(benchmark::kMillisecond);

// range(0) 1: through QzWeb_OpenFile, which also finds no open document of that name, makes
// the new one active and skips the view files (no directory); 0: OpenDocument directly. Each
// opened document is deleted outside the timing, so that every open reads the file.
void BM_OpenPart(benchmark::State& state) {
    StartedEngine engine("document-request-bench");
    const bool request = state.range(0) != 0;
    const std::string path = PartPath();
    if (!PlateInActivePart() || !SaveDirectly(path)) {
        state.SkipWithError("no saved part");
        return;
    }
    // The saved part carries the file name as its identifier: it goes, so the open reads.
    delete QzModeler::ActiveModelDoc(1);
    QuietStandardOutput quiet;
    for (auto _ : state) {
        QzModelDoc* opened = nullptr;
        if (request) {
            if (QzWeb_OpenFile(1, nullptr, path.c_str(), nullptr, nullptr) == 1) {
                opened = QzModeler::ActiveModelDoc(1);
            }
        } else {
            std::string error;
            opened = QzModelDoc::OpenDocument(path, error);
        }
        if (opened == nullptr || opened->AliveBodies().size() != 1) {
            state.SkipWithError("open failed");
            break;
        }
        state.PauseTiming();
        delete opened;
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_OpenPart)->Arg(1)->Arg(0)->ArgName("request")->Unit(benchmark::kMillisecond);

}  // namespace
