// A part's element of a document file: its golden text, the round trip back into a new part,
// the content block's reading rules, and the refusals of what cannot be written or read yet,
// which leave no entity alive and no map entry behind.
#include "support/DocumentImage.h"
#include "support/SketchConstraints.h"
#include "support/Golden.h"
#include "support/KernelSession.h"
#include "support/LogLines.h"
#include "support/ShapeFactory.h"
#include "support/TempDirectory.h"

#include "assembly/QzAssembly.h"
#include "assembly/QzMateEntity.h"
#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "document/QzXmlDocContent.h"
#include "document/QzXmlElements.h"
#include "interface/QzFeature.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzSketchBase.h"

#include "zRCommonBase/zRcbPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Entity ids are drawn from a running counter, so two writings of equal content carry different
// numbers. These prefixes tell the golden comparison where such an id begins. The second list
// holds strings that change from run to run; it is empty here, and GoldenPartText puts its
// temporary folder's path there.
const vt::GoldenRules kIdRules{{"doc_", "ent_", "uuid=\""}, {}};

// The result of one writing. The options and the document list are kept beside the text because
// CreateXMLNode registers the written document in both, and the tests check that a refused
// document is entered in neither.
struct Written {
    std::string text;
    QzModelDocSaveOptions options;
    QzUniqueList<const QzModelDoc*> documents;
    bool made = false;
};

// The XML declaration goes in first, so it stands ahead of the document's element. The text is
// printed whatever CreateXMLNode returned, which is how the refusal tests can show that a refused
// document adds nothing after the declaration.
std::unique_ptr<Written> Write(QzModelDoc& document) {
    auto written = std::make_unique<Written>();
    QzXmlDocument xml;
    AppendXmlDeclaration(xml);
    // A null node is the writer's refusal, so it becomes made == false. The null second argument
    // means that the document's element gets no parent node.
    written->made =
        document.CreateXMLNode(xml, nullptr, written->options, written->documents) != nullptr;
    written->text = PrintXmlText(xml);
    return written;
}

// Parses the text and reads its first element as a part.
struct Read {
    // The parser gets a writable, zero-terminated copy of the text, while the size passed to it
    // leaves out the terminator. When parsing fails, part stays null just as it does when the part
    // reader refuses, so a test has to check parsed before it draws conclusions from a null part.
    explicit Read(const std::string& text) : buffer(text.begin(), text.end()) {
        buffer.push_back('\0');
        parsed = ParseXmlText(xml, buffer.data(), text.size());
        if (parsed)
            part.reset(QzPart::ParseXMLNode(xml.first_node(), options));
    }
    // Members are destroyed from the bottom up: first the part, then the options and the XML tree,
    // and the buffer last. Keep the buffer declared above xml, so that the characters given to the
    // parser outlive the tree built from them.
    std::vector<char> buffer;
    QzXmlDocument xml;
    QzModelDocReadOptions options;
    bool parsed = false;
    std::unique_ptr<QzPart> part;
};

// Despite its name, getBaseRefPlanes returns the user planes too, listed behind the three base
// planes that the constructor makes. The filter goes by each plane's own flag and keeps the list
// order, so results from two documents can be compared by index.
std::vector<const QzRefPlane*> UserPlanes(const QzModelDoc& document) {
    std::vector<const QzRefPlane*> planes;
    for (const QzRefPlane* plane : document.getBaseRefPlanes())
        if (!plane->isBaseRefPlane())
            planes.push_back(plane);
    return planes;
}

