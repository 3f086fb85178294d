// The request frame driven with request bodies of the test's own: the log lines of each group,
// the catch-all, the missing document, the block's end, nesting and the group table.
#include "interface/QzInterfaceFrame.h"

#include <Varnholt/QzWeb.h>

#include "interface/FrameTestSupport.h"
#include "kernel/QzLog.h"
#include "support/DocumentImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One made-up entry for each way of logging. RunFramed takes the entry itself, so these names need
// not be in kQzFrameTable.
constexpr QzFrameEntry kLines{"QzWeb_TestLines", QzFrameLog::StartEnd};
constexpr QzFrameEntry kBlock{"QzWeb_TestBlock", QzFrameLog::Block};
constexpr QzFrameEntry kBoth{"QzWeb_TestBoth", QzFrameLog::StartEndAndBlock};

// The active-document line in an expected sequence; the test puts in the real one.
const std::string kDoc = "<doc>";

// Takes the lines by value, so the row's own list keeps its placeholder while the copy gets the
// real line.
std::vector<std::string> WithDocLine(std::vector<std::string> lines, const std::string& doc) {
    for (std::string& line : lines) {
        if (line == kDoc)
            line = doc;
    }
    return lines;
}

// What a framed request wrote to the log and to standard output.
struct Written {
    std::vector<std::string> log;
    std::string out;
};

// Runs the request between opening the log cursor and collecting the text. GoogleTest allows one
// capture of standard output at a time, so a Capture must not be placed inside another.
template <class Request>
Written Capture(Request&& request) {
    vt::LogCursor cursor;
    testing::internal::CaptureStdout();
    request();
    Written written;
    written.out = testing::internal::GetCapturedStdout();
    written.log = cursor.NewLines();
    return written;
}

class InterfaceFrameTest : public vt::StartedEngineTest {
protected:
    // Built when asked for, because the line depends on the document that user 1 has in this run.
    std::string DocLine() const { return CurrentDocLine(1, QzModeler::ActiveModelDoc(1)); }
};

struct GroupRow {
    QzFrameEntry entry;
    std::vector<std::string> lines;  // with kDoc where the active-document line goes
};

TEST_F(InterfaceFrameTest, EachGroupWritesItsFrameAroundTheRequestsLines) {
    // The input line comes before the document line and the work after it, in each group. The
    // combined form nests the block inside the start and end lines, so the name appears in it both
    // as a heading and again before the brace.
    const std::vector<GroupRow> rows = {
        {kLines,
         {"", "QzWeb_TestLines", "QzWeb_TestLines: Start ...", "\t[Info] userId = 1", kDoc,
          "\t[Info] work", "QzWeb_TestLines: End."}},
        {kBlock, {"QzWeb_TestBlock", "{", "\t[Info] userId = 1", kDoc, "\t[Info] work", "}"}},
        {kBoth,
         {"", "QzWeb_TestBoth", "QzWeb_TestBoth: Start ...", "QzWeb_TestBoth", "{",
          "\t[Info] userId = 1", kDoc, "\t[Info] work", "}", "QzWeb_TestBoth: End."}},
    };
    const std::string doc = DocLine();
    for (const GroupRow& row : rows) {
        SCOPED_TRACE(std::string(row.entry.name));
        // Starts as the opposite of the expected answer, so a request that did not run cannot
        // pass.
        bool answer = false;
        QzModelDoc* seen = nullptr;
        const Written written = Capture([&] {
            // The first lambda logs the inputs and runs before the document is looked up; the
            // second is the work itself and receives the frame.
            answer = RunFramed(
                row.entry, 1, QzFrameOptions{}, [] { LogMessage(0, "userId = 1"); },
                [&](QzRequestFrame& frame) {
                    // Asked on behalf of another thread, because the mutex is re-entrant and this
                    // thread would get it even while the request holds it.
                    EXPECT_FALSE(vt::ApiMutexFreeForOtherThreads());
                    seen = frame.Document();
                    LogMessage(0, "work");
                    return true;
                });
        });
        EXPECT_TRUE(answer);
        EXPECT_EQ(seen, QzModeler::ActiveModelDoc(1));
        EXPECT_EQ(written.log, WithDocLine(row.lines, doc));
        // Standard output gets the name once, also for the combined form, whose log holds it twice
        // as a line of its own.
        EXPECT_EQ(written.out, std::string(row.entry.name) + "\n");
        EXPECT_TRUE(vt::ApiMutexFreeForOtherThreads());
    }
}

