// The kernel error policy (which errors throw, the logged line, the exception through a kernel
// call) and the attribute definitions with the string-attribute helpers, on a real session.
#include "kernel/pkMemory.h"
#include "support/KernelSession.h"
#include "support/ShapeFactory.h"

#include "kernel/QzKernelErrors.h"

#include "support/TempDirectory.h"

#include "zRCommonBase/zRLogger.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

using vt::KernelSessionTest;

// Fills in a record by hand, so that the handler can be tried with chosen codes and severities
// without provoking the kernel. Fields not set here are zero.
PK_ERROR_sf_t ErrorRecord(int code, int severity) {
    PK_ERROR_sf_t error{};
    std::strcpy(error.function, "PK_TEST_function");
    std::strcpy(error.code_token, "PK_ERROR_test_token");
    error.code = code;
    error.severity = severity;
    error.entity = 77;
    return error;
}

// The first call opens the log in the given folder. A log that is already open stays where it is,
// so the text is read from the path the logger reports and not from the folder.
std::string ProcessLogText(const vt::TempDirectory& folder) {
    zRLogger& log = zRLogger::ProcessLog();
    if (!log.IsOpen())
        log.Open((folder.path() / "kernel.log").string());
    return vt::TempDirectory::readFile(log.GetPath());
}

// Every error the kernel reports is taken as serious, as a broken session would report it.
PK_ERROR_code_t EscalatingHandler(PK_ERROR_sf_t* error) {
    // Raised before PkErrorHandler sees the record, because an unknown tag is otherwise an error
    // that just comes back as a code.
    error->severity = PK_ERROR_serious;
    return PkErrorHandler(error);
}

TEST_F(KernelSessionTest, OnlySeriousErrorsThrowAndTheRestKeepTheirCode) {
    // Severity decides for most codes, as 2 and 14 show, but two codes override it: 5016 throws
    // even when mild, and 54 does not throw even when serious.
    struct Case {
        int code, severity;
        bool throws;
    } cases[] = {
        {2, PK_ERROR_mild, false},    {5016, PK_ERROR_mild, true},    {54, PK_ERROR_serious, false},
        {14, PK_ERROR_serious, true}, {5016, PK_ERROR_serious, true}, {54, PK_ERROR_mild, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << "/" << c.severity);
        PK_ERROR_sf_t error = ErrorRecord(c.code, c.severity);
        if (c.throws) {
            try {
                PkErrorHandler(&error);
                ADD_FAILURE() << "no exception";
            } catch (const std::exception& thrown) {
                EXPECT_STREQ(thrown.what(), "PKSeriousError");
            }
        } else {
            // An error that does not throw is handed back under its own code, so the kernel call's
            // caller still sees which one it was.
            EXPECT_EQ(PkErrorHandler(&error), c.code);
        }
    }
}

TEST_F(KernelSessionTest, SeriousErrorIsLoggedTidiedAndThrownThroughTheKernelCall) {
    vt::TempDirectory folder;
    // Called for its side effect: the log has to be open before the error is raised.
    ProcessLogText(folder);
    PK_ERROR_frustrum_t errors;
    errors.handler_fn = EscalatingHandler;
    // The registration applies to the whole session, so from here each error reported by a kernel
    // call is escalated.
    PK_ERROR_register_callbacks(errors);

    PK_CLASS_t cls = 0;
    try {
        // No entity has this tag, so the kernel reports an error, and the exception has to travel
        // from the handler out through the kernel call.
        PK_ENTITY_ask_class(987654, &cls);
        ADD_FAILURE() << "the kernel call returned";
    } catch (const std::exception& thrown) {
        EXPECT_STREQ(thrown.what(), "PKSeriousError");
    }
    // The normal handler goes back before any further kernel work, otherwise a mild error in the
    // checks below would throw too.
    errors.handler_fn = PkErrorHandler;
    PK_ERROR_register_callbacks(errors);

    const std::string log = ProcessLogText(folder);
    EXPECT_NE(log.find("HandleSeriousError: "), std::string::npos);
    EXPECT_NE(log.find("Function:PK_ENTITY_ask_class, Entity:"), std::string::npos);
    // The handler runs inside the kernel call, so the session is tidied.
    EXPECT_NE(log.find("Start tidy..."), std::string::npos);
    EXPECT_NE(log.find("End tidy."), std::string::npos);
    // The session still works afterwards.
    EXPECT_TRUE(vt::IsAlive(vt::MakeBlock(1, 1, 1)));
}

