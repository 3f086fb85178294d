// The model document: construction with origin and base planes, the body list over the kernel,
// the add and remove families with their transaction records, child walks and indexes, feature
// ordering and the view-data cache. Refusals answer false, 0 or null; nothing throws.
#include "document/QzModelDoc.h"

#include "sketch/QzConstraint3d.h"
#include "assembly/QzMateEntity.h"
#include "document/QzEntityParser.h"
#include "interface/QzFeature.h"
#include "kernel/QzBodyIds.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/QzModeler.h"
#include "viewdata/QzWeb3DViewData.h"

#include "QzModel/PK_attrib.h"
#include "QzModel/PK_body.h"
#include "QzModel/PK_entity.h"
#include "QzModel/PK_topol.h"
#include "zRCommonBase/zRStringConverter.h"

#include <algorithm>
#include <array>

// Holds one model's contents in two forms: kernel bodies as plain tags that are checked against
// the kernel before use, and entities as records that can tell whether the object behind them is
// gone or undone. An add first settles ownership, then lists the entity, links it to the document
// and hands it to RecordInsert, so the log entry comes last. A removal goes through
// RemoveRecorded, whose outcome tells the caller whether it may detach and delete the object.
// Index and order functions count valid entries only, so their numbers differ from vector
// positions once an entry is dead or undone. Folders, topology proxies and cached view data are
// kept outside the transaction records.
std::atomic<bool> QzModelDoc::InOpeningDocument{false};

namespace {

// The row order of the table built from this type matters twice: the constructor lists the planes
// in that order, and BasePlaneName uses the row number as its index, so 0 is the XY plane, 1 the
// YZ plane and 2 the XZ plane.
struct BasePlane {
    const char* name;
    zRVector3<double> normal;
};

// UTF-8 texts: front view (XY), right view (YZ), top view (XZ), with full-width parentheses.
const std::array<BasePlane, 3> kBasePlanes{{
    {"前视图（XY）", zRVector3<double>(0, 0, 1)},
    {"右视图（YZ）", zRVector3<double>(1, 0, 0)},
    {"上视图（XZ）", zRVector3<double>(0, 1, 0)},
}};

constexpr const char* kOriginName = "原点";
constexpr const char* kBodyNamePrefix = "设计体_";
constexpr const char* kCorvidBodyNamePrefix = "Design Body_";

// Tag 0 is turned away before the kernel is asked, and a failed class query counts as "no body".
// That lets the callers below pass listed tags whose bodies have since been deleted, and filter
// them out with this one test.
bool IsKernelBody(cvBody body) {
    PK_CLASS_t kernelClass = 0;
    return body != 0 && PK_ENTITY_ask_class(body, &kernelClass) == 0 &&
           kernelClass == PK_CLASS_body;
}

// Works on single bytes without the locale: 'B' becomes 'B' - 'A' + 'a', which is 'b'. Bytes
// outside A to Z pass unchanged, so the bytes of multi-byte UTF-8 characters are never altered.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// 1-based count of the valid entries of the type up to the child; 0 when it is not met.
template <class T>
int IndexAmongValid(const std::vector<QzEntityRecord<T>>& records, const QzEntity* child,
                    QzEntityType_e type) {
    int count = 0;
    for (const auto& record : records) {
        if (!record.Valid() || !record.Get()->IsKindOf(type)) {
            continue;
        }
        // Counting comes before the comparison, which makes the result 1-based. With planes P1, P2
        // (undone) and P3, P2 is skipped and P3 answers 2; it answers 3 again once P2 is restored.
        ++count;
        if (record.Is(child)) {
            return count;
        }
    }
    return 0;
}

// Offers the live entries; dead ones are skipped because their pointers must not be followed.
template <class T>
bool OfferLive(const std::vector<QzEntityRecord<T>>& records,
               const std::function<bool(QzEntity*)>& callback) {
    // The loop runs over the document's own vector, so a callback must not add to or remove from
    // this list while it is being offered; that would invalidate the iteration.
    for (const auto& record : records) {
        if (record.Live() && callback(record.Get())) {
            return true;
        }
    }
    return false;
}

// QzEntityType_Entity acts as the wildcard that selects every group; any other value selects only
// the group of exactly that type.
bool Wants(QzEntityType_e asked, QzEntityType_e group) {
    return asked == QzEntityType_Entity || asked == group;
}

}  // namespace

