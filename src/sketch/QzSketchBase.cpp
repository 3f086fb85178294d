// Sketches: default names, profiles with their system axis lines, 2D constraints and the
// child walks. Refusals answer false, with one log line for a constraint of another sketch.
#include "sketch/QzSketchBase.h"

#include "document/QzModelDoc.h"
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint3d.h"

#include <algorithm>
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
        return profile.Live() && profile.Get()->EnumerateChildren(type, callback, nullptr);
    });
}

}  // namespace

QzSketchBase::QzSketchBase(const std::string& web3dObjIdPrefix)
    : QzHasWeb3dObjId(web3dObjIdPrefix) {}

bool QzSketchBase::EnumerateChildren(QzEntityType_e, std::function<bool(QzEntity*)>,
                                     QzEntity*) const {
    return false;
}

double QzSketchBase::AxisHalfLength() const {
    const auto* document = dynamic_cast<const QzModelDoc*>(OwnerDoc());
    const double factor = document != nullptr ? 1000.0 * document->LengthUnit().ScaleToSys() : 1.0;
    return 0.05 * factor;
}

// ---- 2D sketch ----

QzSketch2d::~QzSketch2d() {
    DeleteLiveEntries(profiles_);
    DeleteLiveEntries(constraints_);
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
    for (QzConstraint2d* listed : getValidConstraints()) {
        if (listed != constraint && listed->IsSame(constraint)) {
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

QzConstraint2d* QzSketch2d::AutoCoincidentKeyPoint(QzPoint2d*, double, std::set<QzGeom2d*>*) {
    return nullptr;
}

bool QzSketch2d::EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                                   QzEntity*) const {
    const bool all = type == QzEntityType_Entity;
    if ((all || type == QzEntityType_Profile2d) && OfferLive(profiles_, callback)) {
        return true;
    }
    if ((all || type == QzEntityType_Constraint2d) && OfferLive(constraints_, callback)) {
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

bool QzSketch3d::EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                                   QzEntity*) const {
    const bool all = type == QzEntityType_Entity;
    if ((all || type == QzEntityType_Profile3d) && OfferLive(profiles_, callback)) {
        return true;
    }
    return (all || (type >= QzEntityType_Curve3d && type <= QzEntityType_BSpline3d)) &&
           OfferProfileElements(profiles_, type, callback);
}
