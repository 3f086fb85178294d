// Sketches: default names, profiles with their system axis lines, 2D constraints, key-point
// snapping, solving and the child walks. Refusals answer false, with one log line for a
// constraint of another sketch; a failed solve writes nothing and logs the conflicting set.
#include "sketch/QzSketchBase.h"

#include "document/QzEntityParser.h"
#include "document/QzModelDoc.h"
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/Sketch2DSolver.h"

#include <algorithm>
#include <limits>
#include <initializer_list>
#include <utility>

namespace {

std::string NameOrDefault(const std::string& stored, const char* prefix, int number) {
    return stored.empty() ? prefix + std::to_string(number) : stored;
}

template <class T>
bool OfferLive(const std::vector<QzEntityRecord<T>>& records,
               const std::function<bool(QzEntity*)>& callback) {
    return std::any_of(records.begin(), records.end(), [&](const QzEntityRecord<T>& record) {
        return record.Live() && callback(record.Get());
    });
}

// Joins a new member to the sketch's document, recording its insertion when a transaction is
// open.
void JoinDocument(QzTransactionDoc* document, QzTransactionalEntity* member) {
    if (document != nullptr && QzModeler::ValidEntity(member, true)) {
        member->SetOwnerDoc(document);
        document->LogInsert(member);
    }
}

template <class Profile>
bool HasSystemElement(const Profile* profile) {
    const auto elements = profile->getValidElements();
    return std::any_of(elements.begin(), elements.end(),
                       [](const auto* element) { return element->getIsSysDefined(); });
}

enum class ProfileAdd {
    Refused,
    Complete,
    NeedsAxes
};

// Lists a new profile and joins it to the document; a profile that already has its system axes
// (read from a file, say) needs none added.
template <class Profile>
ProfileAdd ListProfile(std::vector<QzEntityRecord<Profile>>& profiles, Profile* profile,
                       QzTransactionDoc* document) {
    if (profile == nullptr || IsRecorded(profiles, profile)) {
        return ProfileAdd::Refused;
    }
    profiles.emplace_back(profile);
    JoinDocument(document, profile);
    return HasSystemElement(profile) ? ProfileAdd::Complete : ProfileAdd::NeedsAxes;
}

template <class Line>
void MarkSystemAxis(Line* line) {
    line->setIsConstruction(true);
    line->setIsFixed(true);
    line->setIsSysDefined(true);
}

// Lists a new profile; one without system axes gets an axis line per pair of ends, which `own`
// ties to the sketch.
template <class Line, class Profile, class Point, class Own>
bool ListProfileWithAxes(std::vector<QzEntityRecord<Profile>>& profiles, Profile* profile,
                         QzTransactionDoc* document,
                         std::initializer_list<std::pair<Point, Point>> axes, Own own) {
    const ProfileAdd added = ListProfile(profiles, profile, document);
    if (added != ProfileAdd::NeedsAxes) {
        return added == ProfileAdd::Complete;
    }
    for (const auto& [start, end] : axes) {
        auto* axis = new Line(start, end);
        profile->addElement(axis);
        own(axis);
        MarkSystemAxis(axis);
    }
    return true;
}

// Offers the elements of `type` of every live profile; true when one was accepted.
template <class Profile>
bool OfferProfileElements(const std::vector<QzEntityRecord<Profile>>& profiles, QzEntityType_e type,
                          const std::function<bool(QzEntity*)>& callback) {
    return std::any_of(profiles.begin(), profiles.end(), [&](const auto& profile) {
        return profile.Valid() && profile.Get()->EnumerateChildren(type, callback, nullptr);
    });
}

}  // namespace

QzSketchBase::QzSketchBase(const std::string& web3dObjIdPrefix)
    : QzHasWeb3dObjId(web3dObjIdPrefix) {}

bool QzSketchBase::EnumerateChildren(QzEntityType_e, std::function<bool(QzEntity*)>,
                                     QzEntity*) const {
    return false;
}

void QzSketchBase::DrawPmiUuid() {
    pmiUuid_ = QzModeler::Require_an_uuid();
}

