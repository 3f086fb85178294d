// Opening, saving, making and importing documents: a part saved and opened again in a fresh
// engine, paths by case and separator, what is refused with its line (nothing made or written),
// STEP under the Corvid modeller, failed saves that keep the old file, damaged files that open
// nothing, the new-document counter and sketches moved by an import.
#include "support/CompoundFile.h"
#include "support/DocumentImage.h"
#include "support/FileSizeLimit.h"
#include "support/Golden.h"
#include "support/KernelSession.h"
#include "support/LogLines.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"
#include "support/SketchConstraints.h"
#include "support/TempDirectory.h"

#include "assembly/QzAssembly.h"
#include "assembly/QzMateEntity.h"
#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/QzLog.h"
#include "kernel/QzMonikerAttribute.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"

#include "zRCommonBase/zRPahHelper.h"
#include "zRCommonBase/zRcbPlane.h"

#include "QzModel/PK_entity.h"
#include "QzModel/PK_topol.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives documents through OpenDocument, SaveDocument, MakeNewDocument and the imports, and checks
// both the result and what must stay untouched. Most tests build a part with SamplePart, save it
// into the fixture's temporary folder, then open it again or damage it; FactsOf reduces bodies to
// plain values that can be compared after the kernel's own tags are gone. Refusals are checked
// through log lines, the entity count and document images. Three pieces of process-wide state run
// through the tests: the modeller type, the InOpeningDocument flag and the list of names asked by
// the sketch filters.
const vt::GoldenRules kIdRules{{"doc_", "ent_", "uuid=\""}, {}};

// The modeller type for one scope.
class ModellerScope {
public:
    // The old type is stored in the initialiser list, before the body overwrites the setting, so
    // nested scopes unwind to the right value.
    explicit ModellerScope(QzEngineConfig::QZ_GM_EngineType type)
        : saved_(QzEngineConfig::gsGMEngineTye) {
        QzEngineConfig::gsGMEngineTye = type;
    }
    // Runs on an early return from a failed ASSERT too, so the setting does not leak into later
    // code.
    ~ModellerScope() { QzEngineConfig::gsGMEngineTye = saved_; }

private:
    QzEngineConfig::QZ_GM_EngineType saved_;
};

// What identifies a body after a round trip: its volume, counts, and the attributes on its
// faces and edges in the kernel's order.
struct BodyFacts {
    double volume = 0;
    vt::TopologyCounts counts;
    std::vector<std::string> faceNames;
    std::vector<int> faceIdentifiers;
    std::vector<int> edgeSids;
};

// Copies everything into plain values, so the facts outlive the body and even the kernel session.
// Lists follow the kernel's order and are compared element by element, so a round trip that
// reorders faces or edges counts as a change.
BodyFacts FactsOf(cvBody body) {
    BodyFacts facts;
    facts.volume = vt::ShapeVolume(vt::ShapeOfBody(body));
    facts.counts = vt::BodyTopology(body);
    int count = 0;
    PK_FACE_t* faces = nullptr;
    if (PK_BODY_ask_faces(body, &count, &faces) == 0) {
        for (int i = 0; i < count; ++i) {
            facts.faceNames.push_back(GetNameAttribute(faces[i]));
            int identifier = 0;
            PK_ENTITY_ask_identifier(faces[i], &identifier);
            facts.faceIdentifiers.push_back(identifier);
        }
        // The kernel allocated the array for the caller, who must give it back through the
        // kernel's own free function.
        PK_MEMORY_free(faces);
    }
    PK_EDGE_t* edges = nullptr;
    if (PK_BODY_ask_edges(body, &count, &edges) == 0) {
        for (int i = 0; i < count; ++i) {
            int attribute = 0;
            // An edge without a persistent name is recorded as -1 to keep its position: three
            // edges with names on the first and last give 7, -1, 9.
            facts.edgeSids.push_back(
                QzMonikerAttribute::GetEdgeSIDAttribute(edges[i], attribute)
                    ? static_cast<int>(QzMonikerAttribute::GetMonikerSIDAttributeSid(attribute))
                    : -1);
        }
        PK_MEMORY_free(edges);
    }
    return facts;
}

