// Entity creation and registry lookups with many live entities: construct and destroy (which
// registers and unregisters), the validity tests of a live entity (by pointer and recorded id, by
// pointer alone, by the registry slot recorded with them as entity records do), and the lookup
// by id.
#include "kernel/QzModeler.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An engine object holding `count` live entities for the length of one benchmark.
class LiveEntities {
public:
    explicit LiveEntities(std::int64_t count) {
        QzModeler::CreateEngineObject();
        entities_.reserve(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i) {
            entities_.push_back(std::make_unique<QzEntity>());
            ids_.push_back(entities_.back()->UUID());
            slots_.push_back(QzModeler::RegistrySlot(entities_.back().get()));
        }
    }
    ~LiveEntities() {
        entities_.clear();
        QzModeler::DestroyEngineObject();
    }
    const QzEntity* At(std::size_t i) const { return entities_[i % entities_.size()].get(); }
    // Callers keep the id with the pointer, so the lookups below do not touch the entity.
    std::int64_t IdAt(std::size_t i) const { return ids_[i % ids_.size()]; }
    std::uint32_t SlotAt(std::size_t i) const { return slots_[i % slots_.size()]; }

private:
    std::vector<std::unique_ptr<QzEntity>> entities_;
    std::vector<std::int64_t> ids_;
    std::vector<std::uint32_t> slots_;
};

void BM_EntityConstructDestroy(benchmark::State& state) {
    LiveEntities live(state.range(0));
    for (auto _ : state) {
        auto entity = std::make_unique<QzEntity>();
        benchmark::DoNotOptimize(entity.get());
    }
}
BENCHMARK(BM_EntityConstructDestroy)->Arg(1000)->Arg(100000);

void BM_EntityConstructDestroyWithoutEngine(benchmark::State& state) {
    for (auto _ : state) {
        auto entity = std::make_unique<QzEntity>();
        benchmark::DoNotOptimize(entity.get());
    }
}
BENCHMARK(BM_EntityConstructDestroyWithoutEngine);

void BM_ValidEntity(benchmark::State& state) {
    LiveEntities live(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        i += 7919;
        benchmark::DoNotOptimize(QzModeler::ValidEntity(live.At(i), live.IdAt(i)));
    }
}
BENCHMARK(BM_ValidEntity)->Arg(1000)->Arg(100000);

// The pointer-only form, which callers without a recorded id use: one lookup by address.
void BM_ValidEntityByPointer(benchmark::State& state) {
    LiveEntities live(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        i += 7919;
        benchmark::DoNotOptimize(QzModeler::ValidEntity(live.At(i)));
    }
}
BENCHMARK(BM_ValidEntityByPointer)->Arg(1000)->Arg(100000);

// The liveness test alone, by the map of live entities and by the recorded slot.
void BM_IsLiveEntityByMap(benchmark::State& state) {
    LiveEntities live(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        i += 7919;
        benchmark::DoNotOptimize(QzModeler::IsLiveEntity(live.At(i), live.IdAt(i)));
    }
}
BENCHMARK(BM_IsLiveEntityByMap)->Arg(1000)->Arg(100000);

void BM_IsLiveEntityBySlot(benchmark::State& state) {
    LiveEntities live(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        i += 7919;
        benchmark::DoNotOptimize(QzModeler::IsLiveEntity(live.At(i), live.IdAt(i), live.SlotAt(i)));
    }
}
BENCHMARK(BM_IsLiveEntityBySlot)->Arg(1000)->Arg(100000);

void BM_GetQzEntityById(benchmark::State& state) {
    LiveEntities live(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QzModeler::GetQzEntity(live.IdAt(i += 7919)));
    }
}
BENCHMARK(BM_GetQzEntityById)->Arg(1000)->Arg(100000);

void BM_GetQzEntityByText(benchmark::State& state) {
    LiveEntities live(state.range(0));
    const std::string text =
        std::to_string(live.IdAt(static_cast<std::size_t>(state.range(0) / 2)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(QzModeler::GetQzEntity(text.c_str()));
    }
}
BENCHMARK(BM_GetQzEntityByText)->Arg(1000)->Arg(100000);

}  // namespace
