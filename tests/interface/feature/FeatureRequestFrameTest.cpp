// The feature request frame around a work of the test's own: the refresh that decides the
// answer once the operation succeeded, and a refresh that fails without taking the change back.
#include "interface/feature/QzFeatureRequestFrame.h"

#include "interface/QzDataProcessor.h"
#include "interface/sketch/SketchRequestFixture.h"
#include "support/TempDirectory.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class FeatureRequestFrameTest : public vt::SketchRequestTest {
protected:
    // A blend-shaped request whose operation always succeeds and refreshes into directory.
    bool Request(const char* directory) {
        constexpr QzFeatureKind kind = QzFeatureKindOf(QzWebAPI_BlendEdges);
        QzDataProcessor::BlendEdges_params record;
        return RunFeatureRequest(QzFrameOf("QzWeb_BlendEdges"), 1, kind,
                                 PackageFeatureRecord(record, 1), [&](QzRequestFrame& frame) {
                                     QzFeatureTransaction transaction(frame.Document(),
                                                                      kind.transaction);
                                     return transaction.SucceedAndRefresh(directory);
                                 });
    }
};

TEST_F(FeatureRequestFrameTest, TheRefreshDecidesTheAnswerAndAFailedOneKeepsTheChange) {
    vt::TempDirectory folder;
    // A directory below a plain file cannot be made.
    const std::string blocked = (folder / "file").string();
    std::ofstream(blocked) << "x";
    const std::string unwritable = blocked + "/views";
    const std::string writable = (folder / "views").string();
    struct Row {
        const char* what;
        const char* directory;
        bool answer;
    } rows[] = {
        {"no directory", nullptr, true},
        {"a directory", writable.c_str(), true},
        {"a directory that cannot be made", unwritable.c_str(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::size_t features = Part()->getValidFeatures().size();
        const std::size_t undos = Part()->NumberOfUndoTransactions();
        vt::LogCursor cursor;
        EXPECT_EQ(Request(row.directory), row.answer);
        EXPECT_EQ(Part()->getValidFeatures().size(), features + 1);
        EXPECT_EQ(Part()->getValidFeatures().back()->Name(), "Blend");
        EXPECT_EQ(Part()->NumberOfUndoTransactions(), undos + 1);
        EXPECT_EQ(Part()->UndoTransNames().back().rfind("Blend Edges_", 0), 0u);
        EXPECT_EQ(cursor.Saw("\tThe operation succeeded but its view data could not be refreshed."),
                  !row.answer);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "views" / "0" / "model.js"));
}

}  // namespace