// Runs each test in an engine session with an open log. The log matters because the refusal tests
// read the reported lines back through a LogCursor. A failed ASSERT in SetUp makes GoogleTest skip
// the test body.
class PartXmlTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        vt::EngineSessionTest::SetUp();
        ASSERT_TRUE(OpenLogger(nullptr));
    }

    // The part of the golden text: a name that needs entity references, inches, a saved path
    // in the test's folder and two user planes, one of them hidden.
    std::unique_ptr<QzPart> SamplePart() {
        // Each value exercises one writing rule: the & and < in the name must be escaped, 12.5 has
        // a fraction, and the quotes in the second plane's name sit inside an attribute. The
        // direction (0, 0.6, 0.8) has length 1, since 0.36 + 0.64 = 1, and is perpendicular to (1,
        // 0, 0). The planes are not deleted here; once AddRefPlane accepts them they are left to
        // the part.
        auto part = std::make_unique<QzPart>();
        part->SetName("Bracket & <Left>");
        QzUnit inch;
        EXPECT_TRUE(QzUnit::GetPredefinedUnit("In", inch));
        part->SetLengthUnit(inch);
        part->SetSavedFilePathName((folder / "bracket.qzdoc").string());
        auto* offset =
            new QzRefPlane(zRcbPlane(zRPoint3<double>(0, 0, 12.5), zRVector3<double>(1, 0, 0),
                                     zRVector3<double>(0, 1, 0)),
                           "Offset", false);
        auto* tilted =
            new QzRefPlane(zRcbPlane(zRPoint3<double>(1, 2, 3), zRVector3<double>(0, 0.6, 0.8),
                                     zRVector3<double>(1, 0, 0)),
                           "Tilted \"30\"", false);
        tilted->SetVisible(false);
        EXPECT_TRUE(part->AddRefPlane(offset));
        EXPECT_TRUE(part->AddRefPlane(tilted));
        return part;
    }

    vt::TempDirectory folder;
};

// The saved path lies in a temporary folder, so its text differs between runs. The rules therefore
// combine the shared id prefixes with that folder's path before the comparison with the stored
// file.
TEST_F(PartXmlTest, GoldenPartText) {
    std::unique_ptr<QzPart> part = SamplePart();
    std::unique_ptr<Written> written = Write(*part);
    ASSERT_TRUE(written->made);
    vt::ExpectMatchesGolden("document/part.xml", written->text,
                            {kIdRules.idPrefixes, {folder.path().string()}});
}

TEST_F(PartXmlTest, GoldenEmptyPartText) {
    QzPart part;
    std::unique_ptr<Written> written = Write(part);
    ASSERT_TRUE(written->made);
    vt::ExpectMatchesGolden("document/empty-part.xml", written->text, kIdRules);
    // Groups without entries must be left out, not written as empty elements. The search is for a
    // plain substring, so these words may not turn up anywhere in the text, not even inside an
    // attribute.
    for (const char* absent : {"topo_proxy", "mateConnector", "constraint3d", "feature"})
        EXPECT_EQ(written->text.find(absent), std::string::npos) << absent;
}

