// The nothing-changed check: a canonical image of a partition taken before and after a statement
// (a refused operation) and compared, the failure naming each entity that differs and how.
// Taking an image makes no PK call: no journal line, no new tag, no callback, no error handler.
#pragma once

#include "QzModel/PK_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt {

// One named part of an image ("tag 17", "document", "entity 12"): one or more lines of text.
struct ImageEntry {
    std::string name;
    std::string text;
    bool operator==(const ImageEntry&) const = default;
};

// Entries in a canonical order; two images are equal when their bytes are.
struct Image {
    std::vector<ImageEntry> entries;
    std::string Bytes() const;
    const ImageEntry* Find(const std::string& name) const;
    bool operator==(const Image&) const = default;
};

// The partition's own facts (type, whether it is current), then every entity alive in it in tag
// order: its class, owner, attributes and geometry, and the text part-file form of its record (a
// body's record holds its shape). Attribute records show their definition's name and fields.
struct PartitionImage : Image {
    PK_PARTITION_t partition = 0;
    // The tags alive in the partition, ascending.
    std::vector<PK_ENTITY_t> LiveTags() const;
};

PartitionImage TakePartitionImage(PK_PARTITION_t partition);
// One body as a partition image shows it: the body, its topology and their attributes, in tag
// order; one entry saying so when the tag is not an alive body.
Image TakeBodyImage(PK_BODY_t body);

// What differs, entry by entry ("tag 41 is new: ...", "tag 17 changed, line 1: ... -> ..."),
// at most `limit` entries; empty when the images are equal.
std::string DescribeDifference(const Image& before, const Image& after, int limit = 20);
// Success when equal; otherwise a failure whose message is the difference.
::testing::AssertionResult SameImage(const Image& before, const Image& after,
                                     const std::string& subject = "the image");

}  // namespace vt

// Runs the statement (anything after the partition, commas allowed) and expects the partition's
// image to be the same afterwards. The statement's own expectations still count.
#define EXPECT_PARTITION_UNCHANGED(partition, ...)                                               \
    do {                                                                                         \
        const PK_PARTITION_t vtPartitionImaged = (partition);                                    \
        const ::vt::PartitionImage vtPartitionBefore =                                           \
            ::vt::TakePartitionImage(vtPartitionImaged);                                         \
        __VA_ARGS__;                                                                             \
        if (const ::testing::AssertionResult vtPartitionSame = ::vt::SameImage(                  \
                vtPartitionBefore, ::vt::TakePartitionImage(vtPartitionImaged),                  \
                "partition " + std::to_string(vtPartitionImaged) + " after `" #__VA_ARGS__ "`"); \
            !vtPartitionSame)                                                                    \
            ADD_FAILURE() << vtPartitionSame.message();                                          \
    } while (false)