// The base planes are put into the list directly instead of through AddRefPlane, so no insert is
// logged for them and undo has nothing with which to take them away. They must be listed before
// anything else, because they are expected to come first.
QzModelDoc::QzModelDoc() {
    lengthUnit_ = QzModeler::DefaultUnit();
    for (const BasePlane& base : kBasePlanes) {
        auto* plane =
            new QzRefPlane(zRcbPlane(zRPoint3<double>(0, 0, 0), base.normal), base.name, true);
        refPlanes_.emplace_back(plane);
    }
    originFrame_ = std::make_unique<QzRefFrame>(zRcbFrame());
    originFrame_->SetName(kOriginName);
    pmiUuid_ = QzModeler::Require_an_uuid();
}

QzModelDoc::~QzModelDoc() {
    // Bodies are deleted one by one only when the document has no partition of its own; otherwise
    // they are left alone here and just the list of tags is dropped.
    if (Partition().IsNull()) {
        for (cvBody body : bodies_) {
            if (body != 0) {
                PK_ENTITY_delete(1, &body);
            }
        }
    }
    bodies_.clear();
    originFrame_.reset();
    DeleteLiveEntries(refPlanes_);
    refPlanes_.clear();
    // Proxies and connectors are deleted only while this document is still their owner, so an
    // object that was detached or given to another owner survives. For connectors the test is
    // Live() and not Valid(), which takes in undone ones too.
    for (auto& [tag, proxy] : topoProxies_) {
        if (proxy.Valid() && proxy.Get()->getOwner() == this) {
            delete proxy.Get();
        }
    }
    topoProxies_.clear();
    DeleteLiveEntries(constraints3d_);
    constraints3d_.clear();
    for (auto& connector : mateConnectors_) {
        if (connector.Live() && connector.Get()->getOwner() == this) {
            delete connector.Get();
        }
    }
    mateConnectors_.clear();
    for (auto& [bodyId, record] : tessCache_) {
        delete record;
    }
    tessCache_.clear();
    folders_.clear();
    DeleteLiveEntries(features_);
    features_.clear();
    // A feature still waiting here belongs to the document and is in no list yet, so the clean-up
    // of features_ above does not reach it.
    delete PendingFeature;
    PendingFeature = nullptr;
}

const char* QzModelDoc::OriginName() {
    return kOriginName;
}

const char* QzModelDoc::BasePlaneName(int index) {
    return index >= 0 && index < static_cast<int>(kBasePlanes.size()) ? kBasePlanes[index].name
                                                                      : "";
}

void QzModelDoc::SetIdentifier(const std::string& identifier) {
    identifier_ = identifier;
    zRStringConverter::Trim(identifier_);
}

// The lengths are compared first, so one index serves both texts. Only the stored identifier was
// trimmed: "Part1" matches "pART1", but "Part1 " with a trailing space is one byte longer and does
// not match.
bool QzModelDoc::SameDoc(const std::string& text) const {
    if (identifier_.empty() || text.empty() || identifier_.size() != text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (LowerAscii(identifier_[i]) != LowerAscii(text[i])) {
            return false;
        }
    }
    return true;
}

// Called as the last step of each add, when the entity is already listed. The owning document is
// set before LogInsert, and an entity that fails the validity check is passed over silently,
// without a log entry and without the add being turned into a refusal.
void QzModelDoc::RecordInsert(QzTransactionalEntity* entity) {
    if (QzModeler::ValidEntity(entity, true)) {
        entity->SetOwnerDoc(this);
        LogInsert(entity);
    }
}

// ---- Reference planes ----

bool QzModelDoc::AddRefPlane(QzRefPlane*& plane, bool) {
    if (!QzModeler::ValidEntity(plane, false)) {
        return false;
    }
    if (FindRecord(refPlanes_, plane) != refPlanes_.end()) {
        return false;
    }
    // Unlike the other adds, this one neither sets an owner nor deletes on refusal, so a refused
    // plane stays with the caller and the pointer passed in is never changed.
    refPlanes_.emplace_back(plane);
    plane->updateWeb3dObjId(this);
    RecordInsert(plane);
    return true;
}