TEST_F(PartXmlTest, ARoundTripKeepsEveryStoredValueAndWritesTheSameText) {
    std::unique_ptr<QzPart> part = SamplePart();
    // The part's own saved version is set to a value that must not reach the file. Reading back
    // "2025.09.01" further down then proves that the writer puts in its own version and does not
    // copy this one.
    part->SetSavedVersion("older");
    std::unique_ptr<Written> written = Write(*part);
    ASSERT_TRUE(written->made);
    EXPECT_TRUE(written->documents.Contains(part.get()));
    EXPECT_TRUE(written->options.writtenDocuments.Contains(part.get()));

    Read read(written->text);
    ASSERT_TRUE(read.parsed);
    ASSERT_NE(read.part, nullptr);
    QzPart& back = *read.part;
    EXPECT_EQ(back.Name(), part->Name());
    EXPECT_EQ(back.Visible(), part->Visible());
    EXPECT_EQ(back.SavedFilePathName(), part->SavedFilePathName());
    EXPECT_STREQ(back.LengthUnit().PostFix(), "In");
    // The scale is compared exactly, without a tolerance, so the written text must carry enough
    // digits to give back the same double. The same holds for the plane origins and directions in
    // the loop below.
    EXPECT_EQ(back.LengthUnit().ScaleToSys(), part->LengthUnit().ScaleToSys());
    EXPECT_EQ(back.LengthUnit().Decimals(), part->LengthUnit().Decimals());
    EXPECT_EQ(back.SavedVersion(), "2025.09.01") << "the writer's version is what is read";
    // The part that is read gets a new id of its own and keeps the id from the file in savedUuid.
    // The entities map is keyed by the file's id and leads to the new object, so references
    // elsewhere in the file can be resolved.
    EXPECT_EQ(back.savedUuid, part->UUID());
    EXPECT_EQ(read.options.entities.at(part->UUID()), &back);

    const auto original = UserPlanes(*part), planes = UserPlanes(back);
    ASSERT_EQ(planes.size(), original.size());
    for (std::size_t i = 0; i < planes.size(); ++i) {
        EXPECT_EQ(planes[i]->Name(), original[i]->Name());
        EXPECT_EQ(planes[i]->Visible(), original[i]->Visible());
        EXPECT_EQ(planes[i]->getGeometry().Origin(), original[i]->getGeometry().Origin());
        EXPECT_EQ(planes[i]->getGeometry().DirX(), original[i]->getGeometry().DirX());
        EXPECT_EQ(planes[i]->getGeometry().DirY(), original[i]->getGeometry().DirY());
        EXPECT_EQ(planes[i]->savedUuid, original[i]->UUID());
        EXPECT_EQ(read.options.entities.at(original[i]->UUID()), planes[i]);
    }
    // Three base planes from the constructor plus the two user planes from the file make 5. A
    // reader that added the base planes a second time would give 8.
    EXPECT_EQ(back.getBaseRefPlanes().size(), 5u) << "the constructor's three base planes stay";

    // The second writing carries the new ids of the part that was read, so the texts can match
    // only after both have been normalised.
    std::unique_ptr<Written> again = Write(back);
    EXPECT_EQ(vt::NormaliseGolden(again->text, kIdRules),
              vt::NormaliseGolden(written->text, kIdRules));
}

TEST_F(PartXmlTest, NamesAreWrittenAsUtf8AndOldGbkNamesReadAsUtf8) {
    QzPart part;  // the default name "零件"
    std::unique_ptr<Written> written = Write(part);
    EXPECT_NE(written->text.find("name=\"零件\""), std::string::npos);
    // "参考平面" as GBK bytes, as older tools wrote the default names.
    const std::string gbk = "\xB2\xCE\xBF\xBC\xC6\xBD\xC3\xE6";
    // The same name appears on the part and on the plane, so both name attributes go through the
    // conversion. The first byte, 0xB2, cannot start a UTF-8 character, so these bytes would not
    // be a valid name if they were passed on unconverted.
    Read read("<doc_3 type='part' uuid='3' name='" + gbk +
              "'><ref_plane><ent_4 type='ref_plane' uuid='4' name='" + gbk +
              "'><cbPlane><pos><x>0</x><y>0</y><z>0</z></pos><dirX><x>1</x><y>0</y><z>0</z></dirX>"
              "<dirY><x>0</x><y>1</y><z>0</z></dirY></cbPlane></ent_4></ref_plane></doc_3>");
    ASSERT_NE(read.part, nullptr);
    EXPECT_EQ(read.part->Name(), "参考平面");
    // The plane element has no IsBaseRefPlane child and so counts as a base plane. UserPlanes
    // filters it out, and it is found at the back of the full list, behind the constructor's
    // three.
    ASSERT_EQ(UserPlanes(*read.part).size(), 0u) << "a plane without its flag is a base plane";
    EXPECT_EQ(read.part->getBaseRefPlanes().back()->Name(), "参考平面");
}

