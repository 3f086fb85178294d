// The solid primitive requests through the feature request frame: real bodies in the document's
// unit, refusals that leave the document as it was, undo and redo of body and feature, the
// records they write and their replay, the frame's failure and exception paths, and the names
// the frame gives each feature request.
#include "interface/feature/QzFeatureCatalog.h"
#include "interface/feature/QzFeatureRequestFrame.h"

#include "interface/QzDataProcessor.h"
#include "interface/QzFeature.h"
#include "interface/QzFeatureReplay.h"
#include "interface/QzFrameGroups.h"
#include "interface/sketch/SketchRequestFixture.h"
#include "kernel/QzBodyIds.h"
#include "support/BrokenRefusal.h"
#include "support/DocumentImage.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"
#include "support/TempDirectory.h"
#include "document/QzModelDocOptions.h"

#include "QzModel/PK.h"

#include <Varnholt/QzWeb.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Counts of features and bodies are taken as differences around a request in most tests, so they
// do not depend on what the part held before.
class SolidPrimitivesTest : public vt::SketchRequestTest {
protected:
    // The unit belongs to the part, not to the fixture, and it has to be set before a request
    // whose resulting size is checked.
    void UseUnit(const QzUnit& unit) const { Part()->SetLengthUnit(unit); }

    // The body that a request's id names; 0 when none.
    static cvBody BodyOf(std::int64_t id) { return id != 0 ? QzBodyIds::BodyOfId(id) : 0; }

    std::size_t Features() const { return Part()->getValidFeatures().size(); }
    std::size_t Bodies() const { return Part()->AliveBodies().size(); }
};

// Sphere, Box and Cylinder send their request as user 1 and pass pointers on untouched, so a test
// can hand over a null centre.
std::int64_t Sphere(const double center[3], double radius) {
    return QzWeb_CreateSolidSphere(1, nullptr, center, radius);
}
std::int64_t Box(const double origin[3], const double axis[3], const double ref[3],
                 const double sizes[3]) {
    return QzWeb_CreateSolidBox(1, nullptr, origin, axis, ref, sizes);
}
std::int64_t Cylinder(const double base[3], const double axis[3], double radius, double height) {
    return QzWeb_CreateSolidCylinder(1, nullptr, base, axis, radius, height);
}

// Also passed as an axis where a test needs a direction of length zero.
const double kOrigin[3] = {0, 0, 0};
// Neither direction has unit length, so a size wrongly multiplied by the axis shows up: a cylinder
// of height 2 along kZ would come out 4 long.
const double kZ[3] = {0, 0, 2};
const double kX[3] = {3, 0, 0};

