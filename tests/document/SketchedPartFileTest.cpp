// A part with a block, a user plane, a constrained 2D sketch and a recorded extrusion in a
// ".qzdoc" file: its golden "XML" stream, the same text after a restart and a second save, the
// same sketch, constraints and feature after an open, the feature reader's rules, damaged
// elements left out with their line, a sweep of damaged files and the files still refused.
#include "support/CompoundFile.h"
#include "support/DocumentImage.h"
#include "support/Golden.h"
#include "support/KernelSession.h"
#include "support/LogLines.h"
#include "support/NothingChanged.h"
#include "support/ShapeFactory.h"
#include "support/SketchConstraints.h"
#include "support/TempDirectory.h"

#include "assembly/QzEntityReference.h"
#include "document/QzEntityParser.h"
#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "document/QzXmlFrame.h"
#include "interface/QzDataProcessor.h"
#include "interface/QzFeature.h"
#include "interface/QzFeatureXml.h"
#include "interface/QzRequestRecording.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"

#include "zRCommonBase/zRcbPlane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

namespace {

using P2 = zRPoint2<double>;

// A key point names its curve by the curve's id in "ref_uuid".
const vt::GoldenRules kIdRules{{"doc_", "ent_", "uuid=\"", "<ref_uuid>"}, {}};

// Whether a line written since the cursor holds the text.
bool SawText(const vt::LogCursor& log, const std::string& text) {
    for (const std::string& line : log.NewLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// What the sample part holds beside its body and plane.
struct SketchedPart {
    // The raw pointers below point into this part and hold only as long as it lives.
    std::unique_ptr<QzPart> part;
    QzSketch2d* sketch = nullptr;
    QzProfile2d* profile = nullptr;
    QzSketch3d* sketch3d = nullptr;
    QzFeature* extrusion = nullptr;
    // Filled by RecordExtrusion: entry 0 is the address of the sketch and entry 1 that of the
    // first curve. They are kept so that a test can look them up again in the opened part.
    std::vector<std::string> addresses;
};

// The recorded extrusion: a packed extrude record naming the sketch and the first curve of its
// profile by the addresses recording gives them (a profile itself has no address).
QzFeature* RecordExtrusion(SketchedPart& sample) {
    // These strings are named locals because the array below holds only pointers to their
    // characters, which must stay valid through the call that makes the addresses.
    const std::string ids[] = {std::to_string(sample.sketch->UUID()),
                               std::to_string(sample.profile->getValidElements()[0]->UUID())};
    const char* idTexts[] = {ids[0].c_str(), ids[1].c_str()};
    std::vector<const char*> pointers;
    sample.addresses = MakeEntityIndexStrings(sample.part.get(), 2, idTexts, &pointers, nullptr);
    QzDataProcessor::Extrude_params record;
    record.bodyId = "";
    // Two entries, the sketch and one curve, matching the two addresses made above.
    record.profileCount = 2;
    record.profileIds = pointers.data();
    record.pathVector[2] = 25;
    // The record and its pointer list are locals of this function, so the feature is given the
    // packed form. Those packed bytes are what the tests compare after an open.
    auto* feature = new QzFeature(QzWebAPI_Extrude, PackageRecorded(record, 1), "Extrude");
    EXPECT_TRUE(sample.part->addFeature(feature, true));
    return feature;
}

// A rectangle of four lines with coincident corners, one side horizontal and one vertical, and
// its width and height; a circle with its radius placed from the first corner.
void DrawSketch(SketchedPart& sample) {
    QzSketch2d* sketch = sample.sketch;
    auto* profile = new QzProfile2d();
    // The sides run around the rectangle, each starting where the one before ends: (0,0), (40,0),
    // (40,30), (0,30). The corner constraints below rely on this order.
    std::vector<QzLine2d*> sides = {
        new QzLine2d(P2(0, 0), P2(40, 0)), new QzLine2d(P2(40, 0), P2(40, 30)),
        new QzLine2d(P2(40, 30), P2(0, 30)), new QzLine2d(P2(0, 30), P2(0, 0))};
    // Drawn where the constraints below want it: the centre is 12 across and 9 up from the corner
    // at (0,0), and the radius is 4. The sketch therefore meets its constraints before it is
    // solved.
    auto* circle = new QzCircle2d(P2(12, 9), 4);
    for (QzGeom2d* curve : {static_cast<QzGeom2d*>(sides[0]), static_cast<QzGeom2d*>(sides[1]),
                            static_cast<QzGeom2d*>(sides[2]), static_cast<QzGeom2d*>(sides[3]),
                            static_cast<QzGeom2d*>(circle)}) {
        EXPECT_TRUE(profile->addElement(curve));
        curve->setOwningSketch2d(sketch);
    }
    EXPECT_TRUE(sketch->addProfile(profile));
    sample.profile = profile;
    // Joins the end of each side to the start of the next. The remainder closes the loop: for i =
    // 3 the end of the left side meets the start of side 0, both at (0,0). With these four the
    // function adds 11 constraints in all, a number the tests on damaged files count from.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Coincident,
                                      {sides[i]->getKeyPoint(QzPoint2d_CurveEnd),
                                       sides[(i + 1) % 4]->getKeyPoint(QzPoint2d_CurveStart)}),
                  nullptr);
    }
    EXPECT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Horizontal, {sides[0]}), nullptr);
    EXPECT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Vertical, {sides[1]}), nullptr);
    EXPECT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Distance,
                                  {sides[0]->getKeyPoint(QzPoint2d_CurveStart),
                                   sides[0]->getKeyPoint(QzPoint2d_CurveEnd)},
                                  QzConstraint2dParam(40.0)),
              nullptr);
    EXPECT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Distance,
                                  {sides[1]->getKeyPoint(QzPoint2d_CurveStart),
                                   sides[1]->getKeyPoint(QzPoint2d_CurveEnd)},
                                  QzConstraint2dParam(30.0)),
              nullptr);
    EXPECT_NE(
        vt::AddConstraint2d(sketch, QzConstraint2d_Radius, {circle}, QzConstraint2dParam(4.0)),
        nullptr);
    QzPoint2d* corner = sides[0]->getKeyPoint(QzPoint2d_CurveStart);
    QzPoint2d* centre = circle->getKeyPoint(QzPoint2d_CurveCenter);
    EXPECT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_HorizonDistance, {corner, centre},
                                  QzConstraint2dParam(12.0)),
              nullptr);
    QzConstraint2d* vertical = vt::AddConstraint2d(sketch, QzConstraint2d_VerticalDistance,
                                                   {corner, centre}, QzConstraint2dParam(9.0));
    // The pointer is used on the next line, so a missing constraint has to stop here. In this
    // helper the assertion ends only the helper, not the test that called it.
    ASSERT_NE(vertical, nullptr);
    // One hidden constraint among visible ones lets the comparison after an open notice a
    // visibility flag that was lost.
    vertical->SetVisible(false);
}

