// The kernel error handler, session tidy and abort, and the program's attribute definitions.
// Serious errors throw "PKSeriousError"; attribute helpers answer "", 0 or false on refusal.
#include "kernel/QzKernelErrors.h"

#include "entity/QzFormatString.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzLog.h"
#include "kernel/pkMemory.h"

#include "QzModel/PK_entity.h"

#include <stdexcept>

namespace {

// Process-wide definitions of the session; only touched under the interface lock.
PK_ATTDEF_t nameDefinition = 0;
PK_ATTDEF_t bodyIdDefinition = 0;
PK_ATTDEF_t visibleDefinition = 0;

constexpr int kErrorSessionBroken = 5016;
constexpr int kErrorTolerated = 54;

constexpr const char* kNameDefinition = "SDL/TYSA_NAME";
constexpr const char* kBodyIdDefinition = "ATTRIB_JVRPARASOLID_UUID";
constexpr const char* kVisibleDefinition = "ATTRIB_JVRPARASOLID_VISIBLE";
constexpr const char* kComponentDefinition = "SPAATTRIB_COMP_DEF";

// The fifth and sixth attribute callbacks; the kernel needs them present, the program has
// nothing to do when they are called.
void IgnoreAttributeEvent(PK_ENTITY_t, PK_ATTRIB_t, void*) {}

// Does nothing for a tag of 0 or when IsCorvidModeler answers true, so a caller can pass on the
// result of a find or a create without testing it first.
void RegisterAttributeCallbacks(PK_ATTDEF_t definition) {
    if (definition == 0 || QzEngineConfig::IsCorvidModeler())
        return;
    PK_ATTDEF_callback_t callbacks;
    // Slots count from 0, so 4 and 5 are the fifth and sixth callbacks; this code sets no other
    // slot.
    callbacks.callback[4] = IgnoreAttributeEvent;
    callbacks.callback[5] = IgnoreAttributeEvent;
    PK_ATTDEF_register_callbacks(definition, callbacks);
}

// A refused lookup and one that leaves the tag untouched both come back as 0, which is why the
// callers need only one test.
PK_ATTDEF_t FindDefinition(const char* name) {
    PK_ATTDEF_t definition = 0;
    if (PK_ATTDEF_find(name, &definition) != PK_ERROR_no_errors)
        return 0;
    return definition;
}

// The array bounds are deduced from the arguments, so the counts given to the kernel cannot drift
// from the lists. The visible definition, for example, passes 3 owners and 1 field.
template <std::size_t Owners, std::size_t Fields>
PK_ATTDEF_t Define(const char* name, int attdefClass, const int (&owners)[Owners],
                   const int (&fields)[Fields]) {
    return CreateAttributeDefinition(name, attdefClass, static_cast<int>(Owners), owners,
                                     static_cast<int>(Fields), fields);
}

// Holds one integer field on body-level entities. The attribute callbacks are not attached here;
// the caller does that once it knows the tag is not 0.
PK_ATTDEF_t MakeVisibleDefinition() {
    const int owners[] = {PK_CLASS_assembly, PK_CLASS_instance, PK_CLASS_body};
    const int fields[] = {PK_ATTRIB_field_integer_c};
    return Define(kVisibleDefinition, PK_ATTDEF_class_06_c, owners, fields);
}

// The system definition for bodies, instances and assemblies (bodyLevel) or for faces and edges.
PK_ATTDEF_t DefinitionForClass(PK_ENTITY_t entity, const char* bodyLevel, const char* faceLevel) {
    PK_CLASS_t entityClass = PK_CLASS_null;
    if (PK_ENTITY_ask_class(entity, &entityClass) != PK_ERROR_no_errors)
        return 0;
    // This range test leans on the numeric order of the class constants, so the classes between
    // body and assembly are treated alike; faces and edges are named one by one below.
    if (entityClass >= PK_CLASS_body && entityClass <= PK_CLASS_assembly)
        return FindDefinition(bodyLevel);
    if (entityClass == PK_CLASS_edge || entityClass == PK_CLASS_face)
        return FindDefinition(faceLevel);
    return 0;
}

}  // namespace

PK_ERROR_code_t PkErrorHandler(PK_ERROR_sf_t* error) {
    if (error == nullptr)
        return PK_ERROR_no_errors;
    // The first test ignores severity, so 5016 throws even when it is reported as mild. Code 54
    // fails both tests and is returned even when it is serious.
    if (error->code == kErrorSessionBroken ||
        (error->severity == PK_ERROR_serious && error->code != kErrorTolerated))
        HandleSeriousError(error);
    return error->code;
}

