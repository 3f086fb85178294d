// 3D sketches in a document file's XML text: a constrained sketch of a line, an arc, a spline
// with data and a point read back into a new sketch that solves to the same points; the 3D
// profile and constraint readers' rules for unusual elements; damaged elements and what cannot
// be kept yet (motion expressions, mate entities), refused with nothing made or changed.
#include "SketchPartFixture.h"

#include "support/DocumentImage.h"
#include "support/EngineHome.h"
#include "support/LogLines.h"
#include "support/ParsedXml.h"
#include "support/SketchConstraints.h"

#include "assembly/QzMateEntity.h"
#include "document/QzPart.h"
#include "document/QzXmlElements.h"
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "sketch/QzSketchXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

using vt::ParsedXml;

// A cubic of five control points on the knots 0, 0.5, 1, weighted.
zRBSplineData CubicData() {
    // The sizes depend on each other: the multiplicities 4 + 1 + 4 make 9 knots, which is five
    // control points plus degree 3 plus 1; the 15 coordinates are five points of three, and each
    // has one weight. Changing the number of points means changing all of these together.
    zRBSplineData data;
    data.degree = 3;
    data.knots = {0.0, 0.5, 1.0};
    data.knotMultiplicities = {4, 1, 4};
    data.vertexDimension = 3;
    data.vertexCoords = {0, 3, 0, 1, 4, 0.5, 2, 2, 0.5, 3, 4, 0.5, 4, 3, 0};
    data.weights = {1.0, 0.5, 2.0, 1.25, 1.0};
    return data;
}

// How a geometry is named across two sketches: its "type#n" place in the sketch, and for a key
// point its curve's place with its kind and index.
std::string Address(const QzSketch3d& sketch, QzGeom3d* geometry) {
    // Ids differ between a sketch and its copy, so places are compared instead. A free point has
    // no curve behind it and falls through to the plain "type#n" form below, like any curve.
    const QzPoint3d* point = QzCurve3d::AsPoint3d(geometry);
    if (point != nullptr && point->getRefGeom3d() != nullptr) {
        std::string curve;
        sketch.IndexOfChild(point->getRefGeom3d(), &curve);
        return curve + "/" + point->GetRefTypeString() + "/" + std::to_string(point->Index());
    }
    std::string text;
    sketch.IndexOfChild(geometry, &text);
    return text;
}

// Every point each curve's key points stand at, in profile order.
std::vector<P3> KeyPositions(const QzSketch3d& sketch) {
    // The nesting fixes the order as profile, curve, key point, so entry i of two sketches with
    // equal structure is the same point and the lists can be compared by index.
    std::vector<P3> positions;
    for (QzProfile3d* profile : sketch.getValidProfiles()) {
        for (QzCurve3d* curve : profile->getValidElements()) {
            for (QzPoint3d* point : curve->getKeyPoints()) {
                positions.push_back(point->getPosition(false));
            }
        }
    }
    return positions;
}

// The text without the printer's line breaks and indentation.
std::string Compact(std::string text) {
    // Only line breaks and tabs go; spaces stay, so attributes and values keep their text.
    // Neighbouring tags become adjacent, which lets a test search for a run of several elements.
    std::erase_if(text, [](char c) { return c == '\n' || c == '\t'; });
    return text;
}

// Builds, writes and reads 3D sketches in the fixture's part. Original and copy live in the same
// part, so a test compares them side by side through Address and the map of saved ids.
class Sketch3dXmlTest : public SketchPartTest {
protected:
    QzSketch3d* NewSketch3d() {
        auto* sketch = new QzSketch3d();
        EXPECT_TRUE(part->addSketch(sketch));
        sketch->SetOwnerDoc(part.get());
        return sketch;
    }

    // The sketch's first profile, made with its axis lines when it has none.
    static QzProfile3d* Profile(QzSketch3d* sketch) {
        // Adding a profile without system-defined curves gives it three axis lines, so curves
        // drawn through Draw start at place 3 of the profile.
        if (sketch->getValidProfiles().empty()) {
            EXPECT_TRUE(sketch->addProfile(new QzProfile3d()));
        }
        return sketch->getValidProfiles()[0];
    }

    // Returns the pointer in its own type, so callers can go on to ask a line or an arc for its
    // key points without a cast. The owner is set here as a separate step after the profile takes
    // the curve.
    template <class Geometry>
    static Geometry* Draw(QzSketch3d* sketch, Geometry* geometry) {
        EXPECT_TRUE(Profile(sketch)->addElement(geometry));
        EXPECT_TRUE(geometry->setOwner(sketch));
        return geometry;
    }

