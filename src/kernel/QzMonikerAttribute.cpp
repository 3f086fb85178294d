// Moniker data and SID attributes on kernel topology, packets of index triples and the
// persistent-name base. Kernel refusals come back as false, -1 or null; a moniker attribute
// that cannot be completed is removed again.
#include "kernel/QzMonikerAttribute.h"

#include "kernel/QzKernelErrors.h"
#include "kernel/pkMemory.h"

#include "QzModel/PK.h"

#include <algorithm>
#include <tuple>

namespace {

// These positions follow the order of the field types given when the moniker definition is made:
// three integers, then the string. Moving one means changing both places, and attributes already
// stored would then be read wrongly.
constexpr int kGuidField = 0;
constexpr int kCreatorField = 1;
constexpr int kMonikerField = 2;
constexpr int kUserTextField = 3;
// The SID attribute has its own definition with a single integer field, so its numbering starts
// again at 0.
constexpr int kSidField = 0;
// The same 32 bits as the int -1, which NthInt returns when a read fails. A failed SID read cast
// to unsigned therefore arrives as exactly this value, which is why no attribute may be given it.
constexpr std::uint32_t kNoSid = 0xFFFFFFFFu;

// The definition tags of the session that made them; 0 until known.
PK_ATTDEF_t gMonikerDefinition = 0;
bool gMonikerDefinitionRegistered = false;
PK_ATTDEF_t gSidDefinition = 0;

// A definition of an earlier session is gone once the session stops; tags are never reused, so
// a tag that is no longer alive means the definition must be found or made again.
bool IsLiveDefinition(PK_ATTDEF_t definition) {
    // Starts as false so that a refused question counts as not alive. A zero tag never reaches the
    // kernel, because the test below stops at it.
    PK_LOGICAL_t alive = PK_LOGICAL_false;
    return definition != 0 && PK_ENTITY_is(definition, &alive) == PK_ERROR_no_errors &&
           alive == PK_LOGICAL_true;
}

// The guard that moniker operations run before using gMonikerDefinition. While the cached tag is
// alive it costs one kernel question; after a session restart it finds or makes the definition
// again, so callers need no registration step of their own.
bool MonikerDefinitionKnown() {
    return (gMonikerDefinitionRegistered && IsLiveDefinition(gMonikerDefinition)) ||
           QzMonikerAttribute::RegisterMonikerAttributesDef();
}

// Makes the SID definition; when one of that name exists (error 506) it is looked up instead.
bool DefineSid() {
    // The definition structure holds plain pointers to these two arrays, so they must stay in
    // scope until PK_ATTDEF_create returns, and the counts of 3 and 1 must match their lengths.
    const PK_CLASS_t owners[] = {PK_CLASS_edge, PK_CLASS_face, PK_CLASS_vertex};
    const int fields[] = {PK_ATTRIB_field_integer_c};
    PK_ATTDEF_sf_t definition;
    definition.name = QzMonikerAttribute::kSidDefinitionName;
    definition.attdef_class = PK_ATTDEF_class_06_c;
    definition.n_owner_types = 3;
    definition.owner_types = owners;
    definition.n_field_types = 1;
    definition.field_types = fields;
    // The work is done on a local tag and the shared one is written only on success, so a failed
    // attempt leaves gSidDefinition as it was.
    PK_ATTDEF_t tag = 0;
    PK_ERROR_code_t error = PK_ATTDEF_create(&definition, &tag);
    if (error == PK_ERROR_attdef_exists) {
        error = PK_ATTDEF_find(QzMonikerAttribute::kSidDefinitionName, &tag);
    }
    if (error != PK_ERROR_no_errors || tag == 0) {
        return false;
    }
    gSidDefinition = tag;
    return true;
}

bool SidDefinitionKnown() {
    return IsLiveDefinition(gSidDefinition) || DefineSid();
}

// Reads the first value of an integer field. The answer -1 stands for a zero attribute, a refused
// read and a stored -1 alike, so callers cannot tell these apart; most setters refuse -1 for that
// reason.
int NthInt(int attribute, int field) {
    int value = -1;
    if (attribute == 0 ||
        PK_ATTRIB_ask_nth_int(attribute, field, 0, &value) != PK_ERROR_no_errors) {
        return -1;
    }
    return value;
}

// Writes the field as a list of one value, which NthInt then reads back at index 0.
bool SetInt(int attribute, int field, int value) {
    return PK_ATTRIB_set_ints(attribute, field, 1, &value) == PK_ERROR_no_errors;
}

void DeleteAttribute(PK_ATTRIB_t attribute) {
    PK_ENTITY_delete(1, &attribute);
}

// The attributes of one definition on an entity, owned as kernel memory.
bool AttributesOf(int entity, PK_ATTDEF_t definition, cvEntArray<cvEnt>& attributes) {
    return PK_ENTITY_ask_attribs(entity, definition, attributes.CountOut(), attributes.DataOut()) ==
           PK_ERROR_no_errors;
}

}  // namespace

