// Entity base: ids, versions and their order, the kind rule over every type code, copies.
#include "support/EngineObjectFixture.h"
#include "entity/QzEntity.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using vt::EngineObjectTest;
using QzEntityTest = EngineObjectTest;

// Tests how entities get their ids and how QzModeler finds them, together with two parts that need
// no entity: the three-part version and the table of kinds. Constructing an entity draws the next
// id and registers the object under it. Copying takes over the id but not the registration, while
// assignment leaves the target's id and registration as they were. The id checks count from
// CurrentUuid(), so nothing else may draw an id while they run.
TEST_F(QzEntityTest, ConsecutiveEntitiesGetConsecutiveIdsAndStartModifiedAtVersion001) {
    const std::int64_t before = QzModeler::CurrentUuid();
    QzEntity first;
    QzEntity second;
    EXPECT_EQ(first.UUID(), before + 1);
    EXPECT_EQ(second.UUID(), before + 2);

    QzModeler::Require_an_uuid();  // a document or body drawing an id in between leaves a gap
    QzEntity third;
    // The bare call took before + 3, so the entity gets before + 4.
    EXPECT_EQ(third.UUID(), before + 4);

    EXPECT_TRUE(first.Modified());
    EXPECT_EQ(first.Version(), QzEntityVersion(0, 0, 1));
    EXPECT_TRUE(first.SetModified(false));
    EXPECT_FALSE(first.Modified());
}

// Each part runs up to 32767. From {0, 0, 32767} the minor part returns to 0 and carries into the
// middle one; {0, 32767, 32767} carries twice. In {3, 32767, 5} the full middle part plays no
// role, because the minor part still has room. At the very top Increase answers false but still
// clears the two lower parts, so the version then compares as earlier than before the call.
TEST(QzEntityVersionTest, IncreaseCarriesAndStopsAtTheTop) {
    struct Case {
        QzEntityVersion start;
        bool result;
        QzEntityVersion after;
    } cases[] = {
        {{0, 0, 0}, true, {0, 0, 1}},
        {{0, 0, 32767}, true, {0, 1, 0}},
        {{0, 32767, 32767}, true, {1, 0, 0}},
        {{3, 32767, 5}, true, {3, 32767, 6}},
        {{32767, 32767, 32767}, false, {32767, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.MajorVersion() << "." << c.start.MiddleVersion()
                                        << "." << c.start.MinorVersion());
        QzEntityVersion v = c.start;
        EXPECT_EQ(v.Increase(), c.result);
        EXPECT_EQ(v, c.after);
    }
}

TEST(QzEntityVersionTest, ComparisonIsLexicographicAndAStrictOrder) {
    struct Case {
        QzEntityVersion a, b;
        bool less, greater, equal;
    } cases[] = {
        {{1, 0, 5}, {0, 9, 0}, false, true, false},  // the major part decides
        {{0, 9, 0}, {1, 0, 5}, true, false, false},  {{1, 2, 3}, {1, 2, 3}, false, false, true},
        {{1, 2, 3}, {1, 3, 0}, true, false, false},  {{1, 2, 3}, {1, 2, 4}, true, false, false},
        {{-1, 0, 0}, {0, 0, 0}, true, false, false},  // parts are signed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.MajorVersion() << "." << c.a.MiddleVersion() << "."
                                        << c.a.MinorVersion() << " vs " << c.b.MajorVersion() << "."
                                        << c.b.MiddleVersion() << "." << c.b.MinorVersion());
        // Operators and named methods are held to the same expected value, so one form cannot
        // drift from the other.
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a.Earlier(c.b), c.less);
        EXPECT_EQ(c.a > c.b, c.greater);
        EXPECT_EQ(c.a.Later(c.b), c.greater);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a.Equal(c.b), c.equal);
        // Sorting and ordered containers rely on this: two versions must not each come before the
        // other.
        EXPECT_FALSE(c.a < c.b && c.b < c.a);
    }
}

