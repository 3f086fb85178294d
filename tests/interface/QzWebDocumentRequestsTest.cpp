// The exported document requests: an open that finds the document again (by identifier or by
// file name) without reading the file, the view files of an open, the cooperating channel, a
// part saved and opened in a fresh engine, refusals that make, write and switch nothing, new
// documents and their name buffer, the length unit, the unframed test functions and a restart.
#include <Varnholt/QzWeb.h>

#include "interface/FrameTestSupport.h"
#include "interface/QzInterfaceFrame.h"
#include "support/CompoundFile.h"
#include "support/DocumentImage.h"
#include "support/FileSizeLimit.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"
#include "support/TempDirectory.h"

#include "assembly/QzMateEntity.h"
#include "document/QzPart.h"
#include "document/QzRefGeometry.h"

#include "QzModel/PK_session.h"

#include "zRCommonBase/zRStringConverter.h"
#include "zRCommonBase/zRcbPlane.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// What a body brings back from a file: validity, volume and counts.
struct BodyFacts {
    double volume = 0;
    vt::TopologyCounts counts;
};

// The facts keep the order in which the document lists its bodies, so two results can be compared
// index by index. An invalid body fails the test but is still recorded, which keeps the counts
// comparable.
std::vector<BodyFacts> FactsOf(const QzModelDoc& document) {
    std::vector<BodyFacts> facts;
    for (cvBody body : document.AliveBodies()) {
        EXPECT_TRUE(vt::IsValidBody(body));
        facts.push_back({vt::ShapeVolume(vt::ShapeOfBody(body)), vt::BodyTopology(body)});
    }
    return facts;
}

// Comparing two of these lists checks the order of the planes as well as their names.
std::vector<std::string> PlaneNamesOf(const QzModelDoc& document) {
    std::vector<std::string> names;
    for (const QzRefPlane* plane : document.getBaseRefPlanes())
        names.push_back(plane->Name());
    return names;
}

// The answer comes from the kernel session and not from a document, so it shows what a request
// really left current. If the call fails, the test fails and the result stays 0.
cvPartition CurrentPartition() {
    PK_PARTITION_t partition = 0;
    EXPECT_EQ(PK_SESSION_ask_curr_partition(&partition), 0);
    return partition;
}

class DocumentRequestsTest : public vt::StartedEngineTest {
protected:
    // The active document is looked up afresh on each call. A pointer kept from before a restart
    // or a switch does not follow along.
    static QzModelDoc* Active(int user = 1) { return QzModeler::ActiveModelDoc(user); }

    // User 1's part gets a block minus a cylinder, a block and an offset reference plane.
    static QzModelDoc* FillActivePart() {
        // The checks in this helper are EXPECTs because it returns a value, and GoogleTest's
        // ASSERT macros work only in functions returning void.
        QzModelDoc* part = Active();
        EXPECT_TRUE(part->AddBody(vt::MakeBlockMinusCylinder()));
        EXPECT_TRUE(part->AddBody(vt::MakeBlock(10, 20, 30)));
        auto* plane =
            new QzRefPlane(zRcbPlane(zRPoint3<double>(0, 0, 7.5), zRVector3<double>(1, 0, 0),
                                     zRVector3<double>(0, 1, 0)),
                           "Offset", false);
        EXPECT_TRUE(part->AddRefPlane(plane));
        return part;
    }

    // A fresh engine: every document of the old one is gone; user 1 has a new empty part.
    static void RestartEngine() {
        QzModeler::StopEngine(0);
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes
        // on to its next line.
        ASSERT_TRUE(vt::StartEngineAndSettle(1));
    }

    // A saved sample part at path, in an engine restarted afterwards.
    void SaveSamplePart(const std::string& path) {
        // The restart comes last on purpose: while the saved part is still open, a later open of
        // the same path would find that document and never read the file.
        FillActivePart();
        ASSERT_TRUE(QzWeb_SaveFile(1, nullptr, path.c_str()));
        RestartEngine();
    }

    std::string Path(const std::string& name) const { return (folder / name).string(); }