    // A line, an arc from the line's end, a spline with data and a free point, with the line's
    // end coincident with the arc's start and a distance on the line, solved.
    QzSketch3d* ConstrainedSketch() {
        // The drawing order matters to the tests: after the three axis lines come the line at
        // place 3, the arc at 4, the spline at 5 and the point at 6.
        QzSketch3d* sketch = NewSketch3d();
        sketch->SetName("frame");
        // The line ends at (2, 0, 0.01) while the arc, centred on (3, 0, 0) with radius 1 and
        // starting at angle pi, begins at (2, 0, 0). The gap of 0.01 gives the coincidence
        // something to close when the sketch is solved.
        line = Draw(sketch, new QzLine3d(P3(0, 0, 0), P3(2, 0, 0.01)));
        const zRcbFrame frame(P3(3, 0, 0), V3(1, 0, 0), V3(0, 1, 0), true);
        arc = Draw(sketch, new QzArc3d(frame, 1.0, std::numbers::pi, 1.5 * std::numbers::pi, true));
        const zRBSplineData data = CubicData();
        // The first and last of the four points are the end control points of the data, which the
        // end knots of multiplicity 4 place on the curve. The two descriptions of the spline
        // therefore agree at its ends.
        spline = Draw(sketch, new QzBSpline3d(
                                  {P3(0, 3, 0), P3(1.5, 3.5, 0.5), P3(2.5, 3.2, 0.5), P3(4, 3, 0)},
                                  3, false, &data));
        point = Draw(sketch, new QzPoint3d(1, 1, 1));
        // Sets the flag on a drawn element, so that the comparison of fixed flags after reading
        // does not rest on default values alone.
        point->setIsFixed(true);
        coincident = vt::AddConstraint3d(
            sketch, QzConstraint3d_Coincident,
            {line->getKeyPoint(QzPoint2d_CurveEnd), arc->getKeyPoint(QzPoint2d_CurveStart)});
        // The distance is given the whole line rather than its two ends, so the sketch holds both
        // forms of geometry: key points in the coincidence and a curve here.
        distance = vt::AddConstraint3d(sketch, QzConstraint3d_Distance, {line});
        EXPECT_NE(coincident, nullptr);
        EXPECT_NE(distance, nullptr);
        EXPECT_TRUE(sketch->SolveSketch());
        QzParam result;
        // The result is set by hand after solving. The line is about 2 long, so 0.25 can match in
        // the copy only if it was carried through the text and not worked out again from the line.
        EXPECT_TRUE(result.ParseString(QzParam(0.25).ToString()));
        distance->SetResultData(result);
        // One hidden constraint beside a visible one lets the visibility comparison tell a kept
        // value from a default.
        coincident->SetVisible(false);
        return sketch;
    }

    // A refused write fails the test here. Tests that expect a refusal therefore call
    // WriteSketchElement themselves.
    static std::string Write(const QzSketchBase* sketch) {
        QzXmlDocument xml;
        QzXmlNode* root = AppendXmlElement(xml, nullptr, "sketches");
        EXPECT_NE(WriteSketchElement(xml, root, sketch), nullptr);
        return PrintXmlText(xml);
    }

    // The first sketch of the text, read for the part; null when refused.
    QzSketch3d* Read(const std::string& text, QzModelDocReadOptions& record) {
        // Goes through the reader form that takes the read options, so the caller can look at the
        // refusal and at the map of saved ids afterwards. The sketch joins the part only when one
        // was read, which lets a refusal be checked against an unchanged document.
        ParsedXml parsed(text);
        EXPECT_TRUE(parsed.parsed);
        // A text of the writer holds its sketch in a container.
        const QzXmlNode* element = parsed.root();
        // Hand-made texts have the sketch element itself as their root and skip this step.
        if (element != nullptr && std::string(element->name()) == "sketches") {
            element = FirstXmlElement(element);
        }
        QzSketchBase* read = ReadSketchElement(element, record, part.get());
        auto* sketch = dynamic_cast<QzSketch3d*>(read);
        if (sketch != nullptr) {
            EXPECT_TRUE(part->addSketch(sketch));
        }
        return sketch;
    }

    vt::EngineHome home;  // holds the process log the refusals are written to
    // These are filled by ConstrainedSketch and stay null in tests that do not call it. The
    // sketch's content is reached through them, so they are good only while that sketch lives.
    QzLine3d* line = nullptr;
    QzArc3d* arc = nullptr;
    QzBSpline3d* spline = nullptr;
    QzPoint3d* point = nullptr;
    QzConstraint3d* coincident = nullptr;
    QzConstraint3d* distance = nullptr;
};

