// The ".qzdoc" document file: the saved "XML" stream and its golden text, the round trip of
// bodies, planes and unit, a stable text after a second save, refused damaged files that leave
// nothing behind, and the kernel's callbacks as they were after every transfer.
#include "support/CompoundFile.h"
#include "support/DocumentImage.h"
#include "support/Golden.h"
#include "support/NothingChanged.h"
#include "support/KernelSession.h"
#include "support/LogLines.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"
#include "support/TempDirectory.h"

#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "document/QzStreamFrustrum.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include "zRCommonBase/zRcbPlane.h"
#include "win32/StructuredStorage.h"

#include "QzModel/PK_session.h"
#include "QzModel/QzModelLibrary.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Saves sample parts to ".qzdoc" compound files, reads the raw streams back for comparison and
// opens the files again, whole or damaged. The fixture's Save and Open go straight to
// DoSaveDocument and DoOpenDocument; tests judge the result by the returned value, the stream
// bytes and the log lines. The damage tests take the streams of a good file, alter them and write
// them into a new file. The modeller type is a process-wide setting, so tests that switch it put
// the earlier value back before they end.
const vt::GoldenRules kIdRules{{"doc_", "ent_", "uuid=\""}, {}};

// Compares five callbacks one by one; other members of the structure play no part in the result.
bool SameFrustrum(const PK_SESSION_frustrum_t& a, const PK_SESSION_frustrum_t& b) {
    return a.ffoprd == b.ffoprd && a.ffopwr == b.ffopwr && a.ffclos == b.ffclos &&
           a.ffread == b.ffread && a.ffwrit == b.ffwrit;
}

// Brackets each test with a look at the kernel's callbacks: SetUp keeps them in frustrumBefore and
// TearDown compares them with those then registered. A test that saves or opens a file therefore
// checks the callbacks without any code of its own.
class DocumentFileTest : public vt::EngineSessionTest {
protected:
    // The base class goes first, since the callbacks can be asked for only once its session is
    // there.
    void SetUp() override {
        vt::EngineSessionTest::SetUp();
        ASSERT_TRUE(OpenLogger(nullptr));
        PK_SESSION_ask_frustrum(&frustrumBefore);
    }
    // The callbacks are asked for before the base class tears down, so the comparison sees the
    // same session the test worked in.
    void TearDown() override {
        PK_SESSION_frustrum_t now;
        PK_SESSION_ask_frustrum(&now);
        EXPECT_TRUE(SameFrustrum(now, frustrumBefore)) << "a transfer left its callbacks behind";
        vt::EngineSessionTest::TearDown();
    }

    // A part named as its file title, with a block, a block minus a cylinder and a user plane.
    std::unique_ptr<QzPart> SamplePart() {
        // This function returns a value, so its checks are EXPECT and not ASSERT, which would need
        // a void function. A failed step is reported, but the part is still handed back.
        auto part = std::make_unique<QzPart>();
        part->SetName("sample");
        EXPECT_TRUE(part->AddBody(vt::MakeBlock(10, 20, 30)));
        EXPECT_TRUE(part->AddBody(vt::MakeBlockMinusCylinder()));
        // The plane goes to the part as a raw pointer and is not deleted here. It lies level at
        // height 7.5.
        auto* plane =
            new QzRefPlane(zRcbPlane(zRPoint3<double>(0, 0, 7.5), zRVector3<double>(1, 0, 0),
                                     zRVector3<double>(0, 1, 0)),
                           "Offset", false);
        EXPECT_TRUE(part->AddRefPlane(plane));
        return part;
    }

    // Drops the error text; tests that care about the reason read the log instead.
    bool Save(QzModelDoc& document, const std::string& path) {
        QzModelDocSaveOptions options;
        std::string unused;
        return document.DoSaveDocument(path, options, unused);
    }
    // Takes ownership of the raw pointer, so a refused file comes back as an empty unique_ptr and
    // an opened document is deleted with its holder.
    std::unique_ptr<QzModelDoc> Open(const std::string& path) {
        QzModelDocReadOptions options;
        std::string unused;
        return std::unique_ptr<QzModelDoc>(QzModelDoc::DoOpenDocument(path, options, unused));
    }