// The counts have to agree with each other. The 15 coordinates make 5 vertices of 3, with one
// weight each, and the multiplicities 4 + 1 + 4 = 9 equal 5 vertices + degree 3 + 1. The unequal
// weights make the curve rational, so they can't be dropped without changing it.
zRBSplineData CubicData() {
    zRBSplineData data;
    data.degree = 3;
    data.knots = {0.0, 0.5, 1.0};
    data.knotMultiplicities = {4, 1, 4};
    data.vertexDimension = 3;
    data.vertexCoords = {0, 3, 0, 1, 4, 0.5, 2, 2, 0.5, 3, 4, 0.5, 4, 3, 0};
    data.weights = {1.0, 0.5, 2.0, 1.25, 1.0};
    return data;
}

// A line, an arc from its end, a B-spline with data and a point; the line's end coincident with
// the arc's start and a distance on the line, solved.
QzSketch3d* DrawSketch3d(QzPart& part) {
    using P3 = zRPoint3<double>;
    auto* sketch = new QzSketch3d();
    EXPECT_TRUE(part.addSketch(sketch));
    sketch->SetOwnerDoc(&part);
    sketch->SetName("Frame");
    auto* profile = new QzProfile3d();
    EXPECT_TRUE(sketch->addProfile(profile));
    // Puts a geometry into the profile, makes the sketch its owner and returns it with its own
    // type, so the caller can still ask a line or an arc for its key points.
    auto draw = [&](auto* geometry) {
        EXPECT_TRUE(profile->addElement(geometry));
        EXPECT_TRUE(geometry->setOwner(sketch));
        return geometry;
    };
    // The line ends at (2, 0, 0.01). The arc below has its centre at (3, 0, 0) and radius 1, so at
    // the angle pi it starts at (2, 0, 0). The gap of 0.01 gives the solver something to close for
    // the coincident constraint.
    auto* line = draw(new QzLine3d(P3(0, 0, 0), P3(2, 0, 0.01)));
    const zRcbFrame frame(P3(3, 0, 0), zRVector3<double>(1, 0, 0), zRVector3<double>(0, 1, 0),
                          true);
    auto* arc = draw(new QzArc3d(frame, 1.0, std::numbers::pi, 1.5 * std::numbers::pi, true));
    const zRBSplineData data = CubicData();
    // The first and last points, (0, 3, 0) and (4, 3, 0), are also the first and last vertices in
    // CubicData.
    draw(new QzBSpline3d({P3(0, 3, 0), P3(1.5, 3.5, 0.5), P3(2.5, 3.2, 0.5), P3(4, 3, 0)}, 3, false,
                         &data));
    draw(new QzPoint3d(1, 1, 1));
    EXPECT_NE(vt::AddConstraint3d(
                  sketch, QzConstraint3d_Coincident,
                  {line->getKeyPoint(QzPoint2d_CurveEnd), arc->getKeyPoint(QzPoint2d_CurveStart)}),
              nullptr);
    EXPECT_NE(vt::AddConstraint3d(sketch, QzConstraint3d_Distance, {line}), nullptr);
    EXPECT_TRUE(sketch->SolveSketch());
    return sketch;
}

// Builds the sample in the order its pieces depend on each other. The 2D sketch is added to the
// part, drawn and solved first, and the extrusion is recorded last, because its addresses are made
// from the sketch and from the profile that DrawSketch stores in the sample.
SketchedPart MakeSketchedPart() {
    SketchedPart sample;
    sample.part = std::make_unique<QzPart>();
    sample.part->SetName("bracket");
    EXPECT_TRUE(sample.part->AddBody(vt::MakeBlock(40, 30, 10)));
    // The plane lies at z = 10, as the sketch's own plane does further down, and the last argument
    // makes it a user plane and not a base plane.
    auto* plane = new QzRefPlane(zRcbPlane(zRPoint3<double>(0, 0, 10), zRVector3<double>(1, 0, 0),
                                           zRVector3<double>(0, 1, 0)),
                                 "Top", false);
    EXPECT_TRUE(sample.part->AddRefPlane(plane));
    sample.sketch = new QzSketch2d();
    EXPECT_TRUE(sample.part->addSketch(sample.sketch));
    sample.sketch->SetOwnerDoc(sample.part.get());
    sample.sketch->SetName("Outline");
    sample.sketch->setPlane(zRcbPlane(zRPoint3<double>(0, 0, 10), zRVector3<double>(1, 0, 0),
                                      zRVector3<double>(0, 1, 0)));
    DrawSketch(sample);
    EXPECT_TRUE(sample.sketch->SolveSketch());
    sample.sketch->SetIsUsed(true);
    sample.sketch3d = DrawSketch3d(*sample.part);
    sample.extrusion = RecordExtrusion(sample);
    return sample;
}

// Lists the key points by profile, then curve, then point. Two sketches can be compared entry by
// entry only because an opened sketch is expected to keep that order.
std::vector<P2> KeyPositions(const QzSketch2d* sketch) {
    std::vector<P2> positions;
    for (QzProfile2d* profile : sketch->getValidProfiles())
        for (QzGeom2d* curve : profile->getValidElements())
            for (QzPoint2d* point : curve->getKeyPoints())
                positions.push_back(point->getPosition(false));
    return positions;
}

// The part's first 2D sketch, or null.
const QzSketch2d* Sketch2dOf(const QzModelDoc& document) {
    const auto* part = dynamic_cast<const QzPart*>(&document);
    if (part != nullptr)
        for (const QzSketchBase* sketch : part->getValidSketches())
            if (const auto* sketch2d = dynamic_cast<const QzSketch2d*>(sketch))
                return sketch2d;
    return nullptr;
}

// The 3D counterpart of Sketch2dOf: the first 3D sketch among the valid ones, or null when the
// document is no part or has none.
const QzSketch3d* Sketch3dOf(const QzModelDoc& document) {
    const auto* part = dynamic_cast<const QzPart*>(&document);
    if (part != nullptr)
        for (const QzSketchBase* sketch : part->getValidSketches())
            if (const auto* sketch3d = dynamic_cast<const QzSketch3d*>(sketch))
                return sketch3d;
    return nullptr;
}

