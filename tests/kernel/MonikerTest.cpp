// Persistent topology names: the moniker data and SID attributes on kernel edges and faces,
// packets of index triples and the persistent-name base record.
#include "kernel/QzMonikerAttribute.h"

#include "kernel/pkMemory.h"
#include "support/KernelSession.h"
#include "support/ShapeFactory.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using vt::KernelSessionTest;

namespace {

// Gives each test a unit block in a fresh session, with one edge and one face to name.
class MonikerTest : public KernelSessionTest {
protected:
    void SetUp() override {
        // The base goes first, because the block can be made only in a running session.
        KernelSessionTest::SetUp();
        const cvBody block = vt::MakeBlock(1, 1, 1);
        ASSERT_EQ(PK_BODY_ask_first_edge(block, &edge_), PK_ERROR_no_errors);
        ASSERT_EQ(PK_BODY_ask_first_face(block, &face_), PK_ERROR_no_errors);
    }

    // Counts the attributes of one definition only, so moniker data and SIDs on the same entity
    // are told apart. Tests use it to see whether a refused call left something behind.
    static int CountAttributes(int entity, int definition) {
        cvEntArray<cvEnt> attributes;
        EXPECT_EQ(
            PK_ENTITY_ask_attribs(entity, definition, attributes.CountOut(), attributes.DataOut()),
            PK_ERROR_no_errors);
        return attributes.Size();
    }
    static int MonikerDefinition() {
        int definition = 0;
        EXPECT_TRUE(QzMonikerAttribute::GetMonikerAttributeDef(&definition));
        return definition;
    }
    static int SidDefinition() {
        int definition = 0;
        EXPECT_TRUE(QzMonikerAttribute::GetMonikerSIDAttributeDef(&definition));
        return definition;
    }

    // These tags belong to the running session. After a restart they must be asked for again from
    // a new block.
    PK_EDGE_t edge_ = 0;
    PK_FACE_t face_ = 0;
};

// A concrete name record for the base's own behaviour.
class TestMoniker : public QzMoniker {
public:
    // The 7 handed to the base is what GetType() answers.
    TestMoniker() : QzMoniker(7) {}
    bool ResolveToTopology() override { return false; }
};

// Adds the triples one by one in the given order; an empty list gives an empty packet.
QzEntityAttributesPacket PacketOf(const std::vector<QzMonikerAttribute>& triples) {
    QzEntityAttributesPacket packet;
    for (const auto& t : triples) {
        packet.AddAttribute(t.guidIndex, t.creatorId, t.monikerIndex);
    }
    return packet;
}

}  // namespace

TEST(QzMonikerAttributeValue, NewValuesAreEqualAndOrderIsLexicographicAsSignedInts) {
    EXPECT_TRUE(QzMonikerAttribute() == QzMonikerAttribute());
    EXPECT_EQ(QzMonikerAttribute().guidIndex, -1);
    // The first members tie at 1, so -1 against 0 decides and the last members are not consulted.
    // Compared as unsigned, -1 would be the largest value and the answer would turn round. The
    // inner parentheses keep the macro from splitting its argument at the commas in the braces.
    EXPECT_TRUE((QzMonikerAttribute{1, -1, 0} < QzMonikerAttribute{1, 0, -5}));
    EXPECT_FALSE((QzMonikerAttribute{1, 0, -5} < QzMonikerAttribute{1, -1, 0}));
    EXPECT_TRUE((QzMonikerAttribute{-2, 9, 9} < QzMonikerAttribute{-1, 0, 0}));
    // A value is not less than itself, as sorting and ordered containers require.
    EXPECT_FALSE((QzMonikerAttribute{1, 2, 3} < QzMonikerAttribute{1, 2, 3}));
}