std::vector<const QzRefPlane*> QzModelDoc::getBaseRefPlanes() const {
    // Only live planes: a pointer of a destroyed plane would be handed to the caller to follow.
    std::vector<const QzRefPlane*> planes;
    for (const auto& plane : refPlanes_) {
        if (plane.Live()) {
            planes.push_back(plane.Get());
        }
    }
    return planes;
}

template <class T>
QzModelDoc::RemoveOutcome QzModelDoc::RemoveRecorded(std::vector<QzEntityRecord<T>>& records,
                                                     T* entity) {
    // Only a live entity is listed, so following the pointer is safe.
    if (entity == nullptr || !IsRecorded(records, entity)) {
        return RemoveOutcome::Refused;
    }
    // The document takes the entity whether or not a transaction is open.
    entity->SetOwnerDoc(this);
    // Only TakenOutLive gives the object back to the caller. After a recorded deletion the entry
    // stays listed so that undo can restore it, and deleting the object then would leave nothing
    // to restore.
    return RemoveListedEntity(records, entity, this) == QzRemoval::Recorded
               ? RemoveOutcome::Done
               : RemoveOutcome::TakenOutLive;
}

bool QzModelDoc::removeRefPlane(QzRefPlane* plane, bool deleteIt) {
    auto found = FindRecord(refPlanes_, plane);
    if (plane == nullptr || found == refPlanes_.end()) {
        return false;
    }
    // The base planes are refused before any step that changes the list or the transaction, so a
    // refusal leaves no trace.
    if (plane->isBaseRefPlane()) {
        return false;
    }
    if (RemoveRecorded(refPlanes_, plane) == RemoveOutcome::TakenOutLive && deleteIt) {
        delete plane;
    }
    return true;
}

// ---- Bodies ----

bool QzModelDoc::MoveOrCopyIntoPartition(cvBody& body) {
    // Tries the cheapest way first: a body already in the document's partition is kept, else it is
    // moved, else it is copied and the original deleted. The parameter is a reference because the
    // copy has a new tag, which AddBody must list in place of the old one.
    PK_PARTITION_t bodyPartition = 0;
    if (PK_ENTITY_ask_partition(body, &bodyPartition) == 0 && bodyPartition == Partition().Tag()) {
        return true;
    }
    if (!Partition().IsNull() && PK_BODY_change_partition(body, Partition().Tag()) == 0) {
        return true;
    }
    // The switch must stay alive while the copy is made, so that the copy is created with the
    // document's partition as the current one.
    PartitionSwitch restore = Partition().MakeCurrent();
    PK_ENTITY_t copy = 0;
    if (PK_ENTITY_copy(body, &copy) != 0 || !IsKernelBody(copy)) {
        // The caller keeps its body: losing it here would lose the user's geometry.
        return false;
    }
    // The original is deleted only now, after the copy has been confirmed to be a body.
    PK_ENTITY_delete(1, &body);
    body = copy;
    return true;
}

void QzModelDoc::NameNewBody(cvBody body) {
    // A body that already has a name keeps it and uses up no number. An unnamed one gets the
    // prefix and the next number of the "body" counter, for example "Design Body_3" under the
    // Corvid modellers when the counter gives 3.
    if (!GetNameAttribute(body).empty()) {
        return;
    }
    std::string unusedIdText;
    const int number = genNextId("body", unusedIdText);
    const char* prefix =
        QzEngineConfig::IsCorvidModeler() ? kCorvidBodyNamePrefix : kBodyNamePrefix;
    SetStringAttribute(body, NameAttributeDefinition(), prefix + std::to_string(number));
}

bool QzModelDoc::AddBody(cvBody body) {
    if (!IsKernelBody(body) || !MoveOrCopyIntoPartition(body)) {
        return false;
    }
    // Adding a listed body again succeeds without a second entry. The search must come after the
    // move or copy, since only then is the final tag known.
    if (std::find(bodies_.begin(), bodies_.end(), body) == bodies_.end()) {
        bodies_.push_back(body);
    }
    QzBodyIds::UUID(body);
    NameNewBody(body);
    return true;
}

// The tag leaves the list even when the kernel no longer knows the body. The answer false then
// means that there was nothing to delete, not that the list is unchanged.
bool QzModelDoc::DeleteBody(cvBody body) {
    std::erase(bodies_, body);
    if (!IsKernelBody(body)) {
        return false;
    }
    PK_ENTITY_delete(1, &body);
    return true;
}