// Adds an open log, a temporary folder and short forms of open and save to the engine session.
// Unlike the fixture of DocumentFileTest, it goes through OpenDocument and SaveDocument, which
// also handle path forms, file endings and missing folders.
class DocumentOpenSaveTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        vt::EngineSessionTest::SetUp();
        ASSERT_TRUE(OpenLogger(nullptr));
    }

    // A part with a block minus a cylinder carrying face names and edge persistent names, a
    // block, two user planes (the second hidden), unit inch and two folders.
    std::unique_ptr<QzPart> SamplePart() {
        auto part = std::make_unique<QzPart>();
        const cvBody drilled = vt::MakeBlockMinusCylinder();
        int count = 0;
        PK_FACE_t* faces = nullptr;
        EXPECT_EQ(PK_BODY_ask_faces(drilled, &count, &faces), 0);
        // Two faces get a name and the rest stay bare, so the round trip also shows that no name
        // appears where there was none.
        EXPECT_TRUE(SetStringAttribute(faces[1], NameAttributeDefinition(), "second face"));
        EXPECT_TRUE(SetStringAttribute(faces[count - 1], NameAttributeDefinition(), "last face"));
        PK_MEMORY_free(faces);
        PK_EDGE_t* edges = nullptr;
        EXPECT_EQ(PK_BODY_ask_edges(drilled, &count, &edges), 0);
        // The first and last edges get the persistent names 7 and 9; FactsOf reports the others as
        // -1.
        EXPECT_TRUE(QzMonikerAttribute::CreateMonikerSIDAttribute(edges[0], 7));
        EXPECT_TRUE(QzMonikerAttribute::CreateMonikerSIDAttribute(edges[count - 1], 9));
        PK_MEMORY_free(edges);
        EXPECT_TRUE(part->AddBody(drilled));
        EXPECT_TRUE(part->AddBody(vt::MakeBlock(10, 20, 30)));
        // Height 7.5 gives the visible plane "Offset" and height -4 the hidden plane "Below", so
        // both states of the visibility flag go through the file.
        for (const double height : {7.5, -4.0}) {
            auto* plane =
                new QzRefPlane(zRcbPlane(zRPoint3<double>(0, 0, height), zRVector3<double>(1, 0, 0),
                                         zRVector3<double>(0, 1, 0)),
                               height > 0 ? "Offset" : "Below", false);
            plane->SetVisible(height > 0);
            EXPECT_TRUE(part->AddRefPlane(plane));
        }
        part->SetLengthUnit(QzUnit::BritishInch);
        part->AddFolder("Holes");
        part->AddFolder("Planes");
        return part;
    }

    // Owns the returned document; a refused file gives an empty pointer and its error text is
    // dropped.
    std::unique_ptr<QzModelDoc> Open(const std::string& path) {
        std::string error;
        return std::unique_ptr<QzModelDoc>(QzModelDoc::OpenDocument(path, error));
    }
    static bool Save(QzModelDoc& document, const std::string& path,
                     QzModelDocSaveModel model = QzModelDocSaveModel_EmbedUnsaved) {
        std::string error;
        return document.SaveDocument(path, model, error);
    }
    // Lists files and folders at any depth by relative path. Directory iteration has no fixed
    // order, so the names are sorted before they are compared.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
            entries.push_back(std::filesystem::relative(entry.path(), folder.path()).string());
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    vt::TempDirectory folder;
};

TEST_F(DocumentOpenSaveTest, RoundTripInAFreshEngineKeepsBodiesPlanesUnitAndText) {
    const std::string path = (folder / "bracket.qzdoc").string();
    // Filled while the first engine is running; body tags themselves would mean nothing in the
    // second one.
    std::vector<BodyFacts> before;
    std::vector<std::pair<std::string, bool>> planesBefore;
    {
        // The inner block destroys the part before its engine is torn down below.
        std::unique_ptr<QzPart> part = SamplePart();
        part->SetName("bracket");
        ASSERT_TRUE(Save(*part, path));
        for (cvBody body : part->AliveBodies())
            before.push_back(FactsOf(body));
        for (const QzRefPlane* plane : part->getBaseRefPlanes())
            planesBefore.emplace_back(plane->Name(), plane->Visible());
    }
    // Read now, because the second save at the end overwrites the same path.
    const std::string firstXml = vt::CompoundStreamBytes(path, u"", u"XML");

    // Ends the engine and starts another within one test, so nothing can be carried over except
    // through the file. The test framework tears down once more at the end, which the SetUp here
    // balances. The calls name the base class and bypass the fixture's own SetUp, so the log has
    // to be opened again.
    vt::EngineSessionTest::TearDown();
    vt::EngineSessionTest::SetUp();
    ASSERT_TRUE(OpenLogger(nullptr));

    std::unique_ptr<QzModelDoc> back = Open(path);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(QzModelDoc::InOpeningDocument);
    EXPECT_EQ(back->Name(), "bracket");
    EXPECT_EQ(back->SavedFilePathName(), path);
    // The unit comes from the file: the sample part was set to inches.
    EXPECT_STREQ(back->LengthUnit().PostFix(), "In");
    const std::vector<cvBody> bodies = back->AliveBodies();
    ASSERT_EQ(bodies.size(), before.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        const BodyFacts facts = FactsOf(bodies[i]);
        EXPECT_NEAR(facts.volume, before[i].volume, 1e-9 * before[i].volume);
        EXPECT_EQ(facts.counts, before[i].counts);
        EXPECT_EQ(facts.faceNames, before[i].faceNames);
        // The kernel's face identifiers must survive the file, not just the names attached to the
        // faces.
        EXPECT_EQ(facts.faceIdentifiers, before[i].faceIdentifiers);
        EXPECT_EQ(facts.edgeSids, before[i].edgeSids);
    }
    std::vector<std::pair<std::string, bool>> planes;
    for (const QzRefPlane* plane : back->getBaseRefPlanes())
        planes.emplace_back(plane->Name(), plane->Visible());
    // Names and visibility are compared in order, with any planes the part had before SamplePart
    // added its two.
    EXPECT_EQ(planes, planesBefore);
    // Folders belong to no file: the view builder makes them again by name.
    EXPECT_EQ(back->GetFolder("Holes"), nullptr);
    EXPECT_EQ(back->GetFolder("Planes"), nullptr);

    // The second save comes from the opened document, so anything lost while reading would show up
    // as a difference in the text.
    ASSERT_TRUE(Save(*back, path));
    // The lengths in the headers differ as the ids do; the texts agree once ids are mapped.
    EXPECT_EQ(vt::NormaliseGolden(vt::CompoundStreamBytes(path, u"", u"XML").substr(5), kIdRules),
              vt::NormaliseGolden(firstXml.substr(5), kIdRules));
}