TEST_F(MonikerTest, DefinitionsAreMadeOnceAndFoundAgainByName) {
    ASSERT_TRUE(QzMonikerAttribute::RegisterMonikerAttributesDef());
    const int moniker = MonikerDefinition();
    ASSERT_NE(moniker, 0);
    PK_ATTDEF_t found = 0;
    // Looking the name up in the kernel shows that the tag held by the class is the kernel's own
    // definition.
    ASSERT_EQ(PK_ATTDEF_find("QZ_MONIKER/MONIKER_DATA_ATTRIB", &found), PK_ERROR_no_errors);
    EXPECT_EQ(found, moniker);
    EXPECT_TRUE(QzMonikerAttribute::RegisterMonikerAttributesDef());
    EXPECT_EQ(MonikerDefinition(), moniker);

    const int sid = SidDefinition();
    ASSERT_NE(sid, 0);
    ASSERT_EQ(PK_ATTDEF_find("SolidEdge/MNKR_ATTR_SID_EX", &found), PK_ERROR_no_errors);
    EXPECT_EQ(found, sid);
    // Registering again meets the existing definition and finds it.
    EXPECT_TRUE(QzMonikerAttribute::RegisterMonikerSIDAttributesDef());
    EXPECT_EQ(SidDefinition(), sid);
}

TEST_F(MonikerTest, MonikerAttributeCarriesItsIndicesAndUserText) {
    // An array and not a literal, because the text parameter is a plain char pointer.
    char text[] = "edge of the first sketch";
    ASSERT_TRUE(QzMonikerAttribute::CreateMonikerAttribute(edge_, 4, 11, 2, text));
    int attribute = 0;
    ASSERT_TRUE(QzMonikerAttribute::GetFirstMonikerAttribute(edge_, attribute));
    ASSERT_NE(attribute, 0);
    EXPECT_EQ(QzMonikerAttribute::GetMonikerAttributeGUIDIndex(attribute), 4);
    // The SID getter works on a moniker attribute too and reads its GUID index, 4 here, as an
    // unsigned number.
    EXPECT_EQ(QzMonikerAttribute::GetMonikerSIDAttributeSid(attribute), 4u);
    EXPECT_EQ(QzMonikerAttribute::GetMonikerAttributeCreatorID(attribute), 11);
    EXPECT_EQ(QzMonikerAttribute::GetMonikerAttributeMNKRIndex(attribute), 2);
    char* stored = QzMonikerAttribute::GetMonikerAttributeUserField(attribute);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored, text);
    // The getter hands over a string in kernel memory, which the caller must free with
    // PK_MEMORY_free and not with delete[].
    PK_MEMORY_free(stored);

    // Each setter gets a different value, so a setter that wrote to a neighbouring field would
    // show when the three are read together.
    EXPECT_TRUE(QzMonikerAttribute::SetMonikerAttributeGUIDIndex(attribute, 5));
    EXPECT_TRUE(QzMonikerAttribute::SetMonikerAttributeCreatorID(attribute, 12));
    EXPECT_TRUE(QzMonikerAttribute::SetMonikerAttributeMNKRIndex(attribute, 3));
    int guid = 0, creator = 0, index = 0;
    ASSERT_TRUE(QzMonikerAttribute::GetMonikerAttributeIndices(attribute, guid, creator, index));
    EXPECT_EQ(guid, 5);
    EXPECT_EQ(creator, 12);
    EXPECT_EQ(index, 3);
    // -1 is no value, and attribute 0 is none.
    EXPECT_FALSE(QzMonikerAttribute::SetMonikerAttributeGUIDIndex(attribute, -1));
    EXPECT_FALSE(QzMonikerAttribute::SetMonikerAttributeMNKRIndex(0, 3));
    EXPECT_FALSE(QzMonikerAttribute::SetMonikerAttributeUserField(attribute, nullptr));
    EXPECT_FALSE(QzMonikerAttribute::SetMonikerAttributeIndices(attribute, 1, 1, -1));
    // For attribute 0 the getters answer -1 or null, the same values that stand for nothing
    // stored.
    EXPECT_EQ(QzMonikerAttribute::GetMonikerAttributeGUIDIndex(0), -1);
    EXPECT_EQ(QzMonikerAttribute::GetMonikerAttributeUserField(0), nullptr);
    EXPECT_FALSE(QzMonikerAttribute::GetMonikerAttributeIndices(0, guid, creator, index));
}

