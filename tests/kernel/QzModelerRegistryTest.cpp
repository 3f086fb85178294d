// The engine's registry of live entities and the id counter: life of registrations, stale
// pointers, lookups by id and by text, and entities that outlive or predate an engine object.
#include "support/EngineObjectFixture.h"
#include "kernel/QzModeler.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <new>
#include <string>
#include <vector>

namespace {

using vt::EngineObjectTest;
using QzModelerRegistryTest = EngineObjectTest;

TEST(QzModelerEngineObjectTest, EntityMadeBeforeTheEngineNeverBecomesLive) {
    ASSERT_EQ(QzModeler::DefaultModeler(), nullptr);
    QzEntity early;
    EXPECT_GT(early.UUID(), 0);  // it still draws an id

    ASSERT_TRUE(QzModeler::CreateEngineObject());
    EXPECT_NE(QzModeler::DefaultModeler(), nullptr);
    EXPECT_FALSE(QzModeler::CreateEngineObject());
    EXPECT_FALSE(QzModeler::ValidEntity(&early, early.UUID()));
    QzModeler::InsertEntity(&early);  // a late insertion is refused as well
    EXPECT_FALSE(QzModeler::ValidEntity(&early, early.UUID()));
    EXPECT_EQ(QzModeler::GetQzEntity(early.UUID()), nullptr);

    {
        QzEntity late;
        EXPECT_TRUE(QzModeler::ValidEntity(&late, late.UUID()));
        EXPECT_EQ(QzModeler::GetQzEntity(late.UUID()), &late);
    }
    EXPECT_EQ(QzModeler::NumberOfLiveEntities(), 0u);
    EXPECT_TRUE(QzModeler::DestroyEngineObject());
    EXPECT_FALSE(QzModeler::DestroyEngineObject());
}

TEST(QzModelerEngineObjectTest, IdsAreNeverReusedAcrossEngineObjectsAndEntitiesOutliveThem) {
    ASSERT_TRUE(QzModeler::CreateEngineObject());
    auto survivor = std::make_unique<QzEntity>();
    const std::int64_t survivorId = survivor->UUID();
    ASSERT_TRUE(QzModeler::DestroyEngineObject());
    EXPECT_FALSE(QzModeler::ValidEntity(survivor.get(), survivorId));

    ASSERT_TRUE(QzModeler::CreateEngineObject());
    EXPECT_FALSE(QzModeler::ValidEntity(survivor.get(), survivorId));  // not live in the new engine
    QzEntity next;
    EXPECT_EQ(next.UUID(), survivorId + 1);
    survivor.reset();  // destroying it under the new engine touches nothing
    EXPECT_TRUE(QzModeler::ValidEntity(&next, next.UUID()));
    EXPECT_EQ(QzModeler::NumberOfLiveEntities(), 1u);
    QzModeler::DestroyEngineObject();
}

TEST_F(QzModelerRegistryTest, EntityIsLiveExactlyForItsLifetime) {
    auto entity = std::make_unique<QzEntity>();
    const QzEntity* pointer = entity.get();
    const std::int64_t id = entity->UUID();
    EXPECT_TRUE(QzModeler::IsLiveEntity(pointer, id));
    EXPECT_TRUE(QzModeler::ValidEntity(pointer, id, true));
    EXPECT_FALSE(QzModeler::ValidEntity(pointer, id + 1));  // the wrong id names nothing here
    entity.reset();
    EXPECT_FALSE(QzModeler::ValidEntity(pointer, id));
    EXPECT_EQ(QzModeler::GetQzEntity(id), nullptr);
    EXPECT_FALSE(QzModeler::ValidEntity(nullptr));
}

TEST_F(QzModelerRegistryTest, StalePointerIsNotValidWhenANewEntityTakesItsAddress) {
    alignas(QzEntity) unsigned char storage[sizeof(QzEntity)];
    QzEntity* first = new (storage) QzEntity;
    const std::int64_t firstId = first->UUID();
    first->~QzEntity();
    QzEntity* second = new (storage) QzEntity;
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));

    EXPECT_FALSE(QzModeler::ValidEntity(first, firstId));
    EXPECT_TRUE(QzModeler::ValidEntity(second, second->UUID()));
    EXPECT_EQ(QzModeler::GetQzEntity(firstId), nullptr);
    EXPECT_EQ(QzModeler::GetQzEntity(second->UUID()), second);
    second->~QzEntity();
    EXPECT_EQ(QzModeler::NumberOfLiveEntities(), 0u);
}

TEST_F(QzModelerRegistryTest, RemoveEntityEndsLivenessAndReinsertionRestoresIt) {
    QzEntity entity;
    EXPECT_TRUE(QzModeler::InsertEntity(&entity));  // a second insertion changes nothing
    EXPECT_EQ(QzModeler::NumberOfLiveEntities(), 1u);
    EXPECT_TRUE(QzModeler::RemoveEntity(&entity));
    EXPECT_FALSE(QzModeler::ValidEntity(&entity, entity.UUID()));
    EXPECT_TRUE(QzModeler::InsertEntity(&entity));
    EXPECT_TRUE(QzModeler::ValidEntity(&entity, entity.UUID()));
}