double QzSketchBase::AxisHalfLength() const {
    const auto* document = dynamic_cast<const QzModelDoc*>(OwnerDoc());
    const double factor = document != nullptr ? 1000.0 * document->LengthUnit().ScaleToSys() : 1.0;
    return 0.05 * factor;
}

// ---- 2D sketch ----

QzSketch2d::QzSketch2d() : QzSketchBase("sketch2d") {
    DrawPmiUuid();
}

QzSketch2d::QzSketch2d(const zRcbPlane& plane) : QzSketchBase("sketch2d"), plane_(plane) {
    DrawPmiUuid();
}

QzSketch2d::~QzSketch2d() {
    DeleteLiveEntries(profiles_);
    DeleteLiveEntries(constraints_);
    solver_.reset();
}

std::string QzSketch2d::Name() const {
    return NameOrDefault(QzHasName::Name(), "2d草图_", getWeb3dObjId());
}

bool QzSketch2d::addProfile(QzProfile2d* profile) {
    const double h = AxisHalfLength();
    return ListProfileWithAxes<QzLine2d>(
        profiles_, profile, OwnerDoc(),
        {std::pair{zRPoint2<double>(-h, 0), zRPoint2<double>(h, 0)},
         std::pair{zRPoint2<double>(0, -h), zRPoint2<double>(0, h)}},
        [this](QzLine2d* axis) { axis->setOwningSketch2d(this); });
}

std::vector<QzProfile2d*> QzSketch2d::getValidProfiles() const {
    return ValidEntries(profiles_);
}

bool QzSketch2d::removeProfile(QzProfile2d* profile) {
    const auto listed = std::find_if(profiles_.begin(), profiles_.end(),
                                     [profile](const auto& record) { return record.Is(profile); });
    if (profile == nullptr || listed == profiles_.end()) {
        return false;
    }
    profiles_.erase(listed);
    return true;
}

bool QzSketch2d::addConstraint(QzConstraint2d*& constraint, bool deleteOnFailure) {
    if (constraint == nullptr) {
        return false;
    }
    auto refuse = [&] {
        if (deleteOnFailure) {
            delete constraint;
            constraint = nullptr;
        }
        return false;
    };
    const QzSketch2d* owner = constraint->getOwningSketch2d();
    if (owner != nullptr && owner != this) {
        QzModeler::WriteLogLine("The constraint to be added, has a different owning sketch!", true,
                                true);
        return refuse();
    }
    // A listed constraint that is the same holds one of the new one's first two geometries: the
    // others are passed over without reading their geometries.
    const std::vector<QzGeom2d*> geometries = constraint->ValidGeometries();
    auto mayBeSame = [&](const QzConstraint2d* listed) {
        return geometries.empty() || listed->ContainsGeometry(geometries[0]) ||
               (geometries.size() > 1 && listed->ContainsGeometry(geometries[1]));
    };
    for (QzConstraint2d* listed : getValidConstraints()) {
        // Constraints of other types are never the same; the type is read before the geometries.
        if (listed != constraint && listed->Type() == constraint->Type() && mayBeSame(listed) &&
            listed->IsSame(constraint)) {
            return refuse();
        }
    }
    constraints_.emplace_back(constraint);
    constraint->setOwningSketch2d(this);
    JoinDocument(OwnerDoc(), constraint);
    return true;
}

bool QzSketch2d::removeConstraint(QzConstraint2d* constraint, bool deleteIt) {
    const QzRemoval removal = RemoveListedEntity(constraints_, constraint, OwnerDoc());
    if (removal == QzRemoval::TakenOut) {
        constraint->setOwningSketch2d(nullptr);
        if (deleteIt) {
            delete constraint;
        }
    }
    return removal != QzRemoval::Refused;
}

std::vector<QzConstraint2d*> QzSketch2d::getValidConstraints() const {
    return ValidEntries(constraints_);
}