TEST_F(KernelSessionTest, MildErrorComesBackFromTheKernelCall) {
    PK_CLASS_t cls = 0;
    // The same call as in the test above, now with the normal handler: the error arrives as a
    // return code and nothing is thrown.
    EXPECT_NE(PK_ENTITY_ask_class(987654, &cls), PK_ERROR_no_errors);
}

TEST_F(KernelSessionTest, StringAttributesAreSetReplacedClearedAndRead) {
    ASSERT_NE(BodyIdAttributeDefinition(), 0);
    ASSERT_NE(NameAttributeDefinition(), 0);
    const cvBody body = vt::MakeBlock(1, 1, 1);
    EXPECT_EQ(GetBodyIdAttribute(body), "");

    EXPECT_TRUE(SetStringAttribute(body, BodyIdAttributeDefinition(), "12,7"));
    // A second set replaces the text. The count below has to be asked from the kernel, because
    // reading the text alone would not show a second attribute left on the body.
    EXPECT_TRUE(SetStringAttribute(body, BodyIdAttributeDefinition(), "13,7"));
    EXPECT_EQ(GetBodyIdAttribute(body), "13,7");
    int count = 0;
    pkMemory<PK_ATTRIB_t> attributes;
    PK_ENTITY_ask_attribs(body, BodyIdAttributeDefinition(), &count, attributes.DataOut());
    EXPECT_EQ(count, 1);

    EXPECT_TRUE(SetStringAttribute(body, NameAttributeDefinition(), "\xE4\xBD\x93"));  // UTF-8 name
    EXPECT_EQ(GetNameAttribute(body), "\xE4\xBD\x93");

    // The answer is false although the old attribute is gone: an empty text removes what was there
    // and sets nothing, so false does not mean that the body is unchanged.
    EXPECT_FALSE(SetStringAttribute(body, BodyIdAttributeDefinition(), ""));  // clears only
    EXPECT_EQ(GetBodyIdAttribute(body), "");
    PK_ENTITY_ask_attribs(body, BodyIdAttributeDefinition(), &count, attributes.DataOut());
    EXPECT_EQ(count, 0);
    // An attribute whose text was never set reads as empty.
    PK_ATTRIB_t bare = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(body, BodyIdAttributeDefinition(), &bare), PK_ERROR_no_errors);
    EXPECT_EQ(GetBodyIdAttribute(body), "");
    // Definition 0 is refused when setting and reads as empty text, with no exception in either
    // case.
    EXPECT_FALSE(SetStringAttribute(body, 0, "x"));
    EXPECT_EQ(GetStringAttribute(body, 0), "");
}

TEST_F(KernelSessionTest, DefinitionsAreRegisteredAgainInANewSession) {
    PK_ATTDEF_t faceId = 0;
    PK_ATTDEF_find("FaceId", &faceId);
    EXPECT_NE(faceId, 0);
    for (const char* name :
         {"LaminarEdgeId", "ThroughID", "MetaID", "BodyTimestamp", "FromEdgeId"}) {
        PK_ATTDEF_t found = 0;
        PK_ATTDEF_find(name, &found);
        EXPECT_NE(found, 0) << name;
    }

    // Definitions belong to the session and go when it stops, so they have to be registered again
    // after the new start.
    PK_SESSION_stop();
    PK_SESSION_start_o_t options;
    ASSERT_EQ(PK_SESSION_start(&options), PK_ERROR_no_errors);
    RegisterAttributeDefinitions();
    PK_ATTDEF_t found = 0;
    PK_ATTDEF_find("ATTRIB_JVRPARASOLID_UUID", &found);
    EXPECT_NE(found, 0);
    // The accessor has to answer with the new session's definition; a tag remembered from the
    // stopped session would no longer be valid.
    EXPECT_EQ(BodyIdAttributeDefinition(), found);
    const cvBody body = vt::MakeBlock(1, 1, 1);
    EXPECT_TRUE(SetStringAttribute(body, BodyIdAttributeDefinition(), "5"));
    EXPECT_EQ(GetBodyIdAttribute(body), "5");
}

