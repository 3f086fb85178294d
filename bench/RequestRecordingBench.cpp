// Cost of recording a request: the recording frame around a request that records a sphere
// record and is then refused (packed, kept pending, discarded) beside the plain frame around
// the same refusal; and the persistent addresses of 12 edges beside resolving the same edge
// addresses alone. Standard output goes to /dev/null while the framed requests run.
#include "BenchEngine.h"

#include "interface/QzDataProcessor.h"
#include "interface/QzRequestRecording.h"

#include "document/QzEntityParser.h"
#include "document/QzPart.h"

#include "QzModel/PK.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

QzRecordedRequest SphereRequest() {
    QzRecordedRequest request;
    request.operation = QzWebAPI_CreateSolidSphere;
    request.featureName = "Sphere";
    request.package = [](QzModelDoc*) {
        QzDataProcessor::CreateSolidSphere_params record;
        record.radius = 2;
        return PackageRecorded(record, 1);
    };
    return request;
}

void BM_RecordedRequestFrame(benchmark::State& state) {
    StartedEngine engine("recording-bench");
    QuietStandardOutput quiet;
    const QzRecordedRequest request = SphereRequest();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunFramedRecorded(
            QzFrameOf("QzWeb_CreateSolidSphere"), 1, QzFrameOptions{}, request, [] {},
            [](QzRequestFrame& frame) { return frame.Document()->PendingFeature == nullptr; }));
    }
}
BENCHMARK(BM_RecordedRequestFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainRequestFrame(benchmark::State& state) {
    StartedEngine engine("recording-bench");
    QuietStandardOutput quiet;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            RunFramed(QzFrameOf("QzWeb_CreateSolidSphere"), 1, QzFrameOptions{},
                      [](QzRequestFrame& frame) { return frame.Document() == nullptr; }));
    }
}
BENCHMARK(BM_PlainRequestFrame)->Unit(benchmark::kMicrosecond);

// A part with one block and the path addresses of its 12 edges.
struct EdgeAddresses {
    EdgeAddresses() {
        PK_BODY_t body = 0;
        PK_BODY_create_solid_block(1, 2, 3, nullptr, &body);
        part->AddBody(body);
        for (int i = 1; i <= 12; ++i) {
            texts.push_back("body#1-edge#" + std::to_string(i));
        }
        for (const std::string& text : texts) {
            ids.push_back(text.c_str());
        }
    }
    std::unique_ptr<QzPart> part = std::make_unique<QzPart>();
    std::vector<std::string> texts;
    std::vector<const char*> ids;
};

void BM_EntityIndexStringsOf12Edges(benchmark::State& state) {
    StartedEngine engine("recording-bench");
    EdgeAddresses edges;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            MakeEntityIndexStrings(edges.part.get(), 12, edges.ids.data(), nullptr, nullptr));
    }
}
BENCHMARK(BM_EntityIndexStringsOf12Edges)->Unit(benchmark::kMicrosecond);

void BM_ResolveThe12EdgeAddressesOnly(benchmark::State& state) {
    StartedEngine engine("recording-bench");
    EdgeAddresses edges;
    for (auto _ : state) {
        for (const std::string& text : edges.texts) {
            benchmark::DoNotOptimize(QzEntityParser::ParseEdge(text, edges.part.get()));
        }
    }
}
BENCHMARK(BM_ResolveThe12EdgeAddressesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
