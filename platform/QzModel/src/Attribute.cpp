// Attribute definitions (session-wide, by name) and attributes (records owned by an entity).
// Unknown tags, wrong owners and bad field indices are refused before anything changes.
#include "QzModel/PK_attrib.h"

#include "EntityTable.h"
#include "SessionState.h"

#include <algorithm>

using namespace qzmodel;

namespace {

// Refuses a tag with no entry in the session's definitions with bad_tag. The lookup is
// dereferenced right after the check, so it relies on Fail not returning. Callers also use it as a
// plain existence test and drop the result.
const AttdefData& AttdefOf(PK_ATTDEF_t attdef) {
    auto found = CurrentSession().attdefs.find(attdef);
    if (found == CurrentSession().attdefs.end())
        Fail(PK_ERROR_bad_tag, attdef);
    return found->second;
}

// Enters a definition in both session maps: by name for lookups, by tag for its data. The two must
// stay in step, because PK_ATTDEF_find and FindOrDefineAttdef hand out tags from the first that
// AttdefOf then resolves in the second.
PK_ATTDEF_t DefineAttdef(AttdefData data) {
    Session& session = CurrentSession();
    // Tested before a tag is drawn, so a duplicate name uses up no tag and leaves both maps as
    // they were.
    if (session.attdefByName.count(data.name))
        Fail(PK_ERROR_attdef_exists);
    PK_ATTDEF_t tag = NewTag();
    // The name has to be copied into this map before the next line moves data away.
    session.attdefByName.emplace(data.name, tag);
    session.attdefs.emplace(tag, std::move(data));
    return tag;
}

// Checks twice: the class of the record, then that its payload really holds attribute data. The
// reference points into the record's payload, which ChangeField replaces rather than alters.
const AttribData& AttribOf(PK_ATTRIB_t attrib) {
    const AttribData* data = RecordOfClass(attrib, PK_CLASS_attrib).As<AttribData>();
    if (!data)
        Fail(PK_ERROR_wrong_class, attrib);
    return *data;
}

// A typed setter writes only a field its definition declares of one of `types`; a definition
// that declares no field types takes any values in its one field.
void RequireFieldType(const AttribData& data, int field, const std::vector<int>& types,
                      PK_ATTRIB_t attrib) {
    // With no declared types this returns before any index is used. Otherwise field must already
    // be range-checked, as ChangeField does; PK_ATTRIB_create_empty sizes the fields from this
    // same list, so an index valid for the fields is valid here too.
    const std::vector<int>& declared = AttdefOf(data.definition).fieldTypes;
    if (declared.empty())
        return;
    const int type = declared[static_cast<size_t>(field)];
    Require(std::find(types.begin(), types.end(), type) != types.end(), PK_ERROR_bad_field, attrib);
}

// Replaces one field of an attribute by `change(field)`, when the field is of one of `types`.
template <class Change>
void ChangeField(PK_ATTRIB_t attrib, int field, const std::vector<int>& types, Change change) {
    // All checks run before the Edit is opened, so a refused call writes nothing. The order
    // matters: RequireFieldType indexes the declared types with field and does no range check of
    // its own.
    const Record& record = RecordOfClass(attrib, PK_CLASS_attrib);
    const AttribData& data = AttribOf(attrib);
    Require(field >= 0 && field < static_cast<int>(data.fields.size()), PK_ERROR_bad_field, attrib);
    RequireFieldType(data, field, types, attrib);
    // The payload is shared and const, so the change goes into a full copy. Whoever still holds
    // the old payload keeps seeing the old values, and the other fields carry over unchanged.
    auto next = std::make_shared<AttribData>(data);
    change(next->fields[field]);
    Record updated = record;
    updated.payload = std::shared_ptr<const AttribData>(std::move(next));
    Edit edit(record.partition);
    edit.Put(attrib, std::move(updated));
    edit.Commit();
}

// Read access checks the field's index but not its declared type. Asking a real field for integers
// is therefore no error; it answers whatever the integer list holds, which is empty if nothing was
// put there.
const AttribField& FieldOf(PK_ATTRIB_t attrib, int field) {
    const AttribData& data = AttribOf(attrib);
    Require(field >= 0 && field < static_cast<int>(data.fields.size()), PK_ERROR_bad_field, attrib);
    return data.fields[field];
}

// The integer and real fields behave alike; `member` names which of the two a call works on.
template <class T>
using FieldValues = std::vector<T> AttribField::*;

// Replaces the whole list rather than appending: three values followed by a call with one leave
// one. A count of 0 empties the list and is the only case in which values may be null. Only the
// list named by member changes; the field's other list and its text stay.
template <class T>
PK_ERROR_code_t SetValues(const char* function, PK_ATTRIB_t attrib, int field, int n_values,
                          const T* values, FieldValues<T> member, const std::vector<int>& types) {
    return Guarded(
        function,
        [&] {
            Require(n_values >= 0, PK_ERROR_bad_value);
            Require(n_values == 0 || values, PK_ERROR_null_argument);
            ChangeField(attrib, field, types,
                        [&](AttribField& f) { (f.*member).assign(values, values + n_values); });
        },
        attrib, field, n_values);
}

// The field is looked up inside the guarded lambda, so a bad tag or index is refused before the
// outputs are handed to OutputArray.
template <class T>
PK_ERROR_code_t AskValues(const char* function, PK_ATTRIB_t attrib, int field, int* n_values,
                          T** values, FieldValues<T> member) {
    return Guarded(
        function, [&] { OutputArray(FieldOf(attrib, field).*member, n_values, values); }, attrib,
        field);
}

// n counts from 0, so a field with three values takes 0 to 2 and refuses 3 with bad_value. A wrong
// field index answers bad_field instead, which lets a caller tell the two apart. On a refusal
// *value is left untouched.
template <class T>
PK_ERROR_code_t AskNthValue(const char* function, PK_ATTRIB_t attrib, int field, int n, T* value,
                            FieldValues<T> member) {
    return Guarded(
        function,
        [&] {
            RequireArgument(value);
            const std::vector<T>& values = FieldOf(attrib, field).*member;
            Require(n >= 0 && n < static_cast<int>(values.size()), PK_ERROR_bad_value, attrib);
            *value = values[n];
        },
        attrib, field, n);
}

// An attdef of 0 selects every attribute of the entity. A non-zero one must exist, so an unknown
// definition is refused with bad_tag instead of looking like an entity without attributes. The
// result keeps the order of the entity's list, to which PK_ATTRIB_create_empty appends.
std::vector<PK_ATTRIB_t> AttribsOf(PK_ENTITY_t entity, PK_ATTDEF_t attdef) {
    const Record& record = RecordOf(entity);
    if (attdef)
        AttdefOf(attdef);
    std::vector<PK_ATTRIB_t> found;
    for (PK_ATTRIB_t attrib : record.attribs)
        if (!attdef || AttribOf(attrib).definition == attdef)
            found.push_back(attrib);
    return found;
}

}  // namespace

