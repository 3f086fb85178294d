// Receive of a 400-face part in both forms: the whole PK_PART_receive (with the shape-data scan
// and the received-shape check), and the scan and the check alone on the same shape, so that
// the receive without them is the difference and the ratio of the two is their cost.
#include "QzModel/PK.h"

#include "RecordCodec.h"
#include "ShapeDataScan.h"
#include "ShapeValidity.h"

#include <BRepCheck_Analyzer.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <benchmark/benchmark.h>

#include "BenchPlates.h"
#include "BenchSession.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kFaces = 400;

int FormOf(const benchmark::State& state) {
    return state.range(0) != 0 ? PK_transmit_format_text_c : PK_transmit_format_binary_c;
}

void BM_PartReceive(benchmark::State& state) {
    BenchSession session;
    PK_BODY_t body = bench::MakePlate(kFaces);
    const bool text = FormOf(state) == PK_transmit_format_text_c;
    const std::string key = "/tmp/varnholt-bench-receive-" + std::to_string(::getpid());
    PK_PART_transmit_o_t transmit;
    transmit.transmit_format = FormOf(state);
    if (PK_PART_transmit(1, &body, key.c_str(), &transmit) != PK_ERROR_no_errors)
        state.SkipWithError("transmit failed");
    const std::string file = key + (text ? ".x_t" : ".x_b");
    PK_PART_receive_o_t options;
    options.transmit_format = FormOf(state);
    for (auto _ : state) {
        int n = 0;
        PK_PART_t* parts = nullptr;
        if (PK_PART_receive(file.c_str(), &options, &n, &parts) != PK_ERROR_no_errors || n != 1) {
            state.SkipWithError("receive failed");
            break;
        }
        state.PauseTiming();
        PK_ENTITY_delete(n, parts);
        PK_MEMORY_free(parts);
        state.ResumeTiming();
    }
    std::remove(file.c_str());
}
BENCHMARK(BM_PartReceive)->Arg(0)->Arg(1)->ArgName("text")->Unit(benchmark::kMillisecond);

// What the receive adds for hostile files: the scan of the shape data and the received-shape
// check (IsValidShape with a transmit and receive in memory).
void BM_ScanAndCheckAlone(benchmark::State& state) {
    const TopoDS_Shape& plate = bench::PlateShape(kFaces);
    const bool text = FormOf(state) == PK_transmit_format_text_c;
    const std::string bytes = qzmodel::ShapeData(plate, text);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(plate, TopAbs_FACE, faces);
    if (faces.Extent() != kFaces)
        state.SkipWithError("the plate has not 400 faces");
    for (auto _ : state) {
        qzmodel::ScanShapeData(bytes, text);
        qzmodel::CheckReceivedShape(plate, text);
    }
}
BENCHMARK(BM_ScanAndCheckAlone)->Arg(0)->Arg(1)->ArgName("text")->Unit(benchmark::kMillisecond);

// The validity check alone against the analyzer whose verdict it gives, on plates of 100, 400
// and 1600 faces. The analyzer is left out at 1600 faces: it takes 33-41 s there, which no
// smoke run can afford (its hole pairs grow with the square of their number).
void BM_AnalyzerCheck(benchmark::State& state) {
    const TopoDS_Shape& plate = bench::PlateShape(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BRepCheck_Analyzer(plate).IsValid());
}
BENCHMARK(BM_AnalyzerCheck)
    ->Arg(100)
    ->Arg(400)
    ->ArgName("faces")
    ->Unit(benchmark::kMillisecond);

void BM_IsValidShape(benchmark::State& state) {
    const TopoDS_Shape& plate = bench::PlateShape(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(qzmodel::IsValidShape(plate));
}
BENCHMARK(BM_IsValidShape)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1600)
    ->ArgName("faces")
    ->Unit(benchmark::kMillisecond);

}  // namespace