// The order is write, read, compare, and only then solve the copy. Flags, statuses and values are
// compared as they were read, before solving could alter them.
TEST_F(Sketch3dXmlTest, AConstrainedSketchReadsBackWholeAndSolvesToTheSamePoints) {
    QzSketch3d* sketch = ConstrainedSketch();
    const std::string text = Write(sketch);
    // Key points are written in full inside the constraints, as references to their curve.
    const std::string compact = Compact(text);
    EXPECT_NE(compact.find("<ref_type>CurveEnd</ref_type><ref_uuid>" +
                           std::to_string(line->UUID()) + "</ref_uuid>"),
              std::string::npos);
    EXPECT_NE(compact.find("<ref_type>CurveStart</ref_type><ref_uuid>" +
                           std::to_string(arc->UUID()) + "</ref_uuid>"),
              std::string::npos);
    // Constraints without motion expressions must leave the element out altogether, because the
    // reader refuses a sketch in which it finds one.
    EXPECT_EQ(text.find("Motion-param"), std::string::npos);
    QzModelDocReadOptions record;
    QzSketch3d* copy = Read(text, record);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(record.refusal.Refused());
    EXPECT_EQ(copy->Name(), "frame");
    // The map is keyed by the id in the text and leads to the new object, here from the original
    // sketch's id to its copy.
    EXPECT_EQ(record.entities.at(sketch->UUID()), copy);

    // Curves: the saved axis lines came along and none were added; every curve and point is
    // back with its kind, flags, status, visibility and owner.
    ASSERT_EQ(copy->getValidProfiles().size(), 1u);
    const auto before = sketch->getValidProfiles()[0]->getValidElements();
    const auto after = copy->getValidProfiles()[0]->getValidElements();
    ASSERT_EQ(after.size(), before.size());
    // Seven is the three axis lines plus the line, arc, spline and point. Were the axis lines
    // added again on reading, there would be ten.
    ASSERT_EQ(after.size(), 7u);
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(Address(*sketch, before[i]));
        EXPECT_EQ(Address(*copy, after[i]), Address(*sketch, before[i]));
        EXPECT_EQ(after[i]->getIsConstruction(), before[i]->getIsConstruction());
        EXPECT_EQ(after[i]->getIsFixed(), before[i]->getIsFixed());
        EXPECT_EQ(after[i]->getIsSysDefined(), before[i]->getIsSysDefined());
        EXPECT_EQ(after[i]->get_cs_Status(), before[i]->get_cs_Status());
        EXPECT_EQ(after[i]->Visible(), before[i]->Visible());
        EXPECT_EQ(after[i]->getOwner(), copy);
        EXPECT_EQ(record.entities.at(before[i]->UUID()), after[i]);
    }
    // Place 5 follows three axis lines, the line and the arc. The cast gives null if a curve of
    // another kind came back there.
    auto* splineCopy = dynamic_cast<QzBSpline3d*>(after[5]);
    ASSERT_NE(splineCopy, nullptr);
    EXPECT_TRUE(splineCopy->ModifiedFromInterpolating());

    // Constraints: kind, values, result data, sector, visibility and geometries by address.
    const auto constraints = sketch->getValidConstraints();
    const auto copied = copy->getValidConstraints();
    ASSERT_EQ(copied.size(), constraints.size());
    for (std::size_t i = 0; i < constraints.size(); ++i) {
        SCOPED_TRACE(constraints[i]->GetTypeString());
        EXPECT_EQ(copied[i]->Type(), constraints[i]->Type());
        EXPECT_EQ(copied[i]->Params(), constraints[i]->Params());
        EXPECT_EQ(copied[i]->ResultData().DoubleValues(),
                  constraints[i]->ResultData().DoubleValues());
        EXPECT_EQ(copied[i]->getAngleSector(), constraints[i]->getAngleSector());
        EXPECT_EQ(copied[i]->Visible(), constraints[i]->Visible());
        EXPECT_EQ(copied[i]->getOwner(), copy);
        // The copy has an id of its own; the id it had in the text is kept apart in savedUuid.
        EXPECT_EQ(copied[i]->savedUuid, constraints[i]->UUID());
        const auto geometries = copied[i]->ValidGeometries();
        // The sizes must agree before the loop indexes both lists, so this stops the test instead
        // of just noting a difference.
        ASSERT_EQ(geometries.size(), constraints[i]->ValidGeometries().size());
        for (std::size_t g = 0; g < geometries.size(); ++g) {
            // Key points give a curve place with kind and index, so the coincidence must lead to
            // the end of the copied line and the start of the copied arc, not merely to points at
            // equal positions.
            EXPECT_EQ(Address(*copy, geometries[g]),
                      Address(*sketch, constraints[i]->ValidGeometries()[g]));
        }
    }

    // Solving the copy leaves every point where solving the original did.
    const std::vector<P3> solved = KeyPositions(*sketch);
    ASSERT_TRUE(copy->SolveSketch());
    const std::vector<P3> resolved = KeyPositions(*copy);
    ASSERT_EQ(resolved.size(), solved.size());
    for (std::size_t i = 0; i < solved.size(); ++i) {
        // The bound is far below the 0.01 that the line's end was off at first, so a copy left at
        // unsolved coordinates would not pass.
        EXPECT_LT(resolved[i].DistanceTo(solved[i]), 1e-9) << i;
    }
    // Written again, the copy gives the same text but for its ids.
    EXPECT_EQ(Write(copy).size(), text.size());
}