    PK_SESSION_frustrum_t frustrumBefore;
    vt::TempDirectory folder;
};

// The stream is a five-byte header followed by the text, and the bodies lie in a second stream
// named by the part's id in decimal digits.
TEST_F(DocumentFileTest, SavedXmlStreamHasItsHeaderAndGoldenText) {
    std::unique_ptr<QzPart> part = SamplePart();
    const std::string path = (folder / "sample.qzdoc").string();
    ASSERT_TRUE(Save(*part, path));
    const std::string xml = vt::CompoundStreamBytes(path, u"", u"XML");
    // Guards the arithmetic below: with fewer than five bytes, size() - 5 would wrap round to a
    // huge number and substr(5) would throw.
    ASSERT_GT(xml.size(), 5u);
    // The header holds the length of the text without the header itself, so a stream of 1005 bytes
    // announces 1000.
    EXPECT_EQ(xml.substr(0, 5), vt::XmlStreamHeader(static_cast<std::uint32_t>(xml.size() - 5)));
    // The temporary folder's path differs from run to run, so it joins the rules for this
    // comparison; kIdRules alone covers just the ids.
    vt::ExpectMatchesGolden("document/sample.qzdoc.xml", xml.substr(5),
                            {kIdRules.idPrefixes, {folder.path().string()}});
    // The id consists of ASCII digits, so copying it char by char gives the right UTF-16 name.
    const std::string name = std::to_string(part->UUID());
    EXPECT_FALSE(
        vt::CompoundStreamBytes(path, u"Geometry", std::u16string(name.begin(), name.end()))
            .empty());
    // A successful save records its path as both the saved path and the identifier; the failing
    // saves below check that these stay as they were.
    EXPECT_EQ(part->SavedFilePathName(), path);
    EXPECT_EQ(part->Identifier(), path);
}

TEST_F(DocumentFileTest, OpenGivesTheSameBodiesPlaneUnitAndTitle) {
    std::unique_ptr<QzPart> part = SamplePart();
    // The name differs from the file title on purpose: the opened document must be called
    // "bracket" after the file, not "other name".
    part->SetName("other name");
    const std::string path = (folder / "bracket.qzdoc").string();
    ASSERT_TRUE(Save(*part, path));
    std::unique_ptr<QzModelDoc> back = Open(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name(), "bracket");
    EXPECT_EQ(back->SavedFilePathName(), path);
    EXPECT_STREQ(back->LengthUnit().PostFix(), part->LengthUnit().PostFix());
    // Bodies are paired by index, so the file must keep their order as well as their number; the
    // size check keeps the loop from reading past the end.
    const std::vector<cvBody> original = part->AliveBodies(), bodies = back->AliveBodies();
    ASSERT_EQ(bodies.size(), original.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const double volume = vt::ShapeVolume(vt::ShapeOfBody(original[i]));
        // The tolerance is relative: a volume of 6000 may differ by 0.000006.
        EXPECT_NEAR(vt::ShapeVolume(vt::ShapeOfBody(bodies[i])), volume, 1e-9 * volume);
        EXPECT_EQ(vt::BodyTopology(bodies[i]), vt::BodyTopology(original[i]));
    }
    EXPECT_EQ(back->getBaseRefPlanes().size(), part->getBaseRefPlanes().size());

    // Saving what was read to the same path, reading it and saving it again writes the same text.
    ASSERT_TRUE(Save(*back, path));
    // The baseline is the text saved from the reopened document, not the part's first save,
    // because that part still had its other name.
    const std::string first = vt::CompoundStreamBytes(path, u"", u"XML");
    std::unique_ptr<QzModelDoc> reread = Open(path);
    ASSERT_NE(reread, nullptr);
    ASSERT_TRUE(Save(*reread, path));
    EXPECT_EQ(vt::NormaliseGolden(vt::CompoundStreamBytes(path, u"", u"XML"), kIdRules),
              vt::NormaliseGolden(first, kIdRules));
}