TEST_F(MonikerTest, CreateAnswersTrueExactlyWhenAnAttributeIsLeftBehind) {
    const int definition = MonikerDefinition();
    char text[] = "named";
    struct Case {
        const char* name;
        int entity, guid, creator, index;
        char* userText;
        bool made;
    };
    // An attribute is made when there is an entity, a moniker index other than -1, and either a
    // GUID index or a text. The second row passes on its text alone; the fourth has both GUID
    // index and text but fails on its moniker index.
    const Case cases[] = {
        {"indices", edge_, 1, 2, 3, nullptr, true},
        {"text only", edge_, -1, 2, 3, text, true},
        {"neither indices nor text", edge_, -1, 2, 3, nullptr, false},
        {"no moniker index", edge_, 1, 2, -1, text, false},
        {"no entity", 0, 1, 2, 3, text, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each row because the attributes pile up on the same edge: starting from
        // none, the counts before the rows are 0, 1, 2, 2, 2. The row without an entity is also
        // measured on this edge.
        const int before = CountAttributes(edge_, definition);
        EXPECT_EQ(QzMonikerAttribute::CreateMonikerAttribute(c.entity, c.guid, c.creator, c.index,
                                                             c.userText),
                  c.made);
        EXPECT_EQ(CountAttributes(edge_, definition), before + (c.made ? 1 : 0));
    }
}

TEST_F(MonikerTest, AllMonikerAttributesOfAnEntityComeInCreationOrder) {
    char first[] = "first";
    char second[] = "second";
    ASSERT_TRUE(QzMonikerAttribute::CreateMonikerAttribute(face_, 1, 10, 100, first));
    ASSERT_TRUE(QzMonikerAttribute::CreateMonikerAttribute(face_, 2, 20, 200, second));

    int count = 0;
    int* attributes = nullptr;
    ASSERT_TRUE(QzMonikerAttribute::GetAllMonikerAttributes(face_, &count, &attributes));
    EXPECT_EQ(count, 2);
    // The list of attribute tags is kernel memory, while the index arrays further down come from
    // new[]. The two kinds of release must not be mixed.
    PK_MEMORY_free(attributes);

    int* guids = nullptr;
    int* creators = nullptr;
    int* indices = nullptr;
    ASSERT_TRUE(
        QzMonikerAttribute::GetAllMonikerAttributeIndices(face_, count, guids, creators, indices));
    // Stops the test before the arrays are indexed if fewer than two triples came back.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(guids[0], 1);
    EXPECT_EQ(creators[1], 20);
    EXPECT_EQ(indices[1], 200);
    delete[] guids;
    delete[] creators;
    delete[] indices;

    char** texts = nullptr;
    ASSERT_TRUE(QzMonikerAttribute::GetAllMonikerAttributeUserFields(face_, count, texts));
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(texts[0], "first");
    EXPECT_STREQ(texts[1], "second");
    // Two owners meet here: each text is kernel memory, the array of pointers is from new[]. The
    // texts must go first, since their addresses are held only in that array.
    for (int i = 0; i < count; ++i) {
        PK_MEMORY_free(texts[i]);
    }
    delete[] texts;

    EXPECT_FALSE(QzMonikerAttribute::GetAllMonikerAttributes(0, &count, &attributes));
    // Starts at -1 to show that a failed search still writes 0 to the caller's variable.
    int attribute = -1;
    EXPECT_FALSE(QzMonikerAttribute::GetFirstMonikerAttribute(0, attribute));
    EXPECT_EQ(attribute, 0);
}

TEST_F(MonikerTest, SidAttributesAreNumbersOnEdgesAndFaces) {
    const int definition = SidDefinition();
    // All bits set is -1 as a signed number and is refused as a SID. Other values with the high
    // bit are accepted, as 0x80000001 shows below.
    EXPECT_FALSE(QzMonikerAttribute::CreateMonikerSIDAttribute(edge_, 0xFFFFFFFFu));
    EXPECT_FALSE(QzMonikerAttribute::CreateMonikerSIDAttribute(0, 7));
    EXPECT_EQ(CountAttributes(edge_, definition), 0);

    ASSERT_TRUE(QzMonikerAttribute::CreateMonikerSIDAttribute(edge_, 7));
    ASSERT_TRUE(QzMonikerAttribute::CreateMonikerSIDAttribute(edge_, 0x80000001u));
    ASSERT_TRUE(QzMonikerAttribute::CreateMonikerSIDAttribute(face_, 9));
    int attribute = 0;
    // With two SIDs on the edge the single getter answers the one created first, 7.
    ASSERT_TRUE(QzMonikerAttribute::GetEdgeSIDAttribute(edge_, attribute));
    EXPECT_EQ(QzMonikerAttribute::GetMonikerSIDAttributeSid(attribute), 7u);
    ASSERT_TRUE(QzMonikerAttribute::GetFirstMonikerSIDAttribute(face_, attribute));
    EXPECT_EQ(QzMonikerAttribute::GetMonikerSIDAttributeSid(attribute), 9u);
    EXPECT_TRUE(QzMonikerAttribute::SetMonikerSIDAttributeSid(attribute, 10));
    EXPECT_FALSE(QzMonikerAttribute::SetMonikerSIDAttributeSid(attribute, 0xFFFFFFFFu));
    // Still 10: the refused value did not replace the stored one.
    EXPECT_EQ(QzMonikerAttribute::GetMonikerSIDAttributeSid(attribute), 10u);

    int count = 0;
    std::uint32_t* sids = nullptr;
    ASSERT_TRUE(QzMonikerAttribute::GetAllMonikerSIDAttributeSids(edge_, &count, &sids));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(sids[0], 7u);
    EXPECT_EQ(sids[1], 0x80000001u);
    // The numbers are in an array from new[], but the attribute tags asked for next are in kernel
    // memory.
    delete[] sids;

    int* attributes = nullptr;
    ASSERT_TRUE(QzMonikerAttribute::GetAllMonikerSIDAttributes(edge_, &count, &attributes));
    EXPECT_EQ(count, 2);
    PK_MEMORY_free(attributes);

    // One call removes both SIDs of the edge and leaves the one on the face.
    EXPECT_TRUE(QzMonikerAttribute::DeleteMonikerSIDAttribute(edge_));
    EXPECT_EQ(CountAttributes(edge_, definition), 0);
    EXPECT_EQ(CountAttributes(face_, definition), 1);
    // Deleting from entity 0 counts as success, whereas creating on it fails.
    EXPECT_TRUE(QzMonikerAttribute::DeleteMonikerSIDAttribute(0));
}

TEST_F(MonikerTest, DefinitionsAreMadeAgainInTheSessionOfANewEngineStart) {
    // Both kinds are used before the restart, so definitions of the first session exist and could
    // wrongly be carried over.
    ASSERT_TRUE(QzMonikerAttribute::CreateMonikerSIDAttribute(edge_, 1));
    ASSERT_TRUE(QzMonikerAttribute::CreateMonikerAttribute(edge_, 1, 2, 3, nullptr));
    const int oldSid = SidDefinition();
    const int oldMoniker = MonikerDefinition();

    // The qualified calls restart only the session and skip this fixture's own SetUp, so the block
    // and edge_ are renewed by hand. face_ is not renewed and must not be used after this point.
    // gtest's own TearDown later ends the second session.
    KernelSessionTest::TearDown();
    KernelSessionTest::SetUp();
    const cvBody block = vt::MakeBlock(1, 1, 1);
    ASSERT_EQ(PK_BODY_ask_first_edge(block, &edge_), PK_ERROR_no_errors);
    EXPECT_TRUE(QzMonikerAttribute::CreateMonikerSIDAttribute(edge_, 2));
    EXPECT_TRUE(QzMonikerAttribute::CreateMonikerAttribute(edge_, 4, 5, 6, nullptr));
    // An equal tag would suggest that the definition of the ended session was still being held.
    EXPECT_NE(SidDefinition(), oldSid);
    EXPECT_NE(MonikerDefinition(), oldMoniker);
    int attribute = 0;
    ASSERT_TRUE(QzMonikerAttribute::GetEdgeSIDAttribute(edge_, attribute));
    EXPECT_EQ(QzMonikerAttribute::GetMonikerSIDAttributeSid(attribute), 2u);
}

TEST_F(MonikerTest, SidListOfAnEntityWithoutSidsIsEmptyAndMakesNoArray) {
    // Starts at -1 so that the 0 below must have been written by the call.
    int count = -1;
    std::uint32_t* sids = nullptr;
    ASSERT_TRUE(QzMonikerAttribute::GetAllMonikerSIDAttributeSids(face_, &count, &sids));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sids, nullptr);
    // An entity without SIDs is a success with an empty list; entity 0 is a failure. The count is
    // 0 in both cases, so only the return value tells them apart.
    EXPECT_FALSE(QzMonikerAttribute::GetAllMonikerSIDAttributeSids(0, &count, &sids));
    EXPECT_EQ(count, 0);
}