QzPoint2d* QzSketch2d::FindClosestKeyPoint(const QzPoint2d* point, double& squaredDistance,
                                           const std::set<QzGeom2d*>* excluded) const {
    squaredDistance = std::numeric_limits<double>::max();
    if (point == nullptr) {
        return nullptr;
    }
    const zRPoint2<double> p = point->getPosition(false);
    const QzGeom2d* ownCurve = point->getRefGeom2d();
    auto isExcluded = [excluded](QzGeom2d* g) {
        return excluded != nullptr && excluded->count(g) > 0;
    };
    QzPoint2d* closest = nullptr;
    for (QzProfile2d* profile : getValidProfiles()) {
        for (QzGeom2d* element : profile->getValidElements()) {
            if (element == ownCurve || isExcluded(element)) {
                continue;
            }
            for (QzPoint2d* key : element->getKeyPoints()) {
                if (key == point || isExcluded(key)) {
                    continue;
                }
                const zRPoint2<double> k = key->getPosition(false);
                const double d =
                    (k.X() - p.X()) * (k.X() - p.X()) + (k.Y() - p.Y()) * (k.Y() - p.Y());
                if (closest == nullptr || d < squaredDistance) {
                    closest = key;
                    squaredDistance = d;
                }
            }
        }
    }
    return closest;
}

QzConstraint2d* QzSketch2d::AutoCoincidentKeyPoint(QzPoint2d* point, double tolerance,
                                                   std::set<QzGeom2d*>* excluded) {
    double squaredDistance = 0.0;
    QzPoint2d* closest = FindClosestKeyPoint(point, squaredDistance, excluded);
    if (closest == nullptr || !(squaredDistance < tolerance * tolerance)) {
        return nullptr;
    }
    QzConstraint2d* coincident = nullptr;
    QzConstraint2d::TryMakeConstraint2d(this, QzConstraint2d_Coincident, {closest, point}, nullptr,
                                        coincident, false);
    if (coincident == nullptr) {
        QzModeler::WriteLogLine("\tMakeConstraint2d: Failed with given parameters.", true, true);
    }
    addConstraint(coincident, true);
    return nullptr;
}

bool QzSketch2d::SolveSketch() {
    auto solver = std::make_unique<QzAsmSolver::Sketch2DSolver>();
    if (solver_ != nullptr) {
        // Components that did not change since the last solve are taken over, not iterated.
        solver->TakeOverRecords(*solver_);
    }
    solver_ = std::move(solver);
    QzModeler::WriteLogLine("solveMates: tryNo = 1", true, true);
    try {
        int added = 0;
        for (QzConstraint2d* constraint : getValidConstraints()) {
            if (constraint->IsValid() && solver_->addConstraintToSolver(constraint) != -1) {
                ++added;
            }
        }
        if (added == 0) {
            return true;
        }
        if (solver_->Solve()) {
            return true;
        }
        LogConflicts();
        return false;
    } catch (...) {
        QzModeler::WriteLogLine("Resolve: Unknown exception occurs.", true, true);
        return false;
    }
}

void QzSketch2d::LogConflicts() const {
    std::string line = "Conflicting constraints:";
    for (const QzConstraint2d* constraint : solver_->ConflictingConstraints()) {
        std::string address;
        IndexOfChild(constraint, &address);
        line += " " + address;
    }
    QzModeler::WriteLogLine(line.c_str(), true, true);
}

bool QzSketch2d::WalkthroughUpdateSubs() {
    std::erase_if(profiles_, [](const auto& profile) { return !profile.Live(); });
    for (const auto& profile : profiles_) {
        profile.Get()->SetOwnerDoc(OwnerDoc());
        profile.Get()->WalkthroughUpdateSubs();
    }
    for (const auto& constraint : constraints_) {
        if (constraint.Live()) {
            // Undone geometries stay: undo and redo bring them back.
            constraint.Get()->CleanDeletedGeoms(true);
            constraint.Get()->SetOwnerDoc(OwnerDoc());
        }
    }
    return true;
}

