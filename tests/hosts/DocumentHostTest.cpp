// A host's document round: a new part named into a UTF-16 buffer, its length unit, a save
// into a folder of the host's, a restarted engine that opens the file again and saves it under
// another name. It knows only the public header and libVarnholt.so.
#include <Varnholt/QzWeb.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class DocumentHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/varnholt-host-documents-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        QzWeb_StopModeler(0, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::filesystem::path root_;
};

TEST_F(DocumentHostTest, ANewPartIsSavedOpenedInARestartedEngineAndSavedAgain) {
    ASSERT_TRUE(QzWeb_StartModeler(1, nullptr));
    char16_t name[128];
    std::fill(std::begin(name), std::end(name), u'?');
    const int64_t id = QzWeb_MakeNewDocument(1, nullptr, 1, name, (root_ / "view").c_str());
    ASSERT_NE(id, 0);
    const std::u16string written(name);
    ASSERT_FALSE(written.empty());
    EXPECT_LT(written.size(), 128u);
    EXPECT_TRUE(
        std::all_of(name + written.size(), std::end(name), [](char16_t c) { return c == 0; }));
    EXPECT_TRUE(std::filesystem::is_regular_file(root_ / "view" / "0" / "model.js"));
    EXPECT_TRUE(QzWeb_SetDocumentLengthUnit(1, nullptr, "mm"));
    EXPECT_FALSE(QzWeb_SetDocumentLengthUnit(1, nullptr, "parsec"));

    const std::filesystem::path first = root_ / "parts" / "first.qzdoc";
    ASSERT_TRUE(QzWeb_SaveFile(1, nullptr, first.c_str()));
    ASSERT_TRUE(std::filesystem::is_regular_file(first));
    const std::string firstBytes = FileBytes(first);

    ASSERT_TRUE(QzWeb_StopModeler(1, nullptr));
    ASSERT_TRUE(QzWeb_StartModeler(1, nullptr));
    EXPECT_EQ(QzWeb_OpenFile(1, nullptr, first.c_str(), nullptr, nullptr), 1);
    // The same file again is the document already open.
    EXPECT_EQ(QzWeb_OpenFile(1, nullptr, first.c_str(), nullptr, nullptr), 1);
    const std::filesystem::path second = root_ / "parts" / "second.qzdoc";
    ASSERT_TRUE(QzWeb_SaveFileWithModel(1, nullptr, second.c_str(), 2));
    EXPECT_TRUE(std::filesystem::is_regular_file(second));
    EXPECT_EQ(FileBytes(first), firstBytes);

    // What a host cannot have yet fails cleanly.
    EXPECT_EQ(QzWeb_MakeNewDocument(1, nullptr, 2, name, nullptr), 0);
    EXPECT_EQ(QzWeb_OpenFile(1, nullptr, (root_ / "absent.qzdoc").c_str(), nullptr, nullptr), 0);
    EXPECT_FALSE(QzWeb_SaveFile(1, nullptr, (root_ / "part.x_t").c_str()));
    EXPECT_FALSE(std::filesystem::exists(root_ / "part.x_t"));
}

TEST_F(DocumentHostTest, TheTestFunctionsAnswerWithoutTheEngine) {
    double values[3] = {};
    EXPECT_TRUE(QzWeb_TestGetDoubleValues(3, values));
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[2], 3.0);
    EXPECT_EQ(QzWeb_TestGetDoubleNumber(), 31);
}

}  // namespace