TEST_F(PartXmlTest, ContentChildrenFollowTheirReadingRules) {
    // Each row places its children inside an otherwise fixed part element. The read column says
    // whether a part must come back at all; a null check means that nothing beyond this is tested.
    const struct {
        const char* why;
        std::string children;
        bool read;
        std::function<void(const QzPart&)> check;
    } rows[] = {
        {"an unknown unit keeps the new part's unit", "<length_unit>furlong</length_unit>", true,
         [](const QzPart& part) {
             EXPECT_STREQ(part.LengthUnit().PostFix(), QzModeler::DefaultUnit().PostFix());
         }},
        {"the first of each kind is taken",
         "<file_name> /a b </file_name><file_name>/c</file_name><length_unit>cm</length_unit>"
         "<length_unit>m</length_unit>",
         true,
         [](const QzPart& part) {
             // The leading and trailing blanks survive, so a path is taken exactly as it stands in
             // the file, and the second file_name and length_unit have no effect.
             EXPECT_EQ(part.SavedFilePathName(), " /a b ");
             EXPECT_STREQ(part.LengthUnit().PostFix(), "cm");
         }},
        {"the name attribute wins over a name child", "<name>child</name>", true,
         [](const QzPart& part) {
             EXPECT_EQ(part.Name(), "attribute");
         }},
        {"empty containers read as nothing",
         "<topo_proxy/><mateConnector/><constraint3d/><feature/><sketches/>", true, nullptr},
        {"a second feature container is ignored", "<feature/><feature><ent_9/></feature>", true,
         nullptr},
        {"the sketch2d alias is ignored next to sketches",
         "<sketches/><sketch2d><ent_9/></sketch2d>", true, nullptr},
        {"a child of sketch2d that is no sketch is left out", "<sketch2d><ent_9/></sketch2d>", true,
         [](const QzPart& part) {
             EXPECT_TRUE(part.getValidSketches().empty());
         }},
        {"a child of feature that is no feature is left out", "<feature><ent_9/></feature>", true,
         [](const QzPart& part) {
             EXPECT_TRUE(part.getValidFeatures().empty());
         }},
        {"a topology proxy", "<topo_proxy><ent_9/></topo_proxy>", false, nullptr},
        {"a mate connector", "<mateConnector><ent_9/></mateConnector>", false, nullptr},
        {"a 3D constraint", "<constraint3d><ent_9/></constraint3d>", false, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        vt::LogCursor cursor;
        // Counted before the text is read, so that any entity left behind by a refused read shows
        // up as a difference at the end of the row.
        const std::size_t live = QzModeler::NumberOfLiveEntities();
        std::unique_ptr<Read> parsed;
        // The pointer is declared outside the macro so that the result can still be used after the
        // statement has run. The user plane behind the row's children gives every row a further
        // entity besides the part, one that a refusing reader would also have to delete and take
        // out of the map.
        EXPECT_PARTITION_UNCHANGED(
            vt::CurrentPartition(),
            parsed = std::make_unique<Read>(
                "<doc_3 type='part' uuid='3' name='attribute'>" + row.children +
                "<ref_plane><ent_4 type='ref_plane' uuid='4'><cbPlane><pos><x>0</x><y>0</y>"
                "<z>0</z></pos><dirX><x>1</x><y>0</y><z>0</z></dirX><dirY><x>0</x><y>1</y>"
                "<z>0</z></dirY></cbPlane><IsBaseRefPlane>0</IsBaseRefPlane></ent_4>"
                "</ref_plane></doc_3>"));
        Read& read = *parsed;
        ASSERT_TRUE(read.parsed);
        EXPECT_EQ(read.part != nullptr, row.read);
        if (read.part && row.check)
            row.check(*read.part);
        if (read.part)
            continue;
        // A refusal says which container it could not read, and leaves nothing behind.
        const std::vector<std::string> lines = cursor.NewLines();
        // Exactly one line is expected: none would mean a silent refusal, and two would mean that
        // the same container was reported twice.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("container cannot be read yet") !=
                                           std::string::npos;
                                }),
                  1)
            << ::testing::PrintToString(lines);
        // The Read object is still alive at this point, so the count shows what the reader itself
        // deleted, not what a destructor cleaned up later.
        EXPECT_EQ(QzModeler::NumberOfLiveEntities(), live);
        EXPECT_TRUE(read.options.entities.empty()) << "no entry names a deleted entity";
    }
}

