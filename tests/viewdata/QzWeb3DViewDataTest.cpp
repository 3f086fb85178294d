// Directory paths for view data (nested folders made one prefix after the other, either
// separator accepted, a path blocked by a file refused) and the view refresh: its log lines,
// where it writes, and what it leaves when it cannot.
#include "viewdata/QzWeb3DViewData.h"

#include <Varnholt/QzWeb.h>

#include "document/QzPart.h"
#include "support/FileSizeLimit.h"
#include "support/TempDirectory.h"
#include "viewdata/ViewDataFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(CreateDirectoryPathTest, MakesNestedFoldersWithEitherSeparator) {
    vt::TempDirectory root;
    const std::string slashes = (root.path() / "a/b/c").string();
    EXPECT_TRUE(CreateDirectoryPath(slashes));
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "a/b/c"));
    // The path now ends in a separator as well; neither that nor the existing folder makes the
    // call fail.
    EXPECT_TRUE(CreateDirectoryPath(slashes + "/"));  // exists already

    // On POSIX systems a backslash is an ordinary character in a file name, so finding d/e as
    // nested folders shows that the function itself splits there.
    const std::string backslashes = root.path().string() + "\\d\\e";
    EXPECT_TRUE(CreateDirectoryPath(backslashes));
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "d/e"));
}

TEST(CreateDirectoryPathTest, RefusesEmptyPathsAndPathsThroughFiles) {
    vt::TempDirectory root;
    root.writeFile("file", "x");
    // Refused in turn: an empty path, a path that is itself a file, and one that would have to
    // pass through a file.
    EXPECT_FALSE(CreateDirectoryPath(""));
    EXPECT_FALSE(CreateDirectoryPath((root.path() / "file").string()));
    EXPECT_FALSE(CreateDirectoryPath((root.path() / "file/below").string()));
}

class ViewRefreshTest : public vt::ViewDataTest {
protected:
    // The name is relative to the views directory and may reach into a subfolder, as "0/model.js"
    // does.
    std::string Written(const std::string& name) const {
        return vt::TempDirectory::readFile(views_.path() / name);
    }
};

TEST_F(ViewRefreshTest, WritesTheThreeFilesAndLogsTheOutcome) {
    vt::LogCursor cursor;
    const std::string directory = views_.path().string();
    ASSERT_TRUE(QzWeb_Update3DViewData(1, nullptr, directory.c_str()));
    EXPECT_TRUE(std::filesystem::is_regular_file(views_.path() / "0" / "model.js"));
    EXPECT_TRUE(std::filesystem::is_regular_file(views_.path() / "0" / "geom.bin"));
    EXPECT_EQ(Written("Configurations.json").size(), 85u);
    const std::vector<std::string> lines = cursor.NewLines();
    EXPECT_TRUE(vt::InOrder(
        lines, {"QzWeb_Update3DViewData: Start ...", "Create 3D view data: " + directory,
                "\tInit...", "\tCreateDisplayData...", "\tCreatePartDocNode..."}));
    // The outcome line carries the elapsed seconds, so it is found by its start and judged by its
    // end.
    const auto outcome = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Create 3D view data( ", 0) == 0;
    });
    // Stops the test before outcome is dereferenced when no such line was logged.
    ASSERT_NE(outcome, lines.end());
    EXPECT_TRUE(outcome->ends_with(" s): Successful.")) << *outcome;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("CreateDisplayData: ", 0) == 0 && line.ends_with(") (s)");
    }));
}

TEST_F(ViewRefreshTest, NullOrEmptyDirectoryWritesNothingAndSucceeds) {
    vt::LogCursor cursor;
    // A null directory counts as nothing to do, not as a failure: the call returns true and stops
    // before the init step.
    EXPECT_TRUE(CreateWeb3DViewData(Document(), nullptr, true));
    EXPECT_TRUE(cursor.Saw("Create 3D view data: 'null' viewDataDirectory is input!"));
    EXPECT_FALSE(cursor.Saw("\tInit..."));
    EXPECT_TRUE(QzWeb_Update3DViewData(1, nullptr, nullptr));
    EXPECT_TRUE(QzWeb_Update3DViewData(1, nullptr, ""));
    EXPECT_TRUE(cursor.Saw("Create 3D view data: "));
    // Both places are checked because the refresh resolves a relative path against the start
    // directory, while a plain file call would use the current one, elsewhere_.
    EXPECT_TRUE(Empty(start_.path()));
    EXPECT_TRUE(Empty(elsewhere_.path()));
}

// A document whose sub-entities cannot be brought up to date.
class StuckPart : public QzPart {
public:
    // Makes the walkthrough fail, which CreateWeb3DViewData runs when its third argument is true.
    bool WalkthroughUpdateSubs() override { return false; }
};