    // Every file below the test's folder and the engine's home.
    std::vector<std::string> Files() const {
        // Only paths are collected, so this list shows files that appear or vanish but not changed
        // contents. It is sorted because directory iteration has no fixed order, and callers
        // compare whole lists.
        std::vector<std::string> files;
        for (const auto* root : {&folder, &home_.folder()})
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root->path()))
                if (entry.is_regular_file() && entry.path().filename() != "engine.log")
                    files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        return files;
    }

    // GoogleTest builds a new fixture for each test, so the files of one test are not seen by the
    // next.
    vt::TempDirectory folder;
};

TEST_F(DocumentRequestsTest, ASecondOpenFindsTheDocumentWithoutReadingTheFile) {
    const std::string path = Path("bracket.qzdoc");
    SaveSamplePart(path);
    struct Case {
        const char* name;
        const char* identifier;        // of the first open
        std::string secondPath;        // a file that is not there: the second open reads nothing
        const char* secondIdentifier;  // of the second open
    };
    // The first two rows give no usable identifier, so the match must come from the path. The last
    // two pass a path that does not exist, so only the identifier can match: " Bracket-8\t" trims
    // to "Bracket-8", which equals "bracket-8" once case is ignored.
    const Case cases[] = {
        {"by the file name", nullptr, path, nullptr},
        {"by the file name, empty identifiers", "", path, " "},
        {"by the identifier, ignoring case", "Bracket-7", Path("absent.qzdoc"), "bRACKET-7"},
        {"by the trimmed identifier", " Bracket-8\t", Path("absent.qzdoc"), "bracket-8"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Without this restart the document from the previous row would still be open under the
        // same path, and the first open would find it instead of reading the file.
        RestartEngine();
        vt::LogCursor first;
        ASSERT_EQ(QzWeb_OpenFile(1, nullptr, path.c_str(), test.identifier, nullptr), 1);
        QzModelDoc* opened = Active();
        EXPECT_EQ(opened->AliveBodies().size(), 2u);
        EXPECT_TRUE(vt::InOrder(first.NewLines(),
                                {"QzWeb_OpenFile: Start ...", "\tfn = " + path,
                                 std::string("\tidentifier = ") + InputText(test.identifier),
                                 "\tSucceed to open file.", "QzWeb_OpenFile: End."}));

        // Another part is made active first. Otherwise the check that the opened document is
        // active would pass even if the second open did nothing.
        ASSERT_TRUE(QzModeler::SwitchActiveModelDoc(1, new QzPart()));
        // With the file moved away, an open that tried to read it would fail, so an answer of 1
        // shows that the document was found in memory.
        std::filesystem::rename(path, path + ".away");
        vt::LogCursor second;
        EXPECT_EQ(
            QzWeb_OpenFile(1, nullptr, test.secondPath.c_str(), test.secondIdentifier, nullptr), 1);
        EXPECT_EQ(Active(), opened);
        EXPECT_TRUE(second.Saw("\tFile has been opened before."));
        EXPECT_FALSE(second.Saw("\tSucceed to open file."));
        // The file goes back to its place because the next row's first open has to read it.
        std::filesystem::rename(path + ".away", path);
    }
}

TEST_F(DocumentRequestsTest, AnOpenWritesViewFilesOnlyIntoAGivenDirectory) {
    const std::string path = Path("bracket.qzdoc");
    SaveSamplePart(path);
    // The list is taken after the sample is saved, so what an open without a view directory adds
    // or removes shows up as a difference.
    const std::vector<std::string> before = Files();
    QzModelDoc* empty = Active();
    EXPECT_EQ(QzWeb_OpenFile(1, nullptr, path.c_str(), "first", nullptr), 1);
    EXPECT_NE(Active(), empty);
    EXPECT_EQ(Files(), before);

    const std::string view = Path("view");
    // The same path comes with a new identifier here. The test does not settle whether the
    // document is found or read again; it asks only for the answer and the view files.
    EXPECT_EQ(QzWeb_OpenFile(1, nullptr, path.c_str(), "second", view.c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "view" / "0" / "model.js"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "view" / "Configurations.json"));
}

TEST_F(DocumentRequestsTest, TheCooperatingChannelGetsTheOpenedAndTheNewDocument) {
    const std::string path = Path("bracket.qzdoc");
    SaveSamplePart(path);
    // User 3 becomes the cooperating channel. Users 3 and 5 then each get their engine started, so
    // that both have an active document to compare.
    KernelClientChannel.store(3);
    ASSERT_TRUE(QzModeler::StartEngine(3, true));
    ASSERT_TRUE(QzModeler::StartEngine(5, true));
    const std::string also = "\tAlso switch the active doc of the collaborating channel.";
    struct Case {
        const char* name;
        int user;
        std::function<bool()> request;
        // True where the request of another user must also switch the active document of user 3.
        bool channelFollows;
    };
    // The rows share one engine and run in order, so each starts from the documents the previous
    // row left active. The expected results compare states before and after a row and do not
    // depend on a fresh start.
    const Case cases[] = {
        {"open by another user", 5,
         [&] { return QzWeb_OpenFile(5, nullptr, path.c_str(), nullptr, nullptr) == 1; }, true},
        {"new document by another user", 5,
         [] { return QzWeb_MakeNewDocument(5, nullptr, 1, nullptr, nullptr) != 0; }, true},
        {"new document by the channel's user", 3,
         [] { return QzWeb_MakeNewDocument(3, nullptr, 1, nullptr, nullptr) != 0; }, false},
        {"new document by user 0", 0,
         [] { return QzWeb_MakeNewDocument(0, nullptr, 1, nullptr, nullptr) != 0; }, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QzModelDoc* channelBefore = Active(3);
        vt::LogCursor log;
        ASSERT_TRUE(test.request());
        // For user 5 the two documents must be the same after the request. For user 0 they must
        // differ. For user 3 both sides ask for the same user's document, so equality is expected
        // although nothing was passed on.
        EXPECT_EQ(Active(3) == Active(test.user), test.channelFollows || test.user == 3);
        if (!test.channelFollows && test.user != 3) {
            EXPECT_EQ(Active(3), channelBefore);
        }
        // The line must be missing for user 3 too: a request by the channel's own user is not an
        // additional switch.
        EXPECT_EQ(log.Saw(also), test.channelFollows);
    }
}

TEST_F(DocumentRequestsTest, BothSavesWriteAPartThatOpensInAFreshEngine) {
    struct Case {
        const char* name;
        std::function<bool(const char*)> save;
    };
    const Case cases[] = {
        {"QzWeb_SaveFile",
         [](const char* path) {
             return QzWeb_SaveFile(1, nullptr, path);
         }},
        {"QzWeb_SaveFileWithModel",
         [](const char* path) {
             return QzWeb_SaveFileWithModel(1, nullptr, path, 1);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RestartEngine();
        // Each row writes a file named after its function, so the second row cannot pass by
        // reading what the first one wrote.
        const std::string path = Path(std::string(test.name) + ".qzdoc");
        QzModelDoc* part = FillActivePart();
        // Facts and names are copied out now because the restart below deletes the part, after
        // which its pointer must not be used.
        const std::vector<BodyFacts> bodies = FactsOf(*part);
        const std::vector<std::string> planes = PlaneNamesOf(*part);
        // Another document's partition is current: the save still reads the active part's.
        // The engine deletes every document when it stops.
        auto* other = new QzPart();
        const cvPartition otherPartition = other->Partition().Tag();
        {
            // The switch lives only inside this block, so it is destroyed before the engine is
            // restarted and the partitions go away.
            PartitionSwitch elsewhere = other->Partition().MakeCurrent();
            vt::LogCursor log;
            ASSERT_TRUE(test.save(path.c_str()));
            EXPECT_TRUE(vt::InOrder(log.NewLines(), {"\tfn = " + path, "\tSucceed to save file."}));
            // Whatever the save switches to while it reads the active part, it has to put the
            // caller's partition back.
            EXPECT_EQ(CurrentPartition(), otherPartition);
        }

        RestartEngine();
        ASSERT_EQ(QzWeb_OpenFile(1, nullptr, path.c_str(), nullptr, nullptr), 1);
        const std::vector<BodyFacts> back = FactsOf(*Active());
        // This has to be an ASSERT: the loop below uses the same index for both lists and would
        // run past the end of the shorter one.
        ASSERT_EQ(back.size(), bodies.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            // The tolerance is relative: a volume of 6000 may be off by 6e-6. The topology counts
            // must match exactly.
            EXPECT_NEAR(back[i].volume, bodies[i].volume, 1e-9 * bodies[i].volume);
            EXPECT_EQ(back[i].counts, bodies[i].counts);
        }
        EXPECT_EQ(PlaneNamesOf(*Active()), planes);
    }
}

TEST_F(DocumentRequestsTest, AFailedSaveLeavesTheFileAndTheDocumentAsTheyWere) {
    // The test does not make the "locked" folder itself; the first save has to create it along
    // with the file.
    const std::string kept = Path("locked/kept.qzdoc");
    QzModelDoc* part = FillActivePart();
    ASSERT_TRUE(QzWeb_SaveFile(1, nullptr, kept.c_str()));
    const std::string keptBytes = vt::TempDirectory::readFile(kept);
    const std::string connected = Path("connected.qzdoc");
    auto* connector = new QzMateEntity(nullptr, QzEntityRef_cvFace, 42);
    auto save = [](const std::string& path) {
        return QzWeb_SaveFile(1, nullptr, path.c_str());
    };

    struct Case {
        const char* name;
        std::function<bool()> request;
        // The lines after the file name's; none for a save whose log cannot grow either.
        std::vector<std::string> lines;
    };
    std::vector<Case> cases = {
        {"a part holding a mate connector",
         [&] {
             // The connector is in the part only while this save runs. Taking it out again before
             // returning is what lets the surrounding check find the document unchanged.
             EXPECT_TRUE(part->addMateConnector(connector, true));
             const bool saved = save(connected);
             EXPECT_TRUE(part->removeMateConnector(connector, true));
             return saved;
         },
         {"XML error. The part's mate connectors cannot be written yet.",
          "\tFailed to save file."}},
        // The disk fills up half-way through the new file.
        {"a full disk",
         [&] {
             // Starting from true means that the test fails if the save never runs under the
             // limit.
             bool saved = true;
             // The same part was saved in full a moment ago, so half that size cannot hold it: if
             // the kept file has 10,000 bytes, writing stops at 5,000.
             vt::WithFileSizeLimit(keptBytes.size() / 2, [&] { saved = save(kept); });
             return saved;
         },
         {}},
    };
    // Permissions do not hold the superuser back.
    if (::geteuid() != 0)
        cases.push_back({"a folder that cannot be written",
                         [&] {
                             // Mode 0500 still allows listing and reading but no creating,
                             // renaming or deleting in the folder. The mode is set back before the
                             // lambda returns, so that the folder's contents can be removed later.
                             EXPECT_EQ(::chmod((folder / "locked").c_str(), 0500), 0);
                             const bool saved = save(kept);
                             ::chmod((folder / "locked").c_str(), 0700);
                             return saved;
                         },
                         {"\tFailed to save file."}});
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        vt::LogCursor log;
        EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_FALSE(test.request()));
        EXPECT_TRUE(vt::InOrder(log.NewLines(), test.lines));
        // Equal bytes show that a save which fails part-way has not truncated or overwritten the
        // earlier file.
        EXPECT_EQ(vt::TempDirectory::readFile(kept), keptBytes);
        EXPECT_FALSE(std::filesystem::exists(connected));
        // Counting the entries of the folder catches a partly written temporary file left beside
        // the kept one.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "locked"),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST_F(DocumentRequestsTest, RefusedRequestsMakeWriteAndSwitchNothing) {
    const std::string part = Path("part.qzdoc");
    SaveSamplePart(part);
    // A file holding an assembly, and kernel part files.
    std::string text = vt::CompoundStreamBytes(part, u"", u"XML").substr(5);
    // The 11 characters replaced are exactly type="part" with its quotes. If the text were not
    // found, replace would throw std::out_of_range and the test would fail instead of going on
    // with a part file.
    text.replace(text.find("type=\"part\""), 11, "type=\"assembly\"");
    const std::string assembly = Path("assembly.qzdoc");
    // The new type is four characters longer than the old one, so the stream header is built again
    // from the changed text's size.
    vt::WriteCompoundFile(assembly, vt::XmlStreamHeader(text.size()) + text, {});
    // These files exist so that the opens below are refused for their kind and not because the
    // file is missing.
    folder.writeFile("b.x_t", "**PART1;");
    folder.writeFile("b.x_b", "PS");
    // The byte 0xff never occurs in UTF-8. The file is a copy of a good part, so only its name can
    // be the reason for the refusal.
    const std::string notUtf8 = Path("bad\xff.qzdoc");
    std::filesystem::copy_file(part, notUtf8);
    QzModelDoc* active = FillActivePart();

    const std::string openFailed = "\tFailed to open file.";
    const std::string saveFailed = "\tFailed to save file.";
    const std::string makeFailed = "\tFailed to make new document.";
    char16_t buffer[128];
    // A known filling makes any write to the buffer visible after the refused requests for a new
    // document.
    std::fill(std::begin(buffer), std::end(buffer), u'x');
    // The returned function keeps its own copy of the path, since the string passed in is gone by
    // the time the request runs. The identifier is kept as a bare pointer, so callers must pass
    // literals.
    auto open = [](const std::string& path, const char* identifier = nullptr) {
        return [path, identifier] {
            return std::int64_t{QzWeb_OpenFile(1, nullptr, path.c_str(), identifier, "view")};
        };
    };
    auto save = [](const std::string& path) {
        return [path] {
            // The save's answer is widened to the 64-bit type that new documents return, so one
            // table and one comparison with 0 serve all requests.
            return std::int64_t{QzWeb_SaveFile(1, nullptr, path.c_str())};
        };
    };
    auto saveWithModel = [](const std::string& path) {
        return [path] {
            return std::int64_t{QzWeb_SaveFileWithModel(1, nullptr, path.c_str(), 2)};
        };
    };
    // The buffer is captured by reference at both levels, so every request made here writes to the
    // one array checked at the end.
    auto make = [&buffer](int type) {
        return [type, &buffer] {
            return QzWeb_MakeNewDocument(1, nullptr, type, buffer, "view");
        };
    };
    struct Case {
        const char* name;
        std::function<std::int64_t()> request;
        std::vector<std::string> lines;
    };
    // Each row has one cause of failure. For example, "id\xc3" ends in the first byte of a
    // two-byte sequence and is not UTF-8, while the path beside it is that of a good part.
    const Case cases[] = {
        {"open a text part file",
         open(Path("b.x_t")),
         {"Kernel part files cannot be opened yet.", openFailed}},
        {"open a binary part file",
         open(Path("b.x_b")),
         {"Kernel part files cannot be opened yet.", openFailed}},
        {"open an assembly file",
         open(assembly),
         {"Assembly documents cannot be opened yet.", openFailed}},
        {"save a text part file",
         save(Path("a.x_t")),
         {"Kernel part files cannot be saved yet.", saveFailed}},
        {"save a binary part file with a model",
         saveWithModel(Path("a.x_b")),
         {"Kernel part files cannot be saved yet.", saveFailed}},
        {"new assembly",
         make(2),
         {"\tdoc type = 2", "\tAssembly documents are not available yet.", makeFailed}},
        {"new document of an unknown type", make(3), {"\tdoc type = 3", makeFailed}},
        {"open a missing file", open(Path("absent.qzdoc")), {"File is not exist.", openFailed}},
        {"open a null file name",
         [] { return std::int64_t{QzWeb_OpenFile(1, nullptr, nullptr, nullptr, nullptr)}; },
         {"\tfn = ", openFailed}},
        {"open a file name that is not UTF-8", open(notUtf8), {openFailed}},
        {"open with an identifier that is not UTF-8", open(part, "id\xc3"), {openFailed}},
        {"save to a null file name",
         [] { return std::int64_t{QzWeb_SaveFile(1, nullptr, nullptr)}; },
         {"\tfn = ", saveFailed}},
        {"save to a file name that is not UTF-8", save(Path("new\xfe.qzdoc")), {saveFailed}},
    };
    // This is listed after all preparation, so the files made above count as already there.
    const std::vector<std::string> files = Files();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The count is taken anew for each row; a document built and then abandoned by a refused
        // request would leave it higher.
        const std::size_t liveBefore = QzModeler::NumberOfLiveEntities();
        vt::LogCursor log;
        EXPECT_DOCUMENT_UNCHANGED(*active, EXPECT_EQ(test.request(), 0));
        EXPECT_TRUE(vt::InOrder(log.NewLines(), test.lines));
        EXPECT_EQ(QzModeler::NumberOfLiveEntities(), liveBefore);
        EXPECT_EQ(Active(), active);
        EXPECT_EQ(Files(), files);
    }
    EXPECT_TRUE(
        std::all_of(std::begin(buffer), std::end(buffer), [](char16_t c) { return c == u'x'; }));
}

TEST_F(DocumentRequestsTest, ANewPartIsActiveAndItsNameFillsTheBuffer) {
    char16_t buffer[128];
    // The array is filled with something other than zero, so zeros found behind the name must have
    // been written by the request.
    std::fill(std::begin(buffer), std::end(buffer), u'x');
    vt::LogCursor log;
    const std::int64_t id = QzWeb_MakeNewDocument(1, nullptr, 1, buffer, Path("view").c_str());
    ASSERT_NE(id, 0);
    QzModelDoc* made = Active();
    EXPECT_EQ(made->UUID(), id);
    EXPECT_EQ(made->DocType(), QzModelDocType_Part);
    const std::u16string name = zRStringConverter::toWstring(made->Name());
    // With an empty name the comparison below would hold for any buffer, so the test stops here.
    ASSERT_FALSE(name.empty());
    // Together the two checks cover the whole array: with a name of five characters, elements 0 to
    // 4 hold it and elements 5 to 127 must be zero.
    EXPECT_EQ(std::u16string(buffer, name.size()), name);
    EXPECT_TRUE(
        std::all_of(buffer + name.size(), std::end(buffer), [](char16_t c) { return c == 0; }));
    EXPECT_TRUE(vt::InOrder(log.NewLines(),
                            {"QzWeb_MakeNewDocument: Start ...", "\tdoc type = 1",
                             "\tSucceed to make new document.", "QzWeb_MakeNewDocument: End."}));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "view" / "0" / "model.js"));

    // Without a buffer the document is made all the same.
    const std::int64_t second = QzWeb_MakeNewDocument(1, nullptr, 1, nullptr, nullptr);
    ASSERT_NE(second, 0);
    EXPECT_NE(second, id);
    EXPECT_EQ(Active()->UUID(), second);
}

