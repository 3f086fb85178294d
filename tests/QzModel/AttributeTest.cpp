// Attribute definitions and attributes: fields of each kind, several per entity, first and all,
// deletion, owner checks, and the system definitions.
#include "PKHelpers.h"
#include "support/NothingChanged.h"

#include <cstring>
#include <string>

using namespace vt;

namespace {

// Exercises attributes through the PK calls on freshly made blocks: a definition is found or
// created first, an attribute of it is attached to a body, edge or face, and its fields are then
// written and read back by position. Outputs often start at -1 or another impossible value, so
// that a 0 afterwards proves the call wrote it. Refused creations are also wrapped in a check that
// the partition stayed the same.
class AttributeTest : public LayerSessionTest {};

TEST_F(AttributeTest, SystemDefinitionsAreFoundAndDuplicatesRefused) {
    for (const char* name : {"SDL/TYSA_NAME", "SDL/TYSA_COLOUR", "SDL/TYSA_COLOUR_2",
                             "SDL/TYSA_TRANSLUCENCY", "SDL/TYSA_TRANSLUCENCY_2"}) {
        // Reset for each name, so a tag found for the previous one cannot pass for this one.
        PK_ATTDEF_t attdef = 0;
        ASSERT_EQ(PK_ATTDEF_find(name, &attdef), PK_ERROR_no_errors);
        EXPECT_NE(attdef, 0) << name;
        PK_CLASS_t cls = 0;
        PK_ENTITY_ask_class(attdef, &cls);
        EXPECT_EQ(cls, PK_CLASS_attdef);
    }
    // An unknown name is no error: the find succeeds and turns the -1 into 0.
    PK_ATTDEF_t missing = -1;
    ASSERT_EQ(PK_ATTDEF_find("ATTRIB_JVRPARASOLID_UUID", &missing), PK_ERROR_no_errors);
    EXPECT_EQ(missing, 0);
    PK_ATTDEF_t made = IntAttdef("ATTRIB_JVRPARASOLID_UUID");
    PK_ATTDEF_sf_t again;
    again.name = "ATTRIB_JVRPARASOLID_UUID";
    PK_ATTDEF_t second = -1;
    EXPECT_PARTITION_UNCHANGED(
        partition_, EXPECT_EQ(PK_ATTDEF_create(&again, &second), PK_ERROR_attdef_exists));
    EXPECT_EQ(second, 0);
    // The refused creation has set second to 0; the name still leads to the first definition.
    PK_ATTDEF_find("ATTRIB_JVRPARASOLID_UUID", &second);
    EXPECT_EQ(second, made);
}

// A typed setter writes only fields of its kind: ints into integer fields, doubles into real and
// vector fields, text into string fields; the field keeps what it held.
TEST_F(AttributeTest, TypedSettersRefuseFieldsOfAnotherType) {
    // A field is addressed by its position here: 0 integer, 1 real, 2 string, 3 vector. The
    // definition only points at this array, so it has to live until the create call.
    int types[] = {PK_ATTRIB_field_integer_c, PK_ATTRIB_field_real_c, PK_ATTRIB_field_string_c,
                   PK_ATTRIB_field_vector_c};
    PK_ATTDEF_sf_t definition;
    definition.name = "QZ_TEST/TYPED_FIELDS";
    definition.n_field_types = 4;
    definition.field_types = types;
    PK_ATTDEF_t attdef = 0;
    ASSERT_EQ(PK_ATTDEF_create(&definition, &attdef), PK_ERROR_no_errors);
    PK_ATTRIB_t attrib = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(MakeBlock(1, 1, 1), attdef, &attrib), PK_ERROR_no_errors);
    int ints[] = {7};
    // Three values suit both the real field and one vector, so every field can be offered the same
    // doubles and only its kind decides the answer.
    double doubles[] = {0.5, 1, 2};
    struct Case {
        int field;
        bool intsTaken, doublesTaken, textTaken;
    };
    // All three setters run on each field. Field 3, the vector, takes doubles just as field 1
    // does, and refuses ints and text with bad_field.
    for (const Case& c : {Case{0, true, false, false}, Case{1, false, true, false},
                          Case{2, false, false, true}, Case{3, false, true, false}}) {
        SCOPED_TRACE(c.field);
        auto expected = [](bool taken) {
            return taken ? PK_ERROR_no_errors : PK_ERROR_bad_field;
        };
        EXPECT_EQ(PK_ATTRIB_set_ints(attrib, c.field, 1, ints), expected(c.intsTaken));
        EXPECT_EQ(PK_ATTRIB_set_doubles(attrib, c.field, 3, doubles), expected(c.doublesTaken));
        EXPECT_EQ(PK_ATTRIB_set_string(attrib, c.field, "text"), expected(c.textTaken));
    }
    // Field 1 holds three doubles by now, yet asking it for ints succeeds and answers a count of
    // zero.
    int n = -1;
    int* held = nullptr;
    ASSERT_EQ(PK_ATTRIB_ask_ints(attrib, 1, &n, &held), PK_ERROR_no_errors);
    EXPECT_EQ(n, 0);  // the real field took no ints
    PK_MEMORY_free(held);
}