// A profile (saved id 1) of a line (11), a circle (12), a point (13) and a circle whose zero
// radius cannot be read (14), as a sketch reader reads it before its constraints.
const char* kCurves3d =
    "<ent_1 type='profile3d' uuid='1'><geom3d>"
    "<ent_11 type='lineSeg3d' uuid='11'><pos1><x>0</x><y>0</y><z>0</z></pos1>"
    "<pos2><x>4</x><y>0</y><z>0</z></pos2></ent_11>"
    "<ent_12 type='circle3d' uuid='12'><cbPlane><pos><x>0</x><y>0</y><z>1</z></pos>"
    "<dirX><x>1</x><y>0</y><z>0</z></dirX><dirY><x>0</x><y>1</y><z>0</z></dirY></cbPlane>"
    "<radius>1</radius></ent_12>"
    "<ent_13 type='point3d' uuid='13'><ref_type>Simple</ref_type>"
    "<pos><x>1</x><y>1</y><z>1</z></pos></ent_13>"
    "<ent_14 type='circle3d' uuid='14'><cbPlane><pos><x>0</x><y>0</y><z>1</z></pos>"
    "<dirX><x>1</x><y>0</y><z>0</z></dirX><dirY><x>0</x><y>1</y><z>0</z></dirY></cbPlane>"
    "<radius>0</radius></ent_14>"
    "</geom3d></ent_1>";

// The id goes into the tag name as well as the attribute: type profile3d with id 3 and an empty
// geom3d gives <ent_3 type='profile3d' uuid='3'><geom3d/></ent_3>. Extra attributes must begin
// with a space, since they are joined straight onto the uuid.
std::string Element(const char* type, const char* uuid, const std::string& children,
                    const char* attributes = "") {
    return std::string("<ent_") + uuid + " type='" + type + "' uuid='" + uuid + "'" + attributes +
           ">" + children + "</ent_" + uuid + ">";
}

// The saved id is fixed at 20, and the tests count on it when they look up the map, match log
// lines or replace "ent_20" in the text.
std::string Constraint(const std::string& children, const char* attributes = "") {
    return Element("constraint3d", "20", children, attributes);
}

// Without children the element is a reference by saved id to something read earlier. Id 99 serves
// as one that nothing was read under.
std::string Bare(const char* type, const char* uuid) {
    return Element(type, uuid, "");
}

std::string KeyReference(const char* uuid, const char* kind, const char* curve) {
    return Element(
        "point3d", uuid,
        std::string("<ref_type>") + kind + "</ref_type><ref_uuid>" + curve + "</ref_uuid>");
}

// Type and value are kept apart from the geometry so that a case can put them in either order or
// slip further elements between them.
const std::string kRadius = "<type>Radius</type><value>2, 0, 1, 1.5</value>";
const std::string kOnCircle = "<geom3d>" + Bare("circle3d", "12") + "</geom3d>";
const std::string kMate = Element("mateEntity", "41", "<ref_type>cvFace</ref_type>");

// The wording has to match the reader's log line exactly, including the quotes around the type and
// the closing full stop.
std::string DroppedLine(const char* type, const char* uuid) {
    return std::string("XML error. The \"") + type + "\" element of saved id " + uuid +
           " could not be read.";
}

// Calls the profile and constraint readers directly, below the level of the sketch reader, to see
// what each returns, records and logs by itself.
class Sketch3dReaderTest : public Sketch3dXmlTest {
protected:
    // A sketch of the part holding the curves of kCurves3d, their key points made.
    QzSketch3d* SketchWithCurves(QzSavedIdMap& savedIds) {
        // Afterwards the map holds ids 1, 11, 12 and 13 but not 14. The profile has six elements,
        // the three that were read and the three axis lines it gets on being added.
        QzSketch3d* sketch = NewSketch3d();
        ParsedXml parsed(kCurves3d);
        QzProfile3d* profile = ReadProfile3dElement(parsed.root(), sketch, savedIds);
        EXPECT_NE(profile, nullptr);
        EXPECT_TRUE(sketch->addProfile(profile));
        // Asking for the key points now means they exist before a test counts live entities. Made
        // later, during a read, they would look like something the reader left behind.
        for (QzCurve3d* curve : profile->getValidElements()) {
            curve->getKeyPoints();
        }
        return sketch;
    }
};