TEST_F(MonikerTest, PacketGathersTheTriplesOfAnEntity) {
    ASSERT_TRUE(QzMonikerAttribute::CreateMonikerAttribute(edge_, 1, 2, 3, nullptr));
    char text[] = "text only";
    // The 5 and 6 are given here but do not come back: without a GUID index the triple reads as
    // three times -1.
    ASSERT_TRUE(QzMonikerAttribute::CreateMonikerAttribute(edge_, -1, 5, 6, text));
    QzEntityAttributesPacket packet;
    // A triple already in the packet shows that gathering adds to the contents and does not
    // replace them.
    packet.AddAttribute(9, 9, 9);
    ASSERT_TRUE(packet.GetEntityAttributePacket(edge_));
    ASSERT_EQ(packet.Count(), 3);
    EXPECT_TRUE((packet.At(0) == QzMonikerAttribute{9, 9, 9}));
    EXPECT_TRUE((packet.At(1) == QzMonikerAttribute{1, 2, 3}));
    // The text-only attribute holds no indices.
    EXPECT_TRUE((packet.At(2) == QzMonikerAttribute{-1, -1, -1}));
    EXPECT_FALSE(packet.GetEntityAttributePacket(0));

    QzEntityAttributesPacket none;
    EXPECT_TRUE(none.GetEntityAttributePacket(face_));
    EXPECT_EQ(none.Count(), 0);
}