// Saves under awkward but valid paths, then opens those and several that are not documents. The
// refused ones must give null with the flag cleared, and the opened ones must take their title
// from the file name.
TEST_F(DocumentOpenSaveTest, PathsOpenAsGivenOrFailWithTheirLine) {
    std::unique_ptr<QzPart> part = SamplePart();
    std::filesystem::create_directory(folder / "Mixed Case");
    const std::string upper = (folder / "Mixed Case" / "Upper.QZDOC").string();
    ASSERT_TRUE(Save(*part, upper));
    // The folder part has forward slashes and the rest backslashes, so the path mixes both kinds.
    const std::string backslashed = folder.path().string() + "\\Back\\slashed.qzdoc";
    // Surrounding spaces are trimmed, backslashes become separators, and the missing folder "Back"
    // is made on the way.
    ASSERT_TRUE(Save(*part, "  " + backslashed + " "));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Back" / "slashed.qzdoc"));
    EXPECT_EQ(part->SavedFilePathName(), (folder / "Back" / "slashed.qzdoc").string());
    // Opening a FIFO for reading blocks until a writer comes, so the kind of file has to be
    // checked before the file is opened; a mistake here would hang the test.
    ASSERT_EQ(::mkfifo((folder / "pipe.qzdoc").c_str(), 0600), 0);
    // Carries the document ending, so the refusal has to come from its being a folder and not from
    // its name.
    std::filesystem::create_directory(folder / "dir.qzdoc");
    folder.writeFile("notes.txt", "not a document");

    struct Case {
        const char* name;
        std::string path;
        std::string title;  // empty: null
        const char* line;
    };
    const Case cases[] = {
        {"upper-case ending in a mixed-case folder", upper, "Upper", nullptr},
        {"backslashes", backslashed, "slashed", nullptr},
        {"missing file", (folder / "absent.qzdoc").string(), "", "File is not exist."},
        {"folder", (folder / "dir.qzdoc").string(), "", "File is not a regular file."},
        {"FIFO", (folder / "pipe.qzdoc").string(), "", "File is not a regular file."},
        {"unknown ending", (folder / "notes.txt").string(), "", nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        vt::LogCursor log;
        std::unique_ptr<QzModelDoc> opened = Open(test.path);
        EXPECT_FALSE(QzModelDoc::InOpeningDocument);
        if (test.title.empty()) {
            EXPECT_EQ(opened, nullptr);
        } else {
            ASSERT_NE(opened, nullptr);
            EXPECT_EQ(opened->Name(), test.title);
            // The document keeps the path with normalised separators, so the backslashed case is
            // not compared with the text that was passed in.
            EXPECT_EQ(opened->SavedFilePathName(), zRPahHelper::NormalizeSeparators(test.path));
            EXPECT_EQ(opened->AliveBodies().size(), 2u);
        }
        if (test.line != nullptr) {
            EXPECT_TRUE(log.Saw(test.line));
        }
    }
}

// Refused saves must leave the document, the target file and the folder as they were, and refused
// opens and imports must create no live entity.
TEST_F(DocumentOpenSaveTest, WhatCannotBeWrittenOrReadYetIsRefusedWithItsLine) {
    const std::string kept = (folder / "kept.qzdoc").string();
    QzPart plain;
    ASSERT_TRUE(Save(plain, kept));
    // The old content of the file that the first three refused saves aim at; it is compared after
    // each case.
    const std::string keptBytes = vt::TempDirectory::readFile(kept);

    auto connectorPart = std::make_unique<QzPart>();
    // The part receives the connector as a raw pointer, and likewise the constraint below; the
    // test deletes neither.
    auto* connector = new QzMateEntity(nullptr, QzEntityRef_cvFace, 42);
    ASSERT_TRUE(connectorPart->addMateConnector(connector, true));
    auto constraintPart = std::make_unique<QzPart>();
    QzConstraint3d* constraint = new vt::UncheckedConstraint3d(QzConstraint3d_Coincident, {});
    ASSERT_TRUE(constraintPart->add3dConstraint(constraint, true));
    QzAssembly assembly;

    struct SaveCase {
        const char* name;
        QzModelDoc* document;
        std::string path;
        const char* line;
    };
    // The first three cases aim at an existing file, which must not be overwritten. The part files
    // aim at new paths, and the folder listing after the loop shows that neither was created.
    const SaveCase saves[] = {
        {"mate connector", connectorPart.get(), kept,
         "XML error. The part's mate connectors cannot be written yet."},
        {"3D constraint", constraintPart.get(), kept,
         "XML error. The part's 3D constraints cannot be written yet."},
        {"assembly", &assembly, kept, "Assembly documents cannot be saved yet."},
        {"text part file", &plain, (folder / "a.x_t").string(),
         "Kernel part files cannot be saved yet."},
        {"binary part file", &plain, (folder / "a.x_b").string(),
         "Kernel part files cannot be saved yet."},
    };
    for (const SaveCase& test : saves) {
        SCOPED_TRACE(test.name);
        vt::LogCursor log;
        std::string error;
        EXPECT_DOCUMENT_UNCHANGED(*test.document, {
            EXPECT_FALSE(
                test.document->SaveDocument(test.path, QzModelDocSaveModel_EmbedUnsaved, error));
        });
        EXPECT_TRUE(log.Saw(test.line));
        EXPECT_EQ(vt::TempDirectory::readFile(kept), keptBytes);
    }
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"kept.qzdoc"});

    // A file holding an assembly, and kernel part files, open nothing and import nothing.
    std::string text = vt::CompoundStreamBytes(kept, u"", u"XML").substr(5);
    // Replaces the 11 characters of type="part". The new text is four characters longer, so the
    // header below is made from the new size and the refusal cannot come from a wrong length.
    text.replace(text.find("type=\"part\""), 11, "type=\"assembly\"");
    const std::string assemblyPath = (folder / "assembly.qzdoc").string();
    vt::WriteCompoundFile(assemblyPath, vt::XmlStreamHeader(text.size()) + text, {});
    folder.writeFile("b.x_t", "**PART1;");
    folder.writeFile("b.x_b", "PS");
    struct OpenCase {
        const char* name;
        std::string path;
        const char* line;
    };
    const OpenCase opens[] = {
        {"assembly file", assemblyPath, "Assembly documents cannot be opened yet."},
        {"text part file", (folder / "b.x_t").string(), "Kernel part files cannot be opened yet."},
        {"binary part file", (folder / "b.x_b").string(),
         "Kernel part files cannot be opened yet."},
    };
    // The target of the imports, which must refuse the same files as opening does and change
    // nothing in it.
    QzPart target;
    for (const OpenCase& test : opens) {
        SCOPED_TRACE(test.name);
        // Taken for each case and compared after both the open and the import, so leftovers of
        // either one fail the test.
        const std::size_t liveBefore = QzModeler::NumberOfLiveEntities();
        vt::LogCursor log;
        EXPECT_EQ(Open(test.path), nullptr);
        EXPECT_TRUE(log.Saw(test.line));
        std::string error;
        EXPECT_DOCUMENT_UNCHANGED(target,
                                  EXPECT_FALSE(target.ImportDocument(test.path, error, nullptr)));
        EXPECT_EQ(QzModeler::NumberOfLiveEntities(), liveBefore);
    }
}

