// Cost of a box request through the library beside the same block made and added directly, and
// the frame's parts on their own: the recording of the request, an empty transaction with its
// partition mark, and the lock with its log lines. Each new box is undone (or deleted) outside
// the timing, so every iteration meets the same document.
#include <Varnholt/QzWeb.h>

#include "BenchEngine.h"

#include "document/QzModelDoc.h"
#include "entity/QzTransactionDoc.h"
#include "interface/QzDataProcessor.h"
#include "interface/QzRequestRecording.h"
#include "kernel/QzInterfaceGuards.h"

#include "QzModel/PK.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace {

constexpr double kOrigin[3] = {0, 0, 0};
constexpr double kAxis[3] = {0, 0, 1};
constexpr double kRef[3] = {1, 0, 0};
constexpr double kSizes[3] = {10, 20, 30};

QzModelDoc* Doc() {
    return QzModeler::ActiveModelDoc(1);
}

void BM_BoxRequest(benchmark::State& state) {
    StartedEngine engine("primitive-bench");
    QuietStandardOutput quiet;
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    for (auto _ : state) {
        benchmark::DoNotOptimize(QzWeb_CreateSolidBox(1, nullptr, kOrigin, kAxis, kRef, kSizes));
        state.PauseTiming();
        Doc()->Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BoxRequest)->Unit(benchmark::kMicrosecond);

// The kernel block and the document's AddBody, in the document's partition, without the frame.
void BM_BoxDirectly(benchmark::State& state) {
    StartedEngine engine("primitive-bench");
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    const PartitionSwitch current = Doc()->Partition().MakeCurrent();
    PK_AXIS2_sf_t basis{};
    basis.axis = PK_VECTOR_t{{0, 0, 1}};
    basis.ref_direction = PK_VECTOR_t{{1, 0, 0}};
    for (auto _ : state) {
        PK_BODY_t body = 0;
        PK_BODY_create_solid_block(0.01, 0.02, 0.03, &basis, &body);
        Doc()->AddBody(body);
        state.PauseTiming();
        Doc()->DeleteBody(body);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BoxDirectly)->Unit(benchmark::kMicrosecond);

// The recording of the box request: its record packed into a new pending feature.
void BM_FrameRecording(benchmark::State& state) {
    StartedEngine engine("primitive-bench");
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    QzDataProcessor::CreateSolidBox_params record;
    record.sizes[0] = 10;
    const QzRecordedRequest request{QzWebAPI_CreateSolidBox, "Box", [&](QzModelDoc*) {
                                        return PackageRecorded(record, 1);
                                    }};
    for (auto _ : state) {
        benchmark::DoNotOptimize(RecordRequest(Doc(), request));
    }
    delete Doc()->PendingFeature;
    Doc()->PendingFeature = nullptr;
}
BENCHMARK(BM_FrameRecording)->Unit(benchmark::kMicrosecond);

// An empty transaction: its partition mark, kept on the undo list like a request's.
void BM_FrameTransactionMark(benchmark::State& state) {
    StartedEngine engine("primitive-bench");
    const std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    const PartitionSwitch current = Doc()->Partition().MakeCurrent();
    for (auto _ : state) {
        QzAutoBeginEndTransaction transaction(Doc(), "Create Box");
        transaction.succeeded = true;
    }
}
BENCHMARK(BM_FrameTransactionMark)->Unit(benchmark::kMicrosecond);

// The lock with its empty, name, start and end lines.
void BM_FrameLockAndLog(benchmark::State& state) {
    StartedEngine engine("primitive-bench");
    for (auto _ : state) {
        const LockAndLogFunction guard("QzWeb_CreateSolidBox", &ApiMutex, true);
    }
}
BENCHMARK(BM_FrameLockAndLog)->Unit(benchmark::kMicrosecond);

}  // namespace