// Geometry that is not a QzCurve3d is passed over, so the list holds the key points of curves
// only.
std::vector<zRPoint3<double>> KeyPositions3d(const QzSketch3d* sketch) {
    std::vector<zRPoint3<double>> positions;
    for (QzProfile3d* profile : sketch->getValidProfiles())
        for (QzGeom3d* geometry : profile->getValidElements())
            if (auto* curve = dynamic_cast<QzCurve3d*>(geometry))
                for (QzPoint3d* point : curve->getKeyPoints())
                    positions.push_back(point->getPosition(false));
    return positions;
}

// Stricter than Sketch2dOf: it gives null unless the part has exactly one valid sketch and that
// one is 2D. Callers that dereference the result have to check the count first.
const QzSketch2d* OnlySketch(const QzModelDoc& document) {
    const auto* part = dynamic_cast<const QzPart*>(&document);
    if (part == nullptr || part->getValidSketches().size() != 1)
        return nullptr;
    return dynamic_cast<const QzSketch2d*>(part->getValidSketches().front());
}

// A feature without a request gives an empty list, the same as a request of size zero.
std::vector<std::uint8_t> RequestBytes(const QzFeature& feature) {
    const QzData* request = feature.Request();
    return request != nullptr
               ? std::vector<std::uint8_t>(request->Data(), request->Data() + request->Size())
               : std::vector<std::uint8_t>();
}

// Saves parts into a temporary folder of its own, opens them again, and rebuilds files from
// changed "XML" text. A typical test takes the text from SavedSampleText, alters it, writes it
// with WriteText and opens the result with Open, then looks at the document, the log and the
// entities left behind.
class SketchedPartFileTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        vt::EngineSessionTest::SetUp();
        // Opened after the session is up. Many tests look for the reason of a refusal in the log,
        // so they can't go on without it.
        ASSERT_TRUE(OpenLogger(nullptr));
    }

    // Gives only success or failure; the error text is dropped, and tests that need the reason
    // read the log.
    static bool Save(QzModelDoc& document, const std::string& path) {
        std::string error;
        return document.SaveDocument(path, QzModelDocSaveModel_EmbedUnsaved, error);
    }
    // The caller owns the opened document, and null means the file was refused.
    static std::unique_ptr<QzModelDoc> Open(const std::string& path) {
        std::string error;
        return std::unique_ptr<QzModelDoc>(QzModelDoc::OpenDocument(path, error));
    }
    // The saved sample's "XML" text without its length header.
    std::string SavedSampleText(const std::string& path) {
        // The sample is a local, so its part is destroyed when this returns. Only the file and the
        // text remain, and the sample's entities do not count in what a test measures afterwards.
        SketchedPart sample = MakeSketchedPart();
        EXPECT_TRUE(Save(*sample.part, path));
        // Drops the first 5 bytes, the length header. WriteText puts a new header in front, so the
        // text can be changed to another length in between.
        return vt::CompoundStreamBytes(path, u"", u"XML").substr(5);
    }
    std::string WriteText(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        // The header is made from the length of the text given here and not from the saved sample,
        // since a test may have made the text longer or shorter.
        vt::WriteCompoundFile(path, vt::XmlStreamHeader(text.size()) + text, {});
        return path;
    }

    // Lists the names in the folder, so a test can tell that a refused save left no second file
    // beside the one it was to replace.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            entries.push_back(entry.path().filename().string());
        return entries;
    }

    vt::TempDirectory folder;
};

TEST_F(SketchedPartFileTest, GoldenSketchedPartXml) {
    const std::string path = (folder / "bracket.qzdoc").string();
    // The id prefixes come from the shared rules. The folder's path is added because the temporary
    // folder belongs to this test run and can't stand in a golden text.
    vt::ExpectMatchesGolden("document/sketched-part.qzdoc.xml", SavedSampleText(path),
                            {kIdRules.idPrefixes, {folder.path().string()}});
}

TEST_F(SketchedPartFileTest, TheTextIsTheSameAfterARestartAnOpenAndASecondSave) {
    const std::string path = (folder / "bracket.qzdoc").string();
    const std::string first = SavedSampleText(path);
    // Ends the session and starts a new one, so nothing held in memory can help the open. The base
    // class is called directly, which leaves out the logger that this fixture's own SetUp opens;
    // it is opened again by hand.
    vt::EngineSessionTest::TearDown();
    vt::EngineSessionTest::SetUp();
    ASSERT_TRUE(OpenLogger(nullptr));
    std::unique_ptr<QzModelDoc> back = Open(path);
    ASSERT_NE(back, nullptr);
    // Saved over the file it was opened from. The first text was taken before this, so the
    // comparison still has both.
    ASSERT_TRUE(Save(*back, path));
    // Both sides are normalised, because the entities of the opened part may carry other ids than
    // those in the first text.
    EXPECT_EQ(vt::NormaliseGolden(vt::CompoundStreamBytes(path, u"", u"XML").substr(5), kIdRules),
              vt::NormaliseGolden(first, kIdRules));
}

