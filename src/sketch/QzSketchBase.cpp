// Sketches: default names, profiles with their system axis lines, 2D and 3D constraints,
// key-point snapping, solving and the child walks; one body of code serves both kinds. Refusals
// answer false, with one log line for a constraint of another sketch; a failed solve writes nothing
// and logs the conflicting set.
#include "sketch/QzSketchBase.h"

#include "document/QzEntityParser.h"
#include "document/QzModelDoc.h"
#include "entity/QzEntityLinks.h"
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/Sketch2DSolver.h"
#include "sketch/Sketch3DSolver.h"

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

// The key point nearest `point` over the valid profiles' valid elements, skipping the point, its
// own curve and the excluded geometries; ties keep the first met.
template <class Point, class Geom, class Profile>
Point* ClosestKeyPoint(const std::vector<Profile*>& profiles, const Point* point,
                       double& squaredDistance, const std::set<Geom*>* excluded) {
    squaredDistance = std::numeric_limits<double>::max();
    if (point == nullptr) {
        return nullptr;
    }
    const auto p = point->getPosition(false);
    const auto* ownCurve = point->RefCurve();
    auto isExcluded = [excluded](Geom* g) {
        return excluded != nullptr && excluded->count(g) > 0;
    };
    Point* closest = nullptr;
    for (Profile* profile : profiles) {
        for (auto* element : profile->getValidElements()) {
            if (element == ownCurve || isExcluded(element)) {
                continue;
            }
            for (Point* key : element->getKeyPoints()) {
                if (key == point || isExcluded(key)) {
                    continue;
                }
                const double d = key->getPosition(false).SquaredDistanceTo(p);
                if (closest == nullptr || d < squaredDistance) {
                    closest = key;
                    squaredDistance = d;
                }
            }
        }
    }
    return closest;
}

// Whether a listed constraint of the sketch may be the same as a new one on these valid
// geometries: the same one holds one of their first two.
template <class Constraint, class Geom>
bool HoldsOneOfFirstTwo(const Constraint* listed, const std::vector<Geom*>& geometries) {
    return geometries.empty() || listed->ContainsGeometry(geometries[0]) ||
           (geometries.size() > 1 && listed->ContainsGeometry(geometries[1]));
}

// Lists a constraint unless it is null, held by another owner (logged) or the same as a valid
// listed one; a refused one is deleted and nulled with deleteOnFailure. A listed one gets the
// sketch as owner and joins its document. mayBeSame passes over listed constraints that cannot be
// the same without reading their geometries, which keeps adding to a large sketch cheap.
template <class Constraint, class OwnerOf, class SetOwner, class MayBeSame>
bool AdmitConstraint(std::vector<QzEntityRecord<Constraint>>& constraints, const void* sketch,
                     QzTransactionDoc* document, Constraint*& constraint, bool deleteOnFailure,
                     OwnerOf ownerOf, SetOwner setOwner, MayBeSame mayBeSame) {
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
    const void* owner = ownerOf(constraint);
    if (owner != nullptr && owner != sketch) {
        QzModeler::WriteLogLine("The constraint to be added, has a different owning sketch!", true,
                                true);
        return refuse();
    }
    for (Constraint* listed : ValidEntries(constraints)) {
        // Constraints of other types are never the same; the type is read before the geometries.
        if (listed != constraint && listed->Type() == constraint->Type() && mayBeSame(listed) &&
            listed->IsSame(constraint)) {
            return refuse();
        }
    }
    constraints.emplace_back(constraint);
    setOwner(constraint);
    JoinDocument(document, constraint);
    return true;
}

// Inside the document's open transaction the constraint stays listed, undone; otherwise it is
// taken out, loses its owner and is deleted with deleteIt.
template <class Constraint, class ClearOwner>
bool DropConstraint(std::vector<QzEntityRecord<Constraint>>& constraints, Constraint* constraint,
                    QzTransactionDoc* document, bool deleteIt, ClearOwner clearOwner) {
    const QzRemoval removal = RemoveListedEntity(constraints, constraint, document);
    if (removal == QzRemoval::TakenOut) {
        clearOwner(constraint);
        if (deleteIt) {
            delete constraint;
        }
    }
    return removal != QzRemoval::Refused;
}