namespace qzmodel {

// The system definitions the program looks up by name.
void DefineSystemAttributes() {
    // Owner lists are enforced when an attribute is created: SDL/TYSA_COLOUR fits edges and faces
    // only, and a body, instance or assembly needs SDL/TYSA_COLOUR_2. Translucency is split the
    // same way.
    const std::vector<PK_CLASS_t> edgesFaces{PK_CLASS_edge, PK_CLASS_face};
    const std::vector<PK_CLASS_t> partsAndInstances{PK_CLASS_body, PK_CLASS_instance,
                                                    PK_CLASS_assembly};
    // The empty owner list admits any entity except another attribute. Because DefineAttdef
    // refuses a name already present, this function can run only once per session, and before
    // anything else defines one of these names.
    DefineAttdef({"SDL/TYSA_NAME", PK_ATTDEF_class_06_c, {}, {PK_ATTRIB_field_string_c}});
    DefineAttdef({"SDL/TYSA_COLOUR", PK_ATTDEF_class_06_c, edgesFaces, {PK_ATTRIB_field_real_c}});
    DefineAttdef(
        {"SDL/TYSA_COLOUR_2", PK_ATTDEF_class_06_c, partsAndInstances, {PK_ATTRIB_field_real_c}});
    DefineAttdef(
        {"SDL/TYSA_TRANSLUCENCY", PK_ATTDEF_class_06_c, edgesFaces, {PK_ATTRIB_field_real_c}});
    DefineAttdef({"SDL/TYSA_TRANSLUCENCY_2",
                  PK_ATTDEF_class_06_c,
                  partsAndInstances,
                  {PK_ATTRIB_field_real_c}});
}

// Matches by name alone. When the name exists its tag is returned even if the owner classes or
// field types in data differ, so a caller that depends on them must compare with AttdefDataOf.
PK_ATTDEF_t FindOrDefineAttdef(const AttdefData& data) {
    auto found = CurrentSession().attdefByName.find(data.name);
    if (found != CurrentSession().attdefByName.end())
        return found->second;
    return DefineAttdef(data);
}

const AttdefData& AttdefDataOf(PK_ATTDEF_t attdef) {
    return AttdefOf(attdef);
}

}  // namespace qzmodel