// The map holds id 1 for another entity before the read, and the file has a feature with uuid 1 as
// well. The topology proxy then forces the refusal. Afterwards the map must again lead from 1 to
// the other entity, so undoing a read cannot mean clearing the map or erasing each id found in the
// file.
TEST_F(PartXmlTest, ARefusedReadKeepsTheEntriesOfOthers) {
    QzRefPlane other{zRcbPlane()};
    const std::size_t live = QzModeler::NumberOfLiveEntities();
    std::string text =
        "<doc_3 type='part' uuid='3'><ref_plane><ent_4 type='ref_plane' uuid='4'><cbPlane><pos>"
        "<x>0</x><y>0</y><z>0</z></pos><dirX><x>1</x><y>0</y><z>0</z></dirX><dirY><x>0</x>"
        "<y>1</y><z>0</z></dirY></cbPlane></ent_4></ref_plane><feature><ent_1 type='feature' "
        "uuid='1' name='Extrude'><apiId>22</apiId><feature_data>1600</feature_data></ent_1>"
        "</feature><topo_proxy><ent_9/></topo_proxy></doc_3>";
    // The steps of Read are repeated by hand because the options need their entry before the part
    // is parsed, and Read parses in its constructor with fresh options.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    QzXmlDocument xml;
    ASSERT_TRUE(ParseXmlText(xml, buffer.data(), text.size()));
    QzModelDocReadOptions options;
    options.entities[1] = &other;
    EXPECT_PARTITION_UNCHANGED(vt::CurrentPartition(),
                               EXPECT_EQ(QzPart::ParseXMLNode(xml.first_node(), options), nullptr));
    EXPECT_EQ(QzModeler::NumberOfLiveEntities(), live);
    ASSERT_EQ(options.entities.size(), 1u);
    EXPECT_EQ(options.entities.at(1), &other);
}

TEST_F(PartXmlTest, ElementsThatAreNoPartReadAsNothing) {
    const std::size_t live = QzModeler::NumberOfLiveEntities();
    // One text has the wrong type, one lacks the type and one lacks the uuid. All three are
    // well-formed XML, so the null part comes from the part reader and not from the parser.
    for (const char* text :
         {"<doc_3 type='assembly' uuid='3'/>", "<doc_3 uuid='3'/>", "<doc_3 type='part'/>"}) {
        Read read(text);
        ASSERT_TRUE(read.parsed);
        EXPECT_EQ(read.part, nullptr) << text;
        EXPECT_TRUE(read.options.entities.empty());
    }
    EXPECT_EQ(QzModeler::NumberOfLiveEntities(), live);
}

TEST_F(PartXmlTest, AHostileSavedIdAndCountsReadSafely) {
    Read read(
        "<doc_99999999999999999999 type='part' uuid='99999999999999999999' visible='nan'>"
        "<length_unit>inf</length_unit><ref_plane><ent_4 type='ref_plane' uuid='-4'>"
        "<cbPlane><pos><x>nan</x><y>inf</y><z>1e999</z></pos><dirX><x>0</x><y>0</y>"
        "<z>0</z></dirX><dirY><x>0</x><y>0</y><z>0</z></dirY></cbPlane>"
        "<IsBaseRefPlane>99999999999</IsBaseRefPlane></ent_4></ref_plane></doc_3>");
    ASSERT_NE(read.part, nullptr);
    // The saved id has 20 digits, more than a 64-bit integer can hold, and is clamped to the
    // largest value, 9223372036854775807, instead of wrapping round.
    EXPECT_EQ(read.part->savedUuid, INT64_MAX);
    EXPECT_FALSE(read.part->Visible());
    // Zero directions span no plane: the reference plane is not read, the part is.
    EXPECT_EQ(read.part->getBaseRefPlanes().size(), 3u);

    // The same numbers again, but with directions that do span a plane, so the plane is read and
    // its values can be checked. The coordinates nan, inf and 1e999, which is beyond the range of
    // a double, each become 0. The flag 99999999999 does not fit 32 bits and still counts as true.
    Read spanned(
        "<doc_3 type='part' uuid='3'><ref_plane><ent_4 type='ref_plane' uuid='-4'>"
        "<cbPlane><pos><x>nan</x><y>inf</y><z>1e999</z></pos><dirX><x>1</x><y>0</y>"
        "<z>0</z></dirX><dirY><x>0</x><y>1</y><z>0</z></dirY></cbPlane>"
        "<IsBaseRefPlane>99999999999</IsBaseRefPlane></ent_4></ref_plane></doc_3>");
    ASSERT_NE(spanned.part, nullptr);
    const std::vector<const QzRefPlane*> planes = spanned.part->getBaseRefPlanes();
    ASSERT_EQ(planes.size(), 4u);
    EXPECT_TRUE(planes.back()->isBaseRefPlane());
    EXPECT_EQ(planes.back()->getGeometry().Origin(), zRPoint3<double>(0, 0, 0));
}

