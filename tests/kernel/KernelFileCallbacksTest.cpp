// The kernel's file callbacks: opens, reads, writes and closes with their header lines and
// failure codes, the 32 stream ids, schema lookup, the rollback file and the frustrum stop.
#include "kernel/QzKernelErrors.h"
#include "kernel/pkMemory.h"
#include "support/KernelSession.h"
#include "support/ShapeFactory.h"

#include "kernel/QzKernelFileCallbacks.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vt::KernelSessionTest;

// Drives the file callbacks directly, the way the kernel would, and checks the codes they return
// against what ends up on disk. The fixture starts the frustrum before a test and stops it
// afterwards, since opens are refused without a start; its helpers turn the pointer arguments into
// plain calls. A stream goes from an open, which hands out an id, through reads or writes under
// the same guise to a close, which settles what happens to the file. One later test lets real part
// transfers run the same path, and the last calls the opens with no start at all. The text here is
// the exact header that a written part must begin with.
const std::string kHeader =
    "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz**************************\n"
    "**PARASOLID !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~0123456789**************************\n"
    "**PART1;\n**PART3;\n"
    "**END_OF_HEADER*****************************************************************\n";

// Both results of an open travel together. The id starts at 0, so the -32764 that tests expect
// after a refused open must have been written by the callback.
struct Opened {
    int streamId = 0;
    int ifail = 0;
};

class FileCallbacksTest : public ::testing::Test {
protected:
    // Clears P_SCHEMA before the start, because the environment belongs to the whole process and a
    // value from elsewhere would redirect the schema lookup.
    void SetUp() override {
        unsetenv("P_SCHEMA");
        // Seeded with a value other than 0, so the 0 checked below can only come from the
        // callback. The helpers do the same.
        int ifail = -7;
        FrustrumStart(&ifail);
        ASSERT_EQ(ifail, 0);
    }
    // Stops the frustrum before dir_ is destroyed, so streams that a test leaves open are dropped
    // here. Its result goes unchecked.
    void TearDown() override {
        int ifail = 0;
        FrustrumStop(&ifail);
        unsetenv("P_SCHEMA");
    }

