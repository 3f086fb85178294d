// The engine configuration: the template written beside the library, the once-per-process
// reading, channel-limited keys, the load-by-desktop switch and the kernel description.
#include "kernel/QzEngineConfig.h"
#include "kernel/QzModeler.h"

#include "support/EngineHome.h"

#include "zRCommonBase/zRPahHelper.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using Config = QzEngineConfig;

// Reaches the engine's once-per-process reading, as the engine start does.
struct ConfigReader : QzEngineConfig {
    // Calls the inherited InitializeEngineTye from inside a derived type, which gives the tests a
    // public way in without widening the access of QzEngineConfig.
    static void Initialize() { InitializeEngineTye(); }
};

// A configuration folder of the test's own, and a process that has not read it yet.
class EngineConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An unknown engine type is what makes the next Initialize read the file; with a known one
        // it returns without reading. Each test therefore starts like a new process, on channel 0
        // and without the desktop switch.
        Config::gsGMEngineTye = Config::QZ_GM_Unknown;
        Config::gsGSEngineTye = Config::QZ_GS_Unknown;
        KernelClientChannel = 0;
        LoadByDesktopFlag = false;
    }
    // Only the channel and the flag are put back here. The engine types stay as the test left
    // them, and the SetUp of the next test in this fixture clears them.
    void TearDown() override {
        KernelClientChannel = 0;
        LoadByDesktopFlag = false;
    }
    static std::string Log() { return vt::EngineHome::logText(); }

    // While it lives the configuration path points into its folder. As a member it exists before
    // SetUp and lasts until after TearDown.
    vt::EngineHome home_;
};

