// STEP export and import through the modelling library: a holed block keeps its volume, a failed
// save leaves the target file as it was, unreadable files create nothing.
#include "GeometryHelpers.h"
#include "support/NothingChanged.h"

#include "QzModel/QzModelStep.h"
#include "support/ShapeChecks.h"
#include "support/TempDirectory.h"

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace vt;

namespace {

class StepTest : public LayerSessionTest {
protected:
    // A 4 x 4 x 2 block with a radius-1 hole through it: 32 - 2 pi.
    PK_BODY_t HoledBlock() {
        // The cylinder runs from z = -1 to z = 3 and the block from 0 to 2. Sticking out by 1 at
        // both ends, it cuts right through without coincident end faces.
        PK_BODY_t block = vt::MakeBlock(4, 4, 2);
        PK_BODY_t cylinder = vt::MakeCylinder(1, 4, vt::Basis(0, 0, -1));
        int n = 0;
        PK_BODY_t* bodies = nullptr;
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. The
        // tests therefore check the volume themselves where it matters.
        EXPECT_EQ(PK_BODY_subtract_bodies(block, 1, &cylinder, &n, &bodies), PK_ERROR_no_errors);
        // Just the returned array is released; the result lives on under the block's own tag.
        PK_MEMORY_free(bodies);
        return block;
    }

    // The test framework makes a new fixture for each test, so files from one test are not seen by
    // the next.
    vt::TempDirectory folder;
};

// About 25.717: the block's 4 x 4 x 2 less a cylinder of radius 1 and height 2.
constexpr double kHoledVolume = 32.0 - 2.0 * M_PI;

}  // namespace

TEST_F(StepTest, HoledBlockSurvivesExportAndImport) {
    PK_BODY_t block = HoledBlock();
    ASSERT_TRUE(vt::HasVolume(block, kHoledVolume));
    std::string path = (folder / "带孔块 holed block.step").string();  // UTF-8 names pass through
    ASSERT_EQ(CVGMSaveStepFile(path.c_str(), 1, &block), 1);
    ASSERT_TRUE(std::filesystem::exists(path));
    // Counts the entries in the folder by walking the iterator to its end; the one entry must be
    // the saved file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left beside the target";

    int count = 0;
    int* tags = nullptr;
    ASSERT_EQ(CVGMImportStepFile(path.c_str(), &count, &tags), 1);
    ASSERT_EQ(count, 1);
    PK_BODY_type_t type = 0;
    ASSERT_EQ(PK_BODY_ask_type(tags[0], &type), PK_ERROR_no_errors);
    EXPECT_EQ(type, PK_BODY_type_solid_c);
    TopoDS_Shape imported = ShapeOfBody(tags[0]);
    EXPECT_TRUE(vt::IsValidShape(imported));
    EXPECT_TRUE(vt::HasVolume(imported, kHoledVolume, 1e-6));
    // The counts are compared with those of the exported body instead of fixed numbers, so the
    // test asks for the same structure and not just the same volume.
    EXPECT_TRUE(vt::HasTopology(imported, vt::CountTopology(ShapeOfBody(block))));
    PK_MEMORY_free(tags);
}

TEST_F(StepTest, SeveralBodiesComeBackAsSeveralBodies) {
    // Puts the sphere's centre at x = 10. With radius 2 it stays clear of the block, and the two
    // remain separate solids.
    PK_AXIS2_sf_t aside = Axis2(Vec(10, 0, 0), Vec(0, 0, 1), Vec(1, 0, 0));
    PK_BODY_t bodies[2] = {MakeBlock(1, 2, 3), 0};
    ASSERT_EQ(PK_BODY_create_solid_sphere(2, &aside, &bodies[1]), PK_ERROR_no_errors);
    std::string path = (folder / "two.stp").string();
    ASSERT_EQ(CVGMSaveStepFile(path.c_str(), 2, bodies), 1);
    int count = 0;
    int* tags = nullptr;
    ASSERT_EQ(CVGMImportStepFile(path.c_str(), &count, &tags), 1);
    ASSERT_EQ(count, 2);
    // Adding the volumes makes the check independent of the order in which the bodies come back.
    // The block gives 1 x 2 x 3 = 6 and the sphere 4/3 pi 2^3 = 32 pi / 3.
    double total = vt::ShapeVolume(ShapeOfBody(tags[0])) + vt::ShapeVolume(ShapeOfBody(tags[1]));
    EXPECT_NEAR(total, 6.0 + 32.0 * M_PI / 3.0, 1e-4);
    PK_MEMORY_free(tags);
}