// An exception out of the work, answered with the failure value of each result type.
template <class Result>
Result Throwing(const QzFrameEntry& entry) {
    return RunFramed(entry, 1, QzFrameOptions{}, [](QzRequestFrame&) -> Result {
        LogMessage(0, "work");
        throw std::runtime_error("lost");
    });
}

TEST_F(InterfaceFrameTest, AnExceptionEndsTheFrameThenWritesTheCatchAllLineAndAnswersFailure) {
    // The end line stands before the catch-all line: the frame finishes while the exception leaves
    // it, and the message is written after that. The combined form gets its end line but, like the
    // plain block, no closing brace.
    const std::vector<GroupRow> rows = {
        {kLines,
         {"", "QzWeb_TestLines", "QzWeb_TestLines: Start ...", kDoc, "\t[Info] work",
          "QzWeb_TestLines: End.", "Unknown exception occurs."}},
        // A block request writes no "}" on this path.
        {kBlock, {"QzWeb_TestBlock", "{", kDoc, "\t[Info] work", "Unknown exception occurs."}},
        {kBoth,
         {"", "QzWeb_TestBoth", "QzWeb_TestBoth: Start ...", "QzWeb_TestBoth", "{", kDoc,
          "\t[Info] work", "QzWeb_TestBoth: End.", "Unknown exception occurs."}},
    };
    const std::string doc = DocLine();
    for (const GroupRow& row : rows) {
        SCOPED_TRACE(std::string(row.entry.name));
        // Starts as true, so the false checked below has to come from the request.
        bool answer = true;
        Written written;
        // The capture is assigned to a variable declared outside the macro, because the lines are
        // compared after the document check is done.
        EXPECT_DOCUMENT_UNCHANGED(*QzModeler::ActiveModelDoc(1),
                                  written = Capture([&] { answer = Throwing<bool>(row.entry); }));
        EXPECT_FALSE(answer);
        EXPECT_EQ(written.log, WithDocLine(row.lines, doc));
        EXPECT_TRUE(vt::ApiMutexFreeForOtherThreads());
    }
    // The same path for the other result types, whose failure value is 0. The mutex is checked
    // again because these calls ran outside the loop.
    EXPECT_EQ(Throwing<std::int64_t>(kLines), 0);
    EXPECT_EQ(Throwing<int>(kBlock), 0);
    EXPECT_TRUE(vt::ApiMutexFreeForOtherThreads());
}

struct MissingDocumentRow {
    const char* what;
    QzFrameEntry entry;
    // An empty initializer leaves the defaults, which the rows with {} rely on.
    QzFrameOptions options;
    std::vector<std::string> lines;
};

TEST_F(InterfaceFrameTest, WithoutAnActiveDocumentTheRequestWritesItsMessageAndAnswersFailure) {
    // With default options a plain block gets the [Error] wording, while both forms with start and
    // end lines get the plain one. An opened block stays open unless blockEndWithoutDocument asks
    // for its brace. With blockAfterDocument the block is not opened at all, so neither its name
    // nor a brace is logged.
    const std::vector<MissingDocumentRow> rows = {
        {"start and end lines",
         kLines,
         {},
         {"", "QzWeb_TestLines", "QzWeb_TestLines: Start ...", "\tNo active document is found.",
          "QzWeb_TestLines: End."}},
        {"block, error form, block left open",
         kBlock,
         {},
         {"QzWeb_TestBlock", "{", "\t[Error] No active document is found!"}},
        {"block, plain form, block closed",
         kBlock,
         {.missingDocument = QzMissingDocument::DetailLine, .blockEndWithoutDocument = true},
         {"QzWeb_TestBlock", "{", "\tNo active document is found.", "}"}},
        {"block after the document",
         kBlock,
         {.missingDocument = QzMissingDocument::DetailLine, .blockAfterDocument = true},
         {"\tNo active document is found."}},
        {"both forms",
         kBoth,
         {},
         {"", "QzWeb_TestBoth", "QzWeb_TestBoth: Start ...", "QzWeb_TestBoth", "{",
          "\tNo active document is found.", "QzWeb_TestBoth: End."}},
    };
    for (const MissingDocumentRow& row : rows) {
        SCOPED_TRACE(row.what);
        bool worked = false;
        // The start value -1 and the work's 5 both differ from 0, so a 0 can only be the failure
        // value given for the missing document.
        std::int64_t answer = -1;
        Written written;
        // The request runs for user 7, who has no document. The check watches user 1's document,
        // which must not be taken as a substitute.
        EXPECT_DOCUMENT_UNCHANGED(*QzModeler::ActiveModelDoc(1), written = Capture([&] {
                                                                     answer = RunFramed(
                                                                         row.entry, 7, row.options,
                                                                         [&](QzRequestFrame&) {
                                                                             worked = true;
                                                                             return std::int64_t{5};
                                                                         });
                                                                 }));
        EXPECT_EQ(answer, 0);
        EXPECT_FALSE(worked);
        EXPECT_EQ(written.log, row.lines);
        EXPECT_TRUE(vt::ApiMutexFreeForOtherThreads());
    }
}