std::vector<cvBody> QzModelDoc::AliveBodies() const {
    std::vector<cvBody> alive;
    std::copy_if(bodies_.begin(), bodies_.end(), std::back_inserter(alive), IsKernelBody);
    return alive;
}

cvBody QzModelDoc::GetBodyBySavedId(std::int64_t savedId) const {
    // Bodies without a saved id answer 0, so 0 names no body.
    if (savedId == 0) {
        return 0;
    }
    // The kernel check comes before the saved id is read, so dead tags in the list are not asked
    // for an attribute. When several bodies share the saved id, the one listed first wins.
    for (cvBody body : bodies_) {
        if (IsKernelBody(body) && QzBodyIds::SavedUUID(body) == savedId) {
            return body;
        }
    }
    return 0;
}

int QzModelDoc::IndexOfBody(cvBody body, std::string* name) const {
    if (name != nullptr) {
        name->clear();
    }
    if (body == 0) {
        return 0;
    }
    // Counts exactly the bodies that AliveBodies returns, so index n matches its element n - 1.
    // With the tags 10, 11 (dead) and 12, body 12 is "Body#2". The number shifts when an earlier
    // body is deleted.
    int count = 0;
    for (cvBody listed : bodies_) {
        if (!IsKernelBody(listed)) {
            continue;
        }
        ++count;
        if (listed == body) {
            if (name != nullptr) {
                *name = "Body#" + std::to_string(count);
            }
            return count;
        }
    }
    return 0;
}

bool QzModelDoc::EnumerateBodies(const std::function<bool(cvBody)>& callback) const {
    return std::any_of(bodies_.begin(), bodies_.end(),
                       [&](cvBody body) { return body != 0 && callback(body); });
}

bool QzModelDoc::SetBodyVisible(const std::string& address, bool visible) {
    const cvBody body = QzEntityParser::ParseBody(address, this);
    if (body == 0) {
        return false;
    }
    const PK_ATTDEF_t definition = FindOrCreateVisibleAttributeDefinition(true);
    if (definition == 0) {
        return false;
    }
    PK_ATTRIB_t attribute = 0;
    // An attribute already on the body is reused, and a new one is created only when the query
    // fails or finds none, so repeated calls change one value instead of piling up attributes.
    if (PK_ENTITY_ask_first_attrib(body, definition, &attribute) != PK_ERROR_no_errors ||
        attribute == 0) {
        if (PK_ATTRIB_create_empty(body, definition, &attribute) != PK_ERROR_no_errors) {
            return false;
        }
    }
    const int value = visible ? 1 : 0;
    return PK_ATTRIB_set_ints(attribute, 0, 1, &value) == PK_ERROR_no_errors;
}

// ---- Children ----

bool QzModelDoc::EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                                   QzEntity*) const {
    // The frame's parts are reached through const access, while the callback takes a non-const
    // pointer; the cast bridges the two. A true answer from the callback ends the whole walk, so
    // later groups are not offered.
    auto offer = [&](const QzEntity* child) {
        return callback(const_cast<QzEntity*>(child));
    };
    if (Wants(type, QzEntityType_RefFrame) && offer(originFrame_.get())) {
        return true;
    }
    if (Wants(type, QzEntityType_RefPoint) && offer(originFrame_->Origin())) {
        return true;
    }
    if (Wants(type, QzEntityType_RefAxis) &&
        (offer(originFrame_->XAxis()) || offer(originFrame_->YAxis()) ||
         offer(originFrame_->ZAxis()))) {
        return true;
    }
    if (Wants(type, QzEntityType_RefPlane) && OfferLive(refPlanes_, callback)) {
        return true;
    }
    if (Wants(type, QzEntityType_MateEntity) && OfferLive(mateConnectors_, callback)) {
        return true;
    }
    if (Wants(type, QzEntityType_Constraint3d) && OfferLive(constraints3d_, callback)) {
        return true;
    }
    return Wants(type, QzEntityType_Feature) && OfferLive(features_, callback);
}

