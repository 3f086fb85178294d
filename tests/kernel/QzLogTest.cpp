// The process log: FormatString, the log name with the process id, and the shapes of lines.
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "support/TempDirectory.h"
#include "zRCommonBase/zRLogger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The file's lines without the logger's entry headers.
std::vector<std::string> LinesOf(const std::filesystem::path& file) {
    std::istringstream text(vt::TempDirectory::readFile(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        // "[YYYY-MM-DD hh:mm:ss.mmm] " is 26 characters.
        if (line.size() >= 26 && line[0] == '[' && line.compare(24, 2, "] ") == 0) {
            // The bracket and the 23 characters of the time stamp fill indexes 0 to 23, so the
            // closing "] " sits at 24 and 25. A line without that shape is kept whole.
            line.erase(0, 26);
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(FormatStringTest, FormatsWholeTextsOfAnyLength) {
    EXPECT_EQ(FormatString(""), "");
    EXPECT_EQ(FormatString("plain"), "plain");
    EXPECT_EQ(FormatString("\tCurrent active doc is: user = %d, doc = %ld ", 3, std::int64_t{42}),
              "\tCurrent active doc is: user = 3, doc = 42 ");
    EXPECT_EQ(FormatString("Brannock Version: %d.%d.%d.%d ( PID = %d )", 1, 0, 0, 1, 77),
              "Brannock Version: 1.0.0.1 ( PID = 77 )");
    EXPECT_EQ(
        FormatString("HandleSeriousError: %s (%d) Function:%s, Entity:%d", "bad", 5, "PK_X", 9),
        "HandleSeriousError: bad (5) Function:PK_X, Entity:9");
    // The result is 100002 characters long, so formatting into a buffer of modest fixed size would
    // cut it short.
    const std::string longText(100000, 'x');
    EXPECT_EQ(FormatString("<%s>", longText.c_str()), "<" + longText + ">");
    EXPECT_EQ(FormatString("%0.8lf", 0.5), "0.50000000");
}

TEST(QzLogTest, OpeningWithoutANameAppendsTheProcessIdOnce) {
    if (QzProcessLogger().IsOpen() || QzLogName() != "Quillon") {
        GTEST_SKIP()
            << "the log name is set once per process; run this test in a process of its own";
    }
    vt::TempDirectory folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());  // the bare log name is opened here
    EXPECT_EQ(QzLogName(), "Quillon");
    EXPECT_TRUE(OpenLogger(nullptr));
    // With process id 77, for example, the name becomes "Quillon_77" and the file
    // "Quillon_77.log".
    const std::string expected = "Quillon_" + std::to_string(::getpid());
    EXPECT_EQ(QzLogName(), expected);
    EXPECT_TRUE(OpenLogger(nullptr));  // already open: the name stays
    // Asking for another name while the log is open still answers true, but the open log and its
    // name stay as they are.
    EXPECT_TRUE(OpenLogger("Other"));
    EXPECT_EQ(QzLogName(), expected);
    EXPECT_TRUE(std::filesystem::exists(folder / (expected + ".log")));
    // The logger is shared by the process, so it is closed here to let a later test open a file of
    // its own.
    QzProcessLogger().Close();
    std::filesystem::current_path(previous);
}

TEST(QzLogTest, LinesHaveTheirShapes) {
    vt::TempDirectory folder;
    const auto logPath = folder / "shapes";
    // Text written while no log is open is kept and becomes the first line of the file opened
    // next.
    EXPECT_TRUE(gWriteLogLine("held before the open", true, true));
    ASSERT_TRUE(OpenLogger(logPath.c_str()));
    // A name passed in is used as given, without the process id that the default name gets.
    EXPECT_EQ(QzLogName(), logPath.string());
    const std::string file = QzProcessLogger().GetPath();

    gWriteLogLine("", false, true);  // an empty line
    gWriteLogLine("QzWeb_NewDocument", true, true);
    // The last argument says whether the line ends here. With false the next piece continues it,
    // which gives "QzWeb_NewDocument: Start ..." as one line.
    gWriteLogLine("QzWeb_NewDocument", true, false);
    gWriteLogLine(": Start ...", false, true);
    QzModeler::WriteLogLine("piece ", true, false);
    QzModeler::WriteLogLine(u"middle ", false, false);
    // The two characters become the six bytes E9 9B B6 E4 BB B6 in the expected text.
    QzModeler::WriteLogLine(u"\u96F6\u4EF6", false, true);  // wide text arrives as UTF-8
    LogDetail(FormatString("Switch active doc: user = %d, doc = %ld ", 1, std::int64_t{12}));
    // Levels 0, 1 and 2 give the marks Info, Warning and Error. The other levels tried, 7 and 5,
    // get the tab alone.
    LogMessage(0, "informed");
    LogMessage(1, "warned");
    LogMessage(2, "failed");
    LogMessage(7, "unmarked");
    LogMessage(5, "level five");
    LogWarning("warned again");
    LogError("failed again");
    LogBlockBegin("QzWeb_CreatePoint2d");
    LogBlockEnd();
    // A null name still writes its line, which is empty, before the opening brace.
    LogBlockBegin(nullptr);
    const char* ids[] = {"12", nullptr, "Body#1-Face#2"};
    // Each id is followed by a comma and a space, the last one too, and a null id leaves its place
    // empty: "12, , Body#1-Face#2, ".
    LogInputIds(3, ids, "faceIds");
    // With a null array the count is still printed, but no ids follow it. In the next call the
    // null label simply leaves a gap before the colon.
    LogInputIds(2, nullptr, "edgeIds");
    LogInputIds(0, ids, nullptr);
    LogLine("Start tidy...");
    // Closed before the file is read back, so that no line is still waiting to be written.
    QzProcessLogger().Close();

    const std::vector<std::string> expected = {
        "held before the open",
        "",
        "QzWeb_NewDocument",
        "QzWeb_NewDocument: Start ...",
        "piece middle \xE9\x9B\xB6\xE4\xBB\xB6",
        "\tSwitch active doc: user = 1, doc = 12 ",
        "\t[Info] informed",
        "\t[Warning] warned",
        "\t[Error] failed",
        "\tunmarked",
        "\tlevel five",
        "\t[Warning] warned again",
        "\t[Error] failed again",
        "QzWeb_CreatePoint2d",
        "{",
        "}",
        "",
        "{",
        "\tCheck the input faceIds: n = 3: 12, , Body#1-Face#2, ",
        "\tCheck the input edgeIds: n = 2: ",
        "\tCheck the input : n = 0: ",
        "Start tidy...",
    };
    EXPECT_EQ(LinesOf(file), expected);
}

}  // namespace