TEST_F(Sketch3dReaderTest, TheConstraintReaderFollowsItsRules) {
    // When kind is None, sector and visible are not looked at. The refusal is the element name
    // expected in the record, or empty when nothing should be recorded there.
    struct Case {
        const char* what;
        std::string element;
        QzConstraint3dType_e kind;  // None: nothing is made
        int sector;
        bool visible;
        const char* refusal;
    };
    // The caller's text has to bring the geom3d element, as kRadius holds only type and value.
    const auto radius = [](const std::string& more) {
        return Constraint(kRadius + more);
    };
    // The geom3d element is left open on purpose: one case closes it at once, another first adds a
    // mate entity as a third geometry.
    const std::string coincident = "<type>Coincident</type><geom3d>" +
                                   KeyReference("30", "CurveEnd", "11") + Bare("point3d", "13");
    // The rows that make nothing are of two sorts. Most are dropped as damaged with an empty
    // refusal; the last two name content that cannot be read yet and must also leave its element
    // name in the record.
    const std::vector<Case> cases = {
        {"a radius", radius(kOnCircle), QzConstraint3d_Radius, 1, true, ""},
        {"no type", Constraint(kOnCircle), QzConstraint3d_None, 0, true, ""},
        {"sector 0 keeps the default", radius("<AngleSector>0</AngleSector>" + kOnCircle),
         QzConstraint3d_Radius, 1, true, ""},
        {"sector 7 keeps the default", radius("<AngleSector>7</AngleSector>" + kOnCircle),
         QzConstraint3d_Radius, 1, true, ""},
        {"sector abc keeps the default", radius("<AngleSector>abc</AngleSector>" + kOnCircle),
         QzConstraint3d_Radius, 1, true, ""},
        {"sector 4", radius("<AngleSector>4</AngleSector>" + kOnCircle), QzConstraint3d_Radius, 4,
         true, ""},
        {"children in any order, invisible", Constraint(kOnCircle + kRadius, " visible='0'"),
         QzConstraint3d_Radius, 1, false, ""},
        {"a line's end on a point", Constraint(coincident + "</geom3d>"), QzConstraint3d_Coincident,
         1, true, ""},
        {"a missing curve", radius("<geom3d>" + Bare("circle3d", "99") + "</geom3d>"),
         QzConstraint3d_None, 0, true, ""},
        {"a point on a missing curve",
         Constraint("<type>Coincident</type><geom3d>" + KeyReference("30", "CurveEnd", "99") +
                    Bare("point3d", "13") + "</geom3d>"),
         QzConstraint3d_None, 0, true, ""},
        {"a curve in full that is no key point",
         radius("<geom3d>" +
                Element("circle3d", "40",
                        "<cbPlane><pos><x>0</x><y>0</y><z>0</z></pos><dirX><x>1</x><y>0</y>"
                        "<z>0</z></dirX><dirY><x>0</x><y>1</y><z>0</z></dirY></cbPlane>"
                        "<radius>2</radius>") +
                "</geom3d>"),
         QzConstraint3d_None, 0, true, ""},
        {"a reference of another kind", radius("<geom3d>" + Bare("profile3d", "1") + "</geom3d>"),
         QzConstraint3d_None, 0, true, ""},
        {"not a constraint element", Element("profile3d", "20", kRadius + kOnCircle),
         QzConstraint3d_None, 0, true, ""},
        {"no uuid", "<ent_20 type='constraint3d'>" + kRadius + kOnCircle + "</ent_20>",
         QzConstraint3d_None, 0, true, ""},
        {"motion expressions", radius("<Motion-param>tx=t</Motion-param>" + kOnCircle),
         QzConstraint3d_None, 0, true, "Motion-param"},
        {"a mate entity", Constraint(coincident + kMate + "</geom3d>"), QzConstraint3d_None, 0,
         true, "mateEntity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QzModelDocReadOptions record;
        QzSketch3d* sketch = SketchWithCurves(record.entities);
        // The zero-radius circle was left out of the profile.
        EXPECT_EQ(record.entities.count(14), 0u);
        // Map and count are taken after the curves are read and before the constraint is, so a
        // difference can come only from the constraint reader.
        const QzSavedIdMap before = record.entities;
        const std::size_t live = QzModeler::NumberOfLiveEntities();
        ParsedXml parsed(c.element);
        ASSERT_TRUE(parsed.parsed);
        vt::LogCursor log;
        if (c.kind == QzConstraint3d_None) {
            EXPECT_DOCUMENT_UNCHANGED(
                *part, EXPECT_EQ(ReadConstraint3dElement(parsed.root(), sketch, record), nullptr));
            // The mate case names key point 30 ahead of the mate entity. An entry for 30 made on
            // the way must be gone again once the constraint is refused.
            EXPECT_EQ(record.entities, before);
            EXPECT_EQ(QzModeler::NumberOfLiveEntities(), live);
            EXPECT_EQ(record.refusal.kind, c.refusal);
            // The type comes from the element itself because one case is a profile3d. The case
            // without a uuid has no saved id to name, so no log line is asked of it.
            const QzXmlAttribute* type = parsed.root()->first_attribute("type");
            EXPECT_TRUE(log.Saw(DroppedLine(type->value(), "20")) ||
                        parsed.root()->first_attribute("uuid") == nullptr);
            continue;
        }
        // The constraint is not added to the sketch, so the test owns it and deletes it at the end
        // of the pass.
        std::unique_ptr<QzConstraint3d> constraint(
            ReadConstraint3dElement(parsed.root(), sketch, record));
        ASSERT_NE(constraint, nullptr);
        EXPECT_EQ(constraint->Type(), c.kind);
        EXPECT_EQ(constraint->getAngleSector(), c.sector);
        EXPECT_EQ(constraint->Visible(), c.visible);
        EXPECT_EQ(constraint->savedUuid, 20);
        EXPECT_EQ(record.entities.at(20), constraint.get());
        EXPECT_FALSE(record.refusal.Refused());
    }
}

// Both reads share one map, since the second depends on an entry the first has made.
TEST_F(Sketch3dReaderTest, KeyPointsAreFoundOnTheirCurveAndThenDirectly) {
    QzSavedIdMap savedIds;
    QzSketch3d* sketch = SketchWithCurves(savedIds);
    auto* line = QzCurve3d::AsCurve3d(savedIds.at(11));
    // Uses the reader form that takes only the map of saved ids, without read options.
    const auto read = [&](const std::string& children) {
        ParsedXml parsed(Constraint(children));
        return std::unique_ptr<QzConstraint3d>(
            ReadConstraint3dElement(parsed.root(), sketch, savedIds));
    };
    auto first = read("<type>Coincident</type><geom3d>" + KeyReference("30", "CurveEnd", "11") +
                      Bare("point3d", "13") + "</geom3d>");
    ASSERT_NE(first, nullptr);
    // The entry leads to the line's own key point; no separate point was made for saved id 30.
    EXPECT_EQ(savedIds.at(30), line->getKeyPoint(QzPoint2d_CurveEnd));
    // The second names the point by its saved id alone.
    auto second = read("<type>Distance</type><geom3d>" + Bare("point3d", "30") +
                       KeyReference("31", "CurveStart", "11") + "</geom3d>");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ValidGeometries()[0], line->getKeyPoint(QzPoint2d_CurveEnd));
    EXPECT_EQ(second->ValidGeometries()[1], line->getKeyPoint(QzPoint2d_CurveStart));
    // The text gives no value, so it is measured from the geometry: the line runs from (0, 0, 0)
    // to (4, 0, 0), and its ends are 4 apart.
    EXPECT_EQ(second->Params().DoubleValues(), std::vector<double>{4.0});
}