int QzModelDoc::IndexOfChild(const QzEntity* child, std::string* name) const {
    if (name != nullptr) {
        name->clear();
    }
    if (child == nullptr) {
        return 0;
    }
    // The type is read from the child itself, so the pointer must refer to a live object even if
    // the child belongs to another document. It then selects the one list to search, and numbering
    // starts at 1 in each type: the Y axis is 2, whatever else the document holds.
    const QzEntityType_e type = child->GetEntityType();
    int index = 0;
    switch (type) {
        case QzEntityType_RefPoint:
            index = child == originFrame_->Origin() ? 1 : 0;
            break;
        case QzEntityType_RefAxis:
            index = child == originFrame_->XAxis()   ? 1
                    : child == originFrame_->YAxis() ? 2
                    : child == originFrame_->ZAxis() ? 3
                                                     : 0;
            break;
        case QzEntityType_RefFrame:
            index = child == originFrame_.get() ? 1 : 0;
            break;
        case QzEntityType_RefPlane:
            index = IndexAmongValid(refPlanes_, child, type);
            break;
        case QzEntityType_MateEntity:
            index = IndexAmongValid(mateConnectors_, child, type);
            break;
        case QzEntityType_Constraint3d:
            index = IndexAmongValid(constraints3d_, child, type);
            break;
        case QzEntityType_Feature:
            index = IndexAmongValid(features_, child, type);
            break;
        default:
            break;
    }
    if (index != 0 && name != nullptr) {
        *name = QzEntityParser::TypeStr(type) + "#" + std::to_string(index);
    }
    return index;
}

bool QzModelDoc::WalkthroughUpdateSubs() {
    EraseDeadRecords(mateConnectors_);
    // This loop and the two below walk over copies of the lists, so a change made to a list by the
    // calls on its entities cannot invalidate the iteration.
    for (const auto connector : std::vector(mateConnectors_)) {
        connector.Get()->setOwner(this);
    }
    for (const auto constraint : std::vector(constraints3d_)) {
        // Liveness is tested entry by entry because this list, unlike the other two, is not purged
        // of dead records beforehand.
        if (constraint.Live()) {
            constraint.Get()->CleanDeletedGeoms(true);
            constraint.Get()->setOwner(this);
        }
    }
    EraseDeadRecords(features_);
    for (const auto feature : std::vector(features_)) {
        // A feature that already has an owner keeps it; connectors and constraints are always set
        // to this document.
        if (feature.Get()->Owner() == nullptr) {
            feature.Get()->setOwner(this);
        }
    }
    return true;
}

// ---- Connectors, 3D constraints, features ----

template <class T>
bool QzModelDoc::AdmitOwnedEntity(T*& entity, QzEntity* owner, const char* refusal,
                                  bool deleteOnRefusal) {
    // An entity owned by this document is let through on purpose of the later steps: for
    // connectors and constraints, the search for an equal entry then decides whether it is a
    // repeat.
    if (owner == nullptr || owner == this) {
        return true;
    }
    QzModeler::WriteLogLine(refusal, true, true);
    if (deleteOnRefusal) {
        delete entity;
        entity = nullptr;
    }
    return false;
}

bool QzModelDoc::addMateConnector(QzMateEntity*& connector, bool deleteOnRefusal) {
    if (connector == nullptr ||
        !AdmitOwnedEntity(connector, connector->getOwner(),
                          "The Mate-Connector to be added, has a different owning document!",
                          deleteOnRefusal)) {
        return false;
    }
    for (const auto& listed : mateConnectors_) {
        if (listed.Valid() && listed.Get()->IsSame(connector)) {
            // When the very same object is offered twice it is refused but not deleted, since the
            // list still refers to it. Only a separate object that equals a listed one is deleted,
            // and the caller's pointer is then switched to the listed one.
            if (deleteOnRefusal && listed.Get() != connector) {
                delete connector;
                connector = listed.Get();
            }
            return false;
        }
    }
    mateConnectors_.emplace_back(connector);
    connector->setOwner(this);
    connector->updateWeb3dObjId(this);
    RecordInsert(connector);
    return true;
}

bool QzModelDoc::removeMateConnector(QzMateEntity* connector, bool deleteIt) {
    const RemoveOutcome outcome = RemoveRecorded(mateConnectors_, connector);
    if (outcome != RemoveOutcome::TakenOutLive) {
        return outcome == RemoveOutcome::Done;
    }
    // With the owner cleared, a connector that is not deleted can be added to another document,
    // because AdmitOwnedEntity accepts an entity without an owner.
    connector->setOwner(nullptr);
    if (deleteIt) {
        delete connector;
    }
    return true;
}

