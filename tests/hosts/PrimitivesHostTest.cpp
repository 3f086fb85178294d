// A host creating solid primitives through the public header alone, and the table of exported
// requests that a host finds by name in libVarnholt.so.
#include <Varnholt/QzWeb.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

TEST(ExportedRequestsTest, EachRequestIsFoundByNameInTheLibrary) {
    // One name a line, so that each request adds its own.
    // clang-format off
    const char* const names[] = {
        "QzWeb_CreateSolidSphere",
        "QzWeb_CreateSolidBox",
        "QzWeb_CreateSolidCylinder",
        "QzWeb_Extrude",
        "QzWeb_Extrude2",
        "QzWeb_Extrude3",
        "QzWeb_ApplyFeature",
    };
    // clang-format on
    for (const char* name : names) {
        SCOPED_TRACE(name);
        void* symbol = dlsym(RTLD_DEFAULT, name);
        ASSERT_NE(symbol, nullptr);
        Dl_info info{};
        ASSERT_NE(dladdr(symbol, &info), 0);
        EXPECT_NE(std::string(info.dli_fname).find("libVarnholt.so"), std::string::npos)
            << info.dli_fname;
    }
}

TEST(PrimitivesHostTest, AHostMakesASphereABoxAndACylinderAndWritesTheirViews) {
    ASSERT_TRUE(QzWeb_StartModeler(2, nullptr));
    const double centre[3] = {0, 0, 0};
    const double origin[3] = {30, 0, 0};
    const double axis[3] = {0, 0, 1};
    const double ref[3] = {1, 0, 0};
    const double sizes[3] = {10, 20, 5};
    const double base[3] = {-30, 0, 0};
    const int64_t sphere = QzWeb_CreateSolidSphere(2, nullptr, centre, 10);
    const int64_t box = QzWeb_CreateSolidBox(2, nullptr, origin, axis, ref, sizes);
    const int64_t cylinder = QzWeb_CreateSolidCylinder(2, nullptr, base, axis, 5, 15);
    EXPECT_NE(sphere, 0);
    EXPECT_NE(box, 0);
    EXPECT_NE(cylinder, 0);
    EXPECT_NE(sphere, box);
    EXPECT_NE(box, cylinder);
    // A refusal answers 0 and the host goes on.
    EXPECT_EQ(QzWeb_CreateSolidCylinder(2, nullptr, base, axis, 5, -1), 0);

    char pattern[] = "/tmp/varnholt-host-primitives-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path views = pattern;
    EXPECT_TRUE(QzWeb_Update3DViewData(2, nullptr, views.c_str()));
    EXPECT_TRUE(std::filesystem::is_regular_file(views / "0" / "model.js"));
    EXPECT_TRUE(std::filesystem::is_regular_file(views / "0" / "geom.bin"));
    std::filesystem::remove_all(views);
    QzWeb_StopModeler(0, nullptr);
}

}  // namespace