TEST_F(SketchedPartFileTest, AnOpenedPartHasTheSameSketchAndFeature) {
    // The sample stays alive beside the opened part for the whole test, so every property can be
    // compared with its source and both sketches can be solved.
    SketchedPart sample = MakeSketchedPart();
    const std::string path = (folder / "bracket.qzdoc").string();
    ASSERT_TRUE(Save(*sample.part, path));
    std::unique_ptr<QzModelDoc> back = Open(path);
    ASSERT_NE(back, nullptr);
    auto* part = dynamic_cast<QzPart*>(back.get());
    ASSERT_NE(part, nullptr);
    const QzSketch2d* original = sample.sketch;
    // Sketch2dOf returns a const pointer, but the sketch is solved further down. The document
    // itself is not const, so the cast only takes back what the helper added.
    auto* sketch = const_cast<QzSketch2d*>(Sketch2dOf(*part));
    ASSERT_NE(sketch, nullptr);

    EXPECT_EQ(sketch->Name(), original->Name());
    EXPECT_EQ(sketch->IsUsed(), original->IsUsed());
    EXPECT_EQ(sketch->Visible(), original->Visible());
    EXPECT_EQ(sketch->getPlane().Origin(), original->getPlane().Origin());
    EXPECT_EQ(sketch->getPlane().DirX(), original->getPlane().DirX());
    ASSERT_EQ(sketch->getValidProfiles().size(), 1u);
    const auto curves = sketch->getValidProfiles()[0]->getValidElements();
    const auto originalCurves = original->getValidProfiles()[0]->getValidElements();
    ASSERT_EQ(curves.size(), originalCurves.size()) << "the saved axis lines, no new ones";
    for (std::size_t i = 0; i < curves.size(); ++i) {
        EXPECT_EQ(curves[i]->GetEntityType(), originalCurves[i]->GetEntityType());
        EXPECT_EQ(curves[i]->get_cs_Status(), originalCurves[i]->get_cs_Status());
        EXPECT_EQ(curves[i]->getKeyPoints().size(), originalCurves[i]->getKeyPoints().size());
    }
    // Compared before either sketch is solved again, so this shows what the file carried and not
    // what the solver put right.
    EXPECT_EQ(KeyPositions(sketch), KeyPositions(original));
    const auto constraints = sketch->getValidConstraints();
    const auto originalConstraints = original->getValidConstraints();
    ASSERT_EQ(constraints.size(), originalConstraints.size());
    for (std::size_t i = 0; i < constraints.size(); ++i) {
        SCOPED_TRACE(originalConstraints[i]->GetTypeString());
        EXPECT_EQ(constraints[i]->Type(), originalConstraints[i]->Type());
        EXPECT_EQ(constraints[i]->Params(), originalConstraints[i]->Params());
        EXPECT_EQ(constraints[i]->ResultData().DoubleValues(),
                  originalConstraints[i]->ResultData().DoubleValues());
        EXPECT_EQ(constraints[i]->getAngleSector(), originalConstraints[i]->getAngleSector());
        EXPECT_EQ(constraints[i]->Visible(), originalConstraints[i]->Visible());
    }
    // Reading the file must not leave steps behind that a user could undo.
    EXPECT_EQ(part->NumberOfUndoTransactions(), 0u);

    // Solving the opened sketch leaves every point where solving the original did.
    ASSERT_TRUE(sample.sketch->SolveSketch());
    ASSERT_TRUE(sketch->SolveSketch());
    const std::vector<P2> solved = KeyPositions(sketch), expected = KeyPositions(original);
    ASSERT_EQ(solved.size(), expected.size());
    for (std::size_t i = 0; i < solved.size(); ++i) {
        EXPECT_NEAR(solved[i][0], expected[i][0], 1e-9) << i;
        EXPECT_NEAR(solved[i][1], expected[i][1], 1e-9) << i;
    }

    // The 3D sketch: the same curves, points and constraints; solved where the original is.
    const QzSketch3d* sketch3d = Sketch3dOf(*part);
    ASSERT_NE(sketch3d, nullptr);
    EXPECT_EQ(sketch3d->Name(), "Frame");
    ASSERT_EQ(sketch3d->getValidProfiles().size(), 1u);
    EXPECT_EQ(sketch3d->getValidProfiles()[0]->getValidElements().size(),
              sample.sketch3d->getValidProfiles()[0]->getValidElements().size());
    ASSERT_EQ(sketch3d->getValidConstraints().size(),
              sample.sketch3d->getValidConstraints().size());
    for (std::size_t i = 0; i < sketch3d->getValidConstraints().size(); ++i)
        EXPECT_EQ(sketch3d->getValidConstraints()[i]->Type(),
                  sample.sketch3d->getValidConstraints()[i]->Type());
    ASSERT_TRUE(sample.sketch3d->SolveSketch());
    // Cast for the same reason as the 2D sketch: the helper returns const, but solving changes the
    // sketch.
    ASSERT_TRUE(const_cast<QzSketch3d*>(sketch3d)->SolveSketch());
    const auto solved3d = KeyPositions3d(sketch3d), expected3d = KeyPositions3d(sample.sketch3d);
    ASSERT_EQ(solved3d.size(), expected3d.size());
    for (std::size_t i = 0; i < solved3d.size(); ++i)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(solved3d[i][axis], expected3d[i][axis], 1e-9) << i;

    // The opened curves undo like drawn ones.
    auto* side =
        dynamic_cast<QzLine2d*>(curves[0]->IsKindOf(QzEntityType_Line2d) ? curves[0] : curves[1]);
    ASSERT_NE(side, nullptr);
    const P2 start = side->getStartPoint();
    // Moves the start point by 5 along x inside a transaction and undoes it. The point can return
    // to its old place only if the opened curve records its changes as a drawn one does.
    part->BeginTransaction("Drag");
    side->setStartPoint(P2(start[0] - 5, start[1]));
    part->EndTransaction();
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(side->getStartPoint(), start);

    // The feature: the same operation, name, visibility, bytes and place, not replayed yet, and
    // its addresses name the opened sketch and profile.
    const std::vector<QzFeature*> features = part->getValidFeatures();
    ASSERT_EQ(features.size(), 1u);
    const QzFeature& feature = *features[0];
    EXPECT_EQ(feature.APIid(), QzWebAPI_Extrude);
    EXPECT_EQ(feature.Name(), "Extrude");
    EXPECT_TRUE(feature.Visible());
    // Opening restores the record of the extrusion but does not run it.
    EXPECT_EQ(feature.Status(), QzFeature::kStatusNotReplayed);
    EXPECT_EQ(feature.Owner(), part);
    EXPECT_EQ(RequestBytes(feature), RequestBytes(*sample.extrusion));
    ASSERT_EQ(sample.addresses.size(), 2u);
    // The addresses were made in the sample part and are looked up here in the opened one. They
    // must lead to the opened part's own sketch and first curve, not to those of the sample.
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_Entity, sample.addresses[0], part), sketch);
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_Entity, sample.addresses[1], part),
              curves[0]);
}