std::vector<QzMateEntity*> QzModelDoc::getValidMateConnectors() const {
    return ValidEntries(mateConnectors_);
}

bool QzModelDoc::add3dConstraint(QzConstraint3d*& constraint, bool deleteOnRefusal) {
    if (constraint == nullptr ||
        !AdmitOwnedEntity(constraint, constraint->getOwner(),
                          "The 3d constraint to be added, has a different owning document!",
                          deleteOnRefusal)) {
        return false;
    }
    for (const auto& listed : constraints3d_) {
        if (listed.Valid() && constraint->IsSame(listed.Get())) {
            if (deleteOnRefusal && listed.Get() != constraint) {
                delete constraint;
                constraint = nullptr;
            }
            return false;
        }
    }
    constraints3d_.emplace_back(constraint);
    constraint->setOwner(this);
    constraint->updateWeb3dObjId(this);
    RecordInsert(constraint);
    return true;
}

bool QzModelDoc::remove3dConstraint(QzConstraint3d* constraint, bool deleteIt) {
    const RemoveOutcome outcome = RemoveRecorded(constraints3d_, constraint);
    if (outcome != RemoveOutcome::TakenOutLive) {
        return outcome == RemoveOutcome::Done;
    }
    constraint->setOwner(nullptr);
    if (deleteIt) {
        delete constraint;
    }
    return true;
}

std::vector<QzConstraint3d*> QzModelDoc::getValid3dConstraints() const {
    return ValidEntries(constraints3d_);
}

bool QzModelDoc::addFeature(QzFeature*& feature, bool deleteOnRefusal) {
    if (feature == nullptr ||
        !AdmitOwnedEntity(feature, feature->Owner(),
                          "The feature to be added, has a different owning document!",
                          deleteOnRefusal)) {
        return false;
    }
    // There is no search for an equal entry here, so the same feature can be listed more than
    // once; removeFeature allows for this before it detaches or deletes.
    features_.emplace_back(feature);
    feature->setOwner(this);
    feature->updateWeb3dObjId(this);
    RecordInsert(feature);
    return true;
}

bool QzModelDoc::removeFeature(QzFeature* feature, bool deleteIt) {
    const RemoveOutcome outcome = RemoveRecorded(features_, feature);
    if (outcome != RemoveOutcome::TakenOutLive) {
        return outcome == RemoveOutcome::Done;
    }
    // Another occurrence of the same feature may still be listed; it keeps its owner then.
    if (FindRecord(features_, feature) == features_.end()) {
        feature->setOwner(nullptr);
        if (deleteIt) {
            delete feature;
        }
    }
    return true;
}

std::vector<QzFeature*> QzModelDoc::getValidFeatures() const {
    return ValidEntries(features_);
}

// Works in two passes: the first counts the valid features and finds the first one with the id,
// the second finds the entry to insert before. With an offset, -1 wraps as an unsigned number, so
// a feature at 3 gets target 2, while one at 1 gets target 0 and is refused.
bool QzModelDoc::orderFeature(std::int64_t featureId, int position, bool absolute) {
    std::uint32_t current = 0;
    std::uint32_t count = 0;
    auto moved = features_.end();
    for (auto it = features_.begin(); it != features_.end(); ++it) {
        if (!it->Valid()) {
            continue;
        }
        ++count;
        if (current == 0 && it->Get()->UUID() == featureId) {
            current = count;
            moved = it;
        }
    }
    if (current == 0) {
        return false;
    }
    // Counts and target compare as unsigned numbers, so a target below 1 never matches.
    const std::uint32_t target = absolute ? static_cast<std::uint32_t>(position)
                                          : current + static_cast<std::uint32_t>(position);
    if (target == current) {
        return true;
    }
    // Moving towards the end means inserting before the entry after the target, because the
    // feature's own place closes up. For A B C D, moving B to 3 gives 4, so B goes before D: A C B
    // D. Moving D to 1 gives 1: D A B C.
    const std::uint32_t before = target > current ? target + 1 : target;
    const QzEntityRecord<QzFeature> record = *moved;
    std::uint32_t walked = 0;
    for (auto it = features_.begin(); it != features_.end(); ++it) {
        if (!it->Valid() || ++walked != before) {
            continue;
        }
        // Both places are taken as vector indexes before the erase, which invalidates the
        // iterators. In the example of B moved to 3, insertAt is 3 and movedAt is 1; after the
        // erase D has slid to index 2, hence the minus one.
        const auto insertAt = std::distance(features_.begin(), it);
        const auto movedAt = std::distance(features_.begin(), moved);
        features_.erase(moved);
        features_.insert(features_.begin() + (movedAt < insertAt ? insertAt - 1 : insertAt),
                         record);
        return true;
    }
    // No entry follows the last position, so that move ends up here: for B moved to 4 of 4, before
    // is 5, which equals count + 1, and B is appended. Anything further out is refused with the
    // list unchanged.
    if (before != count + 1) {
        return false;
    }
    features_.erase(moved);
    features_.push_back(record);
    return true;
}

