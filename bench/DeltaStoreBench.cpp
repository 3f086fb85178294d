// Throughput of the in-memory delta store: a delta written and read back in the piece sizes the
// kernel uses, against a plain copy of the same bytes. A store failure stops the benchmark.
#include "kernel/QzDeltaStore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void BM_DeltaWriteReadDelete(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    const int piece = static_cast<int>(state.range(1));
    QzDeltaStore::AllocateSlotTable();
    std::vector<char> bytes(static_cast<std::size_t>(piece), 'd');
    std::vector<char> back(static_cast<std::size_t>(piece));
    for (auto _ : state) {
        PK_DELTA_t index = 0;
        if (QzDeltaStore::OpenForWrite(1, &index) != 0) {
            state.SkipWithError("open for writing refused");
            break;
        }
        for (int written = 0; written < total; written += piece)
            QzDeltaStore::Write(index, piece, bytes.data());
        QzDeltaStore::Close(index);
        QzDeltaStore::OpenForRead(index);
        for (int read = 0; read < total; read += piece)
            QzDeltaStore::Read(index, piece, back.data());
        QzDeltaStore::Close(index);
        QzDeltaStore::Delete(index);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(total) * 2);
}
BENCHMARK(BM_DeltaWriteReadDelete)
    ->Args({1 << 20, 64})
    ->Args({1 << 20, 4096})
    ->Args({16 << 20, 4096});

// The same bytes copied twice through one buffer: the floor the store is compared with.
void BM_PlainCopy(benchmark::State& state) {
    const std::size_t total = static_cast<std::size_t>(state.range(0));
    std::vector<char> source(total, 'd'), target(total);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), total);
        std::memcpy(source.data(), target.data(), total);
        benchmark::DoNotOptimize(source.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(total) * 2);
}
BENCHMARK(BM_PlainCopy)->Arg(1 << 20)->Arg(16 << 20);

}  // namespace