template <class Profile>
bool TakeOutProfile(std::vector<QzEntityRecord<Profile>>& profiles, Profile* profile) {
    const auto listed = FindRecord(profiles, profile);
    if (profile == nullptr || listed == profiles.end()) {
        return false;
    }
    profiles.erase(listed);
    return true;
}

// The count of `child` among the valid constraints (constraintType) or among the valid elements
// of its type over the profiles (geometries of geometryBase), "type#n" in text; 0 when absent.
template <class Constraint, class Profile>
int IndexAmongChildren(const std::vector<Constraint*>& constraints,
                       const std::vector<Profile*>& profiles, const QzEntity* child,
                       std::string* text, QzEntityType_e constraintType,
                       QzEntityType_e geometryBase) {
    if (text != nullptr) {
        text->clear();
    }
    if (child == nullptr) {
        return 0;
    }
    const QzEntityType_e type = child->GetEntityType();
    int count = 0;
    bool found = false;
    auto visit = [&](const QzEntity* entity) {
        if (entity->IsKindOf(type)) {
            ++count;
            found = entity == child;
        }
        return found;
    };
    if (type == constraintType) {
        std::any_of(constraints.begin(), constraints.end(), visit);
    } else if (child->IsKindOf(geometryBase)) {
        std::any_of(profiles.begin(), profiles.end(), [&](const Profile* profile) {
            const auto elements = profile->getValidElements();
            return std::any_of(elements.begin(), elements.end(), visit);
        });
    }
    if (!found) {
        return 0;
    }
    if (text != nullptr) {
        *text = QzEntityParser::TypeStr(type) + "#" + std::to_string(count);
    }
    return count;
}

// The box of the valid elements that are not system-defined, each through curveOf.
template <class Profile, class CurveOf>
zRBox3<double> BoxOfElements(const std::vector<Profile*>& profiles, CurveOf curveOf) {
    zRBox3<double> box;
    for (Profile* profile : profiles) {
        for (const auto* element : profile->getValidElements()) {
            if (element->getIsSysDefined()) {
                continue;
            }
            if (const auto curve = curveOf(element)) {
                box.Add(curve->GetBoundingBox());
            }
        }
    }
    return box;
}

// Drops dead profiles, re-links the live ones to the document and lets them update; drops the
// dead geometries of live constraints (undone ones stay: undo and redo bring them back).
template <class Profile, class Constraint>
void UpdateSubs(std::vector<QzEntityRecord<Profile>>& profiles,
                const std::vector<QzEntityRecord<Constraint>>& constraints,
                QzTransactionDoc* document) {
    EraseDeadRecords(profiles);
    for (const auto& profile : profiles) {
        profile.Get()->SetOwnerDoc(document);
        profile.Get()->WalkthroughUpdateSubs();
    }
    for (const auto& constraint : constraints) {
        if (constraint.Live()) {
            constraint.Get()->CleanDeletedGeoms(true);
            constraint.Get()->SetOwnerDoc(document);
        }
    }
}

// One attempt: every valid constraint the factory still accepts (as solvable() lists them) goes
// to a new solver (taking over the records of the previous one); true when none was accepted.
// An exception is logged and answers false; a failed solve logs the conflicting set.
template <class Solver, class Solvable, class LogConflicts>
bool SolveWithNewSolver(std::unique_ptr<Solver>& kept, Solvable solvable,
                        LogConflicts logConflicts) {
    auto solver = std::make_unique<Solver>();
    if (kept != nullptr) {
        // Components that did not change since the last solve are taken over, not iterated.
        solver->TakeOverRecords(*kept);
    }
    kept = std::move(solver);
    QzModeler::WriteLogLine("solveMates: tryNo = 1", true, true);
    try {
        int added = 0;
        for (auto* constraint : solvable()) {
            if (kept->addConstraintToSolver(constraint) != -1) {
                ++added;
            }
        }
        if (added == 0) {
            return true;
        }
        if (kept->Solve()) {
            return true;
        }
        logConflicts();
        return false;
    } catch (...) {
        QzModeler::WriteLogLine("Resolve: Unknown exception occurs.", true, true);
        return false;
    }
}