// Orders by guidIndex, then creatorId, then monikerIndex, so (1, 9, 9) comes before (2, 0, 0) and
// the last two count only on a tie. The order is strict, as sorted containers require.
bool QzMonikerAttribute::operator<(const QzMonikerAttribute& other) const {
    return std::tie(guidIndex, creatorId, monikerIndex) <
           std::tie(other.guidIndex, other.creatorId, other.monikerIndex);
}

// Looks the definition up by name before making it, since it may already exist in the session
// without this file knowing its tag. The SID definition goes the other way round: it is created
// first and looked up only when the name is taken.
bool QzMonikerAttribute::RegisterMonikerAttributesDef() {
    if (gMonikerDefinitionRegistered && IsLiveDefinition(gMonikerDefinition)) {
        return true;
    }
    PK_ATTDEF_t found = 0;
    if (PK_ATTDEF_find(kMonikerDefinitionName, &found) == PK_ERROR_no_errors && found != 0) {
        gMonikerDefinition = found;
        gMonikerDefinitionRegistered = true;
        return true;
    }
    // Fields 0 to 2 hold integers and field 3 the user text, as every operation uses them.
    const int owners[] = {PK_CLASS_face, PK_CLASS_edge, PK_CLASS_vertex};
    const int fields[] = {PK_ATTRIB_field_integer_c, PK_ATTRIB_field_integer_c,
                          PK_ATTRIB_field_integer_c, PK_ATTRIB_field_string_c};
    gMonikerDefinition = CreateAttributeDefinition(kMonikerDefinitionName, PK_ATTDEF_class_06_c, 3,
                                                   owners, 4, fields);
    // Set even when the creation gave 0. That does no lasting harm, because the flag is only ever
    // tested together with IsLiveDefinition, which rejects 0, so the next call tries again.
    gMonikerDefinitionRegistered = true;
    return gMonikerDefinition != 0;
}

bool QzMonikerAttribute::GetMonikerAttributeDef(int* definition) {
    if (definition == nullptr || !MonikerDefinitionKnown()) {
        return false;
    }
    *definition = gMonikerDefinition;
    return true;
}

// Makes one attribute holding the indices, the user text or both. A guidIndex of -1 means text
// only, and the integer fields are then not written; monikerIndex must still differ from -1. With
// neither a guidIndex nor a text there is nothing to store, and the call fails.
bool QzMonikerAttribute::CreateMonikerAttribute(int entity, int guidIndex, int creatorId,
                                                int monikerIndex, char* userText) {
    if (entity == 0 || monikerIndex == -1 || !MonikerDefinitionKnown()) {
        return false;
    }
    PK_ATTRIB_t attribute = 0;
    if (PK_ATTRIB_create_empty(entity, gMonikerDefinition, &attribute) != PK_ERROR_no_errors ||
        attribute == 0) {
        return false;
    }
    // Follows the last write that was tried. With guidIndex 5 and no text it keeps the result of
    // the indices; with a text as well, the text's result replaces it, so a refused text discards
    // the whole attribute although its indices were stored.
    bool stored = guidIndex != -1 &&
                  SetMonikerAttributeIndices(attribute, guidIndex, creatorId, monikerIndex);
    // Kept apart from stored, which is also false when no indices were asked for. Only a real
    // refusal may stop the text from being written.
    const bool indicesRefused = guidIndex != -1 && !stored;
    if (!indicesRefused && userText != nullptr) {
        stored = SetMonikerAttributeUserField(attribute, userText);
    }
    if (indicesRefused || !stored) {
        // An attribute the caller is told was not made must not stay behind.
        DeleteAttribute(attribute);
        return false;
    }
    return true;
}