TEST_F(InterfaceFrameTest, TheWorkChoosesWhereItsBlockEnds) {
    const std::string doc = DocLine();
    // Runs a block request for user 1 and keeps its log alone. The work is a generic parameter
    // because each call below passes a lambda of its own type.
    const auto run = [](const QzFrameOptions& options, auto&& work) {
        return Capture([&] { RunFramed(kBlock, 1, options, work); }).log;
    };
    // Closed early, once: later lines fall after the "}".
    EXPECT_EQ(run({},
                  [](QzRequestFrame& frame) {
                      frame.EndBlock();
                      // The second call has no effect, and neither has the automatic end when the
                      // request finishes: one brace is expected in the log.
                      frame.EndBlock();
                      LogLine("\tafter the block");
                      return true;
                  }),
              (std::vector<std::string>{"QzWeb_TestBlock", "{", doc, "}", "\tafter the block"}));
    // Left open on the path the request takes.
    EXPECT_EQ(run({},
                  [](QzRequestFrame& frame) {
                      // Stops the frame from writing the brace when the request ends, so the log
                      // finishes with the document line.
                      frame.LeaveBlockOpen();
                      return false;
                  }),
              (std::vector<std::string>{"QzWeb_TestBlock", "{", doc}));
    // Opened once the document is there: its line leads.
    EXPECT_EQ(run({.blockAfterDocument = true}, [](QzRequestFrame&) { return true; }),
              (std::vector<std::string>{doc, "QzWeb_TestBlock", "{", "}"}));
    // A start-and-end request has no block to end.
    EXPECT_EQ(Capture([] {
                  RunFramed(kLines, 1, QzFrameOptions{}, [](QzRequestFrame& frame) {
                      // Ignored for this group: the log shows no brace, and the end line is still
                      // written.
                      frame.EndBlock();
                      return true;
                  });
              }).log,
              (std::vector<std::string>{"", "QzWeb_TestLines", "QzWeb_TestLines: Start ...", doc,
                                        "QzWeb_TestLines: End."}));
}

TEST_F(InterfaceFrameTest, ANestedRequestReentersTheMutexAndWritesItsOwnLinesInsideTheOuter) {
    const std::string doc = DocLine();
    constexpr QzFrameEntry outer{"QzWeb_TestOuter", QzFrameLog::StartEnd};
    // Each flag starts opposite to what is expected from its request, so one that was skipped is
    // noticed.
    bool inner = true;
    bool thrown = true;
    bool answer = false;
    const Written written = Capture([&] {
        answer = RunFramed(outer, 1, QzFrameOptions{}, [&](QzRequestFrame&) {
            // Both inner requests run on the thread that already holds the mutex. They would block
            // forever if it were not re-entrant.
            inner = RunFramed(kBlock, 1, QzFrameOptions{}, [](QzRequestFrame&) { return true; });
            // The inner frame catches its own exception and answers false, so the outer work
            // carries on to its return.
            thrown = Throwing<bool>(kLines);
            // The inner requests let go of their hold only: the outer one still has the mutex.
            EXPECT_FALSE(vt::ApiMutexFreeForOtherThreads());
            return true;
        });
    });
    EXPECT_TRUE(answer);
    EXPECT_TRUE(inner);
    EXPECT_FALSE(thrown);
    EXPECT_TRUE(vt::ApiMutexFreeForOtherThreads());
    // The document line appears three times, since each request looks its document up again. The
    // catch-all line belongs to the inner request and stands before the outer end line.
    EXPECT_EQ(
        written.log,
        (std::vector<std::string>{
            "", "QzWeb_TestOuter", "QzWeb_TestOuter: Start ...", doc, "QzWeb_TestBlock", "{", doc,
            "}", "", "QzWeb_TestLines", "QzWeb_TestLines: Start ...", doc, "\t[Info] work",
            "QzWeb_TestLines: End.", "Unknown exception occurs.", "QzWeb_TestOuter: End."}));
    // One line for each request, in the order they started, including the one that threw.
    EXPECT_EQ(written.out, "QzWeb_TestOuter\nQzWeb_TestBlock\nQzWeb_TestLines\n");
}