TEST(QzEntityAttributesPacketTest, PacketGrowsOnTheHeapByFiveAndKeepsTheOrder) {
    QzEntityAttributesPacket packet;
    EXPECT_EQ(packet.Capacity(), 5);
    // The packet grows only when it is full: the fifth triple still fits in 5, the sixth raises
    // the capacity to 10 and the eleventh to 15.
    const int capacityAfter[] = {5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 15};
    for (int i = 0; i < 11; ++i) {
        EXPECT_TRUE(packet.AddAttribute(i, -i, 100 + i));
        EXPECT_EQ(packet.Capacity(), capacityAfter[i]) << "after triple " << i + 1;
    }
    for (int i = 0; i < 11; ++i) {
        EXPECT_TRUE((packet.At(i) == QzMonikerAttribute{i, -i, 100 + i}));
    }
    int dataSize = 0, objectSize = 0;
    EXPECT_TRUE(packet.DEBUGONLY_GetObjectDataSize(dataSize, objectSize));
    // 12 * 11 + 4 = 136. The 12 bytes are the three ints of a triple, and the 11 triples in use
    // are counted, not the capacity of 15.
    EXPECT_EQ(dataSize, 12 * 11 + 4);
    EXPECT_EQ(objectSize, 16);

    const QzEntityAttributesPacket copy(packet);
    EXPECT_EQ(copy.Count(), 11);
    // A copy takes over the capacity as well as the triples.
    EXPECT_EQ(copy.Capacity(), 15);
    EXPECT_TRUE((copy.At(10) == QzMonikerAttribute{10, -10, 110}));

    // Assignment is tried both ways, from 1 triple to 11 and back to 1. Going back, the capacity
    // falls to 5 with the source and does not stay at 15.
    QzEntityAttributesPacket small = PacketOf({{1, 1, 1}});
    small = packet;
    EXPECT_EQ(small.Count(), 11);
    small = PacketOf({{2, 2, 2}});
    EXPECT_EQ(small.Count(), 1);
    EXPECT_EQ(small.Capacity(), 5);

    // Clearing also returns the capacity to the initial 5.
    EXPECT_TRUE(packet.Clear());
    EXPECT_EQ(packet.Count(), 0);
    EXPECT_EQ(packet.Capacity(), 5);
}

