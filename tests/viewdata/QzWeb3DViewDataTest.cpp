// Directory paths for view data: nested folders made one prefix after the other, either
// separator accepted, and a path blocked by a file refused.
#include "viewdata/QzWeb3DViewData.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(CreateDirectoryPathTest, MakesNestedFoldersWithEitherSeparator) {
    vt::TempDirectory root;
    const std::string slashes = (root.path() / "a/b/c").string();
    EXPECT_TRUE(CreateDirectoryPath(slashes));
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "a/b/c"));
    EXPECT_TRUE(CreateDirectoryPath(slashes + "/"));  // exists already

    const std::string backslashes = root.path().string() + "\\d\\e";
    EXPECT_TRUE(CreateDirectoryPath(backslashes));
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "d/e"));
}

TEST(CreateDirectoryPathTest, RefusesEmptyPathsAndPathsThroughFiles) {
    vt::TempDirectory root;
    root.writeFile("file", "x");
    EXPECT_FALSE(CreateDirectoryPath(""));
    EXPECT_FALSE(CreateDirectoryPath((root.path() / "file").string()));
    EXPECT_FALSE(CreateDirectoryPath((root.path() / "file/below").string()));
}

}  // namespace