int QzSketch2d::IndexOfChild(const QzEntity* child, std::string* text) const {
    if (text != nullptr) {
        text->clear();
    }
    if (child == nullptr) {
        return 0;
    }
    const QzEntityType_e type = child->GetEntityType();
    int count = 0;
    bool found = false;
    if (type == QzEntityType_Constraint2d) {
        for (const QzConstraint2d* constraint : getValidConstraints()) {
            ++count;
            if ((found = constraint == child)) {
                break;
            }
        }
    } else if (child->IsKindOf(QzEntityType_Geom2d)) {
        for (QzProfile2d* profile : getValidProfiles()) {
            for (const QzGeom2d* element : profile->getValidElements()) {
                if (element->IsKindOf(type)) {
                    ++count;
                    if ((found = element == child)) {
                        break;
                    }
                }
            }
            if (found) {
                break;
            }
        }
    }
    if (!found) {
        return 0;
    }
    if (text != nullptr) {
        *text = QzEntityParser::TypeStr(type) + "#" + std::to_string(count);
    }
    return count;
}

zRBox3<double> QzSketch2d::GetBoundingBox() const {
    zRBox3<double> box;
    for (QzProfile2d* profile : getValidProfiles()) {
        for (const QzGeom2d* element : profile->getValidElements()) {
            if (element->getIsSysDefined()) {
                continue;
            }
            if (const auto curve = element->Get3DCurve(plane_)) {
                box.Add(curve->GetBoundingBox());
            }
        }
    }
    return box;
}

bool QzSketch2d::EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                                   QzEntity*) const {
    const bool all = type == QzEntityType_Entity;
    if ((all || type == QzEntityType_Constraint2d) && OfferLive(constraints_, callback)) {
        return true;
    }
    if ((all || type == QzEntityType_Profile2d) && OfferLive(profiles_, callback)) {
        return true;
    }
    return (all || QzGeom2d::IsGeom2dType(type)) && OfferProfileElements(profiles_, type, callback);
}

// ---- 3D sketch ----

QzSketch3d::~QzSketch3d() {
    DeleteLiveEntries(profiles_);
}

std::string QzSketch3d::Name() const {
    return NameOrDefault(QzHasName::Name(), "3d草图_", getWeb3dObjId());
}

bool QzSketch3d::addProfile(QzProfile3d* profile) {
    const double h = AxisHalfLength();
    return ListProfileWithAxes<QzLine3d>(
        profiles_, profile, OwnerDoc(),
        {std::pair{zRPoint3<double>(-h, 0, 0), zRPoint3<double>(h, 0, 0)},
         std::pair{zRPoint3<double>(0, -h, 0), zRPoint3<double>(0, h, 0)},
         std::pair{zRPoint3<double>(0, 0, -h), zRPoint3<double>(0, 0, h)}},
        [this](QzLine3d* axis) { axis->setOwner(this); });
}

std::vector<QzProfile3d*> QzSketch3d::getValidProfiles() const {
    return ValidEntries(profiles_);
}

QzConstraint3d* QzSketch3d::AutoCoincidentKeyPoint(QzPoint3d*, double, std::set<QzGeom3d*>*) {
    return nullptr;
}

bool QzSketch3d::addConstraint(QzConstraint3d*& constraint, bool deleteOnFailure) {
    if (constraint != nullptr && deleteOnFailure) {
        delete constraint;
        constraint = nullptr;
    }
    return false;
}

int QzSketch3d::IndexOfChild(const QzEntity* child, std::string* text) const {
    if (text != nullptr) {
        text->clear();
    }
    if (child == nullptr) {
        return 0;
    }
    const QzEntityType_e type = child->GetEntityType();
    int count = 0;
    bool found = false;
    EnumerateChildren(
        type,
        [&](QzEntity* candidate) {
            if (QzModeler::ValidEntity(candidate) && candidate->IsKindOf(type)) {
                ++count;
                found = candidate == child;
            }
            return found;
        },
        nullptr);
    if (!found) {
        return 0;
    }
    if (text != nullptr) {
        *text = QzEntityParser::TypeStr(type) + "#" + std::to_string(count);
    }
    return count;
}

bool QzSketch3d::EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                                   QzEntity*) const {
    const bool all = type == QzEntityType_Entity;
    if ((all || type == QzEntityType_Profile3d) && OfferLive(profiles_, callback)) {
        return true;
    }
    return (all || (type >= QzEntityType_Curve3d && type <= QzEntityType_BSpline3d)) &&
           OfferProfileElements(profiles_, type, callback);
}