TEST_F(AttributeTest, FieldsOfEachKindRoundTrip) {
    // Two integer fields, of which only the second is written; field 0 stays empty for the text
    // query further down.
    int types[] = {PK_ATTRIB_field_integer_c, PK_ATTRIB_field_integer_c, PK_ATTRIB_field_real_c,
                   PK_ATTRIB_field_string_c};
    PK_ATTDEF_sf_t definition;
    definition.name = "QZ_MONIKER/MONIKER_DATA_ATTRIB";
    definition.n_field_types = 4;
    definition.field_types = types;
    PK_ATTDEF_t attdef = 0;
    ASSERT_EQ(PK_ATTDEF_create(&definition, &attdef), PK_ERROR_no_errors);
    PK_BODY_t body = MakeBlock(1, 1, 1);
    PK_EDGE_t edge = AskList(PK_BODY_ask_edges, body)[0];
    PK_ATTRIB_t attrib = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(edge, attdef, &attrib), PK_ERROR_no_errors);
    int ints[] = {4, 5, 6};
    // Binary fractions, stored exactly, so the value read back can be compared with EXPECT_EQ.
    double doubles[] = {0.25, 0.5, 0.75};
    ASSERT_EQ(PK_ATTRIB_set_ints(attrib, 1, 3, ints), PK_ERROR_no_errors);
    ASSERT_EQ(PK_ATTRIB_set_doubles(attrib, 2, 3, doubles), PK_ERROR_no_errors);
    const char* text = "名称 name";  // UTF-8 passes through unchanged
    ASSERT_EQ(PK_ATTRIB_set_string(attrib, 3, text), PK_ERROR_no_errors);

    int value = 0;
    // Values within a field count from zero: of {4, 5, 6}, number 2 is 6 and number 3 is already
    // past the end.
    EXPECT_EQ(PK_ATTRIB_ask_nth_int(attrib, 1, 2, &value), PK_ERROR_no_errors);
    EXPECT_EQ(value, 6);
    EXPECT_EQ(PK_ATTRIB_ask_nth_int(attrib, 1, 3, &value), PK_ERROR_bad_value);
    // The four fields are 0 to 3, so 4 is the first index that is no field.
    EXPECT_EQ(PK_ATTRIB_ask_nth_int(attrib, 4, 0, &value), PK_ERROR_bad_field);
    double d = 0;
    EXPECT_EQ(PK_ATTRIB_ask_nth_double(attrib, 2, 1, &d), PK_ERROR_no_errors);
    EXPECT_EQ(d, 0.5);
    char* read = nullptr;
    ASSERT_EQ(PK_ATTRIB_ask_string(attrib, 3, &read), PK_ERROR_no_errors);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read, text);
    PK_MEMORY_free(read);
    // read still holds the pointer just freed, so the null shows that the call overwrote it.
    ASSERT_EQ(PK_ATTRIB_ask_string(attrib, 0, &read), PK_ERROR_no_errors);
    EXPECT_EQ(read, nullptr) << "a field without text answers none";
    PK_ENTITY_t owner = 0;
    PK_ATTRIB_ask_owner(attrib, &owner);
    EXPECT_EQ(owner, edge);
}