TEST_F(SolidPrimitivesTest, EachPrimitiveMakesAValidBodyOfItsSizeInTheDocumentsUnit) {
    const double centre[3] = {1, 2, 3};
    const double slanted[3] = {1, 0, 1};
    const double sizes[3] = {10, 20, 30};
    // The request is stored as a function because it must run after the row's unit has been set.
    // Volumes are in cubic metres: a radius of 10 mm is 0.01 m, whose cube gives the factor 1e-6,
    // and the box measures 0.01 by 0.02 by 0.03, which is 6e-6. In metres the cylinder's sizes
    // stay as they are, giving 20 times pi, and its three faces are the side and two ends.
    struct Row {
        const char* what;
        QzUnit unit;
        std::function<std::int64_t()> request;
        double volume;
        int faces;
        const char* feature;
    } rows[] = {
        {"sphere of radius 10 mm", QzUnit::MetricMM, [&] { return Sphere(centre, 10); },
         4.0 / 3.0 * kPi * 1e-6, 1, "Sphere"},
        // The reference direction is only normalised: the kernel makes it perpendicular.
        {"box with a slanted reference direction", QzUnit::MetricMM,
         [&] { return Box(centre, kZ, slanted, sizes); }, 10 * 20 * 30 * 1e-9, 6, "Box"},
        {"cylinder in metres", QzUnit::MetricM, [&] { return Cylinder(centre, kX, 2, 5); },
         kPi * 4 * 5, 3, "Cylinder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        UseUnit(row.unit);
        const std::size_t features = Features();
        // A new cursor for each row, so that the creation line is sought among this request's own
        // lines.
        vt::LogCursor cursor;
        const std::int64_t id = row.request();
        ASSERT_NE(id, 0);
        const cvBody body = BodyOf(id);
        EXPECT_TRUE(vt::IsValidBody(body));
        EXPECT_TRUE(vt::HasVolume(body, row.volume));
        EXPECT_EQ(vt::BodyTopology(body).faces, row.faces);
        EXPECT_TRUE(cursor.Saw("\tCreated Solid = " + std::to_string(id)));
        // Asserted, since back() below needs a feature in the list.
        ASSERT_EQ(Features(), features + 1);
        EXPECT_EQ(Part()->getValidFeatures().back()->Name(), row.feature);
        // Once the request has succeeded, its feature is in the list and the pending slot is free
        // for the next one.
        EXPECT_EQ(Part()->PendingFeature, nullptr);
    }
}

// The volume tells nothing about position, so this test reads the sphere's geometry back from the
// kernel. The radius of 10 mm arrives as 0.01, while the centre keeps the caller's 1, 2, 3 even
// though the unit is millimetres.
TEST_F(SolidPrimitivesTest, TheSphereRadiusIsScaledAndItsCentreIsNot) {
    UseUnit(QzUnit::MetricMM);
    const double centre[3] = {1, 2, 3};
    const cvBody body = BodyOf(Sphere(centre, 10));
    ASSERT_NE(body, 0);
    cvEntArray<cvFace> faces;
    ASSERT_EQ(PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    // A sphere has a single face, and the surface under it carries both the radius and the centre.
    ASSERT_EQ(faces.Size(), 1);
    PK_SURF_t surface = 0;
    ASSERT_EQ(PK_FACE_ask_surf(faces[0], &surface), PK_ERROR_no_errors);
    PK_SPHERE_sf_t form{};
    ASSERT_EQ(PK_SPHERE_ask(surface, &form), PK_ERROR_no_errors);
    EXPECT_NEAR(form.radius, 0.01, 1e-12);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(form.basis_set.location.coord[i], centre[i], 1e-12);
}

TEST_F(SolidPrimitivesTest, RefusedRequestsLeaveTheDocumentAsItWas) {
    const double negative[3] = {1, -2, 3};
    const double sizes[3] = {1, 2, 3};
    // line is text to look for in the log; null means that the row checks the answer and the
    // document but no message.
    struct Row {
        const char* what;
        std::function<std::int64_t()> request;
        const char* line;
    } rows[] = {
        // The first size was already converted; the second stops the request before any
        // transaction opens.
        {"negative box size", [&] { return Box(kOrigin, kZ, kX, negative); },
         "Negative value = -2.000000 is not valid for this."},
        {"negative sphere radius", [&] { return Sphere(kOrigin, -1); }, nullptr},
        {"cylinder of height 0", [&] { return Cylinder(kOrigin, kZ, 1, 0); },
         "\tThe kernel made no solid."},
        {"zero axis for a box", [&] { return Box(kOrigin, kOrigin, kX, sizes); },
         "\tThe kernel made no solid."},
        {"null centre", [&] { return Sphere(nullptr, 1); }, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Two rows expect the same message, so each needs its own cursor: the cylinder's line must
        // not count for the box.
        vt::LogCursor cursor;
        // The request is an argument of the macro, so it runs inside the comparison of the
        // document with its earlier state.
        EXPECT_DOCUMENT_UNCHANGED(*Part(), EXPECT_EQ(row.request(), 0));
        EXPECT_EQ(Part()->PendingFeature, nullptr);
        if (row.line != nullptr) {
            bool seen = false;
            // The text may be part of a longer line, so it is searched for within each line rather
            // than compared with it.
            for (const std::string& line : cursor.NewLines())
                seen = seen || line.find(row.line) != std::string::npos;
            EXPECT_TRUE(seen) << ::testing::PrintToString(cursor.NewLines());
        }
    }
}

TEST_F(SolidPrimitivesTest, WithoutAnActiveDocumentNothingIsMade) {
    // User 9 has no document.
    vt::LogCursor cursor;
    // The part being compared is the one user 1 works in: a request for user 9 must not fall back
    // to it.
    EXPECT_DOCUMENT_UNCHANGED(*Part(),
                              EXPECT_EQ(QzWeb_CreateSolidSphere(9, nullptr, kOrigin, 1), 0));
    EXPECT_TRUE(cursor.Saw("\tNo active document is found."));
}

// A zero axis normally ends with no solid and an answer of 0. Here the same request is left
// through an exception, and it must still answer 0, restore the document and let go of the lock.
TEST_F(SolidPrimitivesTest, AKernelErrorThatThrowsRollsTheRequestBack) {
    const double sizes[3] = {1, 2, 3};
    QzModelDoc* document = Part();
    vt::LogCursor cursor;
    {
        // Every refused kernel call throws from the error handler; the zero axis makes one.
        vt::BrokenRefusal throwing([] { throw std::runtime_error("handler"); });
        EXPECT_DOCUMENT_UNCHANGED(*document, EXPECT_EQ(Box(kOrigin, kOrigin, kX, sizes), 0));
    }
    // The exception is caught inside the request, and the closing line below shows that the frame
    // still finished its log.
    EXPECT_TRUE(cursor.Saw("Unknown exception occurs."));
    EXPECT_TRUE(cursor.Saw("QzWeb_CreateSolidBox: End."));
    EXPECT_EQ(document->PendingFeature, nullptr);
    // Asked on behalf of other threads, because a lock left behind by the exception would block
    // them and need not show on this one.
    EXPECT_TRUE(vt::ApiMutexFreeForOtherThreads());
    // The session works on in the document's partition.
    EXPECT_NE(Box(kOrigin, kZ, kX, sizes), 0);
}

// One undo step has to cover both the body and the feature, so each count is checked after a
// single Undo and a single Redo.
TEST_F(SolidPrimitivesTest, UndoTakesBackBodyAndFeatureAndRedoBringsBothBack) {
    UseUnit(QzUnit::MetricM);
    const std::size_t bodies = Bodies();
    const std::size_t features = Features();
    ASSERT_NE(Cylinder(kOrigin, kZ, 1, 2), 0);
    ASSERT_TRUE(Part()->Undo());
    EXPECT_EQ(Bodies(), bodies);
    EXPECT_EQ(Features(), features);
    ASSERT_TRUE(Part()->Redo());
    EXPECT_EQ(Bodies(), bodies + 1);
    EXPECT_EQ(Features(), features + 1);
    // The redone body is taken from the end of the list, not through the id the request returned.
    // Its volume is pi times 1 squared times 2, in cubic metres.
    EXPECT_TRUE(vt::HasVolume(Part()->AliveBodies().back(), kPi * 2));
}

TEST_F(SolidPrimitivesTest, FailingRequestsInARowAddNoFeatureAndLeaveNothingPending) {
    const std::size_t features = Features();
    EXPECT_EQ(Sphere(kOrigin, -1), 0);
    // Unlike a negative size, a height of 0 is turned down by the kernel, so this failure comes
    // later in the request.
    EXPECT_EQ(Cylinder(kOrigin, kZ, 1, 0), 0);
    EXPECT_EQ(Part()->PendingFeature, nullptr);
    EXPECT_EQ(Features(), features);
    // A later replayed request finds the slot empty and adds nothing of the failed ones.
    {
        // A replayed request records no feature but adds one it finds pending. Had a failure above
        // left its feature in the slot, this success would put it in the list and raise the count.
        const QzReplayingFeatureScope replaying(Part());
        EXPECT_NE(Sphere(kOrigin, 1), 0);
    }
    EXPECT_EQ(Features(), features);
}

TEST_F(SolidPrimitivesTest, DuringReplayARequestRecordsNothingAndLeavesThePendingSlotAlone) {
    // Stands for a feature recorded by an outer caller. Its name and address do not come from the
    // requests below, so it can be told apart from anything they might create.
    QzFeature* pending = new QzFeature(QzWebAPI_CreateSolidBox, nullptr, "held");
    Part()->PendingFeature = pending;
    const std::size_t features = Features();
    {
        const QzReplayingFeatureScope replaying(Part());
        // A refused request during replay does not discard what it did not record.
        EXPECT_EQ(Sphere(kOrigin, -1), 0);
        // Checked after the refusal and before the next request, because a success would empty the
        // slot.
        EXPECT_EQ(Part()->PendingFeature, pending);
    }
    {
        // A successful one adds what the caller left pending: the axis-object variants rely on it.
        const QzReplayingFeatureScope replaying(Part());
        EXPECT_NE(Sphere(kOrigin, 1), 0);
    }
    EXPECT_EQ(Part()->PendingFeature, nullptr);
    ASSERT_EQ(Features(), features + 1);
    // The pointers are compared, so it must be the held feature itself, not a copy or a new one
    // made by the request.
    EXPECT_EQ(Part()->getValidFeatures().back(), pending);
}

TEST_F(SolidPrimitivesTest, RecordsHoldTheCallersValuesAndReplayMakesTheSameBody) {
    // In millimetres a converted value would differ from the caller's: a radius recorded after
    // conversion would read 0.01 instead of 10.
    UseUnit(QzUnit::MetricMM);
    const double centre[3] = {1, 2, 3};
    const double axis[3] = {0, 0, 7};
    const double ref[3] = {2, 0, 0};
    const double sizes[3] = {4, 5, 6};
    ASSERT_NE(Sphere(centre, 10), 0);
    ASSERT_NE(Box(centre, axis, ref, sizes), 0);
    ASSERT_NE(Cylinder(centre, axis, 3, 8), 0);
    // Holds pointers to features of the part. They stay usable in the replay loop because
    // replaying adds none and nothing is undone.
    const std::vector<QzFeature*> features = Part()->getValidFeatures();
    // Keeps the subtractions below from wrapping around, as size() is unsigned. Counting from the
    // end picks the three features just made, in the order of their requests.
    ASSERT_GE(features.size(), 3u);
    const QzFeature* sphere = features[features.size() - 3];
    const QzFeature* box = features[features.size() - 2];
    const QzFeature* cylinder = features[features.size() - 1];

    QzDataReader sphereReader(sphere->Request(), false);
    QzDataProcessor::CreateSolidSphere_params sphereRecord;
    // Asserted, because the fields mean nothing when the record could not be read.
    ASSERT_TRUE(QzDataProcessor::CreateSolidSphere_params::Parse(sphereReader, sphereRecord));
    EXPECT_EQ(sphereRecord.userId, 1u);
    EXPECT_EQ(sphereRecord.requestId, 0u);
    EXPECT_EQ(sphereRecord.radius, 10);
    EXPECT_EQ(sphereRecord.center[2], 3);

    QzDataReader boxReader(box->Request(), false);
    QzDataProcessor::CreateSolidBox_params boxRecord;
    ASSERT_TRUE(QzDataProcessor::CreateSolidBox_params::Parse(boxReader, boxRecord));
    // Unconverted and not normalised.
    EXPECT_EQ(boxRecord.axisDirection[2], 7);
    EXPECT_EQ(boxRecord.referenceDirection[0], 2);
    EXPECT_EQ(boxRecord.sizes[1], 5);

    QzDataReader cylinderReader(cylinder->Request(), false);
    QzDataProcessor::CreateSolidCylinder_params cylinderRecord;
    ASSERT_TRUE(QzDataProcessor::CreateSolidCylinder_params::Parse(cylinderReader, cylinderRecord));
    EXPECT_EQ(cylinderRecord.radius, 3);
    EXPECT_EQ(cylinderRecord.height, 8);

    // Each record replayed while the document replays: one more body of the same volume, no
    // feature of its own.
    for (const QzFeature* feature : {sphere, box, cylinder}) {
        SCOPED_TRACE(GetAPIString(feature->APIid()));
        const std::size_t bodies = Bodies();
        const std::size_t count = Features();
        // A new context for each record, so that a result left by the previous replay cannot pass
        // for this one's.
        QzReplayContext context;
        {
            // Without this scope the replayed request would record a feature like any other, and
            // the count below would grow by one.
            const QzReplayingFeatureScope replaying(Part());
            ReplayApiCall(feature->Request(), context);
        }
        ASSERT_NE(context.result, 0);
        EXPECT_EQ(Bodies(), bodies + 1);
        EXPECT_EQ(Features(), count);
    }
}

TEST_F(SolidPrimitivesTest, ARecordReplayedOnThePartAsSavedBeforeTheRequestRemakesItsBody) {
    // Files refuse a part holding features: the part is written before the requests.
    vt::TempDirectory folder;
    const std::string path = (folder / "before.qzdoc").string();
    std::string error;
    ASSERT_TRUE(Part()->SaveDocument(path, QzModelDocSaveModel_EmbedUnsaved, error)) << error;
    const double centre[3] = {1, 2, 3};
    const double axis[3] = {0, 1, 1};
    const double ref[3] = {1, 0, 0};
    const double sizes[3] = {4, 5, 6};
    // The elements of a braced list are evaluated from left to right, so ids[i] belongs to the
    // i-th feature of the part.
    const std::int64_t ids[] = {Sphere(centre, 10), Box(centre, axis, ref, sizes),
                                Cylinder(centre, axis, 3, 8)};
    // The test indexes from the front, so the part must hold these three features and no others.
    ASSERT_EQ(Part()->getValidFeatures().size(), 3u);
    // Copies that own their records: the part may go once another is active.
    std::vector<std::unique_ptr<QzFeature>> features;
    std::vector<double> volumes;
    for (std::size_t i = 0; i < 3; ++i) {
        features.push_back(std::make_unique<QzFeature>(*Part()->getValidFeatures()[i]));
        // Measured while the part with the original bodies is still active, to be compared after
        // the switch to the reopened one.
        volumes.push_back(vt::ShapeVolume(vt::ShapeOfBody(BodyOf(ids[i]))));
    }

    QzModelDoc* reopened = QzModelDoc::OpenDocument(path, error);
    ASSERT_NE(reopened, nullptr) << error;
    // The records name user 1, not a document, so the reopened part must be active for the
    // replayed requests to reach it.
    Activate(reopened);
    // Lasts to the end of the test, over all three replays, which is why the feature list can be
    // expected to stay empty.
    const QzReplayingFeatureScope replaying(reopened);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(GetAPIString(features[i]->APIid()));
        const std::size_t bodies = reopened->AliveBodies().size();
        QzReplayContext context;
        ReplayApiCall(features[i]->Request(), context);
        ASSERT_NE(context.result, 0);
        EXPECT_EQ(reopened->AliveBodies().size(), bodies + 1);
        EXPECT_TRUE(reopened->getValidFeatures().empty());
        const cvBody replayed = BodyOf(context.result);
        EXPECT_TRUE(vt::IsValidBody(replayed));
        // No unit is set in this test, so equal volumes also show that the reopened part converts
        // sizes as the saved one did.
        EXPECT_TRUE(vt::HasVolume(replayed, volumes[i]));
    }
}

// Compares the catalogue with a table written out by hand. The ids are plain numbers, so
// renumbering an operation fails here.
TEST(FeatureCatalogTest, NamesSitBesideTheirOperationIdsAndFramedRequests) {
    struct Row {
        const char* request;
        std::int32_t id;
        const char* feature;
        // The undo list shows this text followed by an underscore and more: "Blend Edges" appears
        // there as "Blend Edges_" with a suffix.
        const char* transaction;
    } rows[] = {
        {"QzWeb_CreateSolidSphere", 4, "Sphere", "Create Sphere"},
        {"QzWeb_CreateSolidBox", 5, "Box", "Create Box"},
        {"QzWeb_CreateSolidCylinder", 6, "Cylinder", "Create Cylinder"},
        {"QzWeb_BlendEdges", 18, "Blend", "Blend Edges"},
        {"QzWeb_ChamferEdges", 19, "Chamfer", "Chamfer Edges"},
        {"QzWeb_BooleanBodies", 20, "Boolean", "Boolean Bodies"},
        {"QzWeb_Extrude", 22, "Extrude", "Make Extrusion"},
        {"QzWeb_Extrude2", 23, "Extrude", "Make Extrusion"},
        {"QzWeb_Extrude3", 83, "Extrude_Adv", "Make Extrusion3"},
        {"QzWeb_Spin", 24, "Spin", "Make Spin"},
        {"QzWeb_Spin2", 25, "Spin", "Make Spin"},
        {"QzWeb_LinearPattern", 26, "LinearPattern", "Linear Pattern"},
        {"QzWeb_LinearPattern2", 27, "LinearPattern", "Linear Pattern"},
        {"QzWeb_CircularPattern", 28, "CircularPattern", "Circular Pattern"},
        {"QzWeb_CircularPattern2", 29, "CircularPattern", "Circular Pattern"},
        {"QzWeb_Sweep", 71, "Sweep", "Make Sweep"},
        {"QzWeb_Hollow", 72, "Hollow", "Make Hollow"},
        {"QzWeb_Route", 81, "Route", "Make Route"},
        {"QzWeb_CreateSketchFromEntities", 76, nullptr, "Create Sketch"},
        {"QzWeb_CreateRefEntity", 77, "RefEntity", "Create Ref-"},
        {"QzWeb_MirrorEntities", 78, "Mirror", "Mirror Entities"},
        {"QzWeb_CreateHelix", 79, "Helix", "Make Helix"},
        {"QzWeb_Loft", 80, "Loft", "Make Loft"},
        {"QzWeb_Taper", 86, "Taper", "Taper Body"},
    };
    // Rows and kinds are matched by position, so the sizes are checked before any indexing, and a
    // new kind needs its row at the same place.
    ASSERT_EQ(std::size(rows), std::size(kQzFeatureKinds));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const QzFeatureKind& kind = kQzFeatureKinds[i];
        SCOPED_TRACE(row.request);
        EXPECT_EQ(static_cast<std::int32_t>(kind.operation), row.id);
        // Adding 6 skips the prefix "QzWeb_", so "QzWeb_Hollow" must match the operation name
        // "API_Hollow".
        EXPECT_EQ(std::string(GetAPIString(kind.operation)),
                  std::string("API_") + (row.request + 6));
        // One request, the sketch made from entities, has no feature name. Both sides must agree
        // on that before the strings are compared.
        EXPECT_EQ(kind.featureName == nullptr, row.feature == nullptr);
        if (row.feature != nullptr) {
            EXPECT_STREQ(kind.featureName, row.feature);
        }
        EXPECT_STREQ(kind.transaction, row.transaction);
    }
}

}  // namespace
