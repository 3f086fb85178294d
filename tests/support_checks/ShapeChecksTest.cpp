// The shared geometry checks themselves: they must pass on known solids and fail on wrong claims,
// or every test built on them proves nothing.
#include "support/ShapeChecks.h"
#include "support/TempDirectory.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

struct KnownSolid {
    const char* name;
    std::function<TopoDS_Shape()> make;
    double volume;
    double area;
    vtest::TopologyCounts counts;
};

const double pi = std::acos(-1.0);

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

void PrintTo(const KnownSolid& solid, std::ostream* out) {
    *out << solid.name;
}

class KnownSolidTest : public ::testing::TestWithParam<KnownSolid> {};

TEST_P(KnownSolidTest, ChecksAgreeWithClosedForms) {
    TopoDS_Shape shape = GetParam().make();
    EXPECT_TRUE(vtest::IsValidShape(shape));
    EXPECT_TRUE(vtest::HasVolume(shape, GetParam().volume));
    EXPECT_TRUE(vtest::HasArea(shape, GetParam().area));
    EXPECT_TRUE(vtest::HasTopology(shape, GetParam().counts));
}

INSTANTIATE_TEST_SUITE_P(Solids, KnownSolidTest, ::testing::ValuesIn(knownSolids),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeChecks, WrongClaimsAndNullShapesFail) {
    TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
    EXPECT_FALSE(vtest::HasVolume(box, 2.0));
    EXPECT_FALSE(vtest::HasTopology(box, {6, 12, 9}));
    EXPECT_FALSE(vtest::IsValidShape(TopoDS_Shape()));
    EXPECT_FALSE(vtest::HasArea(TopoDS_Shape(), 0.0));
}

TEST(TempDirectory, IsPrivateAndRemovedWithItsContent) {
    std::filesystem::path kept;
    {
        vtest::TempDirectory dir;
        kept = dir.path();
        auto file = dir.writeFile("a/b.txt", "text");
        EXPECT_EQ(vtest::TempDirectory::readFile(file), "text");
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
