// Persistent names of kernel topology: the moniker data attribute (three indices and a user
// text) and the SID attribute (one number) with their definitions, the packet of index triples
// of one entity, and the abstract base of a persistent-name record. Operations answer false, 0,
// -1 or null when the entity, the attribute or the kernel refuses; nothing throws.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <cstdint>
#include <memory>
#include <set>

class VARNHOLT_API QzMonikerAttribute {
public:
    // Definition names; the SID one is an outside product's, so that exchanged data keeps its SIDs.
    static constexpr const char* kMonikerDefinitionName = "QZ_MONIKER/MONIKER_DATA_ATTRIB";
    static constexpr const char* kSidDefinitionName = "SolidEdge/MNKR_ATTR_SID_EX";

    // The value part: one attribute's indices, -1 meaning none.
    int guidIndex = -1;
    int creatorId = -1;
    int monikerIndex = -1;

    bool operator==(const QzMonikerAttribute& other) const {
        return guidIndex == other.guidIndex && creatorId == other.creatorId &&
               monikerIndex == other.monikerIndex;
    }
    // Lexicographic on guidIndex, creatorId, monikerIndex.
    bool operator<(const QzMonikerAttribute& other) const;

    // ---- Moniker data attribute: field 0 GUID index, 1 creator id, 2 moniker index, 3 user text
    // ---- Finds the definition by name or makes it; true when it is known afterwards.
    static bool RegisterMonikerAttributesDef();
    static bool GetMonikerAttributeDef(int* definition);
    // A new attribute on the entity with the indices (written when guidIndex is not -1) and the
    // text (when not null). True only when an attribute holding them is left on the entity: on
    // any refusal, or when neither indices nor text were given, the new attribute is removed.
    static bool CreateMonikerAttribute(int entity, int guidIndex, int creatorId, int monikerIndex,
                                       char* userText);
    // False for attribute 0, guidIndex -1 or monikerIndex -1, or when field 0 cannot be written.
    static bool SetMonikerAttributeIndices(int attribute, int guidIndex, int creatorId,
                                           int monikerIndex);
    static bool SetMonikerAttributeGUIDIndex(int attribute, int value);
    static bool SetMonikerAttributeCreatorID(int attribute, int value);
    // True whatever the kernel says once the attribute and the value pass.
    static bool SetMonikerAttributeMNKRIndex(int attribute, int value);
    static bool SetMonikerAttributeUserField(int attribute, char* text);
    // The field's value; -1 for attribute 0 or an empty field.
    static int GetMonikerAttributeGUIDIndex(int attribute);
    static std::uint32_t GetMonikerSIDAttributeSid(int attribute);
    static int GetMonikerAttributeCreatorID(int attribute);
    static int GetMonikerAttributeMNKRIndex(int attribute);
    static bool GetMonikerAttributeIndices(int attribute, int& guidIndex, int& creatorId,
                                           int& monikerIndex);
    // The text of field 3 in kernel memory (free it with PK_MEMORY_free); null when none.
    static char* GetMonikerAttributeUserField(int attribute);
    static bool GetFirstMonikerAttribute(int entity, int& attribute);
    // The entity's moniker attributes in kernel memory for the caller to free.
    static bool GetAllMonikerAttributes(int entity, int* count, int** attributes);
    // Three new arrays of count values each, for the caller to delete[].
    static bool GetAllMonikerAttributeIndices(int entity, int& count, int*& guidIndices,
                                              int*& creatorIds, int*& monikerIndices);
    // A new array of count texts (each kernel memory or null), for the caller to delete[].
    static bool GetAllMonikerAttributeUserFields(int entity, int& count, char**& texts);

    // ---- SID attribute: one number in field 0 ----
    // Makes the definition, or finds it when it exists already.
    static bool RegisterMonikerSIDAttributesDef();
    static bool GetMonikerSIDAttributeDef(int* definition);
    // Several SID attributes may sit on one entity. A SID of all ones is none: false, nothing made.
    static bool CreateMonikerSIDAttribute(int entity, std::uint32_t sid);
    static bool SetMonikerSIDAttributeSid(int attribute, std::uint32_t sid);
    static bool GetEdgeSIDAttribute(int entity, int& attribute);
    static bool GetFirstMonikerSIDAttribute(int entity, int& attribute) {
        return GetEdgeSIDAttribute(entity, attribute);
    }
    static bool GetAllMonikerSIDAttributes(int entity, int* count, int** attributes);
    // A new array of count SIDs (all ones where a field is empty) for the caller to delete[];
    // none is made for count 0.
    static bool GetAllMonikerSIDAttributeSids(int entity, int* count, std::uint32_t** sids);
    // Deletes every SID attribute of the entity; true for entity 0.
    static bool DeleteMonikerSIDAttribute(int entity);
};

