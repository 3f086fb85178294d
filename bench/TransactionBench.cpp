// Cost of the transaction layer: a transaction of 100 property changes from begin to end, and
// one undo plus redo of a transaction that made a block in the document's kernel partition.
#include "entity/QzProperty.h"
#include "entity/QzTransactionDoc.h"
#include "entity/QzTransactionalEntity.h"
#include "kernel/QzDeltaStore.h"
#include "kernel/QzModeler.h"
#include "kernel/QzPartition.h"
#include "QzModel/PK.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class Counter : public QzTransactionalEntity {
public:
    QzSimpleProperty<int> count{this, 0};
};

class BenchDocument : public QzTransactionDoc {
public:
    ~BenchDocument() override {
        for (auto& entity : entities) {
            entity.reset();
        }
    }
    std::vector<std::unique_ptr<Counter>> entities;
};

// A kernel session with an engine object for the length of one benchmark; with deltaStore the
// marks' deltas go through the program's delta store, as under the Parasolid configuration.
class Session {
public:
    explicit Session(bool deltaStore = false) {
        if (deltaStore) {
            QzDeltaStore::AllocateSlotTable();
            PK_DELTA_register_callbacks(QzDeltaStore::MakeDeltaFrustrum());
        }
        PK_SESSION_start_o_t options;
        PK_SESSION_start(&options);
        PK_SESSION_set_roll_forward(PK_LOGICAL_true);
        QzModeler::CreateEngineObject();
        QzEnginePartitions::SwitchToDummyPartition();
    }
    ~Session() {
        QzModeler::DestroyEngineObject();
        PK_SESSION_stop();
        PK_DELTA_register_callbacks(PK_DELTA_frustrum_t{});
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// Argument: the number of entities, each changed once per transaction.
void BM_TransactionOfPropertyChanges(benchmark::State& state) {
    Session session;
    {
        BenchDocument doc;
        doc.BeginTransaction("Make");
        for (int i = 0; i < state.range(0); ++i) {
            doc.entities.push_back(std::make_unique<Counter>());
            doc.LogInsert(doc.entities.back().get());
        }
        doc.EndTransaction();
        int value = 0;
        for (auto _ : state) {
            doc.BeginTransaction("Edit");
            ++value;
            for (auto& entity : doc.entities) {
                entity->count.SetValue(value);
            }
            doc.EndTransaction();
        }
        benchmark::DoNotOptimize(doc.RecentTransaction());
    }
}
BENCHMARK(BM_TransactionOfPropertyChanges)->Arg(100)->Arg(1000);

// Argument 1: the program's delta store holds the marks' deltas.
void BM_UndoRedoOfABlock(benchmark::State& state) {
    Session session(state.range(0) != 0);
    {
        BenchDocument doc;
        {
            QzAutoBeginEndTransaction guard(&doc, "Make Block");
            PartitionSwitch restore = doc.Partition().MakeCurrent();
            PK_AXIS2_sf_t basis;
            basis.location = {{0, 0, 0}};
            basis.axis = {{0, 0, 1}};
            basis.ref_direction = {{1, 0, 0}};
            PK_BODY_t body = 0;
            guard.succeeded =
                PK_BODY_create_solid_block(10, 20, 30, &basis, &body) == PK_ERROR_no_errors;
        }
        for (auto _ : state) {
            if (!doc.Undo() || !doc.Redo()) {
                state.SkipWithError("undo or redo failed");
                break;
            }
        }
    }
}
BENCHMARK(BM_UndoRedoOfABlock)->Arg(0)->Arg(1);

}  // namespace