class PartXmlRefusalTest : public PartXmlTest {};

TEST_F(PartXmlRefusalTest, APartHoldingWhatCannotBeWrittenYetIsRefused) {
    const struct {
        // This wording is also pasted into the expected log message, so it has to match the
        // writer's text letter for letter.
        const char* what;
        std::function<void(QzPart&)> add;
    } rows[] = {
        {"topology proxies",
         [](QzPart& part) {
             // A proxy is handed out only for an item of a listed body, so the body comes first. A
             // failing ASSERT in these lambdas leaves just the lambda; the row goes on after it.
             ASSERT_TRUE(part.AddBody(vt::MakeBlock(1, 1, 1)));
             ASSERT_NE(part.GetTopoProxy(QzEntityRef_cvBody, part.ListedBodies().front()), nullptr);
         }},
        {"mate connectors",
         [](QzPart& part) {
             auto* connector = new QzMateEntity(nullptr, QzEntityRef_cvFace, 42);
             ASSERT_TRUE(part.addMateConnector(connector, true));
         }},
        {"3D constraints",
         [](QzPart& part) {
             QzConstraint3d* constraint =
                 new vt::UncheckedConstraint3d(QzConstraint3d_Coincident, {});
             ASSERT_TRUE(part.add3dConstraint(constraint, true));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QzPart part;
        row.add(part);
        // Created after the row's additions, so that Saw looks at what the writing logs and not at
        // lines from the set-up.
        vt::LogCursor cursor;
        std::unique_ptr<Written> written;
        EXPECT_DOCUMENT_UNCHANGED(part, written = Write(part));
        EXPECT_FALSE(written->made);
        EXPECT_TRUE(cursor.Saw(std::string("XML error. The part's ") + row.what +
                               " cannot be written yet."));
        // The refusal leaves no half-written element behind: the text holds the declaration and
        // nothing more. The document must also stay unregistered, otherwise it would pass for
        // written.
        EXPECT_EQ(written->text, "<?xml version='1.0' encoding='utf-8' ?>\n\n");
        EXPECT_EQ(written->documents.Size(), 0u);
        EXPECT_EQ(written->options.writtenDocuments.Size(), 0u);
    }
}

// The document type as a whole is refused here, even for an assembly with nothing added, whereas a
// part is refused for what it holds.
TEST_F(PartXmlRefusalTest, AssembliesAreNotWrittenYet) {
    QzAssembly assembly;
    vt::LogCursor cursor;
    std::unique_ptr<Written> written;
    EXPECT_DOCUMENT_UNCHANGED(assembly, written = Write(assembly));
    EXPECT_FALSE(written->made);
    EXPECT_TRUE(cursor.Saw("XML error. Assemblies cannot be written yet."));
    EXPECT_EQ(written->documents.Size(), 0u);
}

}  // namespace