TEST_F(SketchedPartFileTest, FeaturesKeepTheirHistoryOrder) {
    QzPart part;
    const char* names[] = {"Extrude", "Blend", "Shell"};
    for (int i = 0; i < 3; ++i) {
        // Each feature differs from the others in name, operation, bytes and visibility: the bytes
        // are {1, 0xAB}, {2, 0xAB} and {3, 0xAB}, and only the middle one is hidden. A swapped
        // pair would show in every comparison after the open.
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(i + 1), 0xAB};
        auto* feature = new QzFeature(static_cast<QzWebAPI_ID>(20 + i),
                                      new QzData(0, sizeof bytes, bytes), names[i]);
        feature->SetVisible(i != 1);
        ASSERT_TRUE(part.addFeature(feature, true));
    }
    const std::string path = (folder / "history.qzdoc").string();
    ASSERT_TRUE(Save(part, path));
    std::unique_ptr<QzModelDoc> back = Open(path);
    ASSERT_NE(back, nullptr);
    const std::vector<QzFeature*> features = back->getValidFeatures();
    ASSERT_EQ(features.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(features[i]->Name(), names[i]);
        EXPECT_EQ(features[i]->APIid(), 20 + i);
        EXPECT_EQ(features[i]->Visible(), i != 1);
        EXPECT_EQ(RequestBytes(*features[i]),
                  (std::vector<std::uint8_t>{static_cast<std::uint8_t>(i + 1), 0xAB}));
    }
}

// Parses one element and reads it as a feature.
struct FeatureRead {
    // The parser gets a writable, null-terminated copy of the text, and the length passed to it
    // leaves the terminator out. The buffer is a member declared before the document, so it is
    // destroyed after it.
    explicit FeatureRead(const std::string& text) : buffer(text.begin(), text.end()) {
        buffer.push_back('\0');
        // Text that does not parse leaves the feature null, just as an element the reader refuses
        // does. A test sees the difference only in the log.
        if (ParseXmlText(xml, buffer.data(), text.size()))
            feature.reset(ReadFeatureElement(xml.first_node(), savedIds));
    }
    std::vector<char> buffer;
    QzXmlDocument xml;
    // The reader enters what it has read here under the id from the file. A refused element must
    // leave it empty.
    QzSavedIdMap savedIds;
    std::unique_ptr<QzFeature> feature;
};