TEST_F(StepTest, AssemblyIsWrittenWithItsInstancesPlaced) {
    PK_BODY_t block = MakeBlock(1, 1, 1);
    PK_ASSEMBLY_t assembly = 0;
    ASSERT_EQ(PK_ASSEMBLY_create_empty(&assembly), PK_ERROR_no_errors);
    PK_TRANSF_sf_t shift{};
    for (int i = 0; i < 4; ++i)
        shift.matrix[i][i] = 1.0;
    // The translation sits in the last column, so this moves by 5 along x once the diagonal is set
    // to 1.
    shift.matrix[0][3] = 5.0;
    PK_TRANSF_t moved = 0;
    ASSERT_EQ(PK_TRANSF_create(&shift, &moved), PK_ERROR_no_errors);
    // A transform tag of 0 leaves the instance where the block is; the second instance uses the
    // shift.
    for (PK_TRANSF_t transf : {PK_TRANSF_t(0), moved}) {
        PK_INSTANCE_sf_t instance{assembly, block, transf};
        PK_INSTANCE_t tag = 0;
        ASSERT_EQ(PK_INSTANCE_create(&instance, &tag), PK_ERROR_no_errors);
    }
    std::string path = (folder / "assembly.step").string();
    ASSERT_EQ(CVGMSaveStepFile(path.c_str(), 1, &assembly), 1);
    int count = 0;
    int* tags = nullptr;
    ASSERT_EQ(CVGMImportStepFile(path.c_str(), &count, &tags), 1);
    // One block placed twice comes back as two separate bodies.
    ASSERT_EQ(count, 2);
    std::vector<double> centres;
    for (int i = 0; i < count; ++i) {
        PK_BOX_t box{};
        ASSERT_EQ(PK_TOPOL_find_box(tags[i], &box), PK_ERROR_no_errors);
        // Entries 0 and 3 of the box are the lowest and highest x, so their mean is the body's
        // centre along x.
        centres.push_back(0.5 * (box.coord[0] + box.coord[3]));
        EXPECT_TRUE(vt::HasVolume(tags[i], 1.0));
    }
    // Sorting removes any dependence on the order of import.
    std::sort(centres.begin(), centres.end());
    EXPECT_NEAR(centres[0], 0.0, 1e-6);
    EXPECT_NEAR(centres[1], 5.0, 1e-6);
    PK_MEMORY_free(tags);
}

TEST_F(StepTest, FailedSaveLeavesTheTargetUntouched) {
    std::filesystem::path target = folder.writeFile("kept.step", "previous content");
    // A tag that no entity in the session has.
    int dead = 999999;
    struct Case {
        const char* name;
        int count;
        int* tags;
    };
    const Case cases[] = {
        {"no bodies", 0, &dead}, {"dead tag", 1, &dead}, {"null tags", 1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_PARTITION_UNCHANGED(
            partition_, EXPECT_EQ(CVGMSaveStepFile(target.string().c_str(), c.count, c.tags), 0));
        // Read again after each case, so a failed call that emptied or replaced the file is tied
        // to the case that did it.
        EXPECT_EQ(vt::TempDirectory::readFile(target), "previous content");
    }
    // The body is a good one here, which leaves the missing folder as the sole reason to fail.
    PK_BODY_t block = HoledBlock();
    std::string unreachable = (folder / "missing folder" / "x.step").string();
    EXPECT_EQ(CVGMSaveStepFile(unreachable.c_str(), 1, &block), 0);
    // The save must not create the folder it could not find.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing folder"));
}

TEST_F(StepTest, UnreadableFilesCreateNothing) {
    std::filesystem::path junk = folder.writeFile("junk.step", "this is not STEP\n");
    // The first file exists but holds no STEP data; the second does not exist.
    for (std::string path : {junk.string(), (folder / "absent.step").string()}) {
        SCOPED_TRACE(path);
        int count = -1;
        int* tags = nullptr;
        EXPECT_PARTITION_UNCHANGED(partition_,
                                   EXPECT_EQ(CVGMImportStepFile(path.c_str(), &count, &tags), 0));
        // The pointer started as null and must still be null, so the caller has nothing to free.
        EXPECT_EQ(tags, nullptr);
    }
    // A null path together with a null place for the tags must be refused as well.
    int count = 0;
    EXPECT_PARTITION_UNCHANGED(partition_,
                               EXPECT_EQ(CVGMImportStepFile(nullptr, &count, nullptr), 0));
}