// The index triples of one kernel entity: five held in place, more on the heap.
class VARNHOLT_API QzEntityAttributesPacket {
public:
    static constexpr int kInlineCapacity = 5;

    QzEntityAttributesPacket() = default;
    QzEntityAttributesPacket(const QzEntityAttributesPacket& other);
    QzEntityAttributesPacket& operator=(const QzEntityAttributesPacket& other);
    ~QzEntityAttributesPacket() = default;

    bool AddAttribute(int guidIndex, int creatorId, int monikerIndex);
    // Appends the triples of the entity's moniker attributes in the kernel's order; the packet is
    // not cleared first. False for entity 0 or a kernel refusal.
    bool GetEntityAttributePacket(int entity);
    // False when the other holds nothing.
    bool AppendAttributePacket(const QzEntityAttributesPacket& other);
    bool Clear();
    // Both empty, or sharing at least one triple (a single triple each must be equal).
    bool operator==(const QzEntityAttributesPacket& other) const;
    bool DEBUGONLY_GetObjectDataSize(int& dataSize, int& objectSize) const;

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    const QzMonikerAttribute& At(int index) const { return Triples()[index]; }

private:
    const QzMonikerAttribute* Triples() const {
        return capacity_ > kInlineCapacity ? heap_.get() : inline_;
    }
    QzMonikerAttribute* Triples() { return capacity_ > kInlineCapacity ? heap_.get() : inline_; }
    void CopyFrom(const QzEntityAttributesPacket& other);

    int capacity_ = kInlineCapacity;
    int growBy_ = 5;
    int count_ = 0;
    QzMonikerAttribute inline_[kInlineCapacity];
    std::unique_ptr<QzMonikerAttribute[]> heap_;
};

// The base of a persistent-name record: version, type, status bits, two geometry objects it
// does not own, the ids of the bodies it refers to and bind flags.
class VARNHOLT_API QzMoniker {
public:
    // The status bits that describe the body ids; ClearBodyIds clears them.
    static constexpr std::uint16_t kBodyIdStatusBits = 0x200 | 0x800;

    virtual ~QzMoniker() = default;
    // What a concrete name record does to find its topology again.
    virtual bool ResolveToTopology() = 0;
    virtual bool Reset() { return true; }
    virtual std::uint8_t GetType() const { return type_; }
    virtual bool SetGeometryObject(void* first, void* second);
    virtual bool GetGeometryObject(void** first, void** second) const;
    virtual bool ClearGeometryObject();
    // Clears the body ids; the body itself is not used.
    virtual bool SetBodyIdByBody(int body);
    // Adds a non-zero id.
    virtual bool SetBodyId(std::uint32_t id);
    // The smallest id, 0 when there is none.
    virtual std::uint32_t GetBodyId() const;
    virtual const std::set<std::uint32_t>& GetBodyIds() const { return bodyIds_; }
    // Adds every id of the set; none is removed.
    virtual void SetBodyIds(const std::set<std::uint32_t>& ids);
    // Clears the status bits 0x200 and 0x800 and empties the ids.
    virtual void ClearBodyIds();
    virtual void SetBindFlags(std::uint32_t flags) { bindFlags_ = flags; }
    virtual std::uint32_t GetBindFlags() const { return bindFlags_; }

    std::uint8_t GetVersion() const { return version_; }
    void ResetVersionForConvertOldPath(std::uint8_t version) { version_ = version; }
    std::uint16_t GetStatus() const { return status_; }
    // Adds the low 16 bits to the status.
    void SetStatus(int bits) { status_ = static_cast<std::uint16_t>(status_ | (bits & 0xFFFF)); }

protected:
    explicit QzMoniker(std::uint8_t type) : type_(type) {}
    // A copy refers to no geometry object.
    QzMoniker(const QzMoniker& other);
    QzMoniker& operator=(const QzMoniker& other) = default;

private:
    std::uint8_t version_ = 19;
    std::uint8_t type_;
    std::uint16_t status_ = 0;
    void* geometry1_ = nullptr;
    void* geometry2_ = nullptr;
    std::set<std::uint32_t> bodyIds_;
    std::uint32_t bindFlags_ = 0;
};
