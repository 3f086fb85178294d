// A refusal must leave the partition as it was: every record of every partition, compared by
// identity (records are immutable, so an untouched partition holds the very same records).
#pragma once

#include "EntityTable.h"
#include "SessionState.h"

#include <gtest/gtest.h>

#include <map>

namespace qztest {

using PartitionsImage = std::map<PK_PARTITION_t, std::map<PK_ENTITY_t, qzmodel::RecordPtr>>;

inline PartitionsImage TakePartitionsImage() {
    std::lock_guard<std::recursive_mutex> lock(qzmodel::ApiLock());
    PartitionsImage image;
    for (const auto& [tag, partition] : qzmodel::CurrentSession().partitions)
        partition.state->records.ForEach([&](PK_ENTITY_t entity, const qzmodel::RecordPtr& record) {
            image[tag][entity] = record;
        });
    return image;
}

}  // namespace qztest

#define EXPECT_NOTHING_CHANGED(statement)                                \
    do {                                                                 \
        qztest::PartitionsImage before_ = qztest::TakePartitionsImage(); \
        statement;                                                       \
        EXPECT_TRUE(before_ == qztest::TakePartitionsImage())            \
            << "the partitions changed under: " #statement;              \
    } while (0)