// The GUID and moniker indices must differ from -1, but creatorId is passed on unchecked, so -1 is
// accepted here while SetMonikerAttributeCreatorID refuses it.
bool QzMonikerAttribute::SetMonikerAttributeIndices(int attribute, int guidIndex, int creatorId,
                                                    int monikerIndex) {
    if (attribute == 0 || guidIndex == -1 || monikerIndex == -1 ||
        !SetInt(attribute, kGuidField, guidIndex)) {
        return false;
    }
    SetInt(attribute, kCreatorField, creatorId);
    SetInt(attribute, kMonikerField, monikerIndex);
    return true;
}

bool QzMonikerAttribute::SetMonikerAttributeGUIDIndex(int attribute, int value) {
    return attribute != 0 && value != -1 && SetInt(attribute, kGuidField, value);
}

bool QzMonikerAttribute::SetMonikerAttributeCreatorID(int attribute, int value) {
    return attribute != 0 && value != -1 && SetInt(attribute, kCreatorField, value);
}

bool QzMonikerAttribute::SetMonikerAttributeMNKRIndex(int attribute, int value) {
    if (attribute == 0 || value == -1) {
        return false;
    }
    SetInt(attribute, kMonikerField, value);
    return true;
}

bool QzMonikerAttribute::SetMonikerAttributeUserField(int attribute, char* text) {
    return attribute != 0 && text != nullptr &&
           PK_ATTRIB_set_string(attribute, kUserTextField, text) == PK_ERROR_no_errors;
}

int QzMonikerAttribute::GetMonikerAttributeGUIDIndex(int attribute) {
    return NthInt(attribute, kGuidField);
}

// Reads through the GUID getter, which works because both definitions keep their first integer at
// position 0. If either kGuidField or kSidField moved, this would read the wrong field.
std::uint32_t QzMonikerAttribute::GetMonikerSIDAttributeSid(int attribute) {
    return static_cast<std::uint32_t>(GetMonikerAttributeGUIDIndex(attribute));
}

int QzMonikerAttribute::GetMonikerAttributeCreatorID(int attribute) {
    return NthInt(attribute, kCreatorField);
}

int QzMonikerAttribute::GetMonikerAttributeMNKRIndex(int attribute) {
    return NthInt(attribute, kMonikerField);
}

// True says only that the attribute was not zero. A field that cannot be read arrives as -1 in its
// output.
bool QzMonikerAttribute::GetMonikerAttributeIndices(int attribute, int& guidIndex, int& creatorId,
                                                    int& monikerIndex) {
    if (attribute == 0) {
        return false;
    }
    guidIndex = NthInt(attribute, kGuidField);
    creatorId = NthInt(attribute, kCreatorField);
    monikerIndex = NthInt(attribute, kMonikerField);
    return true;
}

// Hands on the pointer the kernel supplied without copying it, and nothing here releases it. Null
// means a zero attribute or a refused read.
char* QzMonikerAttribute::GetMonikerAttributeUserField(int attribute) {
    char* text = nullptr;
    if (attribute == 0 ||
        PK_ATTRIB_ask_string(attribute, kUserTextField, &text) != PK_ERROR_no_errors) {
        return nullptr;
    }
    return text;
}

// The result reflects the kernel's error code and not the tag, so callers should look at attribute
// too. It is zeroed first, which leaves 0 when the call stops before asking the kernel.
bool QzMonikerAttribute::GetFirstMonikerAttribute(int entity, int& attribute) {
    attribute = 0;
    if (!MonikerDefinitionKnown() || entity == 0) {
        return false;
    }
    return PK_ENTITY_ask_first_attrib(entity, gMonikerDefinition, &attribute) == PK_ERROR_no_errors;
}