// "Conflicting constraints:" and the address of each constraint the solver names.
template <class Constraint, class Sketch>
void LogConflictingConstraints(const std::vector<Constraint*>& conflicting, const Sketch& sketch) {
    std::string line = "Conflicting constraints:";
    for (const Constraint* constraint : conflicting) {
        std::string address;
        sketch.IndexOfChild(constraint, &address);
        line += " " + address;
    }
    QzModeler::WriteLogLine(line.c_str(), true, true);
}

// Ties point to the sketch's nearest key point when it lies within tolerance. A failed
// coincident is logged as failureLine; the result is always null, as callers expect.
template <class Constraint, class Sketch, class Point, class Excluded, class Make>
Constraint* CoincideWithClosestKeyPoint(Sketch& sketch, Point* point, double tolerance,
                                        Excluded* excluded, const char* failureLine, Make make) {
    double squaredDistance = 0.0;
    Point* closest = sketch.FindClosestKeyPoint(point, squaredDistance, excluded);
    if (closest == nullptr || !(squaredDistance < tolerance * tolerance)) {
        return nullptr;
    }
    Constraint* coincident = nullptr;
    make(closest, coincident);
    if (coincident == nullptr) {
        QzModeler::WriteLogLine(failureLine, true, true);
    }
    sketch.addConstraint(coincident, true);
    return nullptr;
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
    return TakeOutProfile(profiles_, profile);
}

bool QzSketch2d::addConstraint(QzConstraint2d*& constraint, bool deleteOnFailure) {
    if (constraint == nullptr) {
        return false;
    }
    const std::vector<QzGeom2d*> geometries = constraint->ValidGeometries();
    auto mayBeSame = [&](const QzConstraint2d* listed) {
        return HoldsOneOfFirstTwo(listed, geometries);
    };
    solvable_.Forget();
    return AdmitConstraint(
        constraints_, this, OwnerDoc(), constraint, deleteOnFailure,
        [](const QzConstraint2d* c) { return c->getOwningSketch2d(); },
        [this](QzConstraint2d* c) { c->setOwningSketch2d(this); }, mayBeSame);
}

bool QzSketch2d::removeConstraint(QzConstraint2d* constraint, bool deleteIt) {
    solvable_.Forget();
    return DropConstraint(constraints_, constraint, OwnerDoc(), deleteIt,
                          [](QzConstraint2d* c) { c->setOwningSketch2d(nullptr); });
}

std::vector<QzConstraint2d*> QzSketch2d::getValidConstraints() const {
    return ValidEntries(constraints_);
}

QzPoint2d* QzSketch2d::FindClosestKeyPoint(const QzPoint2d* point, double& squaredDistance,
                                           const std::set<QzGeom2d*>* excluded) const {
    return ClosestKeyPoint(getValidProfiles(), point, squaredDistance, excluded);
}

QzConstraint2d* QzSketch2d::AutoCoincidentKeyPoint(QzPoint2d* point, double tolerance,
                                                   std::set<QzGeom2d*>* excluded) {
    return CoincideWithClosestKeyPoint<QzConstraint2d>(
        *this, point, tolerance, excluded, "\tMakeConstraint2d: Failed with given parameters.",
        [this, point](QzPoint2d* closest, QzConstraint2d*& coincident) {
            QzConstraint2d::TryMakeConstraint2d(this, QzConstraint2d_Coincident, {closest, point},
                                                nullptr, coincident, false);
        });
}

bool QzSketch2d::SolveSketch() {
    return SolveWithNewSolver(
        solver_, [this] { return solvable_.Solvable([this] { return getValidConstraints(); }); },
        [this] { LogConflicts(); });
}

void QzSketch2d::LogConflicts() const {
    LogConflictingConstraints(solver_->ConflictingConstraints(), *this);
}

bool QzSketch2d::WalkthroughUpdateSubs() {
    UpdateSubs(profiles_, constraints_, OwnerDoc());
    return true;
}