TEST_F(Sketch3dReaderTest, TheProfileReaderKeepsNewCurvesAndPointsOnly) {
    QzSketch3d* sketch = NewSketch3d();
    QzModelDocReadOptions record;
    vt::LogCursor log;
    ParsedXml curves(kCurves3d);
    // The profile is held here and not yet added to the sketch, so only the curves read from the
    // text are in it: line, circle and point, with no axis lines.
    std::unique_ptr<QzProfile3d> profile(ReadProfile3dElement(curves.root(), sketch, record));
    ASSERT_NE(profile, nullptr);
    // The point is a curve of the profile too; the unreadable circle is left out with a line.
    const auto elements = profile->getValidElements();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[2]->GetEntityType(), QzEntityType_Point3d);
    for (QzCurve3d* curve : elements) {
        // The reader sets the sketch as owner even though the profile is not part of it yet.
        EXPECT_EQ(curve->getOwner(), sketch);
    }
    EXPECT_TRUE(log.Saw(DroppedLine("circle3d", "14")));
    EXPECT_EQ(record.entities.at(1), profile.get());

    // A key point found on a curve read before stays its curve's; a mate entity is refused.
    for (QzCurve3d* curve : elements) {
        curve->getKeyPoints();
    }
    ParsedXml keyPoint(Element(
        "profile3d", "2", "<geom3d>" + KeyReference("30", "CurveEnd", "11") + kMate + "</geom3d>"));
    // Taken after the key points were made, so that the count below can rise only by what the
    // reader itself creates.
    const std::size_t live = QzModeler::NumberOfLiveEntities();
    std::unique_ptr<QzProfile3d> other(ReadProfile3dElement(keyPoint.root(), sketch, record));
    // Unlike a constraint, a profile with a mate entity in it is still returned. The refusal is
    // left in the record, where the caller has to look for it.
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->getValidElements().empty());
    EXPECT_EQ(record.entities.count(30), 0u);
    // The one addition is the profile itself; key point 30 led to the line's existing point and
    // made no new one.
    EXPECT_EQ(QzModeler::NumberOfLiveEntities(), live + 1);
    EXPECT_EQ(record.refusal.kind, "mateEntity");
    EXPECT_TRUE(log.Saw(DroppedLine("point3d", "30")));
    other.reset();

    // An empty profile reads back empty, and gets the axis lines when the sketch adds it, as
    // does any profile without system-defined curves.
    ParsedXml empty(Element("profile3d", "3", "<geom3d/>"));
    QzProfile3d* read = ReadProfile3dElement(empty.root(), sketch, record);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->getValidElements().empty());
    ASSERT_TRUE(sketch->addProfile(read));
    EXPECT_EQ(read->getValidElements().size(), 3u);
    // The pointer is released only after the sketch has taken the profile. If the add fails, the
    // assertion leaves the test and the unique_ptr still deletes it.
    ASSERT_TRUE(sketch->addProfile(profile.get()));
    // Six is the line, circle and point that were read plus three axis lines.
    EXPECT_EQ(profile.release()->getValidElements().size(), 6u);
}