// The table fixes the lenient cases: a range may be given backwards, so 8-5 accepts 5 to 8; blanks
// around a number do not matter; and a range with an unreadable end, 1-x, keeps its readable first
// number.
TEST(ChannelListTest, AcceptsListedChannelsAndRanges) {
    struct Case {
        const char* list;
        std::set<int> accepted;
    } cases[] = {
        {"2,5-8,11", {2, 5, 6, 7, 8, 11}},
        {"3", {3}},
        {"8-5", {5, 6, 7, 8}},
        {" 4 ", {4}},
        // Items that are not numbers never name a channel, not even channel 0.
        {"", {}},
        {",", {}},
        {"abc", {}},
        {"1-x", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Tries every channel from 0 to 12, so channels accepted by mistake beside or between the
        // listed ones are caught as well.
        for (int channel = 0; channel <= 12; ++channel)
            EXPECT_EQ(Config::ChannelListAccepts(c.list, channel), c.accepted.count(channel) == 1)
                << channel;
    }
}

TEST(ConfigLinesTest, ReadsKeysValuesCommentsAndChannels) {
    // An unknown type or an empty unit in the expected columns means that no line set it;
    // ReadSettings does not fill in defaults. A line with two equal signs is dropped whole, an
    // unknown value leaves an earlier good one in place, and a unit comes back in its own
    // spelling, so IN gives In.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int channel;
        Config::QZ_GM_EngineType modeller;
        Config::QZ_GS_EngineType solver;
        std::string unit;
    } cases[] = {
        {"template",
         {"GeometryModeler = Parasolid", "GeometrySolver = DCM", "DefaultUnit = mm"},
         0,
         Config::QZ_GM_Parasolid,
         Config::QZ_GS_DCM,
         "mm"},
        {"channel key for this channel",
         {"GeometryModeler_3 = Corvid"},
         3,
         Config::QZ_GM_Corvid,
         Config::QZ_GS_Unknown,
         ""},
        {"channel key for another channel",
         {"GeometryModeler_3 = Corvid"},
         4,
         Config::QZ_GM_Unknown,
         Config::QZ_GS_Unknown,
         ""},
        {"list of channels",
         {"GeometrySolver_2,5-8,11 = CorvidCloud"},
         6,
         Config::QZ_GM_Unknown,
         Config::QZ_GS_CorvidCloud,
         ""},
        {"lower case key and trailing comment",
         {"geometrymodeler = CorvidCloud // the cloud"},
         0,
         Config::QZ_GM_CorvidCloud,
         Config::QZ_GS_Unknown,
         ""},
        {"two equal signs",
         {"GeometryModeler = Corvid = x"},
         0,
         Config::QZ_GM_Unknown,
         Config::QZ_GS_Unknown,
         ""},
        {"commented out",
         {"// GeometryModeler = Corvid"},
         0,
         Config::QZ_GM_Unknown,
         Config::QZ_GS_Unknown,
         ""},
        {"later line wins",
         {"GeometryModeler = Corvid", "GeometryModeler = Parasolid"},
         0,
         Config::QZ_GM_Parasolid,
         Config::QZ_GS_Unknown,
         ""},
        {"unknown value ignored",
         {"GeometryModeler = Corvid", "GeometryModeler = Acis"},
         0,
         Config::QZ_GM_Corvid,
         Config::QZ_GS_Unknown,
         ""},
        {"unit in any case",
         {"DefaultUnit = IN"},
         0,
         Config::QZ_GM_Unknown,
         Config::QZ_GS_Unknown,
         "In"},
        {"unknown unit",
         {"DefaultUnit = mm", "DefaultUnit = furlong"},
         0,
         Config::QZ_GM_Unknown,
         Config::QZ_GS_Unknown,
         "mm"},
        {"unknown key", {"Modeler = Corvid"}, 0, Config::QZ_GM_Unknown, Config::QZ_GS_Unknown, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines and channel are passed in, so this table needs neither a file nor the fixture's
        // resets.
        const Config::Settings settings = Config::ReadSettings(c.lines, c.channel);
        EXPECT_EQ(settings.modeller, c.modeller);
        EXPECT_EQ(settings.solver, c.solver);
        EXPECT_EQ(settings.defaultUnit, c.unit);
    }
}

TEST_F(EngineConfigTest, MissingFileIsWrittenFromTheTemplateAndReadOncePerProcess) {
    const auto file = home_.iniPath();
    // Stops the test before anything is written if the path does not lead into the test's own
    // folder.
    ASSERT_EQ(Config::ConfigFilePath(), file.string());
    ConfigReader::Initialize();

    // The file is the template plus one closing line end, which the writing adds.
    EXPECT_EQ(vt::TempDirectory::readFile(file), std::string(Config::ConfigTemplate()) + "\n");
    // Read through QzModeler although SetUp reset it through QzEngineConfig: both names must show
    // the same value.
    EXPECT_EQ(QzModeler::gsGMEngineTye, Config::QZ_GM_Parasolid);
    EXPECT_EQ(QzModeler::gsGSEngineTye, Config::QZ_GS_DCM);
    EXPECT_STREQ(QzModeler::DefaultUnit().PostFix(), "mm");
    const std::string log = Log();
    EXPECT_NE(
        log.find("Found Geometry-Modeler(1-Parasolid, 2-Corvid, 3-CorvidCloud) from ini-file : 1"),
        std::string::npos);
    EXPECT_NE(log.find("Found Geometry-Solver(1-DCM, 2-Corvid, 3-CorvidCloud) from ini-file : 1"),
              std::string::npos);

    // A second start in the process does not read the file again.
    home_.writeIni("GeometryModeler = Corvid\nGeometrySolver = Corvid\nDefaultUnit = km\n");
    ConfigReader::Initialize();
    EXPECT_EQ(QzModeler::gsGMEngineTye, Config::QZ_GM_Parasolid);
    EXPECT_EQ(QzModeler::gsGSEngineTye, Config::QZ_GS_DCM);
    EXPECT_STREQ(QzModeler::DefaultUnit().PostFix(), "mm");
}

TEST_F(EngineConfigTest, ChannelLimitedLinesApplyOnlyToTheirChannel) {
    // For channel 6 the range 5-8 matches, so Corvid replaces the Parasolid of the line before it,
    // which has no channel. The lines for channels 4 and 7 are skipped, and the unit comes from
    // the line for channel 6.
    home_.writeIni(
        "GeometryModeler = Parasolid\n"
        "GeometryModeler_2,5-8,11 = Corvid\n"
        "GeometryModeler_4 = CorvidCloud\n"
        "DefaultUnit_6 = cm\n"
        "DefaultUnit_7 = km\n");
    // Set before Initialize, which picks the lines by this channel while it reads.
    KernelClientChannel = 6;
    ConfigReader::Initialize();
    EXPECT_EQ(QzModeler::gsGMEngineTye, Config::QZ_GM_Corvid);
    EXPECT_EQ(QzModeler::gsGSEngineTye, Config::QZ_GS_DCM);  // missing: the default
    EXPECT_STREQ(QzModeler::DefaultUnit().PostFix(), "cm");
    const std::string log = Log();
    EXPECT_NE(log.find("Found and set default-unit as: cm"), std::string::npos);
    EXPECT_NE(
        log.find("Failed to find Geometry-Solver from the ini file, 'DCM' is taken as default."),
        std::string::npos);
}

TEST_F(EngineConfigTest, LoadByDesktopTakesCorvidWhateverTheFileSays) {
    // The file asks for the cloud type so that the expected Corvid can come neither from the file
    // nor from the default, only from the switch.
    home_.writeIni("GeometryModeler = CorvidCloud\n");
    LoadByDesktopFlag = true;
    ConfigReader::Initialize();
    EXPECT_EQ(QzModeler::gsGMEngineTye, Config::QZ_GM_Corvid);
    EXPECT_NE(Log().find("Cannot be loaded by Ra-VUR with 'Parasolid', so switch to 'Corvid'."),
              std::string::npos);
}

TEST_F(EngineConfigTest, EmptyFileTakesTheDefaults) {
    // The defaults are the same as the template's values, so the types alone would not tell the
    // two apart; the log line shows that the default was taken.
    home_.writeIni("");
    ConfigReader::Initialize();
    EXPECT_EQ(QzModeler::gsGMEngineTye, Config::QZ_GM_Parasolid);
    EXPECT_EQ(QzModeler::gsGSEngineTye, Config::QZ_GS_DCM);
    EXPECT_NE(
        Log().find(
            "Failed to find Geometry-Modeler from the ini file, 'Parasolid' is taken as default."),
        std::string::npos);
}

TEST(ConfigPathTest, FileSitsBesideTheLibraryUnlessATestNamesAFolder) {
    // An empty name takes away any folder set earlier, so the path falls back to the library's
    // directory.
    QzEngineConfig::SetConfigFolderForTesting("");
    EXPECT_EQ(Config::ConfigFilePath(),
              zRPahHelper::JoinPath(zRPahHelper::GetLibraryDirectory(), "Varnholt.ini"));
    {
        // The inner scope ends the override: once this object is destroyed, the path must point
        // beside the library again.
        vt::EngineHome home;
        EXPECT_EQ(Config::ConfigFilePath(), home.iniPath().string());
    }
    EXPECT_EQ(Config::ConfigFilePath(),
              zRPahHelper::JoinPath(zRPahHelper::GetLibraryDirectory(), "Varnholt.ini"));
}

TEST(EngineKindTest, KernelInfoAndCorvidQuestionsFollowTheTypes) {
    // An unknown type is described like the local Parasolid and DCM pair, and a cloud type also
    // counts as Corvid. Two rows mix local and cloud, so an answer taken from the wrong one of the
    // two engines is noticed.
    struct Case {
        Config::QZ_GM_EngineType modeller;
        Config::QZ_GS_EngineType solver;
        const char* info;
        bool corvidModeller, cloudModeller, corvidSolver, cloudSolver;
    } cases[] = {
        {Config::QZ_GM_Parasolid, Config::QZ_GS_DCM, "PK-Local + DCM-Local", false, false, false,
         false},
        {Config::QZ_GM_Unknown, Config::QZ_GS_Unknown, "PK-Local + DCM-Local", false, false, false,
         false},
        {Config::QZ_GM_CorvidCloud, Config::QZ_GS_Corvid, "CV-Cloud + CV-Local", true, true, true,
         false},
        {Config::QZ_GM_Corvid, Config::QZ_GS_CorvidCloud, "CV-Local + CV-Cloud", true, false, true,
         true},
    };
    // This test has no fixture to restore the types, so it does so itself. The loop uses EXPECT
    // only, which never leaves early, so the two restoring lines are always reached after a failed
    // check.
    const auto savedModeller = Config::gsGMEngineTye;
    const auto savedSolver = Config::gsGSEngineTye;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        Config::gsGMEngineTye = c.modeller;
        Config::gsGSEngineTye = c.solver;
        EXPECT_EQ(Config::KernelInfo(), c.info);
        // Preset to the opposite of the expected answer, so the check passes only if the call
        // writes the flag, also where it answers false.
        bool cloud = !c.cloudModeller;
        EXPECT_EQ(Config::IsCorvidModeler(&cloud), c.corvidModeller);
        EXPECT_EQ(cloud, c.cloudModeller);
        cloud = !c.cloudSolver;
        EXPECT_EQ(Config::IsCorvidSolver(&cloud), c.corvidSolver);
        EXPECT_EQ(cloud, c.cloudSolver);
        // The flag is optional: with a null pointer the answer must be the same.
        EXPECT_EQ(Config::IsCorvidModeler(nullptr), c.corvidModeller);
    }
    Config::gsGMEngineTye = savedModeller;
    Config::gsGSEngineTye = savedSolver;
}

}  // namespace