TEST_F(SketchedPartFileTest, TheFeatureReaderFollowsItsRules) {
    // Each row is one element and what reading it should give. The last four values are compared
    // only when the element is expected to be read; for refused rows they are fillers.
    const struct {
        const char* why;
        std::string element;
        bool read;
        int operation;
        const char* name;
        // Two hexadecimal digits make one byte, in either case: 0AFF and 0aFf both give 0x0A,
        // 0xFF. The three digits of 0AF, the G in 0G and an empty record are each refused.
        std::vector<std::uint8_t> bytes;
        bool visible;
    } rows[] = {
        {"upper case",
         "<ent_5 type='feature' uuid='5' name='E'><apiId>22</apiId>"
         "<feature_data>0AFF</feature_data></ent_5>",
         true,
         22,
         "E",
         {0x0A, 0xFF},
         true},
        {"mixed case decodes the same",
         "<ent_5 type='feature' uuid='5' name='E'><apiId>22"
         "</apiId><feature_data>0aFf</feature_data></ent_5>",
         true,
         22,
         "E",
         {0x0A, 0xFF},
         true},
        {"the name child wins over the attribute",
         "<ent_5 type='feature' uuid='5' name='attribute' visible='0'><name>child</name>"
         "<apiId>7</apiId><feature_data>00</feature_data></ent_5>",
         true,
         7,
         "child",
         {0x00},
         false},
        {"an operation the replay does not know is kept for it to refuse",
         "<ent_5 type='feature' uuid='5' name='E'><apiId>999</apiId>"
         "<feature_data>01</feature_data></ent_5>",
         true,
         999,
         "E",
         {0x01},
         true},
        {"odd length",
         "<ent_5 type='feature' uuid='5' name='E'><apiId>22</apiId>"
         "<feature_data>0AF</feature_data></ent_5>",
         false,
         0,
         nullptr,
         {},
         true},
        {"a character that is no hexadecimal digit",
         "<ent_5 type='feature' uuid='5' name='E'><apiId>22</apiId>"
         "<feature_data>0G</feature_data></ent_5>",
         false,
         0,
         nullptr,
         {},
         true},
        {"an empty record",
         "<ent_5 type='feature' uuid='5' name='E'><apiId>22</apiId>"
         "<feature_data/></ent_5>",
         false,
         0,
         nullptr,
         {},
         true},
        {"no apiId",
         "<ent_5 type='feature' uuid='5' name='E'><feature_data>01</feature_data>"
         "</ent_5>",
         false,
         0,
         nullptr,
         {},
         true},
        {"no name",
         "<ent_5 type='feature' uuid='5'><apiId>22</apiId>"
         "<feature_data>01</feature_data></ent_5>",
         false,
         0,
         nullptr,
         {},
         true},
        {"no feature_data",
         "<ent_5 type='feature' uuid='5' name='E'><apiId>22</apiId></ent_5>",
         false,
         0,
         nullptr,
         {},
         true},
        {"another type",
         "<ent_5 type='sketch2d' uuid='5' name='E'><apiId>22</apiId>"
         "<feature_data>01</feature_data></ent_5>",
         false,
         0,
         nullptr,
         {},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        vt::LogCursor log;
        // Taken before the element is read, so a feature that was begun and then given up would
        // show as one entity too many.
        const std::size_t live = QzModeler::NumberOfLiveEntities();
        FeatureRead read(row.element);
        ASSERT_EQ(read.feature != nullptr, row.read);
        if (!row.read) {
            EXPECT_TRUE(read.savedIds.empty());
            EXPECT_EQ(QzModeler::NumberOfLiveEntities(), live);
            // The line in the log has to name the element by its id in the file, which is 5 in
            // every row.
            EXPECT_TRUE(SawText(log, "element of saved id 5 could not be read."));
            continue;
        }
        EXPECT_EQ(read.feature->APIid(), row.operation);
        EXPECT_EQ(read.feature->Name(), row.name);
        EXPECT_EQ(RequestBytes(*read.feature), row.bytes);
        EXPECT_EQ(read.feature->Visible(), row.visible);
        EXPECT_EQ(read.feature->Status(), QzFeature::kStatusNotReplayed);
        // A feature that has only been read belongs to no part yet. PartRead and the open tests
        // cover elements read as part of a document.
        EXPECT_EQ(read.feature->Owner(), nullptr);
        EXPECT_EQ(read.savedIds.at(5), read.feature.get());
    }
    // Kept, an unknown operation is refused by the replay itself.
    FeatureRead unknown(rows[3].element);
    // Row 3 is the one with operation 999. The index depends on the order of the table, so a row
    // put in before it has to move this number too.
    ASSERT_NE(unknown.feature, nullptr);
    EXPECT_FALSE(unknown.feature->Apply(nullptr));
}

// Reads a part element whose content and sketch containers are given.
struct PartRead {
    // Wraps the given children in a part element with id 3 and reads it without a file. The buffer
    // is filled from the text member, which works because the text is declared first and so is
    // initialised first.
    explicit PartRead(const std::string& children)
        : text("<doc_3 type='part' uuid='3'>" + children + "</doc_3>"),
          buffer(text.begin(), text.end()) {
        buffer.push_back('\0');
        if (ParseXmlText(xml, buffer.data(), text.size()))
            part.reset(QzPart::ParseXMLNode(xml.first_node(), options));
    }
    std::string text;
    std::vector<char> buffer;
    QzXmlDocument xml;
    QzModelDocReadOptions options;
    std::unique_ptr<QzPart> part;
};

// A sketch element on the XY plane with one line and the given attributes and children.
std::string SketchElement(const std::string& id, const std::string& attributes,
                          const std::string& children, const std::string& constraints = "") {
    return "<ent_" + id + " type='sketch2d' uuid='" + id + "' " + attributes + ">" + children +
           "<cbPlane><pos><x>0</x><y>0</y><z>0</z></pos><dirX><x>1</x><y>0</y><z>0</z></dirX>"
           "<dirY><x>0</x><y>1</y><z>0</z></dirY></cbPlane><profile2d><ent_" +
           id + "1 type='profile2d' uuid='" + id + "1'><geom2d><ent_" + id +
           "2 type='lineSeg2d' uuid='" + id +
           "2' visible='1'><pos1><x>0</x><y>0</y></pos1><pos2><x>3</x><y>0</y></pos2>"
           "</ent_" +
           id + "2></geom2d></ent_" + id + "1></profile2d><constraint2d>" + constraints +
           "</constraint2d></ent_" + id + ">";
}

// The line appears here by type and id alone, without coordinates: it refers to a curve that the
// sketch element defines. For a sketch "10" that is the line "102".
std::string Horizontal(const std::string& id, const std::string& line) {
    return "<ent_" + id + " type='constraint2d' uuid='" + id +
           "'><type>Horizontal</type><geom2d><ent_" + line + " type='lineSeg2d' uuid='" + line +
           "'/></geom2d></ent_" + id + ">";
}

TEST_F(SketchedPartFileTest, APartReadsItsSketchesByTheirRules) {
    // The rows differ in whether this element is present. Without it, a sketch marked as used is
    // hidden on reading; with it, the stored visibility stands.
    const std::string version = "<saved_version>2025.09.01</saved_version>";
    const struct {
        const char* why;
        std::string children;
        std::vector<std::string> names;
        // Null when the names alone settle the row.
        std::function<void(const QzSketch2d&)> check;
    } rows[] = {
        {"the name attribute wins over a name child",
         "<sketches>" + SketchElement("10", "name='attribute'", "<name>child</name>") +
             "</sketches>",
         {"attribute"},
         nullptr},
        {"a name child without the attribute",
         "<sketches>" + SketchElement("10", "", "<name>child</name>") + "</sketches>",
         {"child"},
         nullptr},
        {"a used sketch of a file with a saved version keeps its visibility",
         version + "<sketches>" +
             SketchElement("10", "name='A' visible='1'", "<isUsed>1</isUsed>") + "</sketches>",
         {"A"},
         [](const QzSketch2d& sketch) {
             EXPECT_TRUE(sketch.IsUsed());
             EXPECT_TRUE(sketch.Visible());
         }},
        {"a used sketch of a file without a saved version is hidden",
         "<sketches>" + SketchElement("10", "name='A' visible='1'", "<isUsed>1</isUsed>") +
             "</sketches>",
         {"A"},
         [](const QzSketch2d& sketch) {
             EXPECT_TRUE(sketch.IsUsed());
             EXPECT_FALSE(sketch.Visible());
         }},
        {"an unused sketch without a saved version stays visible",
         "<sketches>" + SketchElement("10", "name='A' visible='1'", "<isUsed>0</isUsed>") +
             "</sketches>",
         {"A"},
         [](const QzSketch2d& sketch) {
             EXPECT_TRUE(sketch.Visible());
         }},
        {"a profile without system-defined curves gets the axis lines",
         "<sketches>" + SketchElement("10", "name='A'", "") + "</sketches>",
         {"A"},
         [](const QzSketch2d& sketch) {
             ASSERT_EQ(sketch.getValidProfiles().size(), 1u);
             // The one line from the element and two axis lines added on reading.
             EXPECT_EQ(sketch.getValidProfiles()[0]->getValidElements().size(), 3u);
         }},
        {"a duplicate constraint is deleted",
         "<sketches>" +
             SketchElement("10", "name='A'", "",
                           Horizontal("20", "102") + Horizontal("21", "102")) +
             "</sketches>",
         {"A"},
         [](const QzSketch2d& sketch) {
             EXPECT_EQ(sketch.getValidConstraints().size(), 1u);
         }},
        {"the sketch2d container alone",
         "<sketch2d>" + SketchElement("10", "name='old'", "") + "</sketch2d>",
         {"old"},
         nullptr},
        {"the sketch2d container beside sketches is not read",
         "<sketch2d>" + SketchElement("10", "name='old'", "") + "</sketch2d><sketches>" +
             SketchElement("30", "name='new'", "") + "</sketches>",
         {"new"},
         nullptr},
        {"an empty sketches container", "<sketches/>", {}, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        PartRead read(row.children);
        ASSERT_NE(read.part, nullptr);
        std::vector<std::string> names;
        for (const QzSketchBase* sketch : read.part->getValidSketches()) {
            names.push_back(sketch->Name());
            // Reading the part must also make it the owner of each sketch, since no later step
            // here does so.
            EXPECT_EQ(sketch->OwnerDoc(), read.part.get());
        }
        EXPECT_EQ(names, row.names);
        // OnlySketch gives null for any other number of sketches, so the count is checked before
        // its result is dereferenced. It also keeps a row with wrong names from ending in a null
        // access.
        if (row.check && names.size() == 1)
            row.check(*OnlySketch(*read.part));
    }
}

// Texts of the sample file with one element changed; each opens, without what was damaged.
TEST_F(SketchedPartFileTest, DamagedElementsAreLeftOutWithTheirLine) {
    const std::string text = SavedSampleText((folder / "good.qzdoc").string());
    // The first occurrence from the sketches on, or from the start for the content's feature.
    const std::size_t sketches = text.find("<sketches>");
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string changed = text;
        std::size_t at = changed.find(from, sketches);
        if (at == std::string::npos)
            at = changed.find(from);
        // Without this check a text that is not found would leave the file undamaged, and the case
        // would test nothing.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            changed.replace(at, from.size(), to);
        return changed;
    };
    // Cuts out an element with both its tags, using the same search order as the replacement
    // above, so the piece found here is the piece replaced there.
    auto between = [&](const std::string& open, const std::string& close) {
        std::size_t start = text.find(open, sketches);
        if (start == std::string::npos)
            start = text.find(open);
        const std::size_t end = text.find(close, start);
        return text.substr(start, end + close.size() - start);
    };
    const std::string plane = between("<cbPlane>", "</cbPlane>");
    const std::string record = between("<feature_data>", "</feature_data>");
    struct Case {
        const char* why;
        std::string text;
        // How many 2D sketches and features should remain: 1 when it survives the damage and 0
        // when it is left out. The 3D sketch is checked apart from these, as no case touches it.
        std::size_t sketches;
        std::size_t features;
        std::function<void(const QzSketch2d&)> check;
    };
    // Each case harms one element, and the loss should stay with that element and what depends on
    // it. The last case harms nothing that is needed: it adds an element with a huge count, and
    // the sketch must still be read.
    const std::vector<Case> cases = {
        {"a sketch without its plane", replaced(plane, ""), 0, 1, nullptr},
        {"a feature with an odd record", replaced(record, "<feature_data>ABC</feature_data>"), 1, 0,
         nullptr},
        {"a feature with a record that is no hexadecimal text",
         replaced(record, "<feature_data>XYZW</feature_data>"), 1, 0, nullptr},
        {"a profile of another type", replaced("type=\"profile2d\"", "type=\"profile3d\""), 1, 1,
         [](const QzSketch2d& sketch) {
             // The profile is left out as a whole, and the constraints go with it because they
             // have no curves to hold on to.
             EXPECT_TRUE(sketch.getValidProfiles().empty());
             EXPECT_TRUE(sketch.getValidConstraints().empty()) << "their curves are gone";
         }},
        {"a curve of an unknown type", replaced("type=\"lineSeg2d\"", "type=\"bogus2d\""), 1, 1,
         [](const QzSketch2d& sketch) {
             ASSERT_EQ(sketch.getValidProfiles().size(), 1u);
             // The sample's profile has seven elements, the five drawn curves and two axis lines;
             // losing one leaves six.
             EXPECT_EQ(sketch.getValidProfiles()[0]->getValidElements().size(), 6u);
             EXPECT_LT(sketch.getValidConstraints().size(), 11u) << "those on it are gone";
         }},
        {"a constraint of an unknown type", replaced("<type>Radius</type>", "<type>Bogus</type>"),
         1, 1,
         [](const QzSketch2d& sketch) {
             // Only the radius constraint is lost, one of the sample's 11.
             EXPECT_EQ(sketch.getValidConstraints().size(), 10u);
         }},
        {"a sketch with a hostile count", replaced(plane, plane + "<points count=\"2000000000\"/>"),
         1, 1, nullptr},
    };
    // Stands for a document that is open already. Opening a damaged file beside it must not change
    // it.
    QzPart active;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.why);
        const std::string path = WriteText("damaged.qzdoc", test.text);
        vt::LogCursor log;
        // Declared outside the macro below, which checks the active document around the open, so
        // that the result can be used afterwards.
        std::unique_ptr<QzModelDoc> back;
        EXPECT_DOCUMENT_UNCHANGED(active, back = Open(path));
        ASSERT_NE(back, nullptr);
        auto* part = dynamic_cast<QzPart*>(back.get());
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(Sketch2dOf(*part) != nullptr ? 1u : 0u, test.sketches);
        EXPECT_NE(Sketch3dOf(*part), nullptr) << "the 3D sketch is not touched";
        EXPECT_EQ(part->getValidFeatures().size(), test.features);
        if (test.check && test.sketches == 1)
            test.check(*Sketch2dOf(*part));
        // A case that expects both the sketch and the feature and has no check of its own lost
        // nothing, so no line in the log is asked for. That is the one with the huge count.
        if (test.sketches == 1 && test.features == 1 && !test.check)
            continue;
        EXPECT_TRUE(SawText(log, "could not be read.")) << ::testing::PrintToString(log.NewLines());
    }
}

