// The shared geometry checks and shape factory themselves: the checks must pass on known solids
// and fail on wrong claims, or every test built on them proves nothing.
#include "support/KernelSession.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"
#include "support/TempDirectory.h"

#include <gmock/gmock.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

// Tests the checking helpers on solids whose volume, area and topology are known in closed form,
// then on claims known to be wrong. Each table row becomes a test of its own, named after the row.
// OpenCASCADE shapes are checked directly, while kernel bodies are checked by tag and once more
// after conversion to a shape. The temporary directory is checked in between, by writing a file
// and looking for the directory after its object has gone.
struct KnownSolid {
    const char* name;
    // Held as a function so that the shape is built inside the running test and not while the
    // static table is set up.
    std::function<TopoDS_Shape()> make;
    double volume;
    double area;
    vt::TopologyCounts counts;
};

// Must stay above the table: variables of one file are initialised in order, and the rows compute
// with this value.
const double pi = std::acos(-1.0);

// For radius 1 and height 2 the cylinder has volume 2 pi and area 4 pi for the side plus 2 pi for
// the caps. The counts are faces, edges, vertices, and leave out the seam and degenerate edges
// OpenCASCADE stores: the cylinder's 2 edges are its circles, and the sphere has 0.
const KnownSolid knownSolids[] = {
    {"box", [] { return BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape(); }, 6.0, 22.0, {6, 12, 8}},
    {"cylinder",
     [] { return BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape(); },
     2.0 * pi,
     6.0 * pi,
     {3, 2, 2}},
    {"sphere",
     [] { return BRepPrimAPI_MakeSphere(1.0).Shape(); },
     4.0 / 3.0 * pi,
     4.0 * pi,
     {1, 0, 2}},
};

// GoogleTest finds this by argument-dependent lookup and prints a row by its name instead of its
// bytes.
void PrintTo(const KnownSolid& solid, std::ostream* out) {
    *out << solid.name;
}

class KnownSolidTest : public ::testing::TestWithParam<KnownSolid> {};

TEST_P(KnownSolidTest, ChecksAgreeWithClosedForms) {
    TopoDS_Shape shape = GetParam().make();
    EXPECT_TRUE(vt::IsValidShape(shape));
    EXPECT_TRUE(vt::HasVolume(shape, GetParam().volume));
    EXPECT_TRUE(vt::HasArea(shape, GetParam().area));
    EXPECT_TRUE(vt::HasTopology(shape, GetParam().counts));
}

// The row's name becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Solids, KnownSolidTest, ::testing::ValuesIn(knownSolids),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeChecks, WrongClaimsAndNullShapesFail) {
    TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
    EXPECT_FALSE(vt::HasVolume(box, 2.0));
    EXPECT_FALSE(vt::HasTopology(box, {6, 12, 9}));
    EXPECT_FALSE(vt::IsValidShape(TopoDS_Shape()));
    // The claim of area 0 would suit a shape with nothing in it, yet a null shape has to fail
    // whatever is claimed.
    EXPECT_FALSE(vt::HasArea(TopoDS_Shape(), 0.0));
}

TEST(TempDirectory, IsPrivateAndRemovedWithItsContent) {
    std::filesystem::path kept;
    {
        vt::TempDirectory dir;
        // The path is copied out because dir is destroyed at the closing brace, before the last
        // check.
        kept = dir.path();
        // The folder "a" does not exist yet, so the write also covers making the parent folder.
        auto file = dir.writeFile("a/b.txt", "text");
        EXPECT_EQ(vt::TempDirectory::readFile(file), "text");
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace

namespace {

// The shape factory's bodies agree with what is known of them, through the body forms of the
// checks and through OpenCASCADE's own shape forms.
class FactoryBodyTest : public vt::KernelSessionTest,
                        public ::testing::WithParamInterface<vt::KnownBody> {};

TEST_P(FactoryBodyTest, IsValidWithItsVolumeAndTopology) {
    const vt::KnownBody& row = GetParam();
    const PK_BODY_t body = row.make();
    EXPECT_TRUE(vt::IsValidBody(body));
    EXPECT_TRUE(vt::HasVolume(body, row.volume));
    EXPECT_TRUE(vt::HasTopology(body, row.faces, row.edges, row.vertices));
    // Compares the converted shape with the same row, so the two ways of counting must agree with
    // each other too.
    EXPECT_TRUE(vt::HasTopology(vt::ShapeOfBody(body), {row.faces, row.edges, row.vertices}));
}

INSTANTIATE_TEST_SUITE_P(Factory, FactoryBodyTest, ::testing::ValuesIn(vt::KnownBodies()),
                         [](const auto& info) { return std::string(info.param.name); });

class BodyChecksTest : public vt::KernelSessionTest {};

TEST_F(BodyChecksTest, FailOnWrongClaimsAndDeadTags) {
    const PK_BODY_t block = vt::MakeBlock(1, 1, 1);
    EXPECT_FALSE(vt::HasVolume(block, 2.0));
    EXPECT_FALSE(vt::HasArea(block, 5.0));
    // Kept in a variable because both its outcome and its message are checked.
    const auto wrong = vt::HasTopology(block, 6, 12, 9);
    EXPECT_FALSE(wrong);
    EXPECT_STREQ(wrong.message(), ("body " + std::to_string(block) +
                                   " has topology {faces 6, edges 12, vertices 8}, expected "
                                   "{faces 6, edges 12, vertices 9}")
                                      .c_str());
    // Deleting ends the body but leaves the number in block, which is now a dead tag.
    ASSERT_EQ(PK_ENTITY_delete(1, &block), PK_ERROR_no_errors);
    // These claims held while the body lived, so a failure can come only from the dead tag, as the
    // message must say.
    for (const auto& check :
         {vt::IsValidBody(block), vt::HasVolume(block, 1.0), vt::HasTopology(block, 6, 12, 8)})
        EXPECT_THAT(check.message(), ::testing::HasSubstr("is not an alive body"));
}

}  // namespace