// A part without bodies is a valid document: the save succeeds with a log line, and opening gives
// a document with no bodies, not null.
TEST_F(DocumentFileTest, APartWithoutBodiesHasAnEmptyGeometryStorage) {
    QzPart part;
    const std::string path = (folder / "empty.qzdoc").string();
    vt::LogCursor log;
    ASSERT_TRUE(Save(part, path));
    EXPECT_TRUE(vt::InOrder(log.NewLines(), {"No alive bodies need to be saved."}));
    std::unique_ptr<QzModelDoc> back = Open(path);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->AliveBodies().empty());
}

// DoSaveDocument does not make missing folders; the save fails when the storage is created and
// leaves both path fields alone.
TEST_F(DocumentFileTest, ASaveToAMissingFolderFailsAndKeepsTheSavedPath) {
    std::unique_ptr<QzPart> part = SamplePart();
    // A known earlier value, so that a failed save that overwrote or cleared the path would show.
    part->SetSavedFilePathName("earlier.qzdoc");
    vt::LogCursor log;
    EXPECT_FALSE(Save(*part, (folder / "missing" / "a.qzdoc").string()));
    EXPECT_TRUE(vt::InOrder(log.NewLines(), {"Failed to create storage."}));
    EXPECT_EQ(part->SavedFilePathName(), "earlier.qzdoc");
    EXPECT_TRUE(part->Identifier().empty());
}

// The output of a command run by the shell, with its exit status.
std::string CommandOutput(const std::string& command, int& status) {
    std::string output;
    // The pipe carries standard output alone, so callers add 2>&1 to get error messages too.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    char chunk[512];
    std::size_t read = 0;
    // Reading goes on until fread gives nothing more, and the byte count is passed to append, so
    // zero bytes in the output survive.
    while ((read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, read);
    // Waits for the command and gives its wait status; zero means that it ran and exited with 0.
    status = ::pclose(pipe);
    return output;
}

// libgsf's own lister and python's olefile read a saved file as the compound file it is.
TEST_F(DocumentFileTest, OtherToolsReadTheSavedFile) {
    std::unique_ptr<QzPart> part = SamplePart();
    const std::string path = (folder / "shared.qzdoc").string();
    ASSERT_TRUE(Save(*part, path));
    const std::string xml = vt::CompoundStreamBytes(path, u"", u"XML");
    const std::string id = std::to_string(part->UUID());
    const std::string geometry =
        vt::CompoundStreamBytes(path, u"Geometry", std::u16string(id.begin(), id.end()));

    int status = 0;
    // Single quotes keep the shell from splitting the path at spaces.
    const std::string listing = CommandOutput("gsf list '" + path + "' 2>&1", status);
    ASSERT_EQ(status, 0) << "gsf from libgsf-bin (scripts/install-deps): " << listing;
    EXPECT_NE(listing.find("XML"), std::string::npos) << listing;
    EXPECT_NE(listing.find(std::to_string(xml.size())), std::string::npos) << listing;
    EXPECT_NE(listing.find("Geometry/" + id), std::string::npos) << listing;
    EXPECT_NE(listing.find(std::to_string(geometry.size())), std::string::npos) << listing;

    // Checks the header independently of the C++ helpers: four bytes of big-endian length, then a
    // newline (10). A text of 1000 bytes starts with 00 00 03 e8 0a and makes 1005 bytes. A failed
    // assert ends the script with a non-zero status and its message lands in the answer.
    const std::string script =
        "import olefile, struct, sys\n"
        "f = olefile.OleFileIO(sys.argv[1])\n"
        "x = f.openstream('XML').read()\n"
        "n = struct.unpack('>I', x[:4])[0]\n"
        "assert x[4] == 10 and len(x) == n + 5, (n, len(x))\n"
        "print(n, len(f.openstream(['Geometry', sys.argv[2]]).read()))\n";
    const std::string scriptPath = folder.writeFile("read.py", script).string();
    const std::string answer = CommandOutput(
        "/usr/bin/python3 '" + scriptPath + "' '" + path + "' " + id + " 2>&1", status);
    ASSERT_EQ(status, 0) << "python3-olefile (scripts/install-deps): " << answer;
    EXPECT_EQ(answer,
              std::to_string(xml.size() - 5) + " " + std::to_string(geometry.size()) + "\n");
}

// The file size limit makes the save fail midway; each test runs in a process of its own.
TEST_F(DocumentFileTest, ASaveFailingMidwayKeepsTheOldFileWhole) {
    const std::string path = (folder / "kept.qzdoc").string();
    QzPart small;
    ASSERT_TRUE(Save(small, path));
    // An unusual mode, so that a replacement file created with default permissions would be
    // noticed.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string before = vt::TempDirectory::readFile(path);

    std::unique_ptr<QzPart> part = SamplePart();
    part->SetSavedFilePathName("earlier.qzdoc");
    // By default this signal ends the process; once it is ignored, the write past the limit fails
    // with an error that the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Just the soft limit is lowered, so the process may raise it again afterwards without
    // privileges.
    const rlimit old = limit;
    // Leaves room for the old size plus 512 bytes. The sample part needs more than the part
    // without bodies, so writing starts and then breaks off.
    limit.rlim_cur = before.size() + 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    vt::LogCursor log;
    // The result is kept and checked later, so that the limit is lifted before a failed check can
    // report anything.
    const bool saved = Save(*part, path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(vt::InOrder(log.NewLines(), {"QzModelDoc::SaveDocument"}));
    EXPECT_EQ(part->SavedFilePathName(), "earlier.qzdoc");
    EXPECT_EQ(vt::TempDirectory::readFile(path), before);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    // A temporary file left by the broken save would appear here as a second entry.
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"kept.qzdoc"});
}

