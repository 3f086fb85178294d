// Patterns on a body from instance transforms: bosses repeated by the kernel with each
// instance's faces listed, whole bodies repeated by merged copies, transforms taken relative to
// the base instance, transforms the kernel cannot take left out, and refusals that leave the
// partition as it was.
#include "kernel/QzFacePatterns.h"

#include "kernel/QzTopologyQueries.h"
#include "kernel/pkMemory.h"

#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using V3 = zRVector3<double>;

zRXform Shift(double x) {
    return zRXform::TranslateXform(V3(x, 0, 0));
}

// The tags are copied into a plain vector, so they stay usable after the kernel's array is gone.
std::vector<int> FacesOf(PK_BODY_t body) {
    cvEntArray<cvFace> faces;
    EXPECT_EQ(PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    return std::vector<int>(faces.begin(), faces.end());
}

// The face whose middle point lies at the point.
int FaceAt(PK_BODY_t body, double x, double y, double z) {
    // Compares positions within 1e-6 and returns 0, the null tag, when no face matches, so tests
    // can also check that a face is absent.
    for (const int face : FacesOf(body)) {
        zRPoint3<double> point;
        zRVector3<double> normal;
        if (GetFacePointAndNormal(face, point, normal) &&
            (point - zRPoint3<double>(x, y, z)).Length() < 1e-6)
            return face;
    }
    return 0;
}

// A 20 x 10 x 2 plate (top at z = 2) with a round boss of radius 1 and height 1 at x = -6; its
// faces are the boss's end and wall.
struct PlateWithBoss {
    PK_BODY_t body;
    std::vector<int> boss;
};
// The cylinder starts at z = 2, so it touches the plate's top and the union makes one body. The
// plate is the target and keeps its tag, which is why the returned array can be freed unread.
PlateWithBoss MakePlateWithBoss() {
    PK_BODY_t plate = vt::MakeBlock(20, 10, 2);
    PK_BODY_t round = vt::MakeCylinder(1, 1, vt::Basis(-6, 0, 2));
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    EXPECT_EQ(PK_BODY_unite_bodies(plate, 1, &round, &n, &bodies), PK_ERROR_no_errors);
    PK_MEMORY_free(bodies);
    std::vector<int> boss;
    // The wall is the cylindrical face, and the end is found by its middle point at z = 2 + 1 = 3.
    // The boss faces keep the order of the body's face list.
    for (const int face : FacesOf(plate))
        if (std::string(PkClassName(GetFaceSurface(face))) == "cyl" ||
            FaceAt(plate, -6, 0, 3) == face)
            boss.push_back(face);
    return {plate, boss};
}

using FacePatternsTest = vt::KernelSessionTest;

TEST_F(FacePatternsTest, WholeBodyIsRepeatedByMergedCopies) {
    const PK_BODY_t block = vt::MakeBlock(2, 2, 2);
    const std::vector<int> faces = FacesOf(block);
    // Passing every face of the body asks for the whole body to be repeated. The copies do not
    // touch one another, yet they end up in the same body: 3 times 8 gives 24.
    ASSERT_TRUE(PatternFaces(block, static_cast<int>(faces.size()), faces.data(),
                             {Shift(0), Shift(5), Shift(10)}, 0, nullptr));
    EXPECT_TRUE(vt::HasVolume(block, 24));
    // The block is centred on x = 0, so the right side of the last copy lies at 10 + 1 = 11.
    EXPECT_NE(FaceAt(block, 11, 0, 1), 0);
}

TEST_F(FacePatternsTest, TransformsAreTakenRelativeToTheBaseInstance) {
    const PK_BODY_t block = vt::MakeBlock(2, 2, 2);
    const std::vector<int> faces = FacesOf(block);
    // transforms[0] times the inverse of transforms[1]: a shift by -20.
    ASSERT_TRUE(PatternFaces(block, static_cast<int>(faces.size()), faces.data(),
                             {Shift(10), Shift(30)}, 1, nullptr));
    EXPECT_TRUE(vt::HasVolume(block, 16));
    // The left side of the copy lies at -1 - 20 = -21. A shift taken the wrong way round would put
    // it at -1 + 20 = 19, which the next check rules out.
    EXPECT_NE(FaceAt(block, -21, 0, 1), 0);
    EXPECT_EQ(FaceAt(block, 19, 0, 1), 0);
}

TEST_F(FacePatternsTest, BossIsPatternedWithTheFacesOfEachInstanceListed) {
    PlateWithBoss plate = MakePlateWithBoss();
    ASSERT_EQ(plate.boss.size(), 2u);
    std::vector<std::vector<std::int64_t>> instanceFaces;
    // The base instance is in the list as well: entry 0 holds the original boss faces in the order
    // they were passed, and the later entries hold the faces made for their transforms.
    ASSERT_TRUE(PatternFaces(plate.body, 2, plate.boss.data(), {Shift(0), Shift(4), Shift(8)}, 0,
                             &instanceFaces));
    // The plate is 20 x 10 x 2 = 400, and each boss of radius 1 and height 1 adds pi.
    EXPECT_TRUE(vt::HasVolume(plate.body, 400 + 3 * M_PI, 1e-3));
    ASSERT_EQ(instanceFaces.size(), 3u);
    EXPECT_EQ(instanceFaces[0], std::vector<std::int64_t>(plate.boss.begin(), plate.boss.end()));
    EXPECT_FALSE(instanceFaces[1].empty());
    EXPECT_FALSE(instanceFaces[2].empty());
    // The last boss stands at x = -6 + 8 = 2, with its end at z = 3.
    EXPECT_NE(FaceAt(plate.body, 2, 0, 3), 0);
}

TEST_F(FacePatternsTest, TransformTheKernelCannotTakeIsLeftOut) {
    PlateWithBoss plate = MakePlateWithBoss();
    zRMatrix3 sheared;
    // Mixes half of y into x. That is a shear, which a kernel transform cannot express.
    sheared(0, 1) = 0.5;
    const zRXform shear(sheared, V3(0, 0, 0));
    std::vector<std::vector<std::int64_t>> instanceFaces;
    ASSERT_TRUE(PatternFaces(plate.body, 2, plate.boss.data(),
                             {Shift(0), shear * Shift(4), Shift(8)}, 0, &instanceFaces));
    // Two bosses remain, the original and the one shifted by 8; the sheared instance is dropped
    // without failing the call.
    EXPECT_TRUE(vt::HasVolume(plate.body, 400 + 2 * M_PI, 1e-3));
    // The dropped transform keeps an empty entry, so the index in this list still matches the
    // index in the transforms.
    ASSERT_EQ(instanceFaces.size(), 3u);
    EXPECT_TRUE(instanceFaces[1].empty());
    EXPECT_FALSE(instanceFaces[2].empty());
}

TEST_F(FacePatternsTest, RefusalsLeaveThePartitionAsItWas) {
    PlateWithBoss plate = MakePlateWithBoss();
    const PK_BODY_t other = vt::MakeBlock(1, 1, 1, vt::Basis(30, 0, 0));
    const int otherFace = FacesOf(other).at(0);
    const std::vector<int> plateFaces = FacesOf(plate.body);
    const int top = FaceAt(plate.body, 0, 0, 2);
    // The middle of the plate's top, a face of the body that cannot be repeated as a feature.
    const zRXform flat = zRXform::Scaling(0);
    // Scaling by zero flattens everything to a point, so it cannot be converted. Paired with
    // Shift(0) as the base, it leaves no instance to make.
    struct Row {
        const char* name;
        int count;
        const int* faces;
        std::vector<zRXform> transforms;
        int baseIndex;
    };
    const std::vector<zRXform> two{Shift(0), Shift(4)};
    // The first rows break the argument rules: at least two transforms, at least one face, a face
    // array, and a base index from 0 to one less than the number of transforms. The others have
    // well-formed arguments and fail on the faces or transforms themselves.
    const Row rows[] = {
        {"one transform", 2, plate.boss.data(), {Shift(0)}, 0},
        {"no faces", 0, plate.boss.data(), two, 0},
        {"null faces", 2, nullptr, two, 0},
        {"negative base", 2, plate.boss.data(), two, -1},
        {"base past the end", 2, plate.boss.data(), two, 2},
        {"face of another body", 1, &otherFace, two, 0},
        {"kernel refusal: a face that makes no feature", 1, &top, two, 0},
        {"no transform converts", 2, plate.boss.data(), {Shift(0), flat}, 0},
        {"no copy for a whole body",
         static_cast<int>(plateFaces.size()),
         plateFaces.data(),
         {Shift(0), flat},
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::vector<std::int64_t>> instanceFaces;
        EXPECT_PARTITION_UNCHANGED(
            vt::CurrentPartition(),
            EXPECT_FALSE(PatternFaces(plate.body, row.count, row.faces, row.transforms,
                                      row.baseIndex, &instanceFaces)));
        // A refusal must not hand back a partly filled list either.
        EXPECT_TRUE(instanceFaces.empty());
    }
}

}  // namespace
