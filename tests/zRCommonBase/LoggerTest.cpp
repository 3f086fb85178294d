// The logger: entry headers, lines built in pieces, lines held before opening, name resolution
// and lines from many threads that must not interleave.
#include "zRCommonBase/zRLogger.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A final newline adds no empty element, blank lines are kept, and an unterminated tail counts as
// a line. The line counts asserted in the tests rest on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// True when the line opens with the entry header "[YYYY-MM-DD hh:mm:ss.mmm] ".
bool HasHeader(const std::string& line) {
    // A d stands for one digit and other characters must match literally. The ranges are not
    // checked, so a month of 99 would pass.
    const std::string shape = "[dddd-dd-dd dd:dd:dd.ddd] ";
    if (line.size() < shape.size())
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (shape[i] == 'd' ? !digit : line[i] != shape[i])
            return false;
    }
    return true;
}

// The 26 is the length of the shape in HasHeader, trailing space included; the two must change
// together. A line without a header comes back as it is.
std::string WithoutHeader(const std::string& line) {
    return HasHeader(line) ? line.substr(26) : line;
}

TEST(zRLoggerTest, EntriesPiecesAndEmptyLines) {
    vt::TempDirectory dir;
    const std::string path = (dir / "run.log").string();
    zRLogger log;
    ASSERT_TRUE(log.Open(path));
    EXPECT_TRUE(log.IsOpen());
    EXPECT_EQ(log.GetPath(), path);

    // The first flag starts an entry with a header and the second ends the line. The three calls
    // from the second QzWeb_NewPart on thus form one line with a single header, while the empty
    // line and the tab-indented detail get none.
    EXPECT_TRUE(log.WriteLine("", false, true));
    EXPECT_TRUE(log.WriteLine("QzWeb_NewPart", true, true));
    EXPECT_TRUE(log.WriteLine("QzWeb_NewPart", true, false));
    EXPECT_TRUE(log.WriteLine(": ", false, false));
    EXPECT_TRUE(log.WriteLine("Start ...", false, true));
    EXPECT_TRUE(log.WriteLine("\tdetail", false, true));
    // The file holds every finished line at once: a crash loses only the line in progress.
    EXPECT_TRUE(log.WriteLine("unfinished", true, false));
    // Read while the log is still open: the four finished lines must already be on disk, and the
    // unfinished piece must not be among them.
    const auto lines = Lines(vt::TempDirectory::readFile(path));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "");
    EXPECT_TRUE(HasHeader(lines[1])) << lines[1];
    EXPECT_TRUE(HasHeader(lines[2])) << lines[2];
    EXPECT_EQ(WithoutHeader(lines[1]), "QzWeb_NewPart");
    EXPECT_EQ(WithoutHeader(lines[2]), "QzWeb_NewPart: Start ...");
    EXPECT_EQ(lines[3], "\tdetail");

    // Close writes the open piece as a line of its own.
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    const auto after = Lines(vt::TempDirectory::readFile(path));
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(WithoutHeader(after[4]), "unfinished");
}