// Every truncation and many single-byte flips of the saved sample give a document or null,
// never a crash or a hang; a null leaves the partition, the active document and the live
// entities as they were, and no open in progress.
TEST_F(SketchedPartFileTest, TruncatedAndFlippedFilesOpenWholeOrLeaveNothing) {
    const std::string good = (folder / "good.qzdoc").string();
    // Called only for the file it writes; the text is not needed, since this test damages the
    // bytes of the whole file and not just the "XML" stream.
    SavedSampleText(good);
    const std::string file = vt::TempDirectory::readFile(good);
    QzPart active;
    // A body gives the active document and the partition some content that a failed open could
    // disturb.
    ASSERT_TRUE(active.AddBody(vt::MakeBlock(2, 2, 2)));
    const std::vector<std::string> variants = vt::TruncatedAndFlippedCopies(file, 48, 3);
    int opened = 0;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string path = folder.writeFile("variant.qzdoc", variants[i]).string();
        // Counted again for each variant, just before its open. The document opened in the
        // previous round has been destroyed by then.
        const std::size_t liveBefore = QzModeler::NumberOfLiveEntities();
        vt::LogCursor log;
        std::unique_ptr<QzModelDoc> back;
        // The two checks are nested around a single open, so the partition and the active document
        // are compared across the same call.
        EXPECT_PARTITION_UNCHANGED(partition_,
                                   EXPECT_DOCUMENT_UNCHANGED(active, back = Open(path)));
        // Checked whether or not the file opened: a flag left set by an early return would affect
        // whatever is opened next.
        EXPECT_FALSE(QzModelDoc::InOpeningDocument);
        if (back == nullptr) {
            // The counts can be compared only for a refused file, because an opened document holds
            // live entities of its own.
            EXPECT_EQ(QzModeler::NumberOfLiveEntities(), liveBefore);
            EXPECT_FALSE(log.NewLines().empty()) << "a refusal says why";
        } else {
            ++opened;
        }
    }
    // Some variants must open, or the test would pass just as well if every file were refused.
    EXPECT_GT(opened, 0);
}