void HandleSeriousError(const PK_ERROR_sf_t* error) {
    // Logged before the session is touched, so the error is on record whatever the tidy or abort
    // does next.
    LogLine(FormatString("HandleSeriousError: %s (%d) Function:%s, Entity:%d", error->code_token,
                         error->code, error->function, error->entity));
    SessionTidyOrAbort();
    throw std::runtime_error(kPkSeriousErrorText);
}

void SessionTidyOrAbort() {
    PK_LOGICAL_t inKernel = PK_LOGICAL_false;
    PK_LOGICAL_t mustAbort = PK_LOGICAL_false;
    // Both flags start as false, so if this query fails without setting them, nothing is tidied or
    // aborted. The abort flag is read once, before the tidy, and the two tests are independent:
    // one call can do both.
    PK_SESSION_is_in_kernel(&inKernel, &mustAbort);
    if (inKernel == PK_LOGICAL_true) {
        LogLine("Start tidy...");
        PK_SESSION_tidy();
        LogLine("End tidy.");
    }
    if (mustAbort == PK_LOGICAL_true) {
        LogLine("Start abort...");
        PK_SESSION_abort(2);
        LogLine("End abort.");
    }
}

PK_ATTDEF_t NameAttributeDefinition() {
    return nameDefinition;
}

PK_ATTDEF_t BodyIdAttributeDefinition() {
    return bodyIdDefinition;
}

PK_ATTDEF_t CreateAttributeDefinition(const char* name, int attdefClass, int ownerCount,
                                      const int* owners, int fieldCount, const int* fields) {
    // The form only points at the caller's name and lists, so these must stay valid until the call
    // returns, and each count must match its list.
    PK_ATTDEF_sf_t definition;
    definition.name = name;
    definition.attdef_class = attdefClass;
    definition.n_owner_types = ownerCount;
    definition.owner_types = owners;
    definition.n_field_types = fieldCount;
    definition.field_types = fields;
    PK_ATTDEF_t tag = 0;
    if (PK_ATTDEF_create(&definition, &tag) != PK_ERROR_no_errors)
        return 0;
    return tag;
}

void RegisterAttributeDefinitions() {
    // A new session knows none of the definitions of an earlier one.
    nameDefinition = FindDefinition(kNameDefinition);
    // Only forgotten here; FindOrCreateVisibleAttributeDefinition looks it up or makes it when it
    // is wanted.
    visibleDefinition = 0;

    bodyIdDefinition = FindDefinition(kBodyIdDefinition);
    // Made only when the lookup found none. Either way the tag is kept, because GetBodyIdAttribute
    // reads through it and answers an empty text while it is 0.
    if (bodyIdDefinition == 0) {
        const int owners[] = {PK_CLASS_assembly, PK_CLASS_instance, PK_CLASS_body,
                              PK_CLASS_face,     PK_CLASS_edge,     PK_CLASS_vertex};
        const int fields[] = {PK_ATTRIB_field_string_c};
        bodyIdDefinition = Define(kBodyIdDefinition, PK_ATTDEF_class_06_c, owners, fields);
    }
    RegisterAttributeCallbacks(bodyIdDefinition);

    // The order fixes the field numbers: 0 is the unicode text, 1 and 2 are strings and 3 is the
    // integer. Reordering the list would shift what each number refers to.
    const int idFields[] = {PK_ATTRIB_field_ustring_c, PK_ATTRIB_field_string_c,
                            PK_ATTRIB_field_string_c, PK_ATTRIB_field_integer_c};
    const int faceOwner[] = {PK_CLASS_face};
    const int edgeOwner[] = {PK_CLASS_edge};
    // The tags of this and the following definitions are not kept, so code that needs one has to
    // find it by name.
    Define("FaceId", PK_ATTDEF_class_06_c, faceOwner, idFields);
    Define("LaminarEdgeId", PK_ATTDEF_class_06_c, edgeOwner, idFields);

    const int topologyOwners[] = {PK_CLASS_body, PK_CLASS_face, PK_CLASS_edge, PK_CLASS_vertex};
    const int tagFields[] = {PK_ATTRIB_field_ustring_c, PK_ATTRIB_field_string_c};
    Define("ThroughID", PK_ATTDEF_class_06_c, topologyOwners, tagFields);
    // Same owners and fields as ThroughID; only the attribute class differs, and the class governs
    // what the kernel does to the attribute when its owner is changed, split or merged.
    Define("MetaID", PK_ATTDEF_class_01_c, topologyOwners, tagFields);

    const int bodyOwner[] = {PK_CLASS_body};
    const int intField[] = {PK_ATTRIB_field_integer_c};
    Define("BodyTimestamp", PK_ATTDEF_class_01_c, bodyOwner, intField);
    Define("FromEdgeId", PK_ATTDEF_class_01_c, faceOwner, intField);
}