// Runs the same part and path first under the session's own modeller, where both opening and
// saving fail, and then under Corvid, where both work.
TEST_F(DocumentOpenSaveTest, StepFilesNeedTheCorvidModeller) {
    std::unique_ptr<QzPart> part = SamplePart();
    const std::string path = (folder / "Bracket.step").string();
    {
        vt::LogCursor log;
        EXPECT_EQ(Open(path), nullptr);
        EXPECT_FALSE(QzModelDoc::InOpeningDocument);
        EXPECT_FALSE(Save(*part, path));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // Lives to the end of the test, so the saves and opens below all run under Corvid.
    ModellerScope corvid(QzEngineConfig::QZ_GM_Corvid);
    // A part without bodies is refused as STEP, whereas a ".qzdoc" save accepts it.
    QzPart empty;
    EXPECT_FALSE(Save(empty, path));
    EXPECT_FALSE(std::filesystem::exists(path));

    ASSERT_TRUE(Save(*part, path));
    const std::size_t liveBefore = QzModeler::NumberOfLiveEntities();
    std::unique_ptr<QzModelDoc> back = Open(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(QzModeler::NumberOfLiveEntities(), liveBefore + 1 + 4 + 4);
    EXPECT_EQ(back->Name(), "Bracket");
    EXPECT_EQ(back->DocType(), QzModelDocType_Part);
    // The bodies are some tens of millimetres across.
    EXPECT_STREQ(back->LengthUnit().PostFix(), QzUnit::GetUnit(40, 30).PostFix());
    // Volumes are sorted before they are paired, so the test does not depend on the order in which
    // a STEP file returns its bodies. The tolerance is wider than for ".qzdoc": a volume of 6000
    // may differ by 0.006.
    std::vector<double> volumes, volumesBack;
    for (cvBody body : part->AliveBodies())
        volumes.push_back(vt::ShapeVolume(vt::ShapeOfBody(body)));
    for (cvBody body : back->AliveBodies())
        volumesBack.push_back(vt::ShapeVolume(vt::ShapeOfBody(body)));
    ASSERT_EQ(volumesBack.size(), volumes.size());
    std::sort(volumes.begin(), volumes.end());
    std::sort(volumesBack.begin(), volumesBack.end());
    for (std::size_t i = 0; i < volumes.size(); ++i)
        EXPECT_NEAR(volumesBack[i], volumes[i], 1e-6 * volumes[i]);

    // Covers the short ending and the saving of a document that itself came from a STEP file.
    const std::string again = (folder / "again.stp").string();
    ASSERT_TRUE(Save(*back, again));
    std::unique_ptr<QzModelDoc> reopened = Open(again);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->AliveBodies().size(), volumes.size());
}

// For a single part the three save models must give the same result: one file, with missing
// folders made along the path.
TEST_F(DocumentOpenSaveTest, EverySaveModelWritesOnePartFileAndMissingFoldersAreMade) {
    std::unique_ptr<QzPart> part = SamplePart();
    for (const QzModelDocSaveModel model :
         {QzModelDocSaveModel_EmbedUnsaved, QzModelDocSaveModel_EmbedAll,
          QzModelDocSaveModel_ReferAll}) {
        SCOPED_TRACE(model);
        // The model's number goes into the folder name, so each round starts in a folder that does
        // not exist yet.
        const std::string name = "model" + std::to_string(model);
        ASSERT_TRUE(Save(*part, (folder / name / "deep" / "part.qzdoc").string(), model));
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / name))
            if (entry.is_regular_file())
                files.push_back(entry.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{"part.qzdoc"});
    }

    // A plain file in the middle of the path makes folder creation fail for any user, root
    // included, which permission bits would not do.
    folder.writeFile("blocker", "a file where a folder would go");
    // Taken after the blocker is written, so the comparison shows just what the failed save left
    // behind.
    const std::vector<std::string> entries = FolderEntries();
    vt::LogCursor log;
    EXPECT_DOCUMENT_UNCHANGED(
        *part, EXPECT_FALSE(Save(*part, (folder / "blocker" / "sub" / "a.qzdoc").string())));
    EXPECT_TRUE(log.Saw("Failed to create folder: " + (folder / "blocker" / "sub/").string()));
    EXPECT_EQ(FolderEntries(), entries);
}