TEST_F(DocumentRequestsTest, TheLengthUnitReadsLaterLengthsAndLeavesTheUndoListAlone) {
    QzModelDoc* part = FillActivePart();
    // The list is taken after the part is filled, so it already holds whatever filling added, and
    // a change of unit must leave it exactly the same.
    const std::vector<std::string> undo = part->UndoTransNames();
    const std::vector<BodyFacts> bodies = FactsOf(*part);
    struct Case {
        const char* name;
        bool answer;
        const char* line;
        double scale;  // of the unit afterwards
    };
    // The order of the rows matters, because a refused unit must leave the last accepted one in
    // place: "parsec" still finds 0.001 from "MM", and the null and empty names still find 0.3048
    // from "Ft". The scale is metres per unit.
    const Case cases[] = {
        {"MM", true, "\tSucceed to set length unit.", 0.001},
        {"parsec", false, "\tFailed to set lenght unit.", 0.001},
        {"Ft", true, "\tSucceed to set length unit.", 0.3048},
        {nullptr, false, "\tFailed to set lenght unit.", 0.3048},
        {"", false, "\tFailed to set lenght unit.", 0.3048},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(InputText(test.name));
        vt::LogCursor log;
        EXPECT_EQ(QzWeb_SetDocumentLengthUnit(1, nullptr, test.name), test.answer);
        EXPECT_TRUE(vt::InOrder(
            log.NewLines(),
            {std::string("\tLength unit postfix = ") + InputText(test.name), test.line}));
        EXPECT_DOUBLE_EQ(part->LengthUnit().ScaleToSys(), test.scale);
        EXPECT_EQ(part->UndoTransNames(), undo);
    }
    // The table ends with feet in force, so millimetres are set again before a length is
    // converted. The unit reports its own spelling, "mm", and not the "MM" that was passed in.
    ASSERT_TRUE(QzWeb_SetDocumentLengthUnit(1, nullptr, "MM"));
    EXPECT_STREQ(part->LengthUnit().PostFix(), "mm");
    double length = 2.5;
    EXPECT_TRUE(ConvertInputLength(part, false, true, &length));
    // 2.5 mm times 0.001 gives 0.0025 m. In feet the result would have been 0.762.
    EXPECT_DOUBLE_EQ(length, 0.0025);
    // Existing geometry keeps its size.
    const std::vector<BodyFacts> after = FactsOf(*part);
    ASSERT_EQ(after.size(), bodies.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_DOUBLE_EQ(after[i].volume, bodies[i].volume);
}

TEST_F(DocumentRequestsTest, RequestsWithoutAnActiveDocumentAnswerFalse) {
    vt::LogCursor log;
    EXPECT_FALSE(QzWeb_SaveFile(9, nullptr, Path("x.qzdoc").c_str()));
    EXPECT_FALSE(QzWeb_SaveFileWithModel(9, nullptr, Path("x.qzdoc").c_str(), 2));
    EXPECT_FALSE(QzWeb_SetDocumentLengthUnit(9, nullptr, "mm"));
    // No engine was started for user 9 here, and each of the three requests must log the reason
    // once.
    EXPECT_EQ(log.Count("\tNo active document is found."), 3);
    EXPECT_FALSE(std::filesystem::exists(folder / "x.qzdoc"));
}

// Without a started engine there is no user to take a document: nothing is opened or made.
TEST(DocumentRequestsWithoutTheEngine, OpenAndNewDocumentAnswer0) {
    vt::EngineHome home;
    // The rest means something only without an engine, so a modeler left running by an earlier
    // test ends this one at once.
    ASSERT_EQ(QzModeler::DefaultModeler(), nullptr);
    const std::size_t liveBefore = QzModeler::NumberOfLiveEntities();
    // Only the first element is set to x and the others are zero, so the check below looks at the
    // first element alone.
    char16_t buffer[128] = {u'x'};
    vt::LogCursor log;
    EXPECT_EQ(QzWeb_OpenFile(1, nullptr, (home.folder() / "a.qzdoc").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(QzWeb_MakeNewDocument(1, nullptr, 1, buffer, nullptr), 0);
    EXPECT_EQ(buffer[0], u'x');
    EXPECT_EQ(QzModeler::NumberOfLiveEntities(), liveBefore);
    EXPECT_TRUE(
        vt::InOrder(log.NewLines(), {"\tFailed to open file.", "\tFailed to make new document."}));
}

TEST(TestFunctions, ValuesAndNumberWithoutTheEngine) {
    // There is one more element than is asked for: the last must keep its -1, which shows that
    // writing stops at the given count.
    double values[4] = {-1, -1, -1, -1};
    EXPECT_TRUE(QzWeb_TestGetDoubleValues(3, values));
    EXPECT_EQ(std::vector<double>(values, values + 4), (std::vector<double>{1.0, 2.0, 3.0, -1}));
    double untouched = -1;
    EXPECT_TRUE(QzWeb_TestGetDoubleValues(0, &untouched));
    // A count of zero or less succeeds without touching the pointer, so null is accepted here. It
    // is refused only when there are values to write.
    EXPECT_TRUE(QzWeb_TestGetDoubleValues(-4, nullptr));
    EXPECT_EQ(untouched, -1);
    EXPECT_FALSE(QzWeb_TestGetDoubleValues(2, nullptr));
    EXPECT_EQ(QzWeb_TestGetDoubleNumber(), 31);
}

TEST_F(DocumentRequestsTest, AStopAndAStartRestartTheEngineWithoutReadingTheConfiguration) {
    // The configuration is emptied while the engine is already running. If the restart read it,
    // the line about taking the default modeler would appear in the log.
    home_.writeIni("");
    vt::LogCursor log;
    ASSERT_TRUE(QzWeb_StopModeler(1, nullptr));
    EXPECT_EQ(QzModeler::DefaultModeler(), nullptr);
    ASSERT_TRUE(QzWeb_StartModeler(1, nullptr));
    EXPECT_NE(QzModeler::DefaultModeler(), nullptr);
    // Starting again has to give user 1 an active document, not just a modeler, and the new
    // document made at the end shows that the restarted engine takes requests.
    EXPECT_NE(Active(), nullptr);
    EXPECT_FALSE(log.Saw(
        "Failed to find Geometry-Modeler from the ini file, 'Parasolid' is taken as default."));
    EXPECT_NE(QzWeb_MakeNewDocument(1, nullptr, 1, nullptr, nullptr), 0);
}

}  // namespace