TEST(QzEntityAttributesPacketTest, AppendAddsTheOtherTriplesInOrder) {
    QzEntityAttributesPacket packet = PacketOf({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    const QzEntityAttributesPacket other = PacketOf({{4, 4, 4}, {5, 5, 5}, {6, 6, 6}});
    // Appending an empty packet answers false, so false here can mean that there was nothing to
    // add.
    EXPECT_FALSE(packet.AppendAttributePacket(QzEntityAttributesPacket()));
    ASSERT_TRUE(packet.AppendAttributePacket(other));
    ASSERT_EQ(packet.Count(), 6);
    EXPECT_TRUE((packet.At(5) == QzMonikerAttribute{6, 6, 6}));
    // Source and target are the same packet. The number to copy must be fixed at the start, or the
    // loop would chase its own end, and going from 6 to 12 triples passes the capacity of 10, so
    // the storage grows while it is being read.
    ASSERT_TRUE(packet.AppendAttributePacket(packet));
    ASSERT_EQ(packet.Count(), 12);
    EXPECT_TRUE((packet.At(11) == QzMonikerAttribute{6, 6, 6}));
}

TEST(QzEntityAttributesPacketTest, PacketsAreEqualWhenTheyShareATriple) {
    const QzMonikerAttribute a{1, 1, 1}, b{2, 2, 2}, c{3, 3, 3};
    struct Case {
        std::vector<QzMonikerAttribute> left, right;
        bool equal;
    };
    // One common triple is enough, and two empty packets are equal, but an empty one differs from
    // a filled one. This equality is not transitive: {a} equals {a, b} and {a, b} equals {b}, yet
    // {a} differs from {b}. Code that groups or looks up packets must not rely on it as an
    // ordinary equality.
    const Case cases[] = {
        {{}, {}, true},   {{a, b}, {b, c}, true},  {{a}, {a, b}, true}, {{a}, {b}, false},
        {{a}, {}, false}, {{a, b}, {c, c}, false}, {{a}, {a}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left.size() << " against " << c.right.size());
        EXPECT_EQ(PacketOf(c.left) == PacketOf(c.right), c.equal);
    }
}

TEST(QzMonikerTest, BodyIdsStatusAndGeometryObjects) {
    TestMoniker moniker;
    EXPECT_EQ(moniker.GetVersion(), 19);
    EXPECT_EQ(moniker.GetType(), 7);
    EXPECT_EQ(moniker.GetBodyId(), 0u);
    EXPECT_TRUE(moniker.SetBodyId(7));
    EXPECT_TRUE(moniker.SetBodyId(3));
    EXPECT_TRUE(moniker.SetBodyId(0));
    // Setting 0 answers true but adds no id, so only 7 and 3 are held.
    EXPECT_EQ(moniker.GetBodyIds().size(), 2u);
    // The single getter gives the lowest id in both checks: 3 out of 7 and 3, then 1 out of 1 and
    // 3.
    EXPECT_EQ(moniker.GetBodyId(), 3u);
    moniker.SetBodyIds({1, 3});
    EXPECT_EQ(moniker.GetBodyId(), 1u);

    moniker.SetStatus(0x10A01);
    // Only the low 16 bits are kept, so 0x10A01 loses its leading 1.
    EXPECT_EQ(moniker.GetStatus(), 0x0A01);
    EXPECT_TRUE(moniker.SetBodyIdByBody(5));
    EXPECT_TRUE(moniker.GetBodyIds().empty());
    // The call emptied the ids and also took the bits 0x0A00 out of the status, leaving 0x0001.
    EXPECT_EQ(moniker.GetStatus(), 0x0001);

    // The two ints only lend their addresses, which are compared and not read as geometry.
    int a = 0, b = 0;
    EXPECT_TRUE(moniker.SetGeometryObject(&a, &b));
    void* first = nullptr;
    // Either output may be null when the caller wants just one of the objects.
    EXPECT_TRUE(moniker.GetGeometryObject(&first, nullptr));
    EXPECT_EQ(first, &a);
    moniker.SetBindFlags(0x42);
    moniker.SetBodyId(9);

    // Copy construction leaves the geometry objects behind but carries the bind flags, body ids
    // and status. Both pointers are non-null before the query, so the nulls must come from the
    // copy.
    TestMoniker copy(moniker);
    void* second = &a;
    copy.GetGeometryObject(&first, &second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(copy.GetBindFlags(), 0x42u);
    EXPECT_EQ(copy.GetBodyId(), 9u);
    EXPECT_EQ(copy.GetStatus(), 0x0001);

    TestMoniker assigned;
    // Assignment, unlike copy construction, does carry the geometry objects over. Replacing one
    // form with the other would change which pointers the new record holds.
    assigned = moniker;
    assigned.GetGeometryObject(&first, &second);
    EXPECT_EQ(first, &a);
    EXPECT_EQ(second, &b);
    EXPECT_TRUE(assigned.ClearGeometryObject());
    assigned.GetGeometryObject(&first, &second);
    EXPECT_EQ(first, nullptr);
    assigned.ResetVersionForConvertOldPath(17);
    EXPECT_EQ(assigned.GetVersion(), 17);
}