TEST_F(Sketch3dReaderTest, DamagedProfilesMakeNothing) {
    QzModelDocReadOptions record;
    QzSketch3d* sketch = SketchWithCurves(record.entities);
    // The sketch is part of the case because one kind of damage is a sound element read for no
    // sketch at all.
    struct Case {
        const char* what;
        std::string element;
        QzSketch3d* sketch;
    };
    const std::vector<Case> cases = {
        {"no sketch", Element("profile3d", "2", "<geom3d/>"), nullptr},
        {"another type", Element("profile2d", "2", "<geom3d/>"), sketch},
        {"no uuid", "<ent_2 type='profile3d'><geom3d/></ent_2>", sketch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QzSavedIdMap before = record.entities;
        const std::size_t live = QzModeler::NumberOfLiveEntities();
        ParsedXml parsed(c.element);
        EXPECT_DOCUMENT_UNCHANGED(
            *part, EXPECT_EQ(ReadProfile3dElement(parsed.root(), c.sketch, record), nullptr));
        EXPECT_EQ(record.entities, before);
        EXPECT_EQ(QzModeler::NumberOfLiveEntities(), live);
    }
}

// A 3D sketch element (saved id 5) of the curves and the constraints given.
std::string Sketch3dElement(const std::string& constraints, const char* attributes = "",
                            const std::string& more = "") {
    // The curves come before the constraints that refer to them by saved id. Text in more goes
    // ahead of both, and attributes need a leading space as in Element.
    return Element("sketch3d", "5",
                   more + "<isUsed>0</isUsed><profile3d>" + kCurves3d +
                       "</profile3d><constraint3d>" + constraints + "</constraint3d>",
                   attributes);
}

TEST_F(Sketch3dReaderTest, TheSketchReaderFollowsItsRules) {
    const std::string radius = Constraint(kRadius + kOnCircle);
    // The copy needs a new id in three places: opening tag, uuid attribute and closing tag. Once
    // the first is replaced, the only "ent_20" left is the closing one, which rfind then finds.
    // Tags that differed would not parse.
    std::string duplicate = radius;
    duplicate.replace(duplicate.find("ent_20"), 6, "ent_21");
    duplicate.replace(duplicate.find("uuid='20'"), 9, "uuid='21'");
    duplicate.replace(duplicate.rfind("ent_20"), 6, "ent_21");
    QzModelDocReadOptions record;
    // The name is given twice with different values, to show that the attribute wins over the
    // child element.
    QzSketch3d* sketch = Read(
        Sketch3dElement(radius + duplicate, " name='attribute'", "<name>child</name>"), record);
    ASSERT_NE(sketch, nullptr);
    EXPECT_EQ(sketch->Name(), "attribute");
    // The duplicate was refused, deleted and forgotten.
    EXPECT_EQ(sketch->getValidConstraints().size(), 1u);
    EXPECT_EQ(record.entities.count(21), 0u);
    EXPECT_EQ(record.entities.at(5), sketch);
    EXPECT_EQ(sketch->getValidProfiles()[0]->getValidElements().size(), 6u);

    // A used sketch ends hidden from a file without a saved version, and keeps its visibility
    // from one with it.
    std::string used = Sketch3dElement("", " visible='1'");
    used.replace(used.find("<isUsed>0"), 9, "<isUsed>1");
    for (const char* version : {"", "2025.09.01"}) {
        SCOPED_TRACE(version);
        // The version belongs to the part, so it has to be set before Read hands the part to the
        // reader.
        part->SetSavedVersion(version);
        // Each pass reads the same saved ids again, so it starts with a map of its own.
        QzModelDocReadOptions again;
        QzSketch3d* read = Read(used, again);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->IsUsed());
        // True for the version string and false for the empty one: the visible='1' in the text
        // holds only when a saved version is known.
        EXPECT_EQ(read->Visible(), *version != '\0');
        EXPECT_TRUE(read->getValidConstraints().empty());
    }

    // An empty sketch is written with empty containers and reads back empty.
    QzSketch3d* empty = NewSketch3d();
    const std::string text = Write(empty);
    EXPECT_NE(Compact(text).find("<profile3d/><constraint3d/>"), std::string::npos) << text;
    QzModelDocReadOptions emptyRecord;
    QzSketch3d* emptyCopy = Read(text, emptyRecord);
    ASSERT_NE(emptyCopy, nullptr);
    // Axis lines come with a profile, and an empty container makes none, so the copy stays as bare
    // as the original.
    EXPECT_TRUE(emptyCopy->getValidProfiles().empty());
    EXPECT_TRUE(emptyCopy->getValidConstraints().empty());
}