// Writes one compound file per case from chosen streams and checks whether it opens, with how many
// bodies and with which log line. Damage to the text or to the part's own geometry refuses the
// whole file, while streams under unknown names are passed over.
TEST_F(DocumentFileTest, DamagedFilesAreRefusedOrReadAsTheirRuleSays) {
    std::unique_ptr<QzPart> part = SamplePart();
    const std::string good = (folder / "good.qzdoc").string();
    ASSERT_TRUE(Save(*part, good));
    const std::string xml = vt::CompoundStreamBytes(good, u"", u"XML");
    const std::string text = xml.substr(5);
    const std::string idText = std::to_string(part->UUID());
    const std::u16string id(idText.begin(), idText.end());
    const std::string geometry = vt::CompoundStreamBytes(good, u"Geometry", id);
    ASSERT_FALSE(geometry.empty());
    std::string flipped = geometry;
    // XOR with a non-zero mask is sure to change the byte: 0x00 becomes 0x5A.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
    // A binary count field near 10^9 in the middle of the part data.
    std::string hugeCount = geometry;
    // Overwrites four bytes a third of the way in with 0x3b9aca00, which is 1000000000. The
    // explicit length 4 is needed because the literal contains a zero byte, and the stream keeps
    // its size.
    hugeCount.replace(hugeCount.size() / 3, 4, "\x3b\x9a\xca\x00", 4);
    // The same bodies in the other format, as the Corvid modeller writes them.
    std::string textGeometry;
    {
        const std::string corvidPath = (folder / "corvid.qzdoc").string();
        const auto saved = QzEngineConfig::gsGMEngineTye;
        QzEngineConfig::gsGMEngineTye = QzEngineConfig::QZ_GM_Corvid;
        ASSERT_TRUE(Save(*part, corvidPath));
        QzEngineConfig::gsGMEngineTye = saved;
        // The same part was saved, so its stream has the same id here and can stand in for the
        // binary one below.
        textGeometry = vt::CompoundStreamBytes(corvidPath, u"Geometry", id);
        ASSERT_FALSE(textGeometry.empty());
        // If both formats gave the same bytes, the case of the other format would merely repeat
        // the whole file.
        ASSERT_NE(textGeometry, geometry);
    }

    struct Case {
        const char* name;
        std::string xml;
        std::vector<std::pair<std::u16string, std::string>> geometry;
        bool opens;
        std::size_t bodies;
        // Null means that no log line is checked for the case.
        const char* line;
    };
    // The three-byte header needs its explicit length, or the string would end at the first zero.
    // Read as a signed big-endian number, ff ff ff f0 is -16. "Cut text" has a header that fits
    // the shortened text, so it passes the length check and fails in the text itself. Valid
    // geometry under "12345" opens with 0 bodies because the name is not the part's id.
    const std::vector<Case> cases = {
        {"short header", std::string("\0\0\0", 3), {}, false, 0, "Failed to read length."},
        {"zero length", std::string(4, '\0') + "\n" + text, {}, false, 0, "Failed to read length."},
        {"negative length", "\xff\xff\xff\xf0\n" + text, {}, false, 0, "Failed to read length."},
        {"length beyond the stream",
         vt::XmlStreamHeader(text.size() + 1) + text,
         {},
         false,
         0,
         "Failed to read length."},
        {"cut text",
         vt::XmlStreamHeader(text.size() / 2) + text.substr(0, text.size() / 2),
         {},
         false,
         0,
         nullptr},
        {"truncated geometry",
         xml,
         {{id, geometry.substr(0, geometry.size() / 2)}},
         false,
         0,
         "Failed to receive geometry data."},
        {"flipped geometry", xml, {{id, flipped}}, false, 0, "Failed to receive geometry data."},
        {"geometry count near 10^9",
         xml,
         {{id, hugeCount}},
         false,
         0,
         "Failed to receive geometry data."},
        {"geometry of the other format", xml, {{id, textGeometry}}, true, 2, nullptr},
        {"unknown streams", xml, {{u"abc", "x"}, {u"12345", geometry}}, true, 0, nullptr},
        {"whole", xml, {{id, geometry}}, true, 2, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = (folder / "damaged.qzdoc").string();
        vt::WriteCompoundFile(path, test.xml, test.geometry);
        vt::LogCursor log;
        std::unique_ptr<QzModelDoc> back = Open(path);
        EXPECT_EQ(back != nullptr, test.opens);
        if (back != nullptr) {
            EXPECT_EQ(back->AliveBodies().size(), test.bodies);
        }
        if (test.line != nullptr) {
            EXPECT_TRUE(vt::InOrder(log.NewLines(), {test.line}));
        }
    }
    struct Refused {
        const char* name;
        // The content of the whole file, not of one stream as in the cases above.
        std::string bytes;
        const char* line;
    };
    // A compound file whose root directory entry names itself as its child, as a fuzz run found.
    const std::string rootOwnChild =
        vt::TempDirectory::readFile(VARNHOLT_TEST_DATA_DIR "/win32/directory-root-own-child.qzdoc");
    // Makes sure the test data was found; otherwise an empty file would be tested in its place.
    ASSERT_FALSE(rootOwnChild.empty());
    const Refused files[] = {{"text", "plain text, no compound file", "Failed to open Storage."},
                             {"directory loop", rootOwnChild, "Failed to open Storage."}};
    for (const Refused& test : files) {
        SCOPED_TRACE(test.name);
        vt::LogCursor log;
        EXPECT_EQ(Open(folder.writeFile("plain.qzdoc", test.bytes).string()), nullptr);
        EXPECT_TRUE(vt::InOrder(log.NewLines(), {test.line}));
    }
    vt::LogCursor log;
    EXPECT_EQ(Open((folder / "absent.qzdoc").string()), nullptr);
    EXPECT_TRUE(vt::InOrder(log.NewLines(), {"File is not exist."}));

    // "Geometry" as a stream instead of a storage: the document, without bodies.
    const std::string streamPath = (folder / "geometry-stream.qzdoc").string();
    {
        // Built by hand, because the helper used above puts the geometry inside a storage of that
        // name, while this case needs a plain stream.
        IStorage* root = nullptr;
        const std::u16string wide(streamPath.begin(), streamPath.end());
        ASSERT_EQ(StgCreateDocfile(wide.c_str(), 0x1011, 0, &root), S_OK);
        for (const auto& [name, bytes] :
             {std::pair{u"XML", xml}, std::pair{u"Geometry", geometry}}) {
            IStream* stream = nullptr;
            ASSERT_EQ(root->CreateStream(name, 0x1011, 0, 0, &stream), S_OK);
            stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
            // Gives back the reference from CreateStream before the root is committed; releasing
            // the root below closes the file so that Open can read it.
            stream->Release();
        }
        ASSERT_EQ(root->Commit(0), S_OK);
        root->Release();
    }
    vt::LogCursor streamLog;
    std::unique_ptr<QzModelDoc> withoutBodies = Open(streamPath);
    ASSERT_NE(withoutBodies, nullptr);
    EXPECT_TRUE(withoutBodies->AliveBodies().empty());
    EXPECT_TRUE(streamLog.Saw("Failed to open Geometry."));
}

// Every truncation and many single-byte flips of a saved file give a document or null, never a
// crash or a hang; a null leaves the current partition, the active document and the live
// entities as they were.
TEST_F(DocumentFileTest, TruncatedAndFlippedFilesOpenWholeOrLeaveNothing) {
    std::unique_ptr<QzPart> part = SamplePart();
    const std::string good = (folder / "good.qzdoc").string();
    ASSERT_TRUE(Save(*part, good));
    const std::string file = vt::TempDirectory::readFile(good);
    // A second document with a body of its own, there to show that opening a damaged file does not
    // touch other documents.
    QzPart active;
    ASSERT_TRUE(active.AddBody(vt::MakeBlock(2, 2, 2)));
    const std::vector<std::string> variants = vt::TruncatedAndFlippedCopies(file, 48, 2);
    // Counts the documents that opened, so that the test cannot pass by refusing every variant.
    int opened = 0;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string path = folder.writeFile("variant.qzdoc", variants[i]).string();
        const std::size_t liveBefore = QzModeler::NumberOfLiveEntities();
        std::unique_ptr<QzModelDoc> back;
        // The partition and the other document are compared for every variant, opened or not. The
        // entity count below is compared for null results alone, since an opened document brings
        // live entities of its own.
        EXPECT_PARTITION_UNCHANGED(partition_,
                                   EXPECT_DOCUMENT_UNCHANGED(active, back = Open(path)));
        if (back == nullptr) {
            EXPECT_EQ(QzModeler::NumberOfLiveEntities(), liveBefore);
        } else {
            ++opened;
        }
    }
    // Flips in unused sectors and in names' padding still open.
    EXPECT_GT(opened, 0);
}