// The array comes straight from the kernel and is left to the caller. On an early failure the
// outputs are not touched, unlike in GetAllMonikerSIDAttributes, which sets the count to 0.
bool QzMonikerAttribute::GetAllMonikerAttributes(int entity, int* count, int** attributes) {
    if (!MonikerDefinitionKnown() || entity == 0 || count == nullptr || attributes == nullptr) {
        return false;
    }
    return PK_ENTITY_ask_attribs(entity, gMonikerDefinition, count, attributes) ==
           PK_ERROR_no_errors;
}

bool QzMonikerAttribute::GetAllMonikerAttributeIndices(int entity, int& count, int*& guidIndices,
                                                       int*& creatorIds, int*& monikerIndices) {
    cvEntArray<cvEnt> attributes;
    if (!MonikerDefinitionKnown() || entity == 0 ||
        !AttributesOf(entity, gMonikerDefinition, attributes)) {
        return false;
    }
    count = attributes.Size();
    // The three arrays run in parallel, entry i of each describing attribute i, and the caller
    // releases them with delete[]. This holds for a count of 0 as well, since new int[0] still
    // returns a pointer to be released. On failure none of the outputs is written.
    guidIndices = new int[count];
    creatorIds = new int[count];
    monikerIndices = new int[count];
    for (int i = 0; i < count; ++i) {
        GetMonikerAttributeIndices(attributes[i], guidIndices[i], creatorIds[i], monikerIndices[i]);
    }
    return true;
}

bool QzMonikerAttribute::GetAllMonikerAttributeUserFields(int entity, int& count, char**& texts) {
    cvEntArray<cvEnt> attributes;
    if (!MonikerDefinitionKnown() || entity == 0 ||
        !AttributesOf(entity, gMonikerDefinition, attributes)) {
        return false;
    }
    count = attributes.Size();
    // Two kinds of memory reach the caller: the outer array comes from new[], while the strings
    // are the kernel's own. An entry is null where its text could not be read.
    texts = new char*[count];
    for (int i = 0; i < count; ++i) {
        texts[i] = GetMonikerAttributeUserField(attributes[i]);
    }
    return true;
}

// Goes to the kernel even when the tag is known. A repeated call within one session finds the name
// taken and ends with the looked-up tag.
bool QzMonikerAttribute::RegisterMonikerSIDAttributesDef() {
    return DefineSid();
}

bool QzMonikerAttribute::GetMonikerSIDAttributeDef(int* definition) {
    if (definition == nullptr) {
        return false;
    }
    *definition = 0;
    if (!SidDefinitionKnown()) {
        return false;
    }
    *definition = gSidDefinition;
    return true;
}

bool QzMonikerAttribute::CreateMonikerSIDAttribute(int entity, std::uint32_t sid) {
    if (entity == 0 || sid == kNoSid || !SidDefinitionKnown()) {
        return false;
    }
    PK_ATTRIB_t attribute = 0;
    if (PK_ATTRIB_create_empty(entity, gSidDefinition, &attribute) != PK_ERROR_no_errors ||
        attribute == 0) {
        return false;
    }
    if (!SetMonikerSIDAttributeSid(attribute, sid)) {
        DeleteAttribute(attribute);
        return false;
    }
    return true;
}

// The SID is kept in a signed field, so values from 0x80000000 up are stored as negative integers;
// the cast back to unsigned on reading restores them. 0xFFFFFFFE, for example, is stored as -2.
bool QzMonikerAttribute::SetMonikerSIDAttributeSid(int attribute, std::uint32_t sid) {
    return attribute != 0 && sid != kNoSid && SetInt(attribute, kSidField, static_cast<int>(sid));
}

bool QzMonikerAttribute::GetEdgeSIDAttribute(int entity, int& attribute) {
    attribute = 0;
    if (!SidDefinitionKnown() || entity == 0) {
        return false;
    }
    return PK_ENTITY_ask_first_attrib(entity, gSidDefinition, &attribute) == PK_ERROR_no_errors;
}