// Own code and main-chain bases of every class; 0 is added for all.
TEST(QzEntityTypeTest, KindRuleOverEveryCode) {
    // The position of a row is the class code, and the row starts with that same code. Row 30 is
    // {30, 29, 28, 26}: class 30 is a kind of 29, 28 and 26, but not of 27 or of its sibling 31.
    const std::vector<std::set<int>> kindsOf = {
        {0},
        {1, 27},
        {2, 1, 27},
        {3, 1, 27},
        {4, 26},
        {5, 4, 26},
        {6, 4, 26},
        {7, 26},
        {8, 26},
        {9, 26},
        {10, 26},
        {11},
        {12},
        {13},
        {14, 26},
        {15, 14, 26},
        {16, 14, 26},
        {17, 14, 26},
        {18, 14, 26},
        {19, 14, 26},
        {20, 14, 26},
        {21, 14, 26},
        {22, 26},
        {23, 22, 26},
        {24, 26},
        {25, 26},
        {26},
        {27},
        {28, 26},
        {29, 28, 26},
        {30, 29, 28, 26},
        {31, 29, 28, 26},
        {32, 29, 28, 26},
        {33, 29, 28, 26},
        {34, 29, 28, 26},
        {35, 29, 28, 26},
        {36, 29, 28, 26},
        {37, 28, 26},
        {38, 22, 26},
        {39, 26},
        {40, 26},
        {41},
        {42, 26},
    };
    // A new type code needs a row here. The assertion stops the test first, since the loop would
    // otherwise index past the end of the table.
    ASSERT_EQ(kindsOf.size(), static_cast<std::size_t>(kQzEntityTypeCount));
    for (int own = 0; own < kQzEntityTypeCount; ++own) {
        // Asking each of the 43 codes about all 43 gives 1849 pairs, so wrong positive answers are
        // caught as well as missing ones. The relation runs one way: 30 is a kind of 26, but 26 is
        // not a kind of 30.
        for (int asked = 0; asked < kQzEntityTypeCount; ++asked) {
            SCOPED_TRACE(testing::Message() << "class " << own << " asked " << asked);
            const bool expected = asked == 0 || kindsOf[own].count(asked) != 0;
            EXPECT_EQ(QzTypeIsKindOf(QzEntityType_e(own), QzEntityType_e(asked)), expected);
        }
    }
    // 99 lies outside the range of codes and must get a plain false.
    EXPECT_FALSE(QzTypeIsKindOf(QzEntityType_Entity, QzEntityType_e(99)));
}

TEST_F(QzEntityTest, EntityAnswersItsOwnCodeAndOnlyZero) {
    QzEntity entity;
    EXPECT_EQ(entity.GetEntityType(), QzEntityType_Entity);
    EXPECT_EQ(QzEntity::ClassType(), QzEntityType_Entity);
    EXPECT_TRUE(entity.IsKindOf(QzEntityType_Entity));
    EXPECT_FALSE(entity.IsKindOf(QzEntityType_TransactionalEntity));
}

TEST_F(QzEntityTest, CopySharesTheIdButIsNeverValid) {
    QzEntity source;
    // Version and flag are moved away from what a new entity starts with, 0.0.1 and modified, so
    // copied values can be told from fresh ones.
    source.IncreaseVersion();
    source.SetModified(false);
    QzEntity copy(source);
    EXPECT_EQ(copy.UUID(), source.UUID());
    EXPECT_EQ(copy.Version(), source.Version());
    EXPECT_FALSE(copy.Modified());
    // Knowing the id is not enough: validity also requires that this very object is the one
    // registered under it.
    EXPECT_FALSE(QzModeler::ValidEntity(&copy, copy.UUID()));
    EXPECT_EQ(QzModeler::GetQzEntity(source.UUID()), &source);

    // The first registration wins. If the copy replaced it, a lookup by this id would lead to the
    // copy and no longer to the source.
    QzModeler::InsertEntity(&copy);  // a second object under one id is refused
    EXPECT_FALSE(QzModeler::ValidEntity(&copy, copy.UUID()));
    EXPECT_EQ(QzModeler::GetQzEntity(source.UUID()), &source);
}

TEST_F(QzEntityTest, AssignmentTakesVersionAndFlagButKeepsItsOwnId) {
    QzEntity source;
    source.IncreaseVersion();
    source.SetModified(false);
    QzEntity target;
    // Recorded before the assignment, because afterwards the target could no longer show whether
    // its id had changed.
    const std::int64_t targetId = target.UUID();
    target = source;
    EXPECT_EQ(target.Version(), source.Version());
    EXPECT_FALSE(target.Modified());
    EXPECT_EQ(target.UUID(), targetId);
    // The registry finds the target by its own id. Had the assignment taken the source's id, two
    // live objects would claim one id and the target's entry would no longer match it.
    EXPECT_TRUE(QzModeler::ValidEntity(&target, targetId));
    EXPECT_EQ(QzModeler::GetQzEntity(targetId), &target);
}

}  // namespace