    // The name is passed as data plus length, and the guise and format as addresses of the
    // by-value parameters, which stay valid for the length of the call. The two null arguments are
    // the optional ones no test here uses.
    static Opened OpenWrite(int guise, int format, const std::string& name) {
        Opened opened;
        const int length = static_cast<int>(name.size());
        FileOpenWrite(&guise, &format, name.data(), &length, nullptr, nullptr, &opened.streamId,
                      &opened.ifail);
        return opened;
    }
    // Unlike for a write, callers give the full file name with its ending; only a schema is named
    // by its key. A skipHeader of 1 asks for the header to be passed over, 0 delivers it as data.
    static Opened OpenRead(int guise, int format, const std::string& name, int skipHeader) {
        Opened opened;
        const int length = static_cast<int>(name.size());
        FileOpenRead(&guise, &format, name.data(), &length, &skipHeader, &opened.streamId,
                     &opened.ifail);
        return opened;
    }
    static int Write(int guise, int streamId, const std::string& text) {
        int ifail = -7;
        const int count = static_cast<int>(text.size());
        FileWrite(&guise, &streamId, &count, text.data(), &ifail);
        return ifail;
    }
    // Returns the code and leaves in text just the bytes counted by the callback. With a count of
    // 0 or one still at -1, text becomes empty, so nothing from an earlier read survives in it.
    static int Read(int guise, int streamId, int maximum, std::string& text) {
        // The filler and the 8 spare bytes make a slightly excessive count visible: it would bring
        // '#' characters into text rather than read past the buffer.
        std::vector<char> buffer(static_cast<std::size_t>(maximum) + 8, '#');
        int count = -1, ifail = -7;
        FileRead(&guise, &streamId, &maximum, buffer.data(), &count, &ifail);
        text.assign(buffer.data(), static_cast<std::size_t>(count > 0 ? count : 0));
        return ifail;
    }
    // Keeping is the default action, so tests name an action only where deleting or another value
    // matters.
    static int Close(int guise, int streamId, int action = PK_close_keep) {
        int ifail = -7;
        FileClose(&guise, &streamId, &action, &ifail);
        return ifail;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    vt::TempDirectory dir_;
};

TEST_F(FileCallbacksTest, WrittenPartGetsItsEndingAndHeaderAndReadsBackAfterTheHeader) {
    // The name has no ending; the open adds ".x_t" for a part in text format, as the file read
    // below shows.
    const Opened written = OpenWrite(PK_guise_part, PK_format_text, Path("part"));
    ASSERT_EQ(written.ifail, 0);
    EXPECT_EQ(written.streamId, 1);
    EXPECT_EQ(Write(PK_guise_part, written.streamId, "first line\nsecond"), 0);
    ASSERT_EQ(Close(PK_guise_part, written.streamId), 0);
    // The file can be compared only after the close, since the target is not made before that.
    EXPECT_EQ(vt::TempDirectory::readFile(Path("part.x_t")), kHeader + "first line\nsecond");

    const Opened read = OpenRead(PK_guise_part, PK_format_text, Path("part.x_t"), 1);
    ASSERT_EQ(read.ifail, 0);
    std::string line;
    // A text stream delivers one line for each read, newline included: 11 bytes here although 100
    // are allowed.
    EXPECT_EQ(Read(PK_guise_part, read.streamId, 100, line), 0);
    EXPECT_EQ(line, "first line\n");
    EXPECT_EQ(Read(PK_guise_part, read.streamId, 3, line), 0);  // a line cut at the maximum
    EXPECT_EQ(line, "sec");
    // Continues where the cut line stopped: "second" minus the 3 bytes already delivered leaves
    // "ond". The last line has no newline and still counts as a good read; only the read after it
    // reports the end.
    EXPECT_EQ(Read(PK_guise_part, read.streamId, 100, line), 0);
    EXPECT_EQ(line, "ond");
    EXPECT_EQ(Read(PK_guise_part, read.streamId, 100, line), PK_ifail_end_of_file);
    EXPECT_EQ(Close(PK_guise_part, read.streamId), 0);
}

TEST_F(FileCallbacksTest, ReadingSkipsOnlyARealHeaderAndDropsTheXmtSuffix) {
    // Asking to skip a header must not cost a headerless file its first bytes, so the content read
    // below has to start at byte 0.
    dir_.writeFile("plain.x_b", "no header here");
    const Opened plain = OpenRead(PK_guise_part, PK_format_binary, Path("plain.x_b"), 1);
    ASSERT_EQ(plain.ifail, 0);
    std::string bytes;
    // Binary reads go by count and not by line: of 14 bytes the first read takes 5, the next gets
    // the remaining 9 though it asks for 100.
    EXPECT_EQ(Read(PK_guise_part, plain.streamId, 5, bytes), 0);
    EXPECT_EQ(bytes, "no he");
    EXPECT_EQ(Read(PK_guise_part, plain.streamId, 100, bytes), 0);
    EXPECT_EQ(bytes, "ader here");
    EXPECT_EQ(Read(PK_guise_part, plain.streamId, 100, bytes), PK_ifail_end_of_file);
    Close(PK_guise_part, plain.streamId);

    dir_.writeFile("headed.x_b", kHeader + "body");
    // No file of this longer name exists on disk. The open succeeds only because the suffix is
    // taken off before the lookup.
    const Opened headed =
        OpenRead(PK_guise_part, PK_format_binary, Path("headed.x_b") + ".XMT_BIN", 1);
    ASSERT_EQ(headed.ifail, 0);
    EXPECT_EQ(Read(PK_guise_part, headed.streamId, 100, bytes), 0);
    EXPECT_EQ(bytes, "body");
    Close(PK_guise_part, headed.streamId);

    // Without the skip flag the header is data like the rest.
    const Opened whole = OpenRead(PK_guise_part, PK_format_text, Path("headed.x_b"), 0);
    ASSERT_EQ(whole.ifail, 0);
    // The stream is in text format, so the read ends at the first newline, long before 300 bytes.
    // Four characters are enough to tell the header from "body".
    EXPECT_EQ(Read(PK_guise_part, whole.streamId, 300, bytes), 0);
    EXPECT_EQ(bytes.substr(0, 4), "**AB");
    Close(PK_guise_part, whole.streamId);
}

TEST_F(FileCallbacksTest, OpenFailureCodes) {
    dir_.writeFile("there.x_t", "x");
    // This folder occupies the very name that the last case would write to, once ".xmt" has been
    // added to "folder".
    fs::create_directory(dir_ / "folder.xmt");
    // Each folder name is short enough; the whole path is not.
    const std::string tooLong =
        Path(std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c'));
    // The write flag picks which open is called. The path is handed over as it stands, so read
    // cases spell out the ending and write cases leave it off. The codes separate a file that
    // isn't there (PK_ifail_not_found) from a request that cannot be served (PK_ifail_other). The
    // overlong name lies in folders that do not exist either, yet it must give PK_ifail_other, so
    // its length is judged before the lookup.
    struct Case {
        const char* name;
        bool write;
        int guise, format;
        std::string path;
        int ifail;
    } cases[] = {
        {"missing file", false, PK_guise_part, PK_format_text, Path("absent.x_t"),
         PK_ifail_not_found},
        {"missing folder", false, PK_guise_part, PK_format_text, Path("no/such.x_t"),
         PK_ifail_not_found},
        {"rollback guise", false, PK_guise_rollback, PK_format_binary, Path("there.x_t"),
         PK_ifail_other},
        {"unknown guise", false, 7, PK_format_text, Path("there.x_t"), PK_ifail_other},
        {"xml is write only", false, PK_guise_xml, PK_format_text, Path("there.x_t"),
         PK_ifail_other},
        {"unknown format", false, PK_guise_part, 3, Path("there.x_t"), PK_ifail_other},
        {"name too long to read", false, PK_guise_part, PK_format_text, tooLong, PK_ifail_other},
        {"name too long to write", true, PK_guise_part, PK_format_text, tooLong, PK_ifail_other},
        {"write unknown format", true, PK_guise_journal, 0, Path("j"), PK_ifail_other},
        {"write rollback guise", true, PK_guise_rollback, PK_format_binary, Path("r"),
         PK_ifail_other},
        {"write where a folder is", true, PK_guise_transmit_xmt, PK_format_text, Path("folder"),
         PK_ifail_other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Opened opened =
            c.write ? OpenWrite(c.guise, c.format, c.path) : OpenRead(c.guise, c.format, c.path, 0);
        EXPECT_EQ(opened.ifail, c.ifail);
        // A refused open overwrites the id whichever of the two opens was called, so a caller
        // cannot go on with an old one.
        EXPECT_EQ(opened.streamId, -32764);
    }
    EXPECT_FALSE(fs::exists(tooLong + ".x_t"));
}

TEST_F(FileCallbacksTest, ReadAndWriteFailures) {
    fs::create_directory(dir_ / "folder");
    // Only regular files are read: a folder, a device or a FIFO would fail or never end.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // These paths exist, so the code is PK_ifail_open and not PK_ifail_not_found. The FIFO has no
    // writer, and a plain blocking open of it would hang the test.
    for (const std::string& path : {Path("folder"), Path("fifo"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const Opened refused = OpenRead(PK_guise_part, PK_format_binary, path, 0);
        EXPECT_EQ(refused.ifail, PK_ifail_open);
        EXPECT_EQ(refused.streamId, -32764);
    }
    dir_.writeFile("file", "x");
    const Opened file = OpenRead(PK_guise_part, PK_format_binary, Path("file"), 0);
    ASSERT_EQ(file.ifail, 0);
    std::string bytes;
    // A stream answers only to the guise it was opened with; id and guise must match on each call.
    EXPECT_EQ(Read(PK_guise_journal, file.streamId, 10, bytes), PK_ifail_other);  // another guise
    EXPECT_EQ(Read(PK_guise_part, 31, 10, bytes), PK_ifail_other);                // no such stream
    EXPECT_EQ(Write(PK_guise_part, 31, "x"), PK_ifail_other);
    // The refused close must leave the stream open, which the successful close on the next line
    // confirms.
    EXPECT_EQ(Close(PK_guise_journal, file.streamId), PK_ifail_other);
    EXPECT_EQ(Close(PK_guise_part, file.streamId), 0);
    EXPECT_EQ(Close(PK_guise_part, file.streamId), PK_ifail_other);  // closed already
}

// Fills the whole table with reads of one file, which also shows that the same file can be open
// more than once.
TEST_F(FileCallbacksTest, ThirtyThirdOpenIsRefusedAndAFreedIdIsReusedFirst) {
    dir_.writeFile("f", "x");
    std::vector<int> ids;
    for (int i = 0; i < 32; ++i) {
        const Opened opened = OpenRead(PK_guise_part, PK_format_text, Path("f"), 0);
        ASSERT_EQ(opened.ifail, 0);
        ids.push_back(opened.streamId);
    }
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(ids[static_cast<std::size_t>(i)], i + 1);

    // With the table full, a read and a rollback open report PK_ifail_open, while a write reports
    // PK_ifail_other.
    EXPECT_EQ(OpenRead(PK_guise_part, PK_format_text, Path("f"), 0).ifail, PK_ifail_open);
    EXPECT_EQ(OpenWrite(PK_guise_part, PK_format_text, Path("g")).ifail, PK_ifail_other);
    EXPECT_FALSE(fs::exists(Path("g.x_t")));
    int guise = PK_guise_rollback, size = 100, actual = 0, stream = 0, ifail = 0;
    // One variable serves as both minimum and maximum size; the call has to fail for want of a
    // free id, not because of the sizes.
    FileOpenRollback(&guise, &size, &size, &actual, &stream, &ifail);
    EXPECT_EQ(ifail, PK_ifail_open);

    // Frees an id in the middle of the table. The next open must take 7, so ids come from free
    // slots and not from a running counter.
    ASSERT_EQ(Close(PK_guise_part, 7), 0);
    EXPECT_EQ(OpenRead(PK_guise_part, PK_format_text, Path("f"), 0).streamId, 7);
}

TEST_F(FileCallbacksTest, AWrittenFileReplacesItsTargetOnlyWhenKept) {
    dir_.writeFile("kept.x_b", "old part");
    std::string held = "old part";
    // The order matters: deleting comes first, while the target still holds "old part", so an
    // unwanted replacement would show. The action 0 is expected to end with the file kept.
    for (int action : {int(PK_close_delete), int(PK_close_keep), 0}) {
        SCOPED_TRACE(action);
        const Opened opened = OpenWrite(PK_guise_part, PK_format_binary, Path("kept"));
        ASSERT_EQ(opened.ifail, 0);
        EXPECT_EQ(Write(PK_guise_part, opened.streamId, "new part"), 0);
        // Until the close the bytes go to a temporary; the target holds what it held.
        EXPECT_EQ(vt::TempDirectory::readFile(Path("kept.x_b")), held);
        EXPECT_EQ(Close(PK_guise_part, opened.streamId, action), 0);
        // Tracks the expected content from round to round: it stays "old part" after the first
        // close and becomes the header plus "new part" after the second.
        if (action != PK_close_delete)
            held = kHeader + "new part";
        EXPECT_EQ(vt::TempDirectory::readFile(Path("kept.x_b")), held);
        // Counts the folder's entries. One means that only kept.x_b is there, whether the
        // temporary was thrown away or took the target's place.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1)
            << "no temporary is left behind";
    }
    // Files opened for reading are never removed.
    const Opened read = OpenRead(PK_guise_part, PK_format_binary, Path("kept.x_b"), 0);
    EXPECT_EQ(Close(PK_guise_part, read.streamId, PK_close_delete), 0);
    EXPECT_TRUE(fs::exists(Path("kept.x_b")));
}

TEST_F(FileCallbacksTest, EndingsOfEveryWritableGuise) {
    // The guise picks the letter and the format picks _t or _b. The .xmt and .xml endings do not
    // depend on the format, so the values 0 and 9 pass there, although a journal with format 0 is
    // refused. Each file is closed without a write and must still appear.
    struct Case {
        int guise, format;
        const char* file;
    } cases[] = {
        {PK_guise_snapshot, PK_format_binary, "k.n_b"},
        {PK_guise_journal, PK_format_text, "k.j_t"},
        {PK_guise_part, PK_format_binary, "k.x_b"},
        {PK_guise_transmit_xmt, 0, "k.xmt"},
        {PK_guise_partition, PK_format_text, "k.p_t"},
        {PK_guise_delta, PK_format_binary, "k.d_b"},
        {PK_guise_xml, 9, "k.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Opened opened = OpenWrite(c.guise, c.format, Path("k"));
        ASSERT_EQ(opened.ifail, 0);
        EXPECT_EQ(Close(c.guise, opened.streamId), 0);
        EXPECT_TRUE(fs::exists(Path(c.file)));
    }
}

TEST_F(FileCallbacksTest, SchemaFilesLiveInTheSchemaFolderUnderLowerCaseNames) {
    // Relies on P_SCHEMA being unset by SetUp; without it the path falls back to a folder named
    // "Schema".
    EXPECT_EQ(fs::path(SchemaFilePath("SCH_1300")).filename(), "sch_1300.sch_txt");
    EXPECT_EQ(fs::path(SchemaFilePath("SCH_1300")).parent_path().filename(), "Schema");

    // The variable is looked up again on each call, so a change takes effect while the frustrum is
    // running.
    setenv("P_SCHEMA", dir_.path().c_str(), 1);
    EXPECT_EQ(SchemaFilePath("SCH_1300"), Path("sch_1300.sch_txt"));
    dir_.writeFile("sch_1300.sch_txt", "schema text\n");
    const Opened found = OpenRead(PK_guise_schema, PK_format_text, "SCH_1300", 0);
    ASSERT_EQ(found.ifail, 0);
    std::string line;
    EXPECT_EQ(Read(PK_guise_schema, found.streamId, 100, line), 0);
    EXPECT_EQ(line, "schema text\n");
    Close(PK_guise_schema, found.streamId);

    // The name as given is the second choice; then the file is not found.
    dir_.writeFile("Other.sch_txt", "second\n");
    // Points the schema folder at an empty one, so the first choice fails and only the name as
    // given can lead to Other.sch_txt.
    setenv("P_SCHEMA", (dir_ / "empty").c_str(), 1);
    fs::create_directory(dir_ / "empty");
    EXPECT_EQ(OpenRead(PK_guise_schema, PK_format_text, Path("Other.sch_txt"), 0).ifail, 0);
    EXPECT_EQ(OpenRead(PK_guise_schema, PK_format_text, Path("Absent"), 0).ifail,
              PK_ifail_not_found);

    // A schema file that cannot be written is skipped without failing the kernel.
    setenv("P_SCHEMA", (dir_ / "no-such-folder").c_str(), 1);
    // The open reports success but hands out -1 in place of an id. Writes and the close must then
    // accept -1 under the schema guise, where an unknown id such as 31 under the part guise is an
    // error.
    const Opened skipped = OpenWrite(PK_guise_schema, PK_format_text, "SCH_9");
    EXPECT_EQ(skipped.ifail, 0);
    EXPECT_EQ(skipped.streamId, -1);
    EXPECT_EQ(Write(PK_guise_schema, -1, "ignored"), 0);
    EXPECT_EQ(Close(PK_guise_schema, -1), 0);
}

TEST_F(FileCallbacksTest, RollbackFileIsPrivateToTheProcessAndRemovedWhenClosed) {
    int guise = PK_guise_rollback, minimum = 10, maximum = 4096, actual = 0, stream = 0, ifail = -7;
    FileOpenRollback(&guise, &minimum, &maximum, &actual, &stream, &ifail);
    ASSERT_EQ(ifail, 0);
    // The callback settles on the maximum offered, 4096, and not on the minimum of 10.
    EXPECT_EQ(actual, 4096);
    const std::string path = RollbackFilePath();
    ASSERT_TRUE(fs::exists(path));
    // The process id in the name keeps two processes from sharing one rollback file.
    EXPECT_NE(fs::path(path).filename().string().find(std::to_string(getpid())), std::string::npos);
    EXPECT_NE(fs::path(path).parent_path(), fs::current_path());
    struct stat folder {};
    ASSERT_EQ(stat(fs::path(path).parent_path().c_str(), &folder), 0);
    // Mode 0700 lets only the owner list or enter the folder.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    EXPECT_EQ(Write(PK_guise_rollback, stream, "0123456789"), 0);
    // Positions count bytes from 0: seeking to 4 in "0123456789" and reading 3 gives "456" and
    // leaves the position at 7, which FileTell must report.
    int position = 4;
    FileSeek(&guise, &stream, &position, &ifail);
    EXPECT_EQ(ifail, 0);
    std::string bytes;
    EXPECT_EQ(Read(PK_guise_rollback, stream, 3, bytes), 0);
    EXPECT_EQ(bytes, "456");
    position = -1;
    FileTell(&guise, &stream, &position, &ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(position, 7);

    int otherGuise = PK_guise_part;
    FileSeek(&otherGuise, &stream, &position, &ifail);
    EXPECT_EQ(ifail, PK_ifail_other);
    FileOpenRollback(&otherGuise, &minimum, &maximum, &actual, &stream, &ifail);
    EXPECT_EQ(ifail, PK_ifail_other);

    // Uses the literal first id, because `stream` was handed to the refused open above and may no
    // longer hold it. The action is the default keep, and the file must go all the same.
    EXPECT_EQ(Close(PK_guise_rollback, 1), 0);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(FileCallbacksTest, StopDropsOpenFilesAndAStartBuildsTheTableAfresh) {
    const Opened first = OpenWrite(PK_guise_part, PK_format_binary, Path("a"));
    const Opened second = OpenWrite(PK_guise_part, PK_format_binary, Path("b"));
    ASSERT_EQ(second.streamId, 2);
    EXPECT_EQ(Write(PK_guise_part, first.streamId, "pending bytes"), 0);
    int ifail = -7;
    // The next open gets 3, which shows that the table with ids 1 and 2 survived the second start.
    FrustrumStart(&ifail);  // nested start: counted, nothing rebuilt
    EXPECT_EQ(OpenWrite(PK_guise_part, PK_format_binary, Path("c")).streamId, 3);

    // A single stop is enough after two starts: open files are dropped and later opens refused.
    FrustrumStop(&ifail);
    EXPECT_EQ(ifail, 0);
    // A write the kernel never closed is not kept: its target is never made.
    EXPECT_FALSE(fs::exists(Path("a.x_b")));
    // The folder must hold neither targets nor temporaries of the three open writes.
    EXPECT_TRUE(fs::is_empty(dir_.path()));
    EXPECT_EQ(OpenWrite(PK_guise_part, PK_format_binary, Path("d")).ifail,
              PK_ifail_other);  // stopped

    // After a new start the ids begin at 1 again, not at 4. TearDown then stops this start.
    FrustrumStart(&ifail);
    const Opened again = OpenWrite(PK_guise_part, PK_format_binary, Path("d"));
    EXPECT_EQ(again.ifail, 0);
    EXPECT_EQ(again.streamId, 1);
}

// The kernel's part files go through these callbacks: the ending and header are added on the
// way out and skipped on the way in, and every stream is closed again.
TEST_F(KernelSessionTest, PartFilesTravelThroughTheFrustrum) {
    vt::TempDirectory dir;
    const cvBody body = vt::MakeBlock(3, 3, 3);
    // Gives the body a mark that must survive the trip through the file, so the received part can
    // be recognised by it.
    ASSERT_TRUE(SetStringAttribute(body, BodyIdAttributeDefinition(), "9"));
    for (int format : {int(PK_transmit_format_text_c), int(PK_transmit_format_binary_c)}) {
        SCOPED_TRACE(format);
        // The transmit gets the bare key and the callback adds the ending; the receive further
        // down gets the full file name.
        const std::string key = (dir.path() / "parts").string();
        const std::string file = key + (format == PK_transmit_format_text_c ? ".x_t" : ".x_b");
        PK_PART_transmit_o_t transmit;
        transmit.transmit_format = format;
        ASSERT_EQ(PK_PART_transmit(1, &body, key.c_str(), &transmit), PK_ERROR_no_errors);
        ASSERT_TRUE(fs::exists(file));
        EXPECT_EQ(vt::TempDirectory::readFile(file).substr(0, kHeader.size()), kHeader);

        PK_PART_receive_o_t receive;
        receive.transmit_format = format;
        cvEntArray<cvBody> parts;
        ASSERT_EQ(PK_PART_receive(file.c_str(), &receive, parts.CountOut(), parts.DataOut()),
                  PK_ERROR_no_errors);
        ASSERT_EQ(parts.Size(), 1);
        // The original is still in the session, so the received part must be a new entity with a
        // tag of its own.
        EXPECT_NE(parts.Tag(0), body);
        EXPECT_EQ(GetBodyIdAttribute(parts.Tag(0)), "9");
    }
    // Both transfers closed their streams: the next open gets the first id again.
    int guise = PK_guise_journal, format = PK_format_text, stream = 0, ifail = 0;
    const std::string journal = (dir.path() / "journal").string();
    const int length = static_cast<int>(journal.size());
    FileOpenWrite(&guise, &format, journal.c_str(), &length, nullptr, nullptr, &stream, &ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(stream, 1);
}

// Uses no fixture, so no start precedes these calls. It also depends on earlier tests having
// stopped the frustrum in their TearDown.
TEST(FileCallbacksStoppedTest, OpensBeforeTheStartAreRefused) {
    int guise = PK_guise_part, format = PK_format_text, length = 1, skip = 0, stream = 0, ifail = 0;
    FileOpenRead(&guise, &format, "x", &length, &skip, &stream, &ifail);
    EXPECT_EQ(ifail, PK_ifail_other);
    FileOpenWrite(&guise, &format, "x", &length, nullptr, nullptr, &stream, &ifail);
    EXPECT_EQ(ifail, PK_ifail_other);
    guise = PK_guise_rollback;
    // The one variable stands in for minimum, maximum and actual size, since the call is refused
    // before they matter.
    FileOpenRollback(&guise, &length, &length, &length, &stream, &ifail);
    EXPECT_EQ(ifail, PK_ifail_other);
    EXPECT_EQ(stream, -32764);
}

}  // namespace
