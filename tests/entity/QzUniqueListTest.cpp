// Unique list: insertion order, duplicates, null refusal, removal and independent copies.
#include "entity/QzUniqueList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Has no content because only addresses matter; members of the same type have different addresses
// even when they are empty.
struct Item {};

std::vector<Item*> Order(const QzUniqueList<Item*>& list) {
    return {list.begin(), list.end()};
}

class QzUniqueListTest : public ::testing::Test {
protected:
    Item a, b, c;
};

// A result of true means that the value is in the list, not that it was added now. The second Add
// of a keeps it in first place.
TEST_F(QzUniqueListTest, KeepsFirstInsertionOrderAndIgnoresDuplicates) {
    QzUniqueList<Item*> list;
    EXPECT_TRUE(list.Add(&a));
    EXPECT_TRUE(list.Add(&b));
    EXPECT_TRUE(list.Add(&a));  // present already: true, nothing changes
    EXPECT_TRUE(list.Add(&c));
    EXPECT_EQ(Order(list), (std::vector<Item*>{&a, &b, &c}));
    EXPECT_EQ(list.Size(), 3u);
}

TEST_F(QzUniqueListTest, NullIsRefusedUnlessAllowed) {
    QzUniqueList<Item*> list;
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_TRUE(list.Empty());
    // The rule belongs to the single list and refuses null until it is switched off here.
    list.SetRefuseNull(false);
    EXPECT_TRUE(list.Add(nullptr));
    EXPECT_TRUE(list.Contains(nullptr));
}

// The removals take b from the middle, then a from the front and b from the end, so each position
// of a link is covered.
TEST_F(QzUniqueListTest, RemoveUnlinksOneValueAndKeepsTheOthersInOrder) {
    QzUniqueList<Item*> list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    EXPECT_TRUE(list.Remove(&b));
    EXPECT_FALSE(list.Remove(&b));
    EXPECT_FALSE(list.Contains(&b));
    EXPECT_EQ(Order(list), (std::vector<Item*>{&a, &c}));
    EXPECT_TRUE(list.Add(&b));  // re-added at the end
    EXPECT_EQ(Order(list), (std::vector<Item*>{&a, &c, &b}));
    EXPECT_TRUE(list.Remove(&a));
    EXPECT_TRUE(list.Remove(&b));
    EXPECT_EQ(Order(list), (std::vector<Item*>{&c}));
}

TEST_F(QzUniqueListTest, CopiesAreIndependentAndKeepTheirOwnNullRule) {
    QzUniqueList<Item*> source;
    source.Add(&a);
    source.Add(&b);
    source.Add(&c);
    QzUniqueList<Item*> copy(source);
    EXPECT_EQ(Order(copy), Order(source));
    for (Item* item : {&a, &b, &c}) {
        EXPECT_TRUE(copy.Contains(item));
    }
    Item d;
    copy.Add(&d);
    copy.Remove(&a);  // the copy's index points into its own list
    EXPECT_EQ(Order(copy), (std::vector<Item*>{&b, &c, &d}));
    EXPECT_EQ(Order(source), (std::vector<Item*>{&a, &b, &c}));

    QzUniqueList<Item*> assigned;
    assigned.SetRefuseNull(false);
    assigned.Add(nullptr);
    // Assignment replaces the values, including the null entry, but leaves the target's own null
    // rule in force.
    assigned = source;
    EXPECT_EQ(Order(assigned), Order(source));
    EXPECT_FALSE(assigned.RefuseNull());
    // Assigning a list to itself must not empty it before it is read, so all three values remain.
    assigned = assigned;
    EXPECT_EQ(assigned.Size(), 3u);
    // Removal after the assignment must work on the target's own values; the source still holds c.
    EXPECT_TRUE(assigned.Remove(&c));
    EXPECT_TRUE(source.Contains(&c));
}

}  // namespace