bool QzMonikerAttribute::GetAllMonikerSIDAttributes(int entity, int* count, int** attributes) {
    if (count == nullptr || attributes == nullptr) {
        return false;
    }
    *count = 0;
    if (!SidDefinitionKnown() || entity == 0) {
        return false;
    }
    return PK_ENTITY_ask_attribs(entity, gSidDefinition, count, attributes) == PK_ERROR_no_errors;
}

bool QzMonikerAttribute::GetAllMonikerSIDAttributeSids(int entity, int* count,
                                                       std::uint32_t** sids) {
    if (count == nullptr || sids == nullptr) {
        return false;
    }
    *count = 0;
    cvEntArray<cvEnt> attributes;
    if (!SidDefinitionKnown() || entity == 0 || !AttributesOf(entity, gSidDefinition, attributes)) {
        return false;
    }
    *count = attributes.Size();
    // With no attributes the call still succeeds, but sids is left unwritten, so callers must
    // check the count before using or releasing the array.
    if (*count > 0) {
        *sids = new std::uint32_t[*count];
        for (int i = 0; i < *count; ++i) {
            (*sids)[i] = static_cast<std::uint32_t>(NthInt(attributes[i], kSidField));
        }
    }
    return true;
}

// A zero entity counts as success because it has nothing to delete. The number deleted is not
// passed on, so true does not tell whether there was a SID at all.
bool QzMonikerAttribute::DeleteMonikerSIDAttribute(int entity) {
    if (entity == 0) {
        return true;
    }
    if (!SidDefinitionKnown()) {
        return false;
    }
    int deleted = 0;
    return PK_ENTITY_delete_attribs(entity, gSidDefinition, &deleted) == PK_ERROR_no_errors;
}

// ---------------------------------------------------------------- packets

QzEntityAttributesPacket::QzEntityAttributesPacket(const QzEntityAttributesPacket& other) {
    CopyFrom(other);
}