// A save that fails midway: false, the old file byte for byte with its mode, no temporary, and
// the document as it was (saved path, identifier, modify time).
void ExpectFailedSaveKeepsTheOldFile(const vt::TempDirectory& folder, const std::string& name,
                                     QzModelDoc& document,
                                     const std::function<bool()>& failingSave) {
    // The folder must hold nothing but the named file when this is called, because the last check
    // expects exactly one entry. The caller's function both sets up the failure and runs the save.
    const std::string path = (folder / name).string();
    // Changed before the failing save, so that a replaced file with default permissions would be
    // told from the old one.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string before = vt::TempDirectory::readFile(path);
    EXPECT_DOCUMENT_UNCHANGED(document, EXPECT_FALSE(failingSave()));
    EXPECT_EQ(vt::TempDirectory::readFile(path), before);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{name});
}

TEST_F(DocumentOpenSaveTest, ADocumentFileSaveBeyondTheFileSizeLimitKeepsTheOldFile) {
    QzPart small;
    const std::string path = (folder / "kept.qzdoc").string();
    ASSERT_TRUE(Save(small, path));
    std::unique_ptr<QzPart> part = SamplePart();
    part->SetSavedFilePathName("earlier.qzdoc");
    const std::size_t size = vt::TempDirectory::readFile(path).size();
    ExpectFailedSaveKeepsTheOldFile(folder, "kept.qzdoc", *part, [&] {
        // Starts as true, so the test fails if the inner function never runs.
        bool saved = true;
        // The limit is the old file's size plus 512 bytes, which the sample part exceeds; the part
        // without bodies that wrote the file needed less.
        vt::WithFileSizeLimit(size + 512, [&] { saved = Save(*part, path); });
        return saved;
    });
}

TEST_F(DocumentOpenSaveTest, AStepSaveBeyondTheFileSizeLimitKeepsTheOldFile) {
    ModellerScope corvid(QzEngineConfig::QZ_GM_Corvid);
    QzPart small;
    // The old file needs a body, since a part without bodies cannot be saved as STEP.
    ASSERT_TRUE(small.AddBody(vt::MakeBlock(1, 1, 1)));
    const std::string path = (folder / "kept.step").string();
    ASSERT_TRUE(Save(small, path));
    std::unique_ptr<QzPart> part = SamplePart();
    const std::size_t size = vt::TempDirectory::readFile(path).size();
    ExpectFailedSaveKeepsTheOldFile(folder, "kept.step", *part, [&] {
        bool saved = true;
        vt::WithFileSizeLimit(size + 256, [&] { saved = Save(*part, path); });
        return saved;
    });
}