// ---- Topology proxies ----

QzMateEntity* QzModelDoc::GetTopoProxy(QzEntityRefType_e kind, PK_ENTITY_t item) {
    // A live proxy is returned by its tag alone, without comparing the kind or asking for the body
    // again. A dead record counts as missing and is overwritten below.
    auto found = topoProxies_.find(item);
    if (found != topoProxies_.end() && found->second.Live()) {
        return found->second.Get();
    }
    PK_BODY_t body = 0;
    PK_ERROR_code_t error = 0;
    switch (kind) {
        case QzEntityRef_cvBody:
            body = item;
            break;
        case QzEntityRef_cvFace:
            error = PK_FACE_ask_body(item, &body);
            break;
        case QzEntityRef_cvEdge:
            error = PK_EDGE_ask_body(item, &body);
            break;
        case QzEntityRef_cvVertex:
            error = PK_VERTEX_ask_body(item, &body);
            break;
        default:
            return nullptr;
    }
    // The owning body must be in this document's list, so a face, edge or vertex of a foreign body
    // gets no proxy, even though the kernel knows it.
    if (error != 0 || body == 0 ||
        std::find(bodies_.begin(), bodies_.end(), body) == bodies_.end()) {
        return nullptr;
    }
    auto* proxy = new QzMateEntity(nullptr, kind, item);
    proxy->setOwner(this);
    topoProxies_[item] = QzEntityRecord<QzMateEntity>(proxy);
    return proxy;
}

std::vector<QzMateEntity*> QzModelDoc::getValidTopoProxies() const {
    std::vector<QzMateEntity*> proxies;
    for (const auto& [tag, proxy] : topoProxies_) {
        if (proxy.Valid() && proxy.Get()->getOwner() == this && proxy.Get()->IsValid()) {
            proxies.push_back(proxy.Get());
        }
    }
    return proxies;
}

// ---- Folders and the view-data cache ----

QzFolder* QzModelDoc::AddFolder(const std::string& name) {
    // Looking up the name first keeps folder names unique. The folders are held by unique_ptr, so
    // pointers handed out earlier stay good when the vector grows.
    if (QzFolder* existing = GetFolder(name)) {
        return existing;
    }
    folders_.push_back(std::make_unique<QzFolder>(name));
    return folders_.back().get();
}

QzFolder* QzModelDoc::GetFolder(const std::string& name) const {
    for (const auto& folder : folders_) {
        if (folder && folder->Name() == name) {
            return folder.get();
        }
    }
    return nullptr;
}

QzBodyTessData* QzModelDoc::GetCachedTessData(std::int64_t bodyId) const {
    auto found = tessCache_.find(bodyId);
    return found != tessCache_.end() ? found->second : nullptr;
}

void QzModelDoc::UpdateCachedTessData(std::int64_t bodyId, QzBodyTessData* record) {
    auto found = tessCache_.find(bodyId);
    // Storing the record that is already cached must not delete it, hence the pointer comparison.
    // As the cache deletes what it holds entry by entry, one record may be stored under a single
    // body id only.
    if (found != tessCache_.end() && found->second != record) {
        delete found->second;
    }
    if (record == nullptr) {
        if (found != tessCache_.end()) {
            tessCache_.erase(found);
        }
        return;
    }
    tessCache_[bodyId] = record;
}

// The base answer uses none of its arguments, so the XML text and the document list stay as they
// were.
rapidxml::xml_node<char>* QzModelDoc::CreateXMLNode(rapidxml::xml_document<char>&,
                                                    rapidxml::xml_node<char>*,
                                                    QzModelDocSaveOptions&,
                                                    QzUniqueList<const QzModelDoc*>&) {
    return nullptr;
}