int QzSketch2d::IndexOfChild(const QzEntity* child, std::string* text) const {
    return IndexAmongChildren(getValidConstraints(), getValidProfiles(), child, text,
                              QzEntityType_Constraint2d, QzEntityType_Geom2d);
}

zRBox3<double> QzSketch2d::GetBoundingBox() const {
    return BoxOfElements(getValidProfiles(),
                         [this](const QzGeom2d* element) { return element->Get3DCurve(plane_); });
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

QzSketch3d::QzSketch3d() : QzSketchBase("sketch3d") {
    DrawPmiUuid();
}

QzSketch3d::~QzSketch3d() {
    DeleteLiveEntries(profiles_);
    DeleteLiveEntries(constraints_);
    solver_.reset();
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

bool QzSketch3d::removeProfile(QzProfile3d* profile) {
    return TakeOutProfile(profiles_, profile);
}

bool QzSketch3d::addConstraint(QzConstraint3d*& constraint, bool deleteOnFailure) {
    if (constraint == nullptr) {
        return false;
    }
    solvable_.Forget();
    // A listed constraint of this sketch that is the same holds one of the new one's first two
    // geometries; one of another owner compares mate entities as geometry, so it is read whole.
    const std::vector<QzGeom3d*> geometries = constraint->ValidGeometries();
    auto mayBeSame = [&](const QzConstraint3d* listed) {
        return listed->getOwner() != this || HoldsOneOfFirstTwo(listed, geometries);
    };
    return AdmitConstraint(
        constraints_, this, OwnerDoc(), constraint, deleteOnFailure,
        [](const QzConstraint3d* c) { return c->getOwner(); },
        [this](QzConstraint3d* c) { c->setOwner(this); }, mayBeSame);
}

bool QzSketch3d::removeConstraint(QzConstraint3d* constraint, bool deleteIt) {
    solvable_.Forget();
    return DropConstraint(constraints_, constraint, OwnerDoc(), deleteIt,
                          [](QzConstraint3d* c) { c->setOwner(nullptr); });
}

std::vector<QzConstraint3d*> QzSketch3d::getValidConstraints() const {
    return ValidEntries(constraints_);
}

QzPoint3d* QzSketch3d::FindClosestKeyPoint(const QzPoint3d* point, double& squaredDistance,
                                           const std::set<QzGeom3d*>* excluded) const {
    return ClosestKeyPoint(getValidProfiles(), point, squaredDistance, excluded);
}

QzConstraint3d* QzSketch3d::AutoCoincidentKeyPoint(QzPoint3d* point, double tolerance,
                                                   std::set<QzGeom3d*>* excluded) {
    return CoincideWithClosestKeyPoint<QzConstraint3d>(
        *this, point, tolerance, excluded, "\tMakeConstraint3d: Failed with given parameters.",
        [this, point](QzPoint3d* closest, QzConstraint3d*& coincident) {
            QzConstraint3d::TryMakeConstraint3d(this, QzConstraint3d_Coincident, {closest, point},
                                                nullptr, coincident, false);
        });
}

bool QzSketch3d::SolveSketch() {
    return SolveWithNewSolver(
        solver_, [this] { return solvable_.Solvable([this] { return getValidConstraints(); }); },
        [this] { LogConflicts(); });
}

void QzSketch3d::LogConflicts() const {
    LogConflictingConstraints(solver_->ConflictingConstraints(), *this);
}

bool QzSketch3d::WalkthroughUpdateSubs() {
    UpdateSubs(profiles_, constraints_, OwnerDoc());
    return true;
}

zRBox3<double> QzSketch3d::GetBoundingBox() const {
    return BoxOfElements(getValidProfiles(),
                         [](const QzCurve3d* element) { return element->Get3DCurve(); });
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
    if ((all || type == QzEntityType_Constraint3d) && OfferLive(constraints_, callback)) {
        return true;
    }
    if ((all || type == QzEntityType_Profile3d) && OfferLive(profiles_, callback)) {
        return true;
    }
    return (all || (type >= QzEntityType_Curve3d && type <= QzEntityType_BSpline3d)) &&
           OfferProfileElements(profiles_, type, callback);
}