// The save runs in a child that cannot write the folder (dropping to nobody when run as root,
// since root ignores modes); the child reports through its exit status.
TEST_F(DocumentOpenSaveTest, ASaveIntoAReadOnlyFolderKeepsTheOldFile) {
    // Corvid is set for both names, because the STEP save works under no other type tried here;
    // the document file is saved under it as well.
    for (const char* name : {"kept.qzdoc", "kept.step"}) {
        SCOPED_TRACE(name);
        // A folder of its own for each round, because its permissions are taken away; the
        // fixture's folder stays writable.
        vt::TempDirectory readOnly;
        ModellerScope corvid(QzEngineConfig::QZ_GM_Corvid);
        QzPart small;
        ASSERT_TRUE(small.AddBody(vt::MakeBlock(1, 1, 1)));
        const std::string path = (readOnly / name).string();
        ASSERT_TRUE(Save(small, path));
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        const std::string before = vt::TempDirectory::readFile(path);
        // Without write permission on the folder no file in it can be created, renamed or removed,
        // while reading and entering still work for the child's user.
        ASSERT_EQ(::chmod(readOnly.path().c_str(), 0555), 0);
        std::unique_ptr<QzPart> part = SamplePart();
        // The child gets a copy of the process, document included, so dropping its user cannot
        // affect the tests that follow.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group is dropped first: once the user is no longer root, the process may not
            // change its group any more.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(2);
            // The images are compared inside the child, since changes to its copy of the part are
            // invisible to the parent.
            const vt::DocumentImage image = vt::TakeDocumentImage(*part);
            const bool saved = Save(*part, path);
            // The child leaves through _exit, which skips destructors and exit handlers, so it
            // neither cleans up the parent's files nor prints buffered test output a second time.
            const bool same = vt::SameImage(image, vt::TakeDocumentImage(*part), "document");
            ::_exit(saved ? 1 : same ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::chmod(readOnly.path().c_str(), 0755);
        // The exit status has a meaning only after a normal exit; a child ended by a signal stops
        // the test here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved, 2: no user to drop to, 3: changed";
        EXPECT_EQ(vt::TempDirectory::readFile(path), before);
        struct stat mode {};
        ASSERT_EQ(::stat(path.c_str(), &mode), 0);
        EXPECT_EQ(mode.st_mode & 0777, 0644u);
        // Counts the entries: one means that the old file is alone and no temporary was left
        // beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(readOnly.path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// Opens files cut at several places, files with a missing stream and files with false numbers
// inside, while another document is active. Each must give null, clear the flag and leave the
// number of live entities unchanged.
TEST_F(DocumentOpenSaveTest, DamagedFilesOpenNothingAndLeaveNothingBehind) {
    std::unique_ptr<QzPart> part = SamplePart();
    const std::string good = (folder / "good.qzdoc").string();
    ASSERT_TRUE(Save(*part, good));
    const std::string file = vt::TempDirectory::readFile(good);
    const std::string xml = vt::CompoundStreamBytes(good, u"", u"XML");
    const std::string text = xml.substr(5);
    const std::string idText = std::to_string(part->UUID());
    const std::u16string id(idText.begin(), idText.end());
    const std::string geometry = vt::CompoundStreamBytes(good, u"Geometry", id);
    // A binary count field near 10^9 in the middle of the part data.
    std::string hugeGeometry = geometry;
    // Overwrites four bytes with 0x3b9aca00, or 1000000000, without changing the stream's length.
    // The literal holds a zero byte, hence the explicit count.
    hugeGeometry.replace(hugeGeometry.size() / 3, 4, "\x3b\x9a\xca\x00", 4);

    struct Case {
        const char* name;
        std::string bytes;  // empty: a compound file of the streams below
        std::string xml;
        std::vector<std::pair<std::u16string, std::string>> geometry;
        const char* line;
    };
    // The first three cases fill the bytes, the others the streams. Cutting even the last byte
    // must be enough for a refusal. The length case announces 100 bytes more than the text has.
    const std::vector<Case> cases = {
        {"first half of the file", file.substr(0, file.size() / 2), {}, {}, nullptr},
        {"all but the last byte", file.substr(0, file.size() - 1), {}, {}, nullptr},
        {"first 512 bytes", file.substr(0, 512), {}, {}, "Failed to open Storage."},
        {"no XML stream", {}, {}, {{id, geometry}}, "Failed to open XML stream."},
        {"length beyond the stream",
         {},
         vt::XmlStreamHeader(text.size() + 100) + text,
         {},
         "Failed to read length."},
        {"geometry count near 10^9",
         {},
         xml,
         {{id, hugeGeometry}},
         "Failed to receive geometry data."},
    };
    QzPart active;
    ASSERT_TRUE(active.AddBody(vt::MakeBlock(2, 2, 2)));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = (folder / "damaged.qzdoc").string();
        // Both branches write to the same path, so each case replaces the file of the one before.
        if (!test.bytes.empty()) {
            folder.writeFile("damaged.qzdoc", test.bytes);
        } else {
            vt::WriteCompoundFile(path, test.xml, test.geometry);
        }
        // Read anew in each round, so a leftover is reported for the case that caused it.
        const std::size_t liveBefore = QzModeler::NumberOfLiveEntities();
        vt::LogCursor log;
        EXPECT_DOCUMENT_UNCHANGED(active, EXPECT_EQ(Open(path), nullptr));
        EXPECT_FALSE(QzModelDoc::InOpeningDocument);
        EXPECT_EQ(QzModeler::NumberOfLiveEntities(), liveBefore);
        if (test.line != nullptr) {
            EXPECT_TRUE(log.Saw(test.line));
        }
    }
}

// The counter is shared by parts and assemblies and lives outside the documents, so the numbers
// expected here hold only if nothing earlier in the process has made a named document.
TEST_F(DocumentOpenSaveTest, NewDocumentsAreNumberedByOneCounter) {
    struct Case {
        int type;
        bool named;
        const char* name;  // null: no document
    };
    // The order matters. Two named parts take 1 and 2. The unnamed part uses up no number, nor do
    // the refused types 3 and 0, so the assembly gets 3 and the last part 4.
    const Case cases[] = {
        {1, true, "零件1"}, {1, true, "零件2"}, {1, false, "零件"}, {3, true, nullptr},
        {2, true, "装配3"}, {0, true, nullptr}, {1, true, "零件4"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.type << (test.named ? " named" : ""));
        std::unique_ptr<QzModelDoc> document(QzModelDoc::MakeNewDocument(test.type, test.named));
        if (test.name == nullptr) {
            EXPECT_EQ(document, nullptr);
            continue;
        }
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->Name(), test.name);
        EXPECT_EQ(document->DocType(), test.type);
    }
}

// Sketches of a source part built in memory, moved by the import's own step.
class SketchImportTest : public DocumentOpenSaveTest {
protected:
    // Builds a visible or hidden sketch with one profile and one circle of radius 5. The objects
    // are handed on as raw pointers, the sketch to the part, the profile to the sketch and the
    // circle to the profile, and none is deleted here.
    QzSketch2d* AddSketch(QzPart& part, const char* name, bool visible) {
        auto* sketch = new QzSketch2d();
        sketch->SetName(name);
        sketch->SetVisible(visible);
        EXPECT_TRUE(part.addSketch(sketch));
        // The owner is set before the profile and circle are added, so the sketch already knows
        // its document when they arrive.
        sketch->SetOwnerDoc(&part);
        auto* profile = new QzProfile2d();
        EXPECT_TRUE(sketch->addProfile(profile));
        auto* circle = new QzCircle2d(0.0, 0.0, 5.0);
        EXPECT_TRUE(profile->addElement(circle));
        EXPECT_TRUE(circle->setOwningSketch2d(sketch));
        return sketch;
    }
    std::vector<std::string> SketchNames(const QzPart& part) const {
        std::vector<std::string> names;
        for (const QzSketchBase* sketch : part.getValidSketches())
            names.push_back(sketch->Name());
        return names;
    }
};

// The filter is a plain function pointer and cannot capture anything, so the names it was asked
// about are collected here. It must be cleared before each import, because AnswerZeroThenOne also
// uses its size.
std::vector<std::string> asked;
int AnswerZeroThenOne(const char* name) {
    // The name is stored before the size is tested, so the first call after a clear sees 1 and
    // answers 0; later calls answer 1.
    asked.push_back(name);
    return asked.size() == 1 ? 0 : 1;
}
int AnswerTwo(const char* name) {
    asked.push_back(name);
    return 2;
}

// Four sketches, one of them hidden, are offered to the filter in order. The expected lists hold
// the names asked about and the names that moved; the hidden sketch appears in neither.
TEST_F(SketchImportTest, TheFilterChoosesWhichVisibleSketchesMove) {
    struct Case {
        const char* name;
        int (*filter)(const char*);
        std::vector<std::string> asked;
        std::vector<std::string> moved;
    };
    // Answer 0 leaves "first" behind. Answer 1 moves "second" and ends the questions, so "third"
    // moves without being asked about. Any other answer stops the import after one question with
    // nothing moved, and without a filter nothing is asked or moved either.
    const Case cases[] = {
        {"0 then 1", AnswerZeroThenOne, {"first", "second"}, {"second", "third"}},
        {"no filter", nullptr, {}, {}},
        {"any other answer", AnswerTwo, {"first"}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QzPart from, into;
        for (const char* name : {"first", "hidden", "second", "third"})
            AddSketch(from, name, std::string(name) != "hidden");
        asked.clear();
        // Succeeds even when nothing moves; a source without any sketch, checked after the loop,
        // is what makes it fail.
        EXPECT_TRUE(into.ImportSketches(from, test.filter));
        EXPECT_FALSE(QzModelDoc::InOpeningDocument);
        EXPECT_EQ(asked, test.asked);
        EXPECT_EQ(SketchNames(into), test.moved);
        for (const QzSketchBase* moved : into.getValidSketches())
            EXPECT_EQ(moved->OwnerDoc(), &into);
    }
    QzPart empty, into;
    EXPECT_FALSE(into.ImportSketches(empty, AnswerZeroThenOne));
}

// The edit happens after the move and is undone through the target document, so the moved geometry
// must record its changes there and not in the source.
TEST_F(SketchImportTest, AMovedSketchUndoesItsEditsInTheTarget) {
    QzPart source, target;
    for (const char* name : {"first", "second"})
        AddSketch(source, name, true);
    asked.clear();
    // The filter passes over "first" and moves "second", so the front sketch of the target is the
    // moved one.
    ASSERT_TRUE(target.ImportSketches(source, AnswerZeroThenOne));
    // The list gives out const base pointers, and the edit needs a changeable sketch of the
    // concrete class.
    auto* sketch =
        dynamic_cast<QzSketch2d*>(const_cast<QzSketchBase*>(target.getValidSketches().front()));
    ASSERT_NE(sketch, nullptr);
    ASSERT_EQ(sketch->getValidProfiles().size(), 1u);
    QzCircle2d* circle = nullptr;
    for (QzGeom2d* element : sketch->getValidProfiles().front()->getValidElements())
        if (auto* found = dynamic_cast<QzCircle2d*>(element))
            circle = found;
    ASSERT_NE(circle, nullptr);
    // Ownership has to reach down to the geometry inside the profile, not stop at the sketch.
    EXPECT_EQ(circle->OwnerDoc(), &target);
    target.BeginTransaction("Edit");
    // Changes the radius from 5 to 8 inside a transaction; Undo has to bring back 5.
    circle->setRadius(8.0);
    target.EndTransaction();
    ASSERT_TRUE(target.Undo());
    EXPECT_EQ(circle->getRadius(), 5.0);
}

TEST_F(SketchImportTest, ImportIntoAnAssemblyOrFromAFailingSourceChangesNothing) {
    QzAssembly assembly;
    std::string error;
    vt::LogCursor log;
    EXPECT_FALSE(assembly.ImportDocument((folder / "any.qzdoc").string(), error, nullptr));
    // Neither line may appear: the assembly refuses before it looks at the file, which does not
    // exist either.
    EXPECT_FALSE(log.Saw("QzPart::OpenDocument"));
    EXPECT_FALSE(log.Saw("File is not exist."));
    QzPart target;
    EXPECT_DOCUMENT_UNCHANGED(
        target, EXPECT_FALSE(target.ImportDocument((folder / "absent.qzdoc").string(), error,
                                                   AnswerZeroThenOne)));
    EXPECT_FALSE(QzModelDoc::InOpeningDocument);
    // An open inside another leaves the flag set for the outer one.
    {
        // Sets the flag for the block. The failed open inside must put back the value it found,
        // which is true, and not simply clear it.
        QzOpeningDocumentScope outer;
        EXPECT_EQ(Open((folder / "absent.qzdoc").string()), nullptr);
        EXPECT_TRUE(QzModelDoc::InOpeningDocument);
    }
    EXPECT_FALSE(QzModelDoc::InOpeningDocument);
}

}  // namespace

namespace {

// File names of one save, in the order the documents ask for them.
TEST(DocumentFileNameTest, NamesBecomeSafeAndDistinctFileNames) {
    struct Case {
        const char* name;
        std::string documentName;
        std::string fileName;
    };
    // The order matters, as each name must differ from those before it. "BRACKET" counts as equal
    // to "Bracket" and so gets 3. "Bracket_2" is already taken and becomes "Bracket_2_2". In
    // "../a/b\c" the leading dot and the three separators become underscores while the second dot
    // stays. The long name has 199 bytes before a three-byte character, which is dropped whole
    // instead of being cut.
    const Case cases[] = {
        {"plain", "Bracket", "Bracket.qzdoc"},
        {"same name again", "Bracket", "Bracket_2.qzdoc"},
        {"differing in case only", "BRACKET", "BRACKET_3.qzdoc"},
        {"a name like a numbered one", "Bracket_2", "Bracket_2_2.qzdoc"},
        {"separators", "../a/b\\c", "_._a_b_c.qzdoc"},
        {"leading dot", ".hidden", "_hidden.qzdoc"},
        {"control bytes", std::string("tab\tnew\nline\x7f", 13), "tab_new_line_.qzdoc"},
        {"empty", "", "document.qzdoc"},
        {"empty again", "", "document_2.qzdoc"},
        {"chinese", "零件1", "零件1.qzdoc"},
        {"long, cut inside a character", std::string(199, 'x') + "零件",
         std::string(199, 'x') + ".qzdoc"},
    };
    // One object serves the whole loop because it remembers the names it has given out.
    QzModelDocSaveOptions options;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(options.DocumentFileName(test.documentName), test.fileName);
    }
    // Another save starts afresh.
    QzModelDocSaveOptions next;
    EXPECT_EQ(next.DocumentFileName("Bracket"), "Bracket.qzdoc");
}

}  // namespace