TEST_F(InterfaceFrameTest, UnframedFunctionsWriteNothingOfTheFrame) {
    int channel = -1;
    const Written written = Capture([&] {
        // The channel functions run without a frame. The single line in the log is the setter's
        // own, and no request name reaches standard output.
        QzWeb_SetChannelNo(4);
        channel = QzWeb_GetChannelNo();
        EXPECT_TRUE(QzWeb_SetLoadByViZAD(false));
    });
    EXPECT_EQ(channel, 4);
    EXPECT_EQ(written.log, (std::vector<std::string>{"\tSet kernel client channel = 4"}));
    EXPECT_EQ(written.out, "");

    // An unframed entry gets no frame: refused before anything is locked or written.
    constexpr QzFrameEntry unframed{"QzWeb_TestUnframed", QzFrameLog::Unframed};
    bool worked = false;
    // The refusal takes the same way out as an exception, with the catch-all line and the failure
    // value, but before a name is written to the log or to standard output.
    const Written refused = Capture([&] {
        EXPECT_FALSE(RunFramed(unframed, 1, QzFrameOptions{}, [&](QzRequestFrame&) {
            worked = true;
            return true;
        }));
    });
    EXPECT_FALSE(worked);
    EXPECT_EQ(refused.log, (std::vector<std::string>{"Unknown exception occurs."}));
    EXPECT_EQ(refused.out, "");
}

// Needs no fixture, because it reads a constant table and starts no engine.
TEST(FrameGroupsTest, EveryExportedFunctionHasOneGroup) {
    // One entry of each framed group is looked up while compiling, so a change of its group breaks
    // the build and not just the test.
    static_assert(QzFrameOf("QzWeb_StartModeler").log == QzFrameLog::StartEnd);
    static_assert(QzFrameOf("QzWeb_CreatePoint2d").log == QzFrameLog::Block);
    static_assert(QzFrameOf("QzWeb_MirrorEntities").log == QzFrameLog::StartEndAndBlock);

    std::set<std::string_view> names;
    std::set<std::string_view> unframed;
    int startEnd = 0;
    int block = 0;
    for (const QzFrameEntry& entry : kQzFrameTable) {
        // The second part of insert's result is false for a name already present, so a duplicate
        // entry is reported by its name.
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        EXPECT_EQ(entry.name.substr(0, 6), "QzWeb_");
        // Compares addresses: the loop variable is a reference into the table, and the lookup must
        // return that very entry and not an equal one.
        EXPECT_EQ(FindFrameEntry(entry.name), &entry);
        startEnd += entry.log == QzFrameLog::StartEnd ? 1 : 0;
        block += entry.log == QzFrameLog::Block ? 1 : 0;
        if (entry.log == QzFrameLog::Unframed)
            unframed.insert(entry.name);
    }
    // The groups add up: 30 with start and end lines, 59 blocks, 6 unframed and the one combined
    // entry make 96. A new exported function therefore changes this total and the figure of its
    // group.
    EXPECT_EQ(names.size(), 96u);
    // The start-and-end group has 31 members with the mirror request, which writes both.
    EXPECT_EQ(startEnd, 30);
    EXPECT_EQ(block, 59);
    EXPECT_EQ(unframed, (std::set<std::string_view>{
                            "QzWeb_SetChannelNo", "QzWeb_GetChannelNo", "QzWeb_SetLoadByViZAD",
                            "QzWeb_TestGetDoubleValues", "QzWeb_TestGetDoubleNumber",
                            "QzWeb_CreateConstraint2d"}));
    // An unknown name gives null, so a caller has to check before it uses the entry.
    EXPECT_EQ(FindFrameEntry("QzWeb_Unknown"), nullptr);
}

}  // namespace