QzEntityAttributesPacket& QzEntityAttributesPacket::operator=(
    const QzEntityAttributesPacket& other) {
    // Without this test, assigning a packet to itself would clear the source before it is copied.
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

void QzEntityAttributesPacket::CopyFrom(const QzEntityAttributesPacket& other) {
    count_ = other.count_;
    growBy_ = other.growBy_;
    // Heap storage is taken only when the triples do not fit inline, and then at the source's full
    // capacity. Storage and capacity_ must be settled before the copy below, because Triples() is
    // its destination.
    if (other.count_ > kInlineCapacity) {
        heap_.reset(new QzMonikerAttribute[other.capacity_]);
        capacity_ = other.capacity_;
    } else {
        heap_.reset();
        capacity_ = kInlineCapacity;
    }
    std::copy(other.Triples(), other.Triples() + other.count_, Triples());
}

bool QzEntityAttributesPacket::AddAttribute(int guidIndex, int creatorId, int monikerIndex) {
    if (count_ == capacity_) {
        std::unique_ptr<QzMonikerAttribute[]> grown(new QzMonikerAttribute[capacity_ + growBy_]);
        // The old triples are copied before heap_ is replaced, since the move frees the block they
        // may be in.
        std::copy(Triples(), Triples() + count_, grown.get());
        heap_ = std::move(grown);
        capacity_ += growBy_;
    }
    Triples()[count_] = QzMonikerAttribute{guidIndex, creatorId, monikerIndex};
    ++count_;
    return true;
}

// Adds to the triples already held instead of replacing them, so a packet can gather several
// entities; call Clear first for a fresh one. An unreadable field goes in as -1.
bool QzEntityAttributesPacket::GetEntityAttributePacket(int entity) {
    cvEntArray<cvEnt> attributes;
    if (entity == 0 || !MonikerDefinitionKnown() ||
        !AttributesOf(entity, gMonikerDefinition, attributes)) {
        return false;
    }
    for (cvEnt attribute : attributes) {
        AddAttribute(NthInt(attribute, kGuidField), NthInt(attribute, kCreatorField),
                     NthInt(attribute, kMonikerField));
    }
    return true;
}

// An empty source gives false and changes nothing. Duplicates are kept: a packet of 3 triples
// appended to itself holds 6.
bool QzEntityAttributesPacket::AppendAttributePacket(const QzEntityAttributesPacket& other) {
    if (other.count_ == 0) {
        return false;
    }
    // Copied first, so that a packet may append itself.
    const QzEntityAttributesPacket source(other);
    for (int i = 0; i < source.count_; ++i) {
        const QzMonikerAttribute& triple = source.At(i);
        AddAttribute(triple.guidIndex, triple.creatorId, triple.monikerIndex);
    }
    return true;
}

bool QzEntityAttributesPacket::Clear() {
    heap_.reset();
    count_ = 0;
    capacity_ = kInlineCapacity;
    return true;
}

// Two non-empty packets are equal as soon as they share one triple, whatever their sizes or order:
// {A, B} equals {B, C}, and {B, C} equals {C, D}, yet {A, B} does not equal {C, D}. The relation
// is therefore not transitive and does not suit grouping or lookup keys. An empty packet equals
// only another empty one.
bool QzEntityAttributesPacket::operator==(const QzEntityAttributesPacket& other) const {
    if (count_ == 0 || other.count_ == 0) {
        return count_ == other.count_;
    }
    if (count_ == 1 && other.count_ == 1) {
        return At(0) == other.At(0);
    }
    const QzMonikerAttribute* begin = other.Triples();
    const QzMonikerAttribute* end = begin + other.count_;
    for (int i = 0; i < count_; ++i) {
        if (std::find(begin, end, At(i)) != end) {
            return true;
        }
    }
    return false;
}

// Counts the triples in use and not the reserved capacity: 3 triples give a dataSize of 40.
bool QzEntityAttributesPacket::DEBUGONLY_GetObjectDataSize(int& dataSize, int& objectSize) const {
    dataSize = 12 * count_ + 4;
    objectSize = 16;
    return true;
}

// ---------------------------------------------------------------- persistent-name base

QzMoniker::QzMoniker(const QzMoniker& other)
    : version_(other.version_),
      type_(other.type_),
      status_(other.status_),
      bodyIds_(other.bodyIds_),
      bindFlags_(other.bindFlags_) {}

// Stores the bare pointers without taking ownership, so the objects must outlive their use here.
// The copy constructor leaves both out, and a copy needs its own call.
bool QzMoniker::SetGeometryObject(void* first, void* second) {
    geometry1_ = first;
    geometry2_ = second;
    return true;
}

// Either output may be null when the caller wants only the other pointer.
bool QzMoniker::GetGeometryObject(void** first, void** second) const {
    if (first != nullptr) {
        *first = geometry1_;
    }
    if (second != nullptr) {
        *second = geometry2_;
    }
    return true;
}

bool QzMoniker::ClearGeometryObject() {
    geometry1_ = nullptr;
    geometry2_ = nullptr;
    return true;
}

// The argument is not used. Afterwards no body id is held and GetBodyId returns 0.
bool QzMoniker::SetBodyIdByBody(int) {
    ClearBodyIds();
    return true;
}

bool QzMoniker::SetBodyId(std::uint32_t id) {
    // Zero is skipped because GetBodyId uses it to say that there is no id. Other ids are added to
    // those already held, and a repeated one changes nothing.
    if (id != 0) {
        bodyIds_.insert(id);
    }
    return true;
}

// The set is sorted, so this is the smallest id and not the first one added: after 7 and then 3 it
// returns 3.
std::uint32_t QzMoniker::GetBodyId() const {
    return bodyIds_.empty() ? 0 : *bodyIds_.begin();
}

// Merges and does not replace: {2} followed by {5, 9} leaves {2, 5, 9}. Call ClearBodyIds first to
// start afresh.
void QzMoniker::SetBodyIds(const std::set<std::uint32_t>& ids) {
    bodyIds_.insert(ids.begin(), ids.end());
}

void QzMoniker::ClearBodyIds() {
    // The status bits tied to the body ids go together with the ids, and the other bits stay. The
    // complement is computed as an int, hence the cast back to 16 bits.
    status_ = static_cast<std::uint16_t>(status_ & ~kBodyIdStatusBits);
    bodyIds_.clear();
}