namespace {

TEST(FileTitleOfPathTest, TheNameAfterEitherSeparatorWithoutItsEnding) {
    struct Case {
        const char* path;
        const char* title;
    };
    // The ending starts at the last dot, so "a.b.c" gives "a.b". A dot at the start of the name
    // opens no ending, which keeps ".hidden" whole. A backslash at the very start of the path does
    // not count as a separator, and a path ending in a separator has an empty title.
    const Case cases[] = {
        {"/a/b/Bracket.qzdoc", "Bracket"},
        {"C:\\parts\\Gear.step", "Gear"},
        {"plain.x_t", "plain"},
        {"a.b.c", "a.b"},
        {"/folder/.hidden", ".hidden"},
        {"\\lead", "\\lead"},
        {"/folder/", ""},
        {"noending", "noending"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(QzModeler::FileTitleOfPath(test.path), test.title) << test.path;
}

// Hands body tags directly to the step that turns read parts into a document, then checks two
// inputs it must refuse: a list with an assembly in it and an empty list.
TEST_F(DocumentOpenSaveTest, ReadPartsBecomeOnePartColouredByTheFirstBody) {
    const cvBody first = vt::MakeBlock(1, 2, 3);
    const cvBody second = vt::MakeCylinder(1, 2);
    PK_ATTRIB_t colour = 0;
    // The colour is attached to the first body alone; the second has none, so the part's material
    // can be traced to the first.
    ASSERT_EQ(PK_ATTRIB_create_empty(first, GetColourAttributeDefinition(first), &colour), 0);
    const double red[3] = {0.9, 0.1, 0.2};
    ASSERT_EQ(PK_ATTRIB_set_doubles(colour, 0, 3, red), 0);
    const int bodies[] = {first, second};
    std::string error;
    // The title "Two Bodies" comes from the path; the test creates no such file.
    std::unique_ptr<QzModelDoc> part(QzModeler::ProcessReadParts(
        nullptr, 2, bodies, "/in/Two Bodies.step", error, false, false));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Name(), "Two Bodies");
    EXPECT_EQ(part->AliveBodies().size(), 2u);
    ASSERT_NE(part->Material(), nullptr);
    double values[QzMaterial::kValueCount];
    part->Material()->Get(values);
    // Compares the first five values: the three colour parts set above, then 1.0 and 0.0. Copying
    // them into vectors lets a failure print the numbers.
    EXPECT_EQ(std::vector<double>(values, values + 5),
              (std::vector<double>{0.9, 0.1, 0.2, 1.0, 0.0}));

    PK_ASSEMBLY_t assembly = 0;
    ASSERT_EQ(PK_ASSEMBLY_create_empty(&assembly), 0);
    const cvBody loose = vt::MakeBlock(1, 1, 1);
    // The body comes first in the list, so the refusal must cover the list as a whole and not stop
    // at its first entry.
    const int withAssembly[] = {loose, assembly};
    // Taken while the first part still exists, so its entities are in the count and just leftovers
    // of the two refused calls would change it.
    const std::size_t liveBefore = QzModeler::NumberOfLiveEntities();
    EXPECT_EQ(QzModeler::ProcessReadParts(nullptr, 2, withAssembly, "a.step", error, false, false),
              nullptr);
    EXPECT_EQ(error, "Kernel assemblies cannot be read yet.");
    EXPECT_TRUE(vt::IsAlive(loose)) << "the caller decides what becomes of the parts";
    EXPECT_EQ(QzModeler::ProcessReadParts(nullptr, 0, nullptr, "a.step", error, false, false),
              nullptr);
    EXPECT_EQ(error, "The file contains nothing.");
    EXPECT_EQ(QzModeler::NumberOfLiveEntities(), liveBefore);
}

}  // namespace
