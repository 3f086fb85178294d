// Lookups asked about an entity that was destroyed, and about a new entity of the same class made
// at the same address. The storage is poisoned for ASan while it holds no entity, so a lookup
// that follows a dead pointer is a sanitizer report, not a silent read.
#include "document/DocumentFixture.h"

#include "assembly/QzConstraint3d.h"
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

QzRefPlane* EnteredPlane(Scene& scene, EntitySlot& slot) {
    QzRefPlane* plane = slot.Make<QzRefPlane>();
    EXPECT_TRUE(scene.part.AddRefPlane(plane));
    return plane;
}

QzSketch2d* EnteredSketch(Scene& scene, EntitySlot& slot) {
    QzSketch2d* sketch = slot.Make<QzSketch2d>();
    EXPECT_TRUE(scene.part.addSketch(sketch));
    return sketch;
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
         [](Scene& scene, EntitySlot& slot) -> Lookup {
             QzTransactionalEntity* plane = slot.Make<QzRefPlane>();
             return [&scene, plane] {
                 return scene.part.LogInsert(plane);
             };
         },
         false, true},
        {"TransactionLogsDeletion",
         [](Scene& scene, EntitySlot& slot) -> Lookup {
             QzTransactionalEntity* plane = slot.Make<QzRefPlane>();
             return [&scene, plane] {
                 return scene.part.LogDelete(plane);
             };
         },
         false, true},
        {"ReferencePlaneIsAdded",
         [](Scene& scene, EntitySlot& slot) -> Lookup {
             QzRefPlane* plane = EnteredPlane(scene, slot);
             return [&scene, plane] {
                 QzRefPlane* offered = plane;
                 return scene.part.AddRefPlane(offered);
             };
         },
         false, true},
        {"ReferencePlaneIsListed",
         [](Scene& scene, EntitySlot& slot) -> Lookup {
             const QzRefPlane* plane = EnteredPlane(scene, slot);
             return [&scene, plane] {
                 const auto planes = scene.part.getBaseRefPlanes();
                 return std::find(planes.begin(), planes.end(), plane) != planes.end();
             };
         },
         false, false},
        {"ReferencePlaneIsRemoved",
         [](Scene& scene, EntitySlot& slot) -> Lookup {
             QzRefPlane* plane = EnteredPlane(scene, slot);
             return [&scene, plane] {
                 return scene.part.removeRefPlane(plane, false);
             };
         },
         false, false},
        {"SketchIsListed",
         [](Scene& scene, EntitySlot& slot) -> Lookup {
             QzSketchBase* sketch = EnteredSketch(scene, slot);
             return [&scene, sketch] {
                 return scene.part.hasSketch(sketch);
             };
         },
         false, false},
        {"SketchIsRemoved",
         [](Scene& scene, EntitySlot& slot) -> Lookup {
             QzSketchBase* sketch = EnteredSketch(scene, slot);
             return [&scene, sketch] {
                 return scene.part.removeSketch(sketch, false);
             };
         },
         false, false},
        {"EndedSketchEnvironmentListsTheSketch",
         [](Scene& scene, EntitySlot& slot) -> Lookup {
             QzSketchBase* sketch = EnteredSketch(scene, slot);
             return [&scene, sketch] {
                 // The new sketch is not the listed one: ending its environment must add it.
                 scene.part.activateSketchEnv(sketch);
                 scene.part.deactivateSketchEnv(true);
                 const bool listed = scene.part.hasSketch(sketch);
                 scene.part.removeSketch(sketch, false);
                 return listed;
             };
         },
         std::nullopt, true},
        {"Constraint2dKeepsItsGeometry",
         [](Scene&, EntitySlot& slot) -> Lookup {
             QzGeom2d* line = slot.Make<QzLine2d>(zRPoint2<double>(0, 0), zRPoint2<double>(0, 1));
             auto constraint = std::make_shared<QzConstraint2d>(QzConstraint2d_Vertical,
                                                                std::vector<QzGeom2d*>{line});
             return [constraint] {
                 return !constraint->ValidGeometries().empty();
             };
         },
         false, false},
        {"Constraint2dIsTheSame",
         [](Scene& scene, EntitySlot& slot) -> Lookup {
             const std::vector<QzGeom2d*> geometry{scene.line.get()};
             const QzConstraint2d* stored =
                 slot.Make<QzConstraint2d>(QzConstraint2d_Horizontal, geometry);
             auto probe = std::make_shared<QzConstraint2d>(QzConstraint2d_Horizontal, geometry);
             return [probe, stored] {
                 return probe->IsSame(stored);
             };
         },
         false, true},
        {"Constraint3dKeepsItsGeometry",
         [](Scene& scene, EntitySlot& slot) -> Lookup {
             QzGeom3d* point = slot.Make<QzPoint3d>(zRPoint3<double>(0, 0, 1));
             auto constraint = std::make_shared<QzConstraint3d>(
                 QzConstraint3d_Coincident, std::vector<QzGeom3d*>{point, scene.pointA.get()});
             return [constraint] {
                 return constraint->ValidGeometries().size() == 2;
             };
         },
         false, false},
        {"Constraint3dIsTheSame",
         [](Scene& scene, EntitySlot& slot) -> Lookup {
             const std::vector<QzGeom3d*> geometry{scene.pointA.get(), scene.pointB.get()};
             const QzConstraint3d* stored =
                 slot.Make<QzConstraint3d>(QzConstraint3d_Coincident, geometry);
             auto probe = std::make_shared<QzConstraint3d>(QzConstraint3d_Coincident, geometry);
             return [probe, stored] {
                 return probe->IsSame(stored);
             };
         },
         false, true},
    };
    return cases;
}

class StaleEntityLookupTest : public vt::DocumentTest,
                              public ::testing::WithParamInterface<StaleLookupCase> {};

TEST_P(StaleEntityLookupTest, AnswersForTheDestroyedEntityAndForANewOneAtItsAddress) {
    const StaleLookupCase& row = GetParam();
    // The scene outlives the slot: the part may still hold records of what the slot held.
    Scene scene;
    auto slot = std::make_unique<EntitySlot>();
    const Lookup lookup = row.arrange(scene, *slot);

    slot->Destroy();
    if (row.whenDestroyed) {
        EXPECT_EQ(lookup(), *row.whenDestroyed) << "destroyed entity";
    }

    ASSERT_EQ(slot->Reuse(), slot->Address());
    EXPECT_EQ(lookup(), row.whenAddressReused) << "new entity at the freed address";
}

INSTANTIATE_TEST_SUITE_P(Lookups, StaleEntityLookupTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
