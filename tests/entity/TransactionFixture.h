// Shared pieces of the transaction tests: the shared kernel session with an engine object, a
// document that owns its entities as the real documents do, and a small transactional entity.
#pragma once

#include "entity/QzProperty.h"
#include "entity/QzTransaction.h"
#include "entity/QzTransactionDoc.h"
#include "entity/QzTransactionalEntity.h"
#include "kernel/QzModeler.h"
#include "kernel/QzPartition.h"
#include "QzModel/PK.h"
#include "support/KernelSession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vt {

// A transactional entity with an int and a double property.
class CounterEntity : public QzTransactionalEntity {
public:
    explicit CounterEntity(int start = 0) : count(this, start), weight(this, 0.0) {}
    // The copy's properties are its own, made with the copied values.
    CounterEntity(const CounterEntity& other)
        : QzTransactionalEntity(other),
          count(this, other.count.Value()),
          weight(this, other.weight.Value()) {}
    QzSimpleProperty<int> count;
    QzSimpleProperty<double> weight;
};

// A document that owns what it makes, as the model documents do: whatever is still alive when
// it goes (undone or not) is destroyed with it.
class TestDocument : public QzTransactionDoc {
public:
    using QzTransactionDoc::_BeginTransaction;
    using QzTransactionDoc::_ClearRedos;
    using QzTransactionDoc::_ClearUndos;
    using QzTransactionDoc::_EndTransaction;

    ~TestDocument() override {
        for (auto& [entity, id] : made_) {
            if (QzModeler::IsLiveEntity(entity, id)) {
                delete entity;
            }
        }
    }

    // Makes an entity and logs its insertion in the open transaction.
    CounterEntity* Make(int start = 0) { return Adopt(new CounterEntity(start)); }

    // Takes a new entity into the document's keeping and logs its insertion.
    template <class Entity>
    Entity* Adopt(Entity* entity) {
        made_.emplace_back(entity, entity->UUID());
        LogInsert(entity);
        return entity;
    }

    // One closed transaction that makes an entity.
    CounterEntity* MakeInTransaction(const char* name, int start = 0, bool transparent = false) {
        BeginTransaction(name, transparent);
        CounterEntity* entity = Make(start);
        EndTransaction();
        return entity;
    }

    // One closed transaction that sets the count.
    void SetInTransaction(CounterEntity* entity, int value, const char* name = "Set",
                          bool transparent = false) {
        BeginTransaction(name, transparent);
        entity->count.SetValue(value);
        EndTransaction();
    }

private:
    std::vector<std::pair<QzEntity*, std::int64_t>> made_;
};

// Keeps an entity's id so that its life can be asked after it may have been destroyed.
struct Tracked {
    explicit Tracked(const QzEntity* e) : entity(e), id(e->UUID()) {}
    bool Live() const { return QzModeler::IsLiveEntity(entity, id); }
    bool Valid(bool acceptUndone = false) const {
        return QzModeler::ValidEntity(entity, id, acceptUndone);
    }
    const QzEntity* entity;
    std::int64_t id;
};

// The shared kernel session with an engine object and its dummy partition current, as the
// engine start leaves it. Documents made by a test must be gone before TearDown.
class TransactionSessionTest : public KernelSessionTest {
protected:
    KernelSessionOptions Options() const override {
        KernelSessionOptions options;
        options.deltas = Deltas::Layer;
        options.engineObject = true;
        return options;
    }
    void SetUp() override {
        KernelSessionTest::SetUp();
        if (!HasFatalFailure()) {
            ASSERT_TRUE(QzEnginePartitions::SwitchToDummyPartition());
        }
    }
    void TearDown() override {
        document.reset();
        KernelSessionTest::TearDown();
    }

    TestDocument& Doc() {
        if (!document) {
            document = std::make_unique<TestDocument>();
        }
        return *document;
    }

    std::unique_ptr<TestDocument> document;
};

}  // namespace vt