// An unknown definition, a refusal, a missing attribute and a null text all give the same empty
// answer, which a caller cannot tell from a stored empty text.
std::string GetStringAttribute(PK_ENTITY_t entity, PK_ATTDEF_t definition) {
    if (definition == 0)
        return std::string();
    PK_ATTRIB_t attribute = 0;
    if (PK_ENTITY_ask_first_attrib(entity, definition, &attribute) != PK_ERROR_no_errors ||
        attribute == 0)
        return std::string();
    char* text = nullptr;
    if (PK_ATTRIB_ask_string(attribute, 0, &text) != PK_ERROR_no_errors || text == nullptr)
        return std::string();
    std::string result(text);
    // The kernel allocated this text and leaves it to the caller, so it is copied first and then
    // given back; without this call each read would leak.
    PK_MEMORY_free(text);
    return result;
}

bool SetStringAttribute(PK_ENTITY_t entity, PK_ATTDEF_t definition, const std::string& text) {
    if (definition == 0)
        return false;
    int deleted = 0;
    // The deletion stands before the test for empty text so that an empty text still clears the
    // entity. It also means that false does not promise the old text is still there.
    if (PK_ENTITY_delete_attribs(entity, definition, &deleted) != PK_ERROR_no_errors ||
        text.empty())
        return false;
    PK_ATTRIB_t attribute = 0;
    if (PK_ATTRIB_create_empty(entity, definition, &attribute) != PK_ERROR_no_errors)
        return false;
    return PK_ATTRIB_set_string(attribute, 0, text.c_str()) == PK_ERROR_no_errors;
}

std::string GetBodyIdAttribute(PK_ENTITY_t body) {
    return GetStringAttribute(body, bodyIdDefinition);
}

std::string GetNameAttribute(PK_ENTITY_t entity) {
    return GetStringAttribute(entity, nameDefinition);
}

PK_ATTDEF_t GetColourAttributeDefinition(PK_ENTITY_t entity) {
    // A body is looked up under the name ending in _2, a face or an edge under the plain name.
    return DefinitionForClass(entity, "SDL/TYSA_COLOUR_2", "SDL/TYSA_COLOUR");
}

PK_ATTDEF_t GetTranslucencyAttributeDefinition(PK_ENTITY_t entity) {
    return DefinitionForClass(entity, "SDL/TYSA_TRANSLUCENCY_2", "SDL/TYSA_TRANSLUCENCY");
}

PK_ATTDEF_t FindOrCreateVisibleAttributeDefinition(bool create) {
    const PK_ATTDEF_t found = FindDefinition(kVisibleDefinition);
    // Without create, a failed lookup answers 0 and also resets the kept tag, so the two stay in
    // step.
    if (found != 0 || !create) {
        visibleDefinition = found;
        return found;
    }
    const PK_ATTDEF_t made = MakeVisibleDefinition();
    if (made == 0)
        return visibleDefinition;
    // Only a definition made here gets the callbacks; one that was found returned earlier without
    // them.
    RegisterAttributeCallbacks(made);
    visibleDefinition = made;
    return made;
}

int GetComponentDefinitionIndex(PK_ENTITY_t entity) {
    if (entity == 0)
        return 0;
    const PK_ATTDEF_t definition = FindDefinition(kComponentDefinition);
    if (definition == 0)
        return 0;
    PK_ATTRIB_t attribute = 0;
    if (PK_ENTITY_ask_first_attrib(entity, definition, &attribute) != PK_ERROR_no_errors ||
        attribute == 0)
        return 0;
    int index = 0;
    // Reads the first integer of field 0. A stored index of 0 looks the same to the caller as no
    // index at all.
    if (PK_ATTRIB_ask_nth_int(attribute, 0, 0, &index) != PK_ERROR_no_errors)
        return 0;
    return index;
}
