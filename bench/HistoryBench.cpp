// Document transactions as a long session grows: one more transaction (a block) and the undo of
// it after N earlier ones, with the engine's delta store and the undo list's cap of 100, so each
// new transaction also deletes the oldest mark. One engine session serves the whole program and
// its history grows to each N in turn. A failed transaction stops the benchmark.
#include "entity/QzTransactionDoc.h"
#include "kernel/QzDeltaStore.h"
#include "kernel/QzModeler.h"
#include "kernel/QzPartition.h"
#include "QzModel/PK.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

class History {
public:
    History() {
        QzDeltaStore::AllocateSlotTable();
        PK_DELTA_register_callbacks(QzDeltaStore::MakeDeltaFrustrum());
        PK_SESSION_start_o_t options;
        PK_SESSION_start(&options);
        PK_SESSION_set_roll_forward(PK_LOGICAL_true);
        QzModeler::CreateEngineObject();
        QzEnginePartitions::SwitchToDummyPartition();
        document_ = std::make_unique<QzTransactionDoc>();
    }
    ~History() {
        document_.reset();
        QzModeler::DestroyEngineObject();
        PK_SESSION_stop();
        PK_DELTA_register_callbacks(PK_DELTA_frustrum_t{});
    }
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    QzTransactionDoc& Document() { return *document_; }

    // One transaction that makes a block beside the others; its body, 0 when it failed.
    PK_BODY_t MakeBlock() {
        QzAutoBeginEndTransaction guard(document_.get(), "Make Block");
        PartitionSwitch restore = document_->Partition().MakeCurrent();
        PK_AXIS2_sf_t basis{{{2.0 * blocks_, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}};
        PK_BODY_t body = 0;
        guard.succeeded = PK_BODY_create_solid_block(1, 1, 1, &basis, &body) == PK_ERROR_no_errors;
        if (!guard.succeeded)
            return 0;
        ++blocks_;
        return body;
    }
    // One transaction that deletes a block made by MakeBlock.
    bool DeleteBlock(PK_BODY_t body) {
        QzAutoBeginEndTransaction guard(document_.get(), "Delete Block");
        PartitionSwitch restore = document_->Partition().MakeCurrent();
        guard.succeeded = PK_ENTITY_delete(1, &body) == PK_ERROR_no_errors;
        if (guard.succeeded)
            --blocks_;
        return guard.succeeded;
    }
    // Makes blocks in transactions until `count` transactions were made.
    bool GrowTo(long count) {
        while (transactions_ < count) {
            if (MakeBlock() == 0)
                return false;
            ++transactions_;
        }
        return true;
    }

private:
    std::unique_ptr<QzTransactionDoc> document_;
    long transactions_ = 0;
    int blocks_ = 0;
};

History& TheHistory() {
    static History history;
    return history;
}

// Each iteration makes a block in a transaction (timed) and deletes it in another (untimed), so
// the model keeps its size while the history moves on.
void TransactionAfterTransactions(benchmark::State& state, long earlier) {
    History& history = TheHistory();
    if (!history.GrowTo(earlier)) {
        state.SkipWithError("the history was not made");
        return;
    }
    for (auto _ : state) {
        PK_BODY_t block = history.MakeBlock();
        state.PauseTiming();
        if (block == 0 || !history.DeleteBlock(block))
            state.SkipWithError("a transaction failed");
        state.ResumeTiming();
    }
}
// The undo of a new block's transaction after N earlier ones (the block transaction untimed;
// the next one clears the redo list).
void UndoAfterTransactions(benchmark::State& state, long earlier) {
    History& history = TheHistory();
    if (!history.GrowTo(earlier)) {
        state.SkipWithError("the history was not made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        PK_BODY_t block = history.MakeBlock();
        state.ResumeTiming();
        if (block == 0 || !history.Document().Undo())
            state.SkipWithError("the undo failed");
    }
}
// Both cases at each length before the history grows to the next, in ascending order.
const bool g_registered = [] {
    for (long earlier : {10, 100, 1000, 3000}) {
        const std::string suffix = "/earlier:" + std::to_string(earlier);
        benchmark::RegisterBenchmark(("BM_TransactionAfterTransactions" + suffix).c_str(),
                                     TransactionAfterTransactions, earlier)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_UndoAfterTransactions" + suffix).c_str(),
                                     UndoAfterTransactions, earlier)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