TEST_F(AttributeTest, SeveralPerEntityInCreationOrderAndDeletion) {
    PK_ATTDEF_t a = IntAttdef("A"), b = IntAttdef("B");
    PK_BODY_t body = MakeBlock(1, 1, 1);
    PK_FACE_t face = AskList(PK_BODY_ask_faces, body)[0];
    // Declarators are initialised from left to right, which fixes the creation order a1, b1, a2
    // that the lists below expect.
    PK_ATTRIB_t a1 = SetInt(face, a, 1), b1 = SetInt(face, b, 2), a2 = SetInt(face, a, 3);
    int n = 0;
    PK_ATTRIB_t* array = nullptr;
    ASSERT_EQ(PK_ENTITY_ask_attribs(face, a, &n, &array), PK_ERROR_no_errors);
    EXPECT_EQ(TakeArray(n, array), (Tags{a1, a2}));
    // A definition of 0 asks for attributes of every definition, so b1 appears between the two of
    // A.
    ASSERT_EQ(PK_ENTITY_ask_attribs(face, 0, &n, &array), PK_ERROR_no_errors);
    EXPECT_EQ(TakeArray(n, array), (Tags{a1, b1, a2}));
    EXPECT_EQ(FirstInt(face, a), 1);
    // Deleting by definition takes both attributes of A, a1 and a2, and leaves the one of B with
    // its value 2.
    int deleted = 0;
    ASSERT_EQ(PK_ENTITY_delete_attribs(face, a, &deleted), PK_ERROR_no_errors);
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(IsAlive(a1));
    EXPECT_EQ(FirstInt(face, a), -1);
    EXPECT_EQ(FirstInt(face, b), 2);
    ASSERT_EQ(PK_ENTITY_delete(1, &b1), PK_ERROR_no_errors);
    // With b1 deleted as well the face carries nothing, and the query must replace -1 by 0.
    PK_ATTRIB_t first = -1;
    PK_ENTITY_ask_first_attrib(face, 0, &first);
    EXPECT_EQ(first, 0);
}

TEST_F(AttributeTest, OwnersOutsideTheDefinitionAreRefused) {
    PK_ATTDEF_t colour = 0;
    PK_ATTDEF_find("SDL/TYSA_COLOUR", &colour);
    PK_BODY_t body = MakeBlock(1, 1, 1);
    PK_ATTRIB_t attrib = -1;
    PK_VERTEX_t vertex = AskList(PK_BODY_ask_vertices, body)[0];
    // Body and vertex are refused while a face of the same block is accepted below, so the owner's
    // class alone makes the difference.
    for (PK_ENTITY_t owner : {body, vertex}) {
        EXPECT_PARTITION_UNCHANGED(
            partition_,
            EXPECT_EQ(PK_ATTRIB_create_empty(owner, colour, &attrib), PK_ERROR_wrong_class));
        EXPECT_EQ(attrib, 0);
    }
    EXPECT_EQ(PK_ATTRIB_create_empty(AskList(PK_BODY_ask_faces, body)[0], colour, &attrib),
              PK_ERROR_no_errors);
    double rgb[] = {1, 0, 0};
    EXPECT_EQ(PK_ATTRIB_set_doubles(attrib, 0, 3, rgb), PK_ERROR_no_errors);
}

}  // namespace
