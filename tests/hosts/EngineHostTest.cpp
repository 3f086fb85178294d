// A host as users run one: it knows only the public header and libVarnholt.so. It sets and
// reads the channel number, starts and stops the engine and asks for view files, reading the
// library's log and files back.
#include <Varnholt/QzWeb.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The library opens its log in the current directory under "Quillon_" and the process id.
std::filesystem::path LogPath() {
    return std::filesystem::current_path() /
           ("Quillon_" + std::to_string(static_cast<long>(::getpid())) + ".log");
}

std::string LogText() {
    std::ifstream file(LogPath());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Removes what the library wrote for this process (its log here, its kernel journal in the
// folder "QzModelJournals" beside this program) once every test passed.
class EngineFilesCleanUp : public ::testing::Environment {
public:
    void TearDown() override {
        if (!::testing::UnitTest::GetInstance()->Passed())
            return;
        std::error_code ignored;
        std::filesystem::remove(LogPath(), ignored);
        std::string ending = std::to_string(static_cast<long>(::getpid()));
        ending.insert(ending.begin(), '-');
        ending += ".journal";
        const auto journals =
            std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() /
            "QzModelJournals";
        for (const auto& entry : std::filesystem::directory_iterator(journals, ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > ending.size() &&
                name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                std::filesystem::remove(entry.path(), ignored);
        }
    }
};

const auto* const kCleanUp = ::testing::AddGlobalTestEnvironment(new EngineFilesCleanUp);

class EngineHostTest : public ::testing::Test {
protected:
    void TearDown() override {
        QzWeb_StopModeler(0, nullptr);
        QzWeb_SetChannelNo(0);
    }
};

TEST_F(EngineHostTest, TheChannelNumberIsKeptWithoutTheEngine) {
    EXPECT_EQ(QzWeb_GetChannelNo(), 0);
    QzWeb_SetChannelNo(7);
    EXPECT_EQ(QzWeb_GetChannelNo(), 7);
    QzWeb_SetChannelNo(0);
    EXPECT_EQ(QzWeb_GetChannelNo(), 0);
}

TEST_F(EngineHostTest, TheEngineStartsForTwoUsersStopsAndStartsAgain) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(QzWeb_StartModeler(1, nullptr));
    EXPECT_TRUE(QzWeb_StartModeler(2, nullptr));
    EXPECT_TRUE(QzWeb_StopModeler(1, nullptr));
    EXPECT_TRUE(QzWeb_StopModeler(1, nullptr));  // stopped already: still true
    EXPECT_TRUE(QzWeb_StartModeler(1, nullptr));
    EXPECT_TRUE(QzWeb_StopModeler(2, nullptr));
    // Each request names itself on the host's console.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "QzWeb_StartModeler\nQzWeb_StartModeler\nQzWeb_StopModeler\nQzWeb_StopModeler\n"
              "QzWeb_StartModeler\nQzWeb_StopModeler\n");

    const std::string log = LogText();
    EXPECT_NE(log.find("Brannock Version:"), std::string::npos);
    EXPECT_NE(log.find("QzWeb_StartModeler: Start ..."), std::string::npos);
    EXPECT_NE(log.find("QzWeb_StopModeler: End."), std::string::npos);
}

TEST_F(EngineHostTest, AUserOnAChannelWorksOnTheChannelUsersDocument) {
    QzWeb_SetChannelNo(3);
    EXPECT_EQ(QzWeb_GetChannelNo(), 3);
    EXPECT_TRUE(QzWeb_StartModeler(3, nullptr));
    EXPECT_TRUE(QzWeb_StartModeler(5, nullptr));
    EXPECT_NE(LogText().find("\tSwitch user (5)'s active-doc to cooperating channel (3)'s doc!"),
              std::string::npos);
}

// The root node's uuid in a view folder's scene: the document it shows.
std::string RootUuidOf(const std::filesystem::path& directory) {
    std::ifstream file(directory / "0" / "model.js");
    std::stringstream text;
    text << file.rdbuf();
    const std::string scene = text.str();
    const std::size_t object = scene.find("\"object\"");
    const std::size_t uuid = scene.find("\"uuid\": \"", object);
    if (object == std::string::npos || uuid == std::string::npos)
        return "";
    const std::size_t start = uuid + 9;
    return scene.substr(start, scene.find('"', start) - start);
}

// A user on a cooperating channel is shown the channel user's document.
TEST_F(EngineHostTest, ViewFilesOfAUserOnAChannelShowTheChannelUsersDocument) {
    char pattern[] = "/tmp/varnholt-host-view-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path root = pattern;
    EXPECT_FALSE(QzWeb_Update3DViewData(3, nullptr, (root / "none").c_str()));
    EXPECT_FALSE(std::filesystem::exists(root / "none"));

    QzWeb_SetChannelNo(3);
    ASSERT_TRUE(QzWeb_StartModeler(3, nullptr));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(QzWeb_Update3DViewData(3, nullptr, (root / "user3").c_str()));
    ASSERT_TRUE(QzWeb_StartModeler(5, nullptr));
    ASSERT_TRUE(QzWeb_Update3DViewData(5, nullptr, (root / "user5").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "QzWeb_Update3DViewData\nQzWeb_StartModeler\nQzWeb_Update3DViewData\n");
    for (const char* name : {"user3/0/model.js", "user3/0/geom.bin", "user3/Configurations.json"})
        EXPECT_TRUE(std::filesystem::is_regular_file(root / name)) << name;
    EXPECT_FALSE(RootUuidOf(root / "user3").empty());
    EXPECT_EQ(RootUuidOf(root / "user5"), RootUuidOf(root / "user3"));
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

}  // namespace