TEST_F(KernelSessionTest, SystemDefinitionsFollowTheEntityClass) {
    const cvBody body = vt::MakeBlock(1, 1, 1);
    cvEntArray<cvFace> faces;
    PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut());
    ASSERT_GT(faces.Size(), 0);
    // Bodies and faces use separate definitions: the names ending in _2 are expected for the body,
    // the plain ones for the face.
    PK_ATTDEF_t bodyColour = 0, faceColour = 0, bodyTranslucency = 0, faceTranslucency = 0;
    PK_ATTDEF_find("SDL/TYSA_COLOUR_2", &bodyColour);
    PK_ATTDEF_find("SDL/TYSA_COLOUR", &faceColour);
    PK_ATTDEF_find("SDL/TYSA_TRANSLUCENCY_2", &bodyTranslucency);
    PK_ATTDEF_find("SDL/TYSA_TRANSLUCENCY", &faceTranslucency);
    EXPECT_EQ(GetColourAttributeDefinition(body), bodyColour);
    EXPECT_EQ(GetColourAttributeDefinition(faces.Tag(0)), faceColour);
    EXPECT_EQ(GetTranslucencyAttributeDefinition(body), bodyTranslucency);
    EXPECT_EQ(GetTranslucencyAttributeDefinition(faces.Tag(0)), faceTranslucency);
    EXPECT_EQ(GetColourAttributeDefinition(partition_), 0);  // no colour for partitions
    EXPECT_EQ(GetColourAttributeDefinition(987654), 0);      // not an entity
}

TEST_F(KernelSessionTest, VisibilityDefinitionIsMadeOnDemandOnly) {
    // This must come before the creating call below, since it shows that asking with false makes
    // nothing. Once the definition exists, both forms find the same one.
    EXPECT_EQ(FindOrCreateVisibleAttributeDefinition(false), 0);
    const PK_ATTDEF_t made = FindOrCreateVisibleAttributeDefinition(true);
    EXPECT_NE(made, 0);
    EXPECT_EQ(FindOrCreateVisibleAttributeDefinition(false), made);
    EXPECT_EQ(FindOrCreateVisibleAttributeDefinition(true), made);
}

// Goes through the stages in order: no entity, no definition in the session, a definition but no
// attribute, and at last an attribute with a value. All but the last answer 0, so 0 cannot be told
// apart from a stored index of 0.
TEST_F(KernelSessionTest, ComponentIndexIsReadFromTheTranslatorsAttribute) {
    const cvBody body = vt::MakeBlock(1, 1, 1);
    EXPECT_EQ(GetComponentDefinitionIndex(0), 0);
    EXPECT_EQ(GetComponentDefinitionIndex(body), 0);  // the session does not know the definition
    const int owners[] = {PK_CLASS_body};
    const int fields[] = {PK_ATTRIB_field_integer_c};
    // One owner class, bodies, and one integer field. The name is taken from now on, so the same
    // call at the end of the test is refused.
    const PK_ATTDEF_t definition =
        CreateAttributeDefinition("SPAATTRIB_COMP_DEF", PK_ATTDEF_class_06_c, 1, owners, 1, fields);
    ASSERT_NE(definition, 0);
    EXPECT_EQ(GetComponentDefinitionIndex(body), 0);  // no attribute on the body
    PK_ATTRIB_t attribute = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(body, definition, &attribute), PK_ERROR_no_errors);
    const int index = 4;
    // Writes one integer into field 0, the definition's only field, and that value is the index
    // read back.
    ASSERT_EQ(PK_ATTRIB_set_ints(attribute, 0, 1, &index), PK_ERROR_no_errors);
    EXPECT_EQ(GetComponentDefinitionIndex(body), 4);
    // A refused definition answers 0.
    EXPECT_EQ(
        CreateAttributeDefinition("SPAATTRIB_COMP_DEF", PK_ATTDEF_class_06_c, 1, owners, 1, fields),
        0);
}

}  // namespace
