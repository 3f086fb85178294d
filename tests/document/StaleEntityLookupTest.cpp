// Lookups asked about an entity that was destroyed, and about a new entity of the same class made
// at the same address. The storage is poisoned for ASan while it holds no entity, so a lookup
// that follows a dead pointer is a sanitizer report, not a silent read.
#include "support/DocumentImage.h"
#include "support/KernelSession.h"
#include "support/SketchConstraints.h"

#include "sketch/QzConstraint3d.h"
#include "document/QzPart.h"
#include "document/QzRefGeometry.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"

#include <gtest/gtest.h>

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <optional>

namespace {

// Storage that holds one entity at a time, always at the same address. Between Destroy and
// Reuse the bytes are poisoned, so any read of the destroyed entity is reported by ASan.
class EntitySlot {
public:
    EntitySlot() = default;
    EntitySlot(const EntitySlot&) = delete;
    EntitySlot& operator=(const EntitySlot&) = delete;
    ~EntitySlot() {
        if (entity_ != nullptr) {
            Destroy();
        }
        ASAN_UNPOISON_MEMORY_REGION(storage_, sizeof(storage_));
    }

    // Makes a T here; Reuse makes another one with the same arguments at the same address.
    template <class T, class... Args>
    T* Make(Args... args) {
        static_assert(sizeof(T) <= sizeof(storage_), "the slot is too small for this entity");
        remake_ = [args...](void* at) -> QzEntity* {
            return new (at) T(args...);
        };
        T* made = new (storage_) T(args...);
        entity_ = made;
        return made;
    }

    void Destroy() {
        entity_->~QzEntity();
        entity_ = nullptr;
        ASAN_POISON_MEMORY_REGION(storage_, sizeof(storage_));
    }

    // The new entity's address, which is the destroyed one's.
    const void* Reuse() {
        ASAN_UNPOISON_MEMORY_REGION(storage_, sizeof(storage_));
        entity_ = remake_(storage_);
        return storage_;
    }

    const void* Address() const { return storage_; }

private:
    alignas(64) unsigned char storage_[4096];
    std::function<QzEntity*(void*)> remake_;
    QzEntity* entity_ = nullptr;
};

// What the lookups hold the entity in: a part with an open transaction, and geometry for the
// constraints to refer to.
struct Scene {
    Scene() { part.BeginTransaction("Stale lookups"); }