TEST(zRLoggerTest, NewEntryEndsAnOpenLineWithoutLosingIt) {
    vt::TempDirectory dir;
    zRLogger log;
    ASSERT_TRUE(log.Open((dir / "a.log").string()));
    log.WriteLine("first", true, false);
    // Asking for a header while a line is open ends that line first. Without this the file would
    // hold one line with a second header in its middle.
    log.WriteLine("second", true, true);
    log.Close();
    const auto lines = Lines(vt::TempDirectory::readFile(dir / "a.log"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(WithoutHeader(lines[0]), "first");
    EXPECT_EQ(WithoutHeader(lines[1]), "second");
}

TEST(zRLoggerTest, LinesBeforeOpenAreHeldAndWrittenFirst) {
    vt::TempDirectory dir;
    zRLogger log;
    EXPECT_FALSE(log.IsOpen());
    // Writing before Open succeeds: the text is held in memory and Open puts it ahead of anything
    // written later.
    EXPECT_TRUE(log.WriteLine("Found Geometry-Modeler from ini-file : 1"));
    ASSERT_TRUE(log.Open((dir / "held.log").string()));
    EXPECT_TRUE(log.WriteLine("after open"));
    log.Close();
    const auto lines = Lines(vt::TempDirectory::readFile(dir / "held.log"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(WithoutHeader(lines[0]), "Found Geometry-Modeler from ini-file : 1");
    EXPECT_EQ(WithoutHeader(lines[1]), "after open");

    // The held text is bounded; lines beyond the limit are refused, not kept.
    zRLogger never;
    // One text of half the limit fits, a second one does not. The caller learns of the refusal
    // from the false return value.
    const std::string big(zRLogger::kHeldLimit / 2, 'x');
    EXPECT_TRUE(never.WriteLine(big, false, true));
    EXPECT_FALSE(never.WriteLine(big, false, true));
}

TEST(zRLoggerTest, OpenRulesForNamesPathsAndReopening) {
    vt::TempDirectory dir;
    // The working directory belongs to the whole process, so it is saved here and restored before
    // the temporary directory goes away. The checks in between are EXPECT, not ASSERT, because an
    // early return would skip the restore.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // A bare name gets .log and the current directory, a name with an extension keeps it, and a
    // path with a drive letter is not joined to the directory but has its backslashes turned into
    // slashes.
    EXPECT_EQ(zRLogger::ResolvePath("Quillon_42"), (dir / "Quillon_42.log").string());
    EXPECT_EQ(zRLogger::ResolvePath("notes.txt"), (dir / "notes.txt").string());
    EXPECT_EQ(zRLogger::ResolvePath("C:\\logs\\x.log"), "C:/logs/x.log");
    {
        zRLogger log;
        EXPECT_TRUE(log.Open("Quillon_" + std::to_string(getpid())));
        EXPECT_FALSE(log.Open("other"));  // already open
        EXPECT_TRUE(
            std::filesystem::exists(dir / ("Quillon_" + std::to_string(getpid()) + ".log")));
    }
    std::filesystem::current_path(before);

    zRLogger log;
    // Open does not create a missing parent directory, and an empty name is refused as well. Both
    // failures leave the logger closed.
    EXPECT_FALSE(log.Open((dir / "missing" / "x.log").string()));
    EXPECT_FALSE(log.Open(""));
    EXPECT_FALSE(log.IsOpen());
}

TEST(zRLoggerTest, AppendKeepsAndTruncateReplacesContent) {
    vt::TempDirectory dir;
    const auto path = dir.writeFile("Varnholt.ini", "old\n");
    {
        zRLogger log;
        // The second argument asks for appending. The inner block ends the logger's life before
        // the file is read.
        ASSERT_TRUE(log.Open(path.string(), true));
        log.WriteLine("new", false, true);
    }
    EXPECT_EQ(vt::TempDirectory::readFile(path), "old\nnew\n");
    {
        zRLogger log;
        // Here the third argument replaces the old content. The newline inside the text is written
        // through, and the end flag adds just the final one.
        ASSERT_TRUE(log.Open(path.string(), false, true));
        log.WriteLine("// template\nGeometryModeler = Parasolid", false, true);
    }
    EXPECT_EQ(vt::TempDirectory::readFile(path), "// template\nGeometryModeler = Parasolid\n");
}

TEST(zRLoggerTest, WideTextIsWrittenAsUtf8) {
    vt::TempDirectory dir;
    zRLogger log;
    ASSERT_TRUE(log.Open((dir / "w.log").string()));
    // UTF-16 and wchar_t pieces join into the same open line, so the kinds of text can be mixed
    // within a line.
    log.WriteLine(u"参考", false, false);
    log.WriteLine(L"平面", false, true);
    // Null text counts as empty. With the end flag set it still writes a line, which is the second
    // newline in the expected content.
    log.WriteLine(static_cast<const char*>(nullptr), false, true);
    log.Close();
    EXPECT_EQ(vt::TempDirectory::readFile(dir / "w.log"), "参考平面\n\n");
}

TEST(zRLoggerTest, PiecesOfConcurrentLinesNeverInterleave) {
    vt::TempDirectory dir;
    zRLogger log;
    ASSERT_TRUE(log.Open((dir / "threads.log").string()));
    // The checks below read the thread number as one character, so kThreads must not exceed 10.
    constexpr int kThreads = 8, kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The logger is shared by reference, but t is copied, since the loop goes on changing it
        // while the threads run.
        threads.emplace_back([&log, t] {
            const std::string id = std::to_string(t);
            for (int i = 0; i < kLines; ++i) {
                // Within one thread a new entry ends the open line. Here it must not end or enter
                // a line that another thread still has open.
                log.WriteLine("T" + id, true, false);
                log.WriteLine(":" + id + ":", false, false);
                log.WriteLine(std::to_string(i) + ".", false, true);
            }
        });
    }
    // Join before Close, so that no thread is still writing when the file is finished and read.
    for (auto& thread : threads)
        thread.join();
    log.Close();
    const auto lines = Lines(vt::TempDirectory::readFile(dir / "threads.log"));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    // Each line must read "T<t>:<t>:<i>." with the same thread number twice.
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        ASSERT_TRUE(HasHeader(line)) << line;
        const std::string body = WithoutHeader(line);
        // Keeps body.size() - 6 from wrapping below zero and the fixed indexes in range; the
        // shortest valid body, T0:0:0., has 7 characters.
        ASSERT_GE(body.size(), 6u) << line;
        ASSERT_EQ(body[0], 'T') << line;
        ASSERT_EQ(body[2], ':') << line;
        ASSERT_EQ(body[1], body[3]) << line;
        ASSERT_EQ(body[4], ':') << line;
        ASSERT_EQ(body.back(), '.') << line;
        const int thread = body[1] - '0';
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
        // For T3:3:17. the size is 8, so substr(5, 2) gives 17. Counting up per thread also
        // exposes lost, repeated or reordered lines, while the order between threads stays free.
        EXPECT_EQ(body.substr(5, body.size() - 6), std::to_string(next[thread]++))
            << "a thread's lines keep their order";
    }
}

TEST(zRLoggerTest, ProcessLogIsOneObject) {
    EXPECT_EQ(&zRLogger::ProcessLog(), &zRLogger::ProcessLog());
    // Holds as long as no other test in the same process opens the shared log.
    EXPECT_FALSE(zRLogger::ProcessLog().IsOpen());  // made at load, opened only by the engine
}

}  // namespace