extern "C" {

PK_ERROR_code_t PK_ATTDEF_create(const PK_ATTDEF_sf_t* definition, PK_ATTDEF_t* attdef) {
    // The trailing argument is evaluated before the lambda runs its null checks, which is why it
    // tests definition itself.
    return Guarded(
        "PK_ATTDEF_create",
        [&] {
            RequireArgument(definition);
            // The output is checked and then cleared before the definition is validated, so a
            // later refusal, such as a duplicate name, leaves 0 in *attdef.
            RequireArgument(attdef);
            *attdef = 0;
            Require(definition->name && *definition->name, PK_ERROR_bad_value);
            Require(definition->n_owner_types >= 0 && definition->n_field_types >= 0,
                    PK_ERROR_bad_value);
            // An array may be null only when its count is 0. Such an empty list has a meaning: no
            // owner types admits any owner class, and no field types gives one untyped field.
            Require(!definition->n_owner_types || definition->owner_types, PK_ERROR_null_argument);
            Require(!definition->n_field_types || definition->field_types, PK_ERROR_null_argument);
            AttdefData data;
            data.name = definition->name;
            data.attribClass = definition->attdef_class;
            // The arrays are copied, so the caller may release them after the call.
            data.ownerClasses.assign(definition->owner_types,
                                     definition->owner_types + definition->n_owner_types);
            data.fieldTypes.assign(definition->field_types,
                                   definition->field_types + definition->n_field_types);
            *attdef = DefineAttdef(std::move(data));
        },
        definition ? definition->name : nullptr);
}

PK_ERROR_code_t PK_ATTDEF_find(const char* name, PK_ATTDEF_t* attdef) {
    return Guarded(
        "PK_ATTDEF_find",
        [&] {
            RequireArgument(name);
            RequireArgument(attdef);
            // An unknown name is not an error: the call succeeds and answers 0.
            auto found = CurrentSession().attdefByName.find(name);
            *attdef = found == CurrentSession().attdefByName.end() ? 0 : found->second;
        },
        name);
}

PK_ERROR_code_t PK_ATTDEF_ask_name(PK_ATTDEF_t attdef, char** name) {
    return ValueQuery("PK_ATTDEF_ask_name", attdef, name,
                      [&] { return KernelString(AttdefOf(attdef).name); });
}

PK_ERROR_code_t PK_ATTDEF_register_callbacks(PK_ATTDEF_t attdef, PK_ATTDEF_callback_t callbacks) {
    return Guarded(
        "PK_ATTDEF_register_callbacks",
        [&] {
            // Called only for its refusal, so that no callbacks are stored under a tag that is not
            // a definition. Registering again replaces the earlier set.
            AttdefOf(attdef);
            CurrentSession().attdefCallbacks[attdef] = callbacks;
        },
        attdef);
}

// Makes the attribute record and links it from its owner in one Edit. The link runs both ways: the
// attribute stores its owner's tag, and the owner's list holds the attribute, which is how
// AttribsOf finds it. An existing attribute of the same definition is not looked for, so a second
// call adds another.
PK_ERROR_code_t PK_ATTRIB_create_empty(PK_ENTITY_t owner, PK_ATTDEF_t attdef, PK_ATTRIB_t* attrib) {
    return Guarded(
        "PK_ATTRIB_create_empty",
        [&] {
            RequireArgument(attrib);
            *attrib = 0;
            const AttdefData& definition = AttdefOf(attdef);
            const Record& ownerRecord = RecordOf(owner);
            // Attributes cannot own attributes, even when the definition admits any owner.
            Require(ownerRecord.cls != PK_CLASS_attrib, PK_ERROR_wrong_class, owner);
            const auto& owners = definition.ownerClasses;
            Require(owners.empty() ||
                        std::find(owners.begin(), owners.end(), ownerRecord.cls) != owners.end(),
                    PK_ERROR_wrong_class, owner);
            auto data = std::make_shared<AttribData>();
            data->definition = attdef;
            data->owner = owner;
            // A definition without field types still takes one field, so that the common
            // "field 0" use works; extra fields beyond the declared ones are refused.
            data->fields.resize(std::max<size_t>(1, definition.fieldTypes.size()));
            // The attribute goes into the partition of its owner, so one Edit covers both records.
            Edit edit(ownerRecord.partition);
            Record record;
            record.cls = PK_CLASS_attrib;
            record.payload = std::shared_ptr<const AttribData>(std::move(data));
            PK_ATTRIB_t made = edit.Add(std::move(record));
            // The owner is changed through a copy of its record, and only after Add has supplied
            // the tag to append.
            Record updatedOwner = ownerRecord;
            updatedOwner.attribs.push_back(made);
            edit.Put(owner, std::move(updatedOwner));
            edit.Commit();
            *attrib = made;
        },
        owner, attdef);
}

PK_ERROR_code_t PK_ATTRIB_ask_owner(PK_ATTRIB_t attrib, PK_ENTITY_t* owner) {
    return ValueQuery("PK_ATTRIB_ask_owner", attrib, owner, [&] { return AttribOf(attrib).owner; });
}

PK_ERROR_code_t PK_ATTRIB_ask_attdef(PK_ATTRIB_t attrib, PK_ATTDEF_t* attdef) {
    return ValueQuery("PK_ATTRIB_ask_attdef", attrib, attdef,
                      [&] { return AttribOf(attrib).definition; });
}

// Only a field declared as integer, or the single field of a definition without types, accepts
// this.
PK_ERROR_code_t PK_ATTRIB_set_ints(PK_ATTRIB_t attrib, int field, int n_values, const int* values) {
    return SetValues("PK_ATTRIB_set_ints", attrib, field, n_values, values, &AttribField::ints,
                     {PK_ATTRIB_field_integer_c});
}

PK_ERROR_code_t PK_ATTRIB_ask_ints(PK_ATTRIB_t attrib, int field, int* n_values, int** values) {
    return AskValues("PK_ATTRIB_ask_ints", attrib, field, n_values, values, &AttribField::ints);
}

PK_ERROR_code_t PK_ATTRIB_ask_nth_int(PK_ATTRIB_t attrib, int field, int n, int* value) {
    return AskNthValue("PK_ATTRIB_ask_nth_int", attrib, field, n, value, &AttribField::ints);
}

PK_ERROR_code_t PK_ATTRIB_set_doubles(PK_ATTRIB_t attrib, int field, int n_values,
                                      const double* values) {
    // Real and vector fields both keep their numbers in the doubles list, so either declared type
    // is accepted, and vector components are stored as one flat run.
    return SetValues("PK_ATTRIB_set_doubles", attrib, field, n_values, values,
                     &AttribField::doubles, {PK_ATTRIB_field_real_c, PK_ATTRIB_field_vector_c});
}

PK_ERROR_code_t PK_ATTRIB_ask_doubles(PK_ATTRIB_t attrib, int field, int* n_values,
                                      double** values) {
    return AskValues("PK_ATTRIB_ask_doubles", attrib, field, n_values, values,
                     &AttribField::doubles);
}

PK_ERROR_code_t PK_ATTRIB_ask_nth_double(PK_ATTRIB_t attrib, int field, int n, double* value) {
    return AskNthValue("PK_ATTRIB_ask_nth_double", attrib, field, n, value, &AttribField::doubles);
}

PK_ERROR_code_t PK_ATTRIB_set_string(PK_ATTRIB_t attrib, int field, const char* string) {
    return Guarded(
        "PK_ATTRIB_set_string",
        [&] {
            RequireArgument(string);
            ChangeField(attrib, field, {PK_ATTRIB_field_string_c, PK_ATTRIB_field_ustring_c},
                        [&](AttribField& f) {
                            // hasText records that a text was set, whatever its length;
                            // PK_ATTRIB_ask_string depends on it to answer null for a field never
                            // written.
                            f.text = string;
                            f.hasText = true;
                        });
        },
        attrib, field, string);
}

PK_ERROR_code_t PK_ATTRIB_ask_string(PK_ATTRIB_t attrib, int field, char** string) {
    return Guarded(
        "PK_ATTRIB_ask_string",
        [&] {
            RequireArgument(string);
            const AttribField& f = FieldOf(attrib, field);
            *string = f.hasText ? KernelString(f.text) : nullptr;
        },
        attrib, field);
}

PK_ERROR_code_t PK_ENTITY_ask_first_attrib(PK_ENTITY_t entity, PK_ATTDEF_t attdef,
                                           PK_ATTRIB_t* attrib) {
    return Guarded(
        "PK_ENTITY_ask_first_attrib",
        [&] {
            RequireArgument(attrib);
            // No match answers 0 with success. With several matches the one earliest in the
            // owner's list wins.
            std::vector<PK_ATTRIB_t> found = AttribsOf(entity, attdef);
            *attrib = found.empty() ? 0 : found.front();
        },
        entity, attdef);
}

PK_ERROR_code_t PK_ENTITY_ask_attribs(PK_ENTITY_t entity, PK_ATTDEF_t attdef, int* n_attribs,
                                      PK_ATTRIB_t** attribs) {
    return Guarded(
        "PK_ENTITY_ask_attribs",
        [&] { OutputArray(AttribsOf(entity, attdef), n_attribs, attribs); }, entity, attdef);
}

PK_ERROR_code_t PK_ENTITY_delete_attribs(PK_ENTITY_t entity, PK_ATTDEF_t attdef, int* n_deleted) {
    return Guarded(
        "PK_ENTITY_delete_attribs",
        [&] {
            // The tags are gathered into a separate list first, which also refuses an unknown
            // entity or definition before any edit starts.
            std::vector<PK_ATTRIB_t> doomed = AttribsOf(entity, attdef);
            const Record& record = RecordOf(entity);
            // With nothing to delete no Edit is opened, and the call succeeds with a count of 0.
            if (!doomed.empty()) {
                Edit edit(record.partition);
                Record updated = record;
                updated.attribs.erase(std::remove_if(updated.attribs.begin(), updated.attribs.end(),
                                                     [&](PK_ATTRIB_t a) {
                                                         return std::find(doomed.begin(),
                                                                          doomed.end(),
                                                                          a) != doomed.end();
                                                     }),
                                      updated.attribs.end());
                // The attribute records and the owner's links to them go in the same Edit;
                // dropping only one side would leave dead tags in the owner's list or attributes
                // that no owner lists.
                for (PK_ATTRIB_t attrib : doomed)
                    edit.Remove(attrib);
                edit.Put(entity, std::move(updated));
                edit.Commit();
            }
            // The count is optional, unlike the outputs of the other calls here, and is written
            // only after the commit.
            if (n_deleted)
                *n_deleted = static_cast<int>(doomed.size());
        },
        entity, attdef);
}

}  // extern "C"