// A damaged circle or a duplicate constraint is dropped alone and the sketch survives. Content
// that cannot be read yet is treated more strictly: one such constraint refuses the whole sketch,
// so nothing is lost silently.
TEST_F(Sketch3dReaderTest, ASketchHoldingWhatCannotBeReadYetIsRefusedWhole) {
    struct Case {
        const char* what;
        std::string element;
        const char* refusal;
    };
    const std::vector<Case> cases = {
        {"motion expressions",
         Sketch3dElement(Constraint(kRadius + "<Motion-param>tx=t</Motion-param>" + kOnCircle)),
         "Motion-param"},
        {"a mate entity",
         Sketch3dElement(Constraint("<type>Coincident</type><geom3d>" +
                                    KeyReference("30", "CurveEnd", "11") + kMate + "</geom3d>")),
         "mateEntity"},
        {"another kind", Element("sketch", "5", "<isUsed>0</isUsed>"), ""},
        {"no uuid", "<ent_5 type='sketch3d'><isUsed>0</isUsed></ent_5>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QzModelDocReadOptions record;
        const std::size_t live = QzModeler::NumberOfLiveEntities();
        vt::LogCursor log;
        EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_EQ(Read(c.element, record), nullptr));
        // In the first two cases the profile and its curves precede the constraint in the text.
        // Whatever they entered in the map must be taken out again, and the count below shows that
        // their objects are deleted too.
        EXPECT_TRUE(record.entities.empty());
        EXPECT_EQ(QzModeler::NumberOfLiveEntities(), live);
        EXPECT_EQ(record.refusal.kind, c.refusal);
        if (*c.refusal != '\0') {
            // Motion-param has no id of its own, so the line names the constraint holding it, 20.
            // A mate entity is named by its own id, 41. The first letter of the refusal tells the
            // two apart.
            EXPECT_TRUE(log.Saw(std::string("XML error. The \"") + c.refusal +
                                "\" element of saved id " + (*c.refusal == 'M' ? "20" : "41") +
                                " cannot be read yet."));
            EXPECT_TRUE(log.Saw(DroppedLine("sketch3d", "5")));
        }
    }
    // The map-only form refuses the same, the caller's map as it was.
    QzSavedIdMap savedIds{{7, part.get()}};
    ParsedXml parsed(cases[0].element);
    EXPECT_EQ(ReadSketchElement(parsed.root(), savedIds, part.get()), nullptr);
    EXPECT_EQ(savedIds, (QzSavedIdMap{{7, part.get()}}));
}

TEST_F(Sketch3dXmlTest, ASketchHoldingWhatCannotBeWrittenYetIsRefusedWhole) {
    QzSketch3d* sketch = ConstrainedSketch();
    EXPECT_TRUE(SketchCanBeWritten(sketch));
    EXPECT_FALSE(SketchCanBeWritten(nullptr));
    QzSketch2d* flat = NewSketch();
    EXPECT_TRUE(SketchCanBeWritten(flat));

    // Checks one refusal at three levels: the question whether the sketch can be written, the
    // sketch writer and the constraint writer. The sketch must hold just one offending constraint
    // at a time, because the expected log line names it.
    const auto expectRefused = [&](QzConstraint3d* constraint, const std::string& what) {
        vt::LogCursor log;
        EXPECT_FALSE(SketchCanBeWritten(sketch));
        EXPECT_TRUE(log.Saw("XML error. The 3D sketch " + std::to_string(sketch->UUID()) +
                            " cannot be written yet: its constraint " +
                            std::to_string(constraint->UUID()) + " has " + what + "."));
        QzXmlDocument xml;
        QzXmlNode* root = AppendXmlElement(xml, nullptr, "sketches");
        // Taken with the container already in place, so the comparison shows that neither writer
        // leaves a partly filled element under it.
        const std::string before = PrintXmlText(xml);
        EXPECT_EQ(WriteSketchElement(xml, root, sketch), nullptr);
        EXPECT_EQ(WriteConstraint3dElement(xml, root, constraint), nullptr);
        EXPECT_EQ(PrintXmlText(xml), before);
    };
    distance->setMotionParams(QzMotionParam({{QzMotionParam::Tx, "t"}}));
    expectRefused(distance, "motion expressions");
    // Clearing the expressions makes the sketch writable again, and leaves the mate entity as the
    // one reason for the next refusal.
    distance->setMotionParams(QzMotionParam());
    EXPECT_TRUE(SketchCanBeWritten(sketch));

    auto* mate = new QzMateEntity(nullptr, QzEntityRef_cvFace, 42);
    // The mate stands second, after a plain line, so a check that looked only at the first
    // geometry would miss it.
    QzConstraint3d* onMate = new vt::UncheckedConstraint3d(QzConstraint3d_Coincident, {line, mate});
    ASSERT_TRUE(sketch->addConstraint(onMate, true));
    expectRefused(onMate, "a mate entity among its geometries");
}
}  // namespace