    QzPart part;
    std::unique_ptr<QzLine2d> line =
        std::make_unique<QzLine2d>(zRPoint2<double>(0, 0), zRPoint2<double>(1, 0));
    std::unique_ptr<QzPoint3d> pointA = std::make_unique<QzPoint3d>(zRPoint3<double>(0, 0, 0));
    std::unique_ptr<QzPoint3d> pointB = std::make_unique<QzPoint3d>(zRPoint3<double>(1, 0, 0));
};

using Lookup = std::function<bool()>;

struct StaleLookupCase {
    const char* name;
    // Makes the entity in the slot, enters it where the lookup finds it, and answers the lookup.
    // The lookup holds the pointers it needs, taken while the entity was alive, as a stored
    // pointer would be.
    std::function<Lookup(Scene&, EntitySlot&)> arrange;
    // The answer about the destroyed entity; none where the lookup's contract needs a live one.
    std::optional<bool> whenDestroyed;
    // The answer once a new entity of the same class, not entered anywhere, has the address.
    bool whenAddressReused;
};

void PrintTo(const StaleLookupCase& row, std::ostream* out) {
    *out << row.name;
}

// A plane entered nowhere, as the transactional entity the transaction logs take.
QzTransactionalEntity* MadePlane(Scene&, EntitySlot& slot) {
    return slot.Make<QzRefPlane>();
}

QzRefPlane* EnteredPlane(Scene& scene, EntitySlot& slot) {
    QzRefPlane* plane = slot.Make<QzRefPlane>();
    EXPECT_TRUE(scene.part.AddRefPlane(plane));
    return plane;
}

// Answers the sketch as the base class the part's lookups take, converted while it is alive.
QzSketchBase* EnteredSketch(Scene& scene, EntitySlot& slot) {
    QzSketchBase* sketch = slot.Make<QzSketch2d>();
    EXPECT_TRUE(scene.part.addSketch(sketch));
    return sketch;
}

// A 2D constraint made again at the address of a destroyed one: the stale-address cases need
// the constructor itself, which the factory otherwise keeps to itself.
struct ReusedConstraint2d : QzConstraint2d {
    ReusedConstraint2d(QzConstraint2dType_e kind, const std::vector<QzGeom2d*>& geometries)
        : QzConstraint2d(kind, geometries) {}
};

// Makes a constraint in the slot and asks whether a like one made beside it is the same.
template <class Constraint, class Kind, class Geometry>
Lookup SameConstraint(EntitySlot& slot, Kind kind, const std::vector<Geometry*>& geometry) {
    const Constraint* stored = slot.Make<Constraint>(kind, geometry);
    auto probe = std::make_shared<Constraint>(kind, geometry);
    return [probe, stored] {
        return probe->IsSame(stored);
    };
}

// Enters an entity with `enter`, then asks `ask` about it in the part.
template <class T>
std::function<Lookup(Scene&, EntitySlot&)> OnEntered(T* (*enter)(Scene&, EntitySlot&),
                                                     bool (*ask)(QzPart&, T*)) {
    return [enter, ask](Scene& scene, EntitySlot& slot) -> Lookup {
        T* entity = enter(scene, slot);
        return [&scene, entity, ask] {
            return ask(scene.part, entity);
        };
    };
}

const std::vector<StaleLookupCase>& Cases() {
    static const std::vector<StaleLookupCase> cases = {
        {"ValidityByPointer",
         [](Scene&, EntitySlot& slot) -> Lookup {
             const QzEntity* plane = slot.Make<QzRefPlane>();
             return [plane] {
                 return QzModeler::ValidEntity(plane) && QzModeler::IsLiveEntity(plane);
             };
         },
         false, true},
        {"ValidityByPointerAndRecordedId",
         [](Scene&, EntitySlot& slot) -> Lookup {
             const QzEntity* plane = slot.Make<QzRefPlane>();
             const std::int64_t id = plane->UUID();
             return [plane, id] {
                 return QzModeler::ValidEntity(plane, id, true);
             };
         },
         false, false},
        {"TransactionLogsInsertion",
         OnEntered<QzTransactionalEntity>(
             MadePlane,
             [](QzPart& part, QzTransactionalEntity* plane) { return part.LogInsert(plane); }),
         false, true},
        {"TransactionLogsDeletion",
         OnEntered<QzTransactionalEntity>(
             MadePlane,
             [](QzPart& part, QzTransactionalEntity* plane) { return part.LogDelete(plane); }),
         false, true},
        {"ReferencePlaneIsAdded",
         OnEntered<QzRefPlane>(
             EnteredPlane, [](QzPart& part, QzRefPlane* plane) { return part.AddRefPlane(plane); }),
         false, true},
        {"ReferencePlaneIsListed",
         OnEntered<QzRefPlane>(EnteredPlane,
                               [](QzPart& part, QzRefPlane* plane) {
                                   const auto planes = part.getBaseRefPlanes();
                                   return std::find(planes.begin(), planes.end(), plane) !=
                                          planes.end();
                               }),
         false, false},
        {"ReferencePlaneIsRemoved",
         OnEntered<QzRefPlane>(
             EnteredPlane,
             [](QzPart& part, QzRefPlane* plane) { return part.removeRefPlane(plane, false); }),
         false, false},
        {"SketchIsListed",
         OnEntered<QzSketchBase>(
             EnteredSketch,
             [](QzPart& part, QzSketchBase* sketch) { return part.hasSketch(sketch); }),
         false, false},
        {"SketchIsRemoved",
         OnEntered<QzSketchBase>(
             EnteredSketch,
             [](QzPart& part, QzSketchBase* sketch) { return part.removeSketch(sketch, false); }),
         false, false},
        // The new sketch is not the listed one: ending its environment must add it. A dead
        // sketch cannot be made active, so only the new one is asked.
        {"EndedSketchEnvironmentListsTheSketch",
         OnEntered<QzSketchBase>(EnteredSketch,
                                 [](QzPart& part, QzSketchBase* sketch) {
                                     part.activateSketchEnv(sketch);
                                     part.deactivateSketchEnv(true);
                                     const bool listed = part.hasSketch(sketch);
                                     part.removeSketch(sketch, false);
                                     return listed;
                                 }),
         std::nullopt, true},
        {"Constraint2dKeepsItsGeometry",
         [](Scene&, EntitySlot& slot) -> Lookup {
             QzGeom2d* line = slot.Make<QzLine2d>(zRPoint2<double>(0, 0), zRPoint2<double>(0, 1));
             auto constraint = std::make_shared<ReusedConstraint2d>(QzConstraint2d_Vertical,
                                                                    std::vector<QzGeom2d*>{line});
             return [constraint] {
                 return !constraint->ValidGeometries().empty();
             };
         },
         false, false},
        {"Constraint2dIsTheSame",
         [](Scene& scene, EntitySlot& slot) {
             return SameConstraint<ReusedConstraint2d>(slot, QzConstraint2d_Horizontal,
                                                       std::vector<QzGeom2d*>{scene.line.get()});
         },
         false, true},
        {"Constraint3dKeepsItsGeometry",
         [](Scene& scene, EntitySlot& slot) -> Lookup {
             QzGeom3d* point = slot.Make<QzPoint3d>(zRPoint3<double>(0, 0, 1));
             auto constraint = std::make_shared<vt::UncheckedConstraint3d>(
                 QzConstraint3d_Coincident, std::vector<QzGeom3d*>{point, scene.pointA.get()});
             return [constraint] {
                 return constraint->ValidGeometries().size() == 2;
             };
         },
         false, false},
        {"Constraint3dIsTheSame",
         [](Scene& scene, EntitySlot& slot) {
             return SameConstraint<vt::UncheckedConstraint3d>(
                 slot, QzConstraint3d_Coincident,
                 std::vector<QzGeom3d*>{scene.pointA.get(), scene.pointB.get()});
         },
         false, true},
    };
    return cases;
}

class StaleEntityLookupTest : public vt::EngineSessionTest,
                              public ::testing::WithParamInterface<StaleLookupCase> {};

TEST_P(StaleEntityLookupTest, AnswersForTheDestroyedEntityAndForANewOneAtItsAddress) {
    const StaleLookupCase& row = GetParam();
    // The scene outlives the slot: the part may still hold records of what the slot held.
    Scene scene;
    auto slot = std::make_unique<EntitySlot>();
    const Lookup lookup = row.arrange(scene, *slot);

    slot->Destroy();
    if (row.whenDestroyed) {
        // Every answer about a destroyed entity is a refusal, which changes nothing.
        bool answer = !*row.whenDestroyed;
        EXPECT_DOCUMENT_UNCHANGED(scene.part, answer = lookup());
        EXPECT_EQ(answer, *row.whenDestroyed) << "destroyed entity";
    }

    ASSERT_EQ(slot->Reuse(), slot->Address());
    EXPECT_EQ(lookup(), row.whenAddressReused) << "new entity at the freed address";
}

INSTANTIATE_TEST_SUITE_P(Lookups, StaleEntityLookupTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