// Under the Corvid modeller the part streams are text, and the modeller's file setting and the
// kernel's callbacks are back as they were after every transfer.
TEST_F(DocumentFileTest, UnderCorvidStreamsAreTextAndTheFileSettingIsBack) {
    const auto saved = QzEngineConfig::gsGMEngineTye;
    for (const auto type : {QzEngineConfig::QZ_GM_Corvid, QzEngineConfig::QZ_GM_CorvidCloud}) {
        SCOPED_TRACE(type);
        QzEngineConfig::gsGMEngineTye = type;
        // Set to 1 beforehand, so that a transfer that switched it off and did not switch it back
        // shows up after the save or after the open.
        CVGMSetUseDefaultModelCmtFileIOCallback(1);
        std::unique_ptr<QzPart> part = SamplePart();
        const std::string path = (folder / "corvid.qzdoc").string();
        ASSERT_TRUE(Save(*part, path));
        EXPECT_EQ(CVGMGetUseDefaultModelCmtFileIOCallback(), 1);
        const std::string idText = std::to_string(part->UUID());
        const std::string geometry = vt::CompoundStreamBytes(
            path, u"Geometry", std::u16string(idText.begin(), idText.end()));
        ASSERT_FALSE(geometry.empty());
        EXPECT_EQ(std::count_if(geometry.begin(), geometry.end(),
                                [](char c) {
                                    // Plain char may be signed: a byte such as 0xC3 would then be
                                    // -61 and count as a control byte.
                                    const auto byte = static_cast<unsigned char>(c);
                                    return byte < 0x20 && c != '\n' && c != '\r' && c != '\t';
                                }),
                  0)
            << "the text format has no control bytes";
        std::unique_ptr<QzModelDoc> back = Open(path);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->AliveBodies().size(), 2u);
        EXPECT_EQ(CVGMGetUseDefaultModelCmtFileIOCallback(), 1);
    }
    QzEngineConfig::gsGMEngineTye = saved;
}

}  // namespace