// Files holding what cannot be read yet open nothing and leave nothing behind.
TEST_F(SketchedPartFileTest, FilesWithWhatCannotBeReadYetOpenNothing) {
    const std::string text = SavedSampleText((folder / "good.qzdoc").string());
    // The text with `what` inserted after the first `after` that follows `from`.
    auto inserted = [&](const std::string& from, const std::string& after,
                        const std::string& what) {
        std::string changed = text;
        const std::size_t start = changed.find(from);
        // A missing first text is passed on as not found instead of being used as a start
        // position, and the check below then reports both texts.
        const std::size_t at = start == std::string::npos ? start : changed.find(after, start);
        EXPECT_NE(at, std::string::npos) << from << " " << after;
        if (at != std::string::npos)
            changed.insert(at + after.size(), what);
        return changed;
    };
    // Has to match what the save writes, letter for letter, as three rows use it to find their
    // place. If it stops matching, the check in the lambda above fails.
    const std::string content = "<saved_version>2025.09.01</saved_version>";
    // The first three rows put an element into the part's content, directly after the saved
    // version. The fourth makes its text the first child of the first 3D constraint, and the last
    // puts an entity in front of the first geometry of the 3D profile.
    const struct {
        const char* why;
        std::string text;
    } rows[] = {
        {"a topology proxy",
         inserted(content, content,
                  "<topo_proxy><ent_90 type=\"mateEntity\" uuid=\"90\"/></topo_proxy>")},
        {"a mate connector",
         inserted(content, content,
                  "<mateConnector><ent_90 type=\"mateEntity\" uuid=\"90\"/></mateConnector>")},
        {"a part 3D constraint",
         inserted(content, content,
                  "<constraint3d><ent_90 type=\"constraint3d\" uuid=\"90\"/></constraint3d>")},
        {"motion expressions on a 3D sketch constraint",
         inserted("type=\"constraint3d\"", ">", "<Motion-param>{4: \"t\"}</Motion-param>")},
        {"a mate entity in a 3D sketch",
         inserted("type=\"profile3d\"", "<geom3d>",
                  "<ent_91 type=\"mateEntity\" uuid=\"91\" visible=\"1\"/>")},
    };
    QzPart active;
    ASSERT_TRUE(active.AddBody(vt::MakeBlock(2, 2, 2)));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string path = WriteText("refused.qzdoc", row.text);
        const std::size_t live = QzModeler::NumberOfLiveEntities();
        vt::LogCursor log;
        // Unlike a damaged element, which is left out while the rest opens, content of these kinds
        // refuses the whole file. The result must be null and no entity may be left over.
        EXPECT_PARTITION_UNCHANGED(
            partition_, EXPECT_DOCUMENT_UNCHANGED(active, { EXPECT_EQ(Open(path), nullptr); }));
        EXPECT_FALSE(QzModelDoc::InOpeningDocument);
        EXPECT_EQ(QzModeler::NumberOfLiveEntities(), live);
        EXPECT_TRUE(SawText(log, "cannot be read yet."))
            << ::testing::PrintToString(log.NewLines());
    }
}

// A part whose content cannot be written yet keeps the file it had.
TEST_F(SketchedPartFileTest, APartWithATopologyProxyKeepsTheOldFile) {
    const std::string path = (folder / "kept.qzdoc").string();
    SavedSampleText(path);
    const std::string before = vt::TempDirectory::readFile(path);
    SketchedPart sample = MakeSketchedPart();
    // Asking for the proxy of the body is what gives the part one; the same sample without it was
    // saved a few lines above. The result is checked so that the save can't succeed for lack of a
    // proxy.
    ASSERT_NE(sample.part->GetTopoProxy(QzEntityRef_cvBody, sample.part->ListedBodies().front()),
              nullptr);
    vt::LogCursor log;
    EXPECT_DOCUMENT_UNCHANGED(*sample.part, EXPECT_FALSE(Save(*sample.part, path)));
    EXPECT_TRUE(log.Saw("XML error. The part's topology proxies cannot be written yet."));
    // The whole file is compared byte for byte, so a save that had begun to write before refusing
    // would be noticed.
    EXPECT_EQ(vt::TempDirectory::readFile(path), before);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"kept.qzdoc"}) << "no temporary left";
}

}  // namespace

namespace {

// A sketch the file cannot keep yet refuses the save before anything is written.
TEST_F(SketchedPartFileTest, ASketchConstraintWithMotionExpressionsKeepsTheOldFile) {
    const std::string path = (folder / "kept.qzdoc").string();
    SavedSampleText(path);
    const std::string before = vt::TempDirectory::readFile(path);
    SketchedPart sample = MakeSketchedPart();
    auto* sketch = new QzSketch3d();
    ASSERT_TRUE(sample.part->addSketch(sketch));
    sketch->SetOwnerDoc(sample.part.get());
    auto* profile = new QzProfile3d();
    ASSERT_TRUE(sketch->addProfile(profile));
    // The first line ends at (5, 0, 0) and the second starts at (5, 1, 0). The coincident
    // constraint between these points is only added here and not solved, as the test needs it just
    // to carry the expressions.
    auto* line = new QzLine3d(zRPoint3<double>(0, 0, 0), zRPoint3<double>(5, 0, 0));
    auto* other = new QzLine3d(zRPoint3<double>(5, 1, 0), zRPoint3<double>(5, 6, 0));
    for (QzLine3d* drawn : {line, other}) {
        ASSERT_TRUE(profile->addElement(drawn));
        ASSERT_TRUE(drawn->setOwner(sketch));
    }
    QzConstraint3d* joint = vt::AddConstraint3d(
        sketch, QzConstraint3d_Coincident,
        {line->getKeyPoint(QzPoint2d_CurveEnd), other->getKeyPoint(QzPoint2d_CurveStart)});
    ASSERT_NE(joint, nullptr);
    // This is what makes the sketch impossible to save. The sample has a coincident 3D constraint
    // without expressions, and it was saved above.
    joint->setMotionParams(QzMotionParam({{QzMotionParam::Rz, "2*t"}}));

    vt::LogCursor log;
    EXPECT_DOCUMENT_UNCHANGED(*sample.part, EXPECT_FALSE(Save(*sample.part, path)));
    // The line names the sketches, where the test before this one expects the topology proxies, so
    // the refusal comes from the content added here.
    EXPECT_TRUE(log.Saw("XML error. The part's sketches cannot be written yet."));
    EXPECT_EQ(vt::TempDirectory::readFile(path), before);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"kept.qzdoc"}) << "no temporary left";
}

}  // namespace
