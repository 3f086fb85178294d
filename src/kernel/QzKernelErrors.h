// The kernel error policy and the program's attribute definitions on kernel entities.
// Serious kernel errors throw std::runtime_error("PKSeriousError") out of the kernel call that
// raised them; every other error comes back as its code. Attribute helpers answer "", 0 or false.
#pragma once

#include "QzModel/PK_attrib.h"
#include "QzModel/PK_session.h"

#include <string>

// The error callback of the kernel session. Code 5016, or severity 2 with any code but 54, goes
// to HandleSeriousError (which throws); anything else is answered with its code unchanged.
PK_ERROR_code_t PkErrorHandler(PK_ERROR_sf_t* error);
// Logs the error, tidies or aborts the session and throws "PKSeriousError".
[[noreturn]] void HandleSeriousError(const PK_ERROR_sf_t* error);
// Called after a kernel call threw: tidies the session when it is still inside the kernel,
// aborts it when it has to be aborted.
void SessionTidyOrAbort();

// The text of the kernel's exceptions, as the interface frame reports them.
inline constexpr const char* kPkSeriousErrorText = "PKSeriousError";
inline constexpr const char* kPkMemoryErrorText = "PKMemoryError";

// Attribute definitions the program keeps for the session (0 until known).
PK_ATTDEF_t NameAttributeDefinition();
PK_ATTDEF_t BodyIdAttributeDefinition();

// Looks up and makes the program's attribute definitions; called at every session start,
// since a new session knows none of them. Definitions the kernel refuses stay 0.
void RegisterAttributeDefinitions();
// A new attribute definition; 0 when the kernel refuses.
PK_ATTDEF_t CreateAttributeDefinition(const char* name, int attdefClass, int ownerCount,
                                      const int* owners, int fieldCount, const int* fields);

// The text at field 0 of the entity's first attribute of the definition; "" when there is none.
std::string GetStringAttribute(PK_ENTITY_t entity, PK_ATTDEF_t definition);
// Replaces the entity's attributes of the definition by one holding the text. An empty text
// only clears them and answers false, as does a definition of 0 or a kernel refusal.
bool SetStringAttribute(PK_ENTITY_t entity, PK_ATTDEF_t definition, const std::string& text);
std::string GetBodyIdAttribute(PK_ENTITY_t body);
std::string GetNameAttribute(PK_ENTITY_t entity);

// The kernel's colour and translucency system definitions that suit the entity's class
// (bodies, instances and assemblies; faces and edges); 0 for other classes or when unknown.
PK_ATTDEF_t GetColourAttributeDefinition(PK_ENTITY_t entity);
PK_ATTDEF_t GetTranslucencyAttributeDefinition(PK_ENTITY_t entity);
// The visibility definition: looked up, and made when missing and `create` is set.
PK_ATTDEF_t FindOrCreateVisibleAttributeDefinition(bool create);
// The component index a STEP translator leaves on parts; 0 when there is none.
int GetComponentDefinitionIndex(PK_ENTITY_t entity);