// A slot recorded with an entity answers as the map does: a new entity in a freed slot, an
// entity entered again elsewhere and a new engine object with its own slots.
TEST_F(QzModelerRegistryTest, LivenessAskedOfARecordedSlotAnswersAsTheMapDoes) {
    alignas(QzEntity) unsigned char storage[sizeof(QzEntity)];
    QzEntity* first = new (storage) QzEntity;
    const std::int64_t firstId = first->UUID();
    const std::uint32_t slot = QzModeler::RegistrySlot(first);
    ASSERT_NE(slot, QzModeler::kNoRegistrySlot);
    EXPECT_TRUE(QzModeler::IsLiveEntity(first, firstId, slot));
    first->~QzEntity();
    EXPECT_EQ(QzModeler::RegistrySlot(first), QzModeler::kNoRegistrySlot);
    EXPECT_FALSE(QzModeler::IsLiveEntity(first, firstId, slot));

    // A new entity at the same address takes the freed slot; the old record still fails.
    QzEntity* second = new (storage) QzEntity;
    EXPECT_EQ(QzModeler::RegistrySlot(second), slot);
    EXPECT_FALSE(QzModeler::IsLiveEntity(first, firstId, slot));
    EXPECT_TRUE(QzModeler::IsLiveEntity(second, second->UUID(), slot));

    // Taken out, its slot given to another and entered again: live, though elsewhere.
    ASSERT_TRUE(QzModeler::RemoveEntity(second));
    EXPECT_FALSE(QzModeler::IsLiveEntity(second, second->UUID(), slot));
    QzEntity other;
    EXPECT_EQ(QzModeler::RegistrySlot(&other), slot);
    ASSERT_TRUE(QzModeler::InsertEntity(second));
    EXPECT_NE(QzModeler::RegistrySlot(second), slot);
    EXPECT_TRUE(QzModeler::IsLiveEntity(second, second->UUID(), slot));
    EXPECT_TRUE(QzModeler::IsLiveEntity(&other, other.UUID(), slot));
    EXPECT_FALSE(QzModeler::IsLiveEntity(nullptr, 0, slot));
    EXPECT_FALSE(QzModeler::IsLiveEntity(&other, other.UUID() + 1, slot));
    second->~QzEntity();
}

TEST(QzModelerEngineObjectTest, RecordedSlotsNameNothingInTheNextEngineObject) {
    ASSERT_TRUE(QzModeler::CreateEngineObject());
    auto survivor = std::make_unique<QzEntity>();
    const std::int64_t id = survivor->UUID();
    const std::uint32_t slot = QzModeler::RegistrySlot(survivor.get());
    ASSERT_TRUE(QzModeler::DestroyEngineObject());
    EXPECT_FALSE(QzModeler::IsLiveEntity(survivor.get(), id, slot));
    EXPECT_EQ(QzModeler::RegistrySlot(survivor.get()), QzModeler::kNoRegistrySlot);

    ASSERT_TRUE(QzModeler::CreateEngineObject());
    QzEntity next;
    EXPECT_EQ(QzModeler::RegistrySlot(&next), slot);
    EXPECT_FALSE(QzModeler::IsLiveEntity(survivor.get(), id, slot));
    EXPECT_TRUE(QzModeler::IsLiveEntity(&next, next.UUID(), slot));
    survivor.reset();
    QzModeler::DestroyEngineObject();
}

TEST_F(QzModelerRegistryTest, LookupByIdAndByText) {
    QzEntity entity;
    const std::int64_t id = entity.UUID();
    const std::string idText = std::to_string(id);
    const std::string above = std::to_string(QzModeler::CurrentUuid() + 1);
    struct Case {
        std::string text;
        QzEntity* expected;
    } cases[] = {
        {idText, &entity},
        {"  " + idText + "abc", &entity},  // white space before, reading stops at the first letter
        {"+" + idText, &entity},
        {"0", nullptr},
        {"-" + idText, nullptr},
        {above, nullptr},
        {"abc", nullptr},
        {"", nullptr},
        {"99999999999999999999999", nullptr},  // out of range clamps to the largest id
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QzModeler::GetQzEntity(c.text.c_str()), c.expected);
    }
    EXPECT_EQ(QzModeler::GetQzEntity(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(QzModeler::GetQzEntity(id), &entity);
    EXPECT_EQ(QzModeler::GetQzEntity(std::int64_t{0}), nullptr);
    EXPECT_EQ(QzModeler::GetQzEntity(std::int64_t{-3}), nullptr);
}

TEST_F(QzModelerRegistryTest, EnumerationWalksLiveEntitiesAndMayDestroyThem) {
    std::vector<std::unique_ptr<QzEntity>> entities;
    for (int i = 0; i < 5; ++i) {
        entities.push_back(std::make_unique<QzEntity>());
    }
    std::vector<QzEntity*> walked;
    QzModeler::EnumerateLiveEntities([&](QzEntity* entity) {
        walked.push_back(entity);
        return false;
    });
    ASSERT_EQ(walked.size(), 5u);
    for (std::size_t i = 0; i < walked.size(); ++i) {
        EXPECT_EQ(walked[i], entities[i].get());  // in id order, the order of creation
    }

    int visited = 0;

    // Destroying the others from the first visit leaves nothing dangling in the walk.
    visited = 0;
    QzModeler::EnumerateLiveEntities([&](QzEntity* seen) {
        ++visited;
        for (auto& entity : entities) {
            if (entity.get() != seen) {
                entity.reset();
            }
        }
        return false;
    });
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(QzModeler::NumberOfLiveEntities(), 1u);

    visited = 0;
    std::vector<std::unique_ptr<QzEntity>> more(3);
    for (auto& entity : more) {
        entity = std::make_unique<QzEntity>();
    }
    QzModeler::EnumerateLiveEntities([&](QzEntity*) { return ++visited == 2; });
    EXPECT_EQ(visited, 2);  // a callback that answers true stops the walk
}

TEST(QzModelerIdCounterTest, DrawsAreUniqueAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kDraws = 2000;
    std::vector<std::vector<std::int64_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kDraws; ++i) {
                drawn[t].push_back(QzModeler::Require_an_uuid());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<std::int64_t> all;
    for (const auto& ids : drawn) {
        all.insert(ids.begin(), ids.end());
    }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kDraws));
}

}  // namespace