namespace {

// The template is created only where nothing exists: a dangling link planted at its name is not
// followed. Under umask 000 it gets the mode any new file gets then.
TEST_F(EngineConfigTest, TemplateIsNeverWrittenThroughALinkAndTakesTheNewFileMode) {
    // The target is never created by the test, so if it exists after Initialize, the template was
    // written through the link.
    const std::filesystem::path victim = home_.folder() / "victim";
    std::filesystem::create_symlink(victim, home_.iniPath());
    ConfigReader::Initialize();
    EXPECT_FALSE(std::filesystem::exists(victim));
    EXPECT_TRUE(std::filesystem::is_symlink(home_.iniPath()));

    // The first Initialize has set the type, and a known type would make the next call skip the
    // file and write no template.
    Config::gsGMEngineTye = Config::QZ_GM_Unknown;
    // Removes the link itself and not its target, which leaves the name free for the template.
    std::filesystem::remove(home_.iniPath());
    // The umask belongs to the whole process, so it is put back right after the one call that
    // needs it and before an ASSERT can leave the test.
    const mode_t saved = ::umask(0);
    ConfigReader::Initialize();
    ::umask(saved);
    struct stat status {};
    ASSERT_EQ(::stat(home_.iniPath().c_str(), &status), 0);
    // The mask drops the file type bits and keeps the permission and special bits. With a umask of
    // 0 nothing is taken away from 0666, so a stricter or an executable mode would show.
    EXPECT_EQ(status.st_mode & 07777, 0666u);
    EXPECT_EQ(vt::TempDirectory::readFile(home_.iniPath()),
              std::string(Config::ConfigTemplate()) + "\n");
}

}  // namespace