TEST_F(ViewRefreshTest, FailedWalkthroughWritesNothing) {
    StuckPart part;
    vt::LogCursor cursor;
    EXPECT_FALSE(CreateWeb3DViewData(&part, views_.path().c_str(), true));
    EXPECT_TRUE(vt::InOrder(cursor.NewLines(), {"\tWalkthrough-update subs of doc...",
                                                "\tWalkthrough-update subs of doc: Failed."}));
    // The walkthrough comes before the init step, so its failure ends the refresh before a file is
    // made.
    EXPECT_FALSE(cursor.Saw("\tInit..."));
    EXPECT_TRUE(Empty(views_.path()));

    // Without the walkthrough the same document is written.
    EXPECT_TRUE(CreateWeb3DViewData(&part, views_.path().c_str(), false));
    EXPECT_TRUE(CreateWeb3DViewData(Document(), views_.path().c_str(), true));
    EXPECT_TRUE(cursor.Saw("\tWalkthrough-update subs of doc: Succeed."));
}

// A relative directory, with either separator, lands below the engine's start directory; the
// process's current directory is neither used nor changed.
TEST_F(ViewRefreshTest, RelativeDirectoryLandsUnderTheStartDirectory) {
    EXPECT_TRUE(QzWeb_Update3DViewData(1, nullptr, "views\\user1/part"));
    const std::filesystem::path landed = start_.path() / "views" / "user1" / "part";
    EXPECT_TRUE(std::filesystem::is_regular_file(landed / "0" / "model.js"));
    EXPECT_TRUE(std::filesystem::is_regular_file(landed / "Configurations.json"));
    EXPECT_EQ(std::filesystem::current_path(), elsewhere_.path());
    EXPECT_TRUE(Empty(elsewhere_.path()));
}

TEST_F(ViewRefreshTest, RefusalsAnswerFalseAndWriteNothing) {
    views_.writeFile("file", "x");
    vt::LogCursor cursor;
    const std::string blocked = (views_.path() / "file" / "below").string();
    EXPECT_FALSE(QzWeb_Update3DViewData(1, nullptr, blocked.c_str()));
    // The message names the folder "0" below the directory, the one that model.js and geom.bin go
    // into.
    EXPECT_TRUE(cursor.Saw("\t[Error] The view-data folder cannot be made: " + blocked + "/0"));

    EXPECT_FALSE(QzWeb_Update3DViewData(7, nullptr, views_.path().c_str()));
    EXPECT_TRUE(cursor.Saw("\tNo active document is found."));
    // A default-constructed directory_iterator is the end, so the first vector lists what the
    // folder holds. Its one entry must be the file put there above: neither refusal may leave a
    // folder behind.
    EXPECT_EQ(
        std::vector<std::filesystem::path>(std::filesystem::directory_iterator(views_.path()), {}),
        std::vector<std::filesystem::path>{views_.path() / "file"});

    EXPECT_FALSE(CreateWeb3DViewData(nullptr, views_.path().c_str(), false));
    EXPECT_FALSE(std::filesystem::exists(views_.path() / "0"));
}

// "Configurations.json" that cannot be written fails the refresh, with a line saying so.
TEST_F(ViewRefreshTest, UnwritableConfigurationsFailsTheRefresh) {
    // A directory of that name blocks the write even for root, whom file permissions would not
    // stop.
    std::filesystem::create_directory(views_.path() / "Configurations.json");
    vt::LogCursor cursor;
    EXPECT_FALSE(QzWeb_Update3DViewData(1, nullptr, views_.path().c_str()));
    const std::vector<std::string> lines = cursor.NewLines();
    // Matched by its start, so the test does not fix what follows the colon.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("\t[Error] Configurations.json cannot be written: ", 0) == 0;
    }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.ends_with("Failed."); }));
}

// A file that cannot be written to its end leaves the earlier refresh's files as they were.
TEST_F(ViewRefreshTest, WriteFailingHalfWayLeavesEarlierFilesUnchanged) {
    ASSERT_TRUE(QzWeb_Update3DViewData(1, nullptr, views_.path().c_str()));
    const std::string scene = Written("0/model.js"), buffer = Written("0/geom.bin"),
                      configurations = Written("Configurations.json");
    // A scene of 4096 bytes or fewer would fit under the limit set below, and its write would not
    // fail.
    ASSERT_GT(scene.size(), 4096u);
    // Starts as true so that the check below also fails if the lambda is never run.
    bool written = true;
    vt::WithFileSizeLimit(
        4096, [&] { written = QzWeb_Update3DViewData(1, nullptr, views_.path().c_str()); });

    EXPECT_FALSE(written);
    // Compared as a whole: a model.js cut off at 4096 bytes would differ from the saved text.
    EXPECT_EQ(Written("0/model.js"), scene);
    EXPECT_EQ(Written("0/geom.bin"), buffer);
    EXPECT_EQ(Written("Configurations.json"), configurations);
    // The two entries are model.js and geom.bin, so the failed attempt left no partial file beside
    // them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(views_.path() / "0"), {}), 2);
}

}  // namespace
