// Save and open of a ".qzdoc" file holding a 500-face plate, through the container and through
// the document operations a request calls, beside the same shape written and read by BinTools
// to and from a file and the layer's own part-file transmit and receive.
// The compound-file open alone, with its directory check, is timed on the same saved file.
// A failed save or open ends its benchmark with an error.
#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/QzKernelFileCallbacks.h"
#include "kernel/QzModeler.h"

#include "QzModel/PK.h"
#include "win32/StructuredStorage.h"

#include <BinTools.hxx>
#include <benchmark/benchmark.h>

#include "BenchPlates.h"
#include "../fuzz/FuzzEngineSession.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kPlateFaces = 500;

// The kernel session with its file callbacks and an engine object, started once for the program.
bool EngineStarted() {
    static const bool started = StartEngineSession();
    return started;
}

std::string Scratch(const char* ending) {
    return "/tmp/varnholt-bench-document-" + std::to_string(::getpid()) + ending;
}

bool Save(QzModelDoc& document, const std::string& path, bool throughRequest) {
    std::string error;
    if (throughRequest)
        return document.SaveDocument(path, QzModelDocSaveModel_EmbedUnsaved, error);
    QzModelDocSaveOptions options;
    return document.DoSaveDocument(path, options, error);
}

QzModelDoc* Open(const std::string& path, bool throughRequest) {
    std::string error;
    if (throughRequest)
        return QzModelDoc::OpenDocument(path, error);
    QzModelDocReadOptions options;
    return QzModelDoc::DoOpenDocument(path, options, error);
}

// range(0) 1: save; 0: open of the saved file. range(1) 1: through SaveDocument and
// OpenDocument; 0: the container's DoSaveDocument and DoOpenDocument.
void BM_DocumentFile(benchmark::State& state) {
    if (!EngineStarted()) {
        state.SkipWithError("no engine");
        return;
    }
    const bool save = state.range(0) != 0;
    const bool throughRequest = state.range(1) != 0;
    const std::string path = Scratch(".qzdoc");
    QzPart part;
    part.AddBody(bench::MakePlate(kPlateFaces));
    if (!Save(part, path, throughRequest)) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        if (save) {
            if (!Save(part, path, throughRequest)) {
                state.SkipWithError("save failed");
                break;
            }
            continue;
        }
        std::unique_ptr<QzModelDoc> back(Open(path, throughRequest));
        if (back == nullptr || back->AliveBodies().size() != 1) {
            state.SkipWithError("open failed");
            break;
        }
        state.PauseTiming();
        back.reset();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_DocumentFile)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"save", "request"})
    ->Unit(benchmark::kMillisecond);

// The saved file's root storage opened and released: the header and directory checks, then
// libgsf's own reading of the allocation tables and directory.
void BM_CompoundFileOpen(benchmark::State& state) {
    if (!EngineStarted()) {
        state.SkipWithError("no engine");
        return;
    }
    const std::string path = Scratch(".qzdoc");
    QzPart part;
    part.AddBody(bench::MakePlate(kPlateFaces));
    if (!Save(part, path, false)) {
        state.SkipWithError("save failed");
        return;
    }
    const std::u16string name(path.begin(), path.end());
    for (auto _ : state) {
        IStorage* root = nullptr;
        if (StgOpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                           &root) != S_OK) {
            state.SkipWithError("open failed");
            break;
        }
        root->Release();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_CompoundFileOpen)->Unit(benchmark::kMicrosecond);

// range(0) 1: write; 0: read.
void BM_BinToolsFile(benchmark::State& state) {
    const bool write = state.range(0) != 0;
    const TopoDS_Shape& shape = bench::PlateShape(kPlateFaces);
    const std::string path = Scratch(".bin");
    BinTools::Write(shape, path.c_str());
    for (auto _ : state) {
        if (write) {
            if (!BinTools::Write(shape, path.c_str())) {
                state.SkipWithError("write failed");
                break;
            }
            continue;
        }
        TopoDS_Shape back;
        if (!BinTools::Read(back, path.c_str())) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(back);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_BinToolsFile)->Arg(1)->Arg(0)->ArgName("write")->Unit(benchmark::kMillisecond);

// The layer's binary part file: range(0) 1: transmit; 0: receive.
void BM_PartFile(benchmark::State& state) {
    if (!EngineStarted()) {
        state.SkipWithError("no engine");
        return;
    }
    const bool transmit = state.range(0) != 0;
    const std::string key = Scratch("-part");
    PK_BODY_t plate = bench::MakePlate(kPlateFaces);
    PK_PART_transmit_o_t out;
    out.transmit_format = PK_transmit_format_binary_c;
    PK_PART_receive_o_t in;
    in.transmit_format = PK_transmit_format_binary_c;
    PK_PART_transmit(1, &plate, key.c_str(), &out);
    const std::string file = key + ".x_b";
    for (auto _ : state) {
        if (transmit) {
            if (PK_PART_transmit(1, &plate, key.c_str(), &out) != PK_ERROR_no_errors) {
                state.SkipWithError("transmit failed");
                break;
            }
            continue;
        }
        int n = 0;
        PK_PART_t* parts = nullptr;
        if (PK_PART_receive(file.c_str(), &in, &n, &parts) != PK_ERROR_no_errors || n != 1) {
            state.SkipWithError("receive failed");
            break;
        }
        state.PauseTiming();
        PK_ENTITY_delete(n, parts);
        PK_MEMORY_free(parts);
        state.ResumeTiming();
    }
    PK_ENTITY_delete(1, &plate);
    std::remove(file.c_str());
}
BENCHMARK(BM_PartFile)->Arg(1)->Arg(0)->ArgName("transmit")->Unit(benchmark::kMillisecond);

}  // namespace
