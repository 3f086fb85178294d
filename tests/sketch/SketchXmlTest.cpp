// Profiles and 2D constraints in a document file's XML text: a constrained rectangle and circle
// read back into another sketch with the same kinds, values, result data, sectors and key
// points; key points of a spline found by index; the readers' rules for unusual elements and
// their clean refusals.
#include "SketchPartFixture.h"

#include "support/KernelSession.h"
#include "support/ParsedXml.h"
#include "support/SketchConstraints.h"

#include "document/QzPart.h"
#include "document/QzXmlElements.h"
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "sketch/QzSketchXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using P2 = zRPoint2<double>;

using vt::ParsedXml;

// Write and ReadInto are the two halves of a round trip. Write puts profiles before constraints,
// and ReadInto follows the text order with one id map, so a constraint finds its curves already
// mapped. Tests with hand-written XML use ReadInto to load the curves, then call the element
// readers themselves.
class SketchXmlTest : public SketchPartTest {
protected:
    // A profile of the sketch holding the curves.
    QzProfile2d* AddProfile(QzSketch2d* sketch, const std::vector<QzGeom2d*>& curves) {
        // The curves go in and get their owning sketch before the profile joins the sketch.
        // Joining can add axis lines, so afterwards the profile may hold more elements than were
        // passed in.
        auto* profile = new QzProfile2d();
        for (QzGeom2d* curve : curves) {
            EXPECT_TRUE(profile->addElement(curve));
            curve->setOwningSketch2d(sketch);
        }
        EXPECT_TRUE(sketch->addProfile(profile));
        return profile;
    }

    // The sketch's profiles, then its constraints, under one "sketch" element.
    static std::string Write(const QzSketch2d* sketch) {
        QzXmlDocument xml;
        QzXmlNode* root = AppendXmlElement(xml, nullptr, "sketch");
        for (QzProfile2d* profile : sketch->getValidProfiles()) {
            EXPECT_NE(WriteProfile2dElement(xml, root, profile), nullptr);
        }
        // Constraints must follow the profiles: a constraint element refers to its curves by saved
        // id, and a reference to an id not yet read makes the constraint reader return null.
        for (QzConstraint2d* constraint : sketch->getValidConstraints()) {
            EXPECT_NE(WriteConstraint2dElement(xml, root, constraint), nullptr);
        }
        return PrintXmlText(xml);
    }

    // Reads every element of the text into the sketch, as a sketch reader does.
    static void ReadInto(const std::string& text, QzSketch2d* sketch, QzSavedIdMap& savedIds) {
        ParsedXml parsed(text);
        // ASSERT needs a function returning void and leaves just this helper, so a caller carries
        // on after a failure here and has to check what it got.
        ASSERT_TRUE(parsed.parsed);
        for (const QzXmlNode* child = FirstXmlElement(parsed.root()); child != nullptr;
             child = NextXmlElement(child)) {
            // Each child needs a type attribute, as its value is read without a check. Anything
            // but "profile2d" is handed to the constraint reader.
            const std::string type = child->first_attribute("type")->value();
            if (type == "profile2d") {
                EXPECT_TRUE(sketch->addProfile(ReadProfile2dElement(child, sketch, savedIds)));
            } else {
                QzConstraint2d* constraint = ReadConstraint2dElement(child, sketch, savedIds);
                ASSERT_NE(constraint, nullptr) << type;
                EXPECT_TRUE(sketch->addConstraint(constraint, true));
            }
        }
    }
};

// Flattens the positions in profile, curve, key point order, so comparing two such lists also
// checks the number and order of the points, not just where they lie.
std::vector<P2> KeyPositions(QzSketch2d* sketch) {
    std::vector<P2> positions;
    for (QzProfile2d* profile : sketch->getValidProfiles()) {
        for (QzGeom2d* curve : profile->getValidElements()) {
            for (QzPoint2d* point : curve->getKeyPoints()) {
                positions.push_back(point->getPosition(false));
            }
        }
    }
    return positions;
}

TEST_F(SketchXmlTest, AConstrainedRectangleAndCircleReadBackWhole) {
    QzSketch2d* sketch = NewSketch();
    std::vector<QzLine2d*> sides = {
        new QzLine2d(P2(0, 0), P2(4, 0)), new QzLine2d(P2(4, 0), P2(4, 3)),
        new QzLine2d(P2(4, 3), P2(0, 3)), new QzLine2d(P2(0, 3), P2(0, 0))};
    auto* circle = new QzCircle2d(P2(2, 1.5), 0.5);
    // The four sides and the circle share one profile; the test later expects the copy to have a
    // single profile as well.
    AddProfile(sketch, {sides[0], sides[1], sides[2], sides[3], circle});
    // Corner i ties the end of side i to the start of the next side. The modulo closes the loop:
    // for i = 3, (3 + 1) % 4 = 0, so the last side ends at the start of the first.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Coincident,
                                      {sides[i]->getKeyPoint(QzPoint2d_CurveEnd),
                                       sides[(i + 1) % 4]->getKeyPoint(QzPoint2d_CurveStart)}),
                  nullptr);
    }
    ASSERT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Horizontal, {sides[0]}), nullptr);
    ASSERT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Vertical, {sides[1]}), nullptr);
    QzConstraint2d* radius =
        vt::AddConstraint2d(sketch, QzConstraint2d_Radius, {circle}, QzConstraint2dParam(0.5));
    ASSERT_NE(radius, nullptr);
    // The result data is 0.25 while the constraint's value is 0.5, so a reader that mixed up the
    // two would fail the comparison below.
    QzParam result;
    ASSERT_TRUE(result.ParseString(QzParam(0.25).ToString()));
    radius->SetResultData(result);
    // Hidden here, and sector 3 below, differ from what the reader gives when nothing is stated
    // (visible, sector 1). With default values a lost setting would go unnoticed.
    radius->SetVisible(false);
    // The geometry already meets this distance: the first side starts at x = 0 and the circle's
    // centre is at x = 2.
    QzConstraint2d* distance = vt::AddConstraint2d(
        sketch, QzConstraint2d_HorizonDistance,
        {sides[0]->getKeyPoint(QzPoint2d_CurveStart), circle->getKeyPoint(QzPoint2d_CurveCenter)},
        QzConstraint2dParam(2.0));
    ASSERT_NE(distance, nullptr);
    distance->setAngleSector(3);

    const std::string text = Write(sketch);
    QzSketch2d* copy = NewSketch();
    QzSavedIdMap savedIds;
    ReadInto(text, copy, savedIds);

    // The saved axis lines came along; no others were added.
    ASSERT_EQ(copy->getValidProfiles().size(), 1u);
    EXPECT_EQ(copy->getValidProfiles()[0]->getValidElements().size(),
              sketch->getValidProfiles()[0]->getValidElements().size());
    EXPECT_EQ(KeyPositions(copy), KeyPositions(sketch));
    // The constraints are paired by position, so the order in which they were written has to
    // survive the reading too. The size check comes first because the loop indexes both lists with
    // the same i.
    const std::vector<QzConstraint2d*> before = sketch->getValidConstraints();
    const std::vector<QzConstraint2d*> after = copy->getValidConstraints();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i]->GetTypeString());
        EXPECT_EQ(after[i]->Type(), before[i]->Type());
        EXPECT_EQ(after[i]->Params(), before[i]->Params());
        EXPECT_EQ(after[i]->ResultData().DoubleValues(), before[i]->ResultData().DoubleValues());
        EXPECT_EQ(after[i]->getAngleSector(), before[i]->getAngleSector());
        EXPECT_EQ(after[i]->Visible(), before[i]->Visible());
        const auto geometries = after[i]->ValidGeometries();
        // Stops the test on a differing count, since the inner loop uses g for both lists.
        ASSERT_EQ(geometries.size(), before[i]->ValidGeometries().size());
        for (std::size_t g = 0; g < geometries.size(); ++g) {
            EXPECT_EQ(geometries[g]->GetEntityType(),
                      before[i]->ValidGeometries()[g]->GetEntityType());
            // The original sketch still exists, so a reference could resolve to one of its curves
            // and have the right type. Checking the owner rules that out.
            EXPECT_EQ(geometries[g]->getOwningSketch2d(), copy);
        }
    }
    // Written again, the copy gives the same text but for its ids.
    EXPECT_EQ(Write(copy).size(), text.size());
}

// Several key points of a spline share the reference type CurveOn, so the type and the curve do
// not single one out; the index has to be saved as well. The text is read once with the index and
// once without it to show the difference.
TEST_F(SketchXmlTest, ASplineKeyPointIsFoundByItsIndex) {
    QzSketch2d* sketch = NewSketch();
    auto* spline = new QzBSpline2d({P2(0, 0), P2(1, 2), P2(3, 1), P2(4, 4)}, 3, false, nullptr);
    AddProfile(sketch, {spline});
    QzPoint2d* third = nullptr;
    for (QzPoint2d* point : spline->getKeyPoints()) {
        // Both conditions count: the index is compared just for points of type CurveOn, so a key
        // point of another type with the same number is passed over.
        if (point->getRefType() == QzPoint2d_CurveOn && point->Index() == 2) {
            third = point;
        }
    }
    ASSERT_NE(third, nullptr);
    // A point of its own, without a reference curve, gives the constraint its second geometry. It
    // lies at the coordinates of the third point given to the spline.
    auto* free = new QzPoint2d(P2(3, 1));
    AddProfile(sketch, {free});
    ASSERT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Coincident, {third, free}), nullptr);
    const std::string text = Write(sketch);
    // The erase further down relies on this tag being present: with find returning npos,
    // std::string::erase would throw.
    ASSERT_NE(text.find("<ref_index>2</ref_index>"), std::string::npos);

    // Reads the text into a new sketch and returns the constraint's point that belongs to a curve.
    // The free point has no reference curve and is skipped. The result is null if there is no such
    // point. The id map ends with the call, but the sketch is not deleted here, as the caller
    // still uses the point.
    const auto readThird = [&](const std::string& source) {
        QzSketch2d* copy = NewSketch();
        QzSavedIdMap savedIds;
        ReadInto(source, copy, savedIds);
        const auto constraints = copy->getValidConstraints();
        EXPECT_EQ(constraints.size(), 1u);
        QzPoint2d* point = nullptr;
        // The lambda returns a value, so ASSERT cannot be used in it. An empty list takes the
        // place of the geometries when no constraint was read, and the result stays null instead
        // of constraints[0] being reached.
        for (QzGeom2d* geometry :
             constraints.empty() ? std::vector<QzGeom2d*>{} : constraints[0]->ValidGeometries()) {
            if (auto* key = dynamic_cast<QzPoint2d*>(geometry); key && key->getRefGeom2d()) {
                point = key;
            }
        }
        return point;
    };
    QzPoint2d* withIndex = readThird(text);
    ASSERT_NE(withIndex, nullptr);
    EXPECT_EQ(withIndex->Index(), 2);
    EXPECT_EQ(withIndex->getPosition(false), third->getPosition(false));

    std::string withoutIndex = text;
    // Takes out one ref_index element and leaves the rest of the text as it was, so any change in
    // the result comes from the missing index.
    withoutIndex.erase(withoutIndex.find("<ref_index>"),
                       std::string("<ref_index>2</ref_index>").size());
    QzPoint2d* first = readThird(withoutIndex);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getRefType(), QzPoint2d_CurveOn);
    // Without an index the reader still settles on a CurveOn point of the spline, but not on the
    // one that was saved. The constraint is kept.
    EXPECT_NE(first->Index(), 2);
}

// A line (saved id 11) and a circle (12) read into the sketch, as a sketch reader does before
// its constraints.
const char* kCurves =
    "<ent_1 type='profile2d' uuid='1'><geom2d>"
    "<ent_11 type='lineSeg2d' uuid='11'><pos1><x>0</x><y>0</y></pos1><pos2><x>4</x><y>0</y></pos2>"
    "</ent_11>"
    "<ent_12 type='circle2d' uuid='12'><pos><x>2</x><y>2</y></pos><radius>1</radius></ent_12>"
    "<ent_13 type='circle2d' uuid='13'><pos><x>2</x><y>2</y></pos><radius>0</radius></ent_13>"
    "</geom2d></ent_1>";

// Wraps the children in a constraint element with saved id 20. The attributes are pasted straight
// after the uuid, so they must start with a space, as in " visible='0'".
std::string Constraint(const std::string& children, const char* attributes = "") {
    return std::string("<ent_20 type='constraint2d' uuid='20'") + attributes + ">" + children +
           "</ent_20>";
}

// The uuid is used in the opening tag, the attribute and the closing tag, which keeps the tags
// matched. For example, "30", "CurveEnd", "11" describes a point with saved id 30 at the end of
// curve 11.
std::string PointReference(const char* uuid, const char* kind, const char* curve) {
    return std::string("<ent_") + uuid + " type='point2d' uuid='" + uuid + "'><ref_type>" + kind +
           "</ref_type><ref_uuid>" + curve + "</ref_uuid></ent_" + uuid + ">";
}

// A bare reference with type and id but no coordinates. It resolves only if the curve with that id
// has been read into the map before.
const std::string kLine = "<ent_11 type='lineSeg2d' uuid='11'/>";
const std::string kCircle = "<ent_12 type='circle2d' uuid='12'/>";

TEST_F(SketchXmlTest, TheConstraintReaderFollowsItsRules) {
    // Where made is false, the loop stops after checking the map, so kind, sector and visible are
    // just fillers in those rows.
    struct Case {
        const char* what;
        std::string element;
        bool made;
        QzConstraint2dType_e kind;
        int sector;
        bool visible;
    };
    const std::string radius = "<type>Radius</type><value>2, 1.5</value>";
    // The rows show two kinds of outcome. An unusable sector (0, 7 or abc) costs just the sector,
    // which stays at 1, while 4 is taken over. A missing type, a missing uuid, a wrong element
    // type or a reference that cannot be resolved costs the whole constraint.
    const std::vector<Case> cases = {
        {"a radius", Constraint(radius + "<geom2d>" + kCircle + "</geom2d>"), true,
         QzConstraint2d_Radius, 1, true},
        {"no type", Constraint("<geom2d>" + kCircle + "</geom2d>"), false, QzConstraint2d_None, 0,
         true},
        {"sector 0 keeps the default",
         Constraint(radius + "<AngleSector>0</AngleSector><geom2d>" + kCircle + "</geom2d>"), true,
         QzConstraint2d_Radius, 1, true},
        {"sector 7 keeps the default",
         Constraint(radius + "<AngleSector>7</AngleSector><geom2d>" + kCircle + "</geom2d>"), true,
         QzConstraint2d_Radius, 1, true},
        {"sector abc keeps the default",
         Constraint(radius + "<AngleSector>abc</AngleSector><geom2d>" + kCircle + "</geom2d>"),
         true, QzConstraint2d_Radius, 1, true},
        {"sector 4",
         Constraint(radius + "<AngleSector>4</AngleSector><geom2d>" + kCircle + "</geom2d>"), true,
         QzConstraint2d_Radius, 4, true},
        {"children in any order, invisible",
         Constraint("<geom2d>" + kCircle + "</geom2d>" + radius, " visible='0'"), true,
         QzConstraint2d_Radius, 1, false},
        {"a horizontal line", Constraint("<type>Horizontal</type><geom2d>" + kLine + "</geom2d>"),
         true, QzConstraint2d_Horizontal, 1, true},
        {"a missing curve",
         Constraint(radius + "<geom2d><ent_99 type='circle2d' uuid='99'/></geom2d>"), false,
         QzConstraint2d_None, 0, true},
        {"a point on a missing curve",
         Constraint("<type>Coincident</type><geom2d>" + PointReference("30", "CurveEnd", "99") +
                    PointReference("31", "CurveCenter", "12") + "</geom2d>"),
         false, QzConstraint2d_None, 0, true},
        {"a reference of another kind",
         Constraint(radius + "<geom2d><ent_1 type='profile2d' uuid='1'/></geom2d>"), false,
         QzConstraint2d_None, 0, true},
        {"not a constraint element", "<ent_20 type='profile2d' uuid='20'/>", false,
         QzConstraint2d_None, 0, true},
        {"no uuid", "<ent_20 type='constraint2d'>" + radius + "</ent_20>", false,
         QzConstraint2d_None, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own sketch and map. The saved ids 1, 11, 12 and 20 recur in the
        // cases, and entries left by one case could otherwise resolve references in the next.
        QzSketch2d* sketch = NewSketch();
        QzSavedIdMap savedIds;
        // ReadInto walks the children of the root, so the profile element needs an outer element
        // around it.
        ReadInto(std::string("<sketch>") + kCurves + "</sketch>", sketch, savedIds);
        // The zero-radius circle is left out of the profile.
        EXPECT_EQ(savedIds.count(13), 0u);
        // Copied because the reader adds to savedIds; the size before the call is needed to bound
        // what a refused constraint leaves behind.
        const QzSavedIdMap before = savedIds;
        ParsedXml parsed(c.element);
        ASSERT_TRUE(parsed.parsed);
        QzConstraint2d* constraint = ReadConstraint2dElement(parsed.root(), sketch, savedIds);
        ASSERT_EQ(constraint != nullptr, c.made);
        if (constraint == nullptr) {
            // Two is the largest number of references in a case. With "a point on a missing
            // curve", point 31 on circle 12 can be resolved and mapped although point 30 on curve
            // 99 cannot. The constraint's own id must not stay.
            EXPECT_LE(savedIds.size(), before.size() + 2);  // key points of curves read earlier
            EXPECT_EQ(savedIds.count(20), 0u);
            continue;
        }
        EXPECT_EQ(constraint->Type(), c.kind);
        EXPECT_EQ(constraint->getAngleSector(), c.sector);
        EXPECT_EQ(constraint->Visible(), c.visible);
        EXPECT_EQ(savedIds.at(20), constraint);
        // The constraint was never added to the sketch, so the test has to delete it. This comes
        // after the map lookup, the last use of the pointer.
        delete constraint;
    }
}

// Both reads share one map, which is what the test is about: the first enters key point 30, and
// the second can find that point nowhere else, because its reference names neither a curve nor a
// reference type.
TEST_F(SketchXmlTest, ASecondReferenceToAKeyPointFindsItInTheMap) {
    QzSketch2d* sketch = NewSketch();
    QzSavedIdMap savedIds;
    ReadInto(std::string("<sketch>") + kCurves + "</sketch>", sketch, savedIds);
    // The parsed text ends with each call while the constraint lives on in the unique_ptr, as it
    // is not added to the sketch.
    const auto read = [&](const std::string& children) {
        ParsedXml parsed(Constraint(children));
        return std::unique_ptr<QzConstraint2d>(
            ReadConstraint2dElement(parsed.root(), sketch, savedIds));
    };
    auto first = read("<type>Coincident</type><geom2d>" + PointReference("30", "CurveEnd", "11") +
                      PointReference("31", "CurveCenter", "12") + "</geom2d>");
    ASSERT_NE(first, nullptr);
    auto* line = dynamic_cast<QzGeom2d*>(savedIds.at(11));
    EXPECT_EQ(savedIds.at(30), line->getKeyPoint(QzPoint2d_CurveEnd));
    // The second names the point by its saved id alone.
    auto second = read("<type>Coincident</type><geom2d><ent_30 type='point2d' uuid='30'/>" +
                       PointReference("32", "CurveStart", "11") + "</geom2d>");
    ASSERT_NE(second, nullptr);
    // Compares pointers, not positions: the second constraint must hold the line's own key point,
    // and a new point at the same place would fail. It is the first geometry because it is named
    // first.
    EXPECT_EQ(second->ValidGeometries()[0], line->getKeyPoint(QzPoint2d_CurveEnd));
}

TEST_F(SketchXmlTest, AnEmptyProfileReadsBackEmptyAndGetsAxisLinesOnlyWithoutSystemCurves) {
    QzSketch2d* sketch = NewSketch();
    QzSavedIdMap savedIds;
    ParsedXml empty("<ent_1 type='profile2d' uuid='1'><geom2d/></ent_1>");
    // This profile is never added to the sketch, so the unique_ptr keeps it and no axis lines
    // appear in it.
    std::unique_ptr<QzProfile2d> profile(ReadProfile2dElement(empty.root(), sketch, savedIds));
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->getValidElements().empty());
    EXPECT_EQ(savedIds.at(1), profile.get());
    // The reader returns null both without a sketch and, below, for an element of another type,
    // even though that element has the same id and children.
    EXPECT_EQ(ReadProfile2dElement(empty.root(), nullptr, savedIds), nullptr);
    ParsedXml wrong("<ent_1 type='constraint2d' uuid='1'><geom2d/></ent_1>");
    EXPECT_EQ(ReadProfile2dElement(wrong.root(), sketch, savedIds), nullptr);

    // A profile read without system-defined curves gets the axis lines when added.
    ParsedXml curves(kCurves);
    // Saved id 1 is already in the map from the empty profile; the element is still read into a
    // new profile.
    QzProfile2d* read = ReadProfile2dElement(curves.root(), sketch, savedIds);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getValidElements().size(), 2u);
    ASSERT_TRUE(sketch->addProfile(read));
    EXPECT_EQ(read->getValidElements().size(), 4u);
}

TEST_F(SketchXmlTest, ASketchReadsBackOnItsPlaneWithItsNameAndContent) {
    // The plane lies at z = 2 instead of passing through the origin, so losing its position would
    // show in the comparison.
    const zRcbPlane plane(zRPoint3<double>(0, 0, 2), zRVector3<double>(0, 0, 1));
    auto* sketch = new QzSketch2d(plane);
    ASSERT_TRUE(part->addSketch(sketch));
    sketch->SetOwnerDoc(part.get());
    sketch->SetName("outline");
    auto* line = new QzLine2d(P2(0, 0), P2(3, 1));
    AddProfile(sketch, {line});
    ASSERT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Horizontal, {line}), nullptr);
    QzXmlDocument xml;
    QzXmlNode* root = AppendXmlElement(xml, nullptr, "sketches");
    ASSERT_NE(WriteSketchElement(xml, root, sketch), nullptr);
    const std::string text = PrintXmlText(xml);

    ParsedXml parsed(text);
    QzSavedIdMap savedIds;
    // The copy is read with the part at hand but is not added to it, so the unique_ptr owns it.
    // The reader returns the base type; a sketch of another kind would become null in the cast and
    // fail the check below.
    std::unique_ptr<QzSketch2d> copy(dynamic_cast<QzSketch2d*>(
        ReadSketchElement(FirstXmlElement(parsed.root()), savedIds, part.get())));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPlane(), plane);
    EXPECT_EQ(copy->Name(), "outline");
    EXPECT_EQ(copy->getValidProfiles().size(), 1u);
    EXPECT_EQ(copy->getValidConstraints().size(), 1u);
    // The map is keyed by the id the sketch had when it was written, and its value is the new
    // sketch, not the original.
    EXPECT_EQ(savedIds.at(sketch->UUID()), copy.get());

    // Without its plane the sketch is dropped with all read into it.
    std::string planeless = text;
    const std::size_t start = planeless.find("<cbPlane>");
    ASSERT_NE(start, std::string::npos);
    // The length runs from the opening tag to the end of the closing tag, so the element goes as a
    // whole and the text stays well formed.
    planeless.erase(start, planeless.find("</cbPlane>") + std::strlen("</cbPlane>") - start);
    ParsedXml broken(planeless);
    // A fresh map is needed, as savedIds still holds the entries of the good read. It must end up
    // empty: a refused sketch leaves no entry for itself or for its profiles, curves and
    // constraints.
    QzSavedIdMap none;
    EXPECT_EQ(ReadSketchElement(FirstXmlElement(broken.root()), none, part.get()), nullptr);
    EXPECT_TRUE(none.empty());
}

// The two constraints have the same kind and the same line and differ only in their saved ids, 20
// and 21. The sketch keeps the first, and the second must vanish from the map as well.
TEST_F(SketchXmlTest, ADuplicateConstraintIsDeletedAndForgotten) {
    const std::string horizontal =
        Constraint("<type>Horizontal</type><geom2d>" + kLine + "</geom2d>");
    std::string duplicate = horizontal;
    using Replacement = std::pair<std::string, std::string>;
    // Each replace changes the first match only. "ent_20" occurs in the opening and the closing
    // tag, so it is listed twice: the first pass renames the opening tag, the last one the closing
    // tag.
    for (const Replacement& r :
         {Replacement{"ent_20", "ent_21"}, Replacement{"uuid='20'", "uuid='21'"},
          Replacement{"ent_20", "ent_21"}}) {
        duplicate.replace(duplicate.find(r.first), r.first.size(), r.second);
    }
    const std::string text =
        "<ent_5 type='sketch2d' uuid='5'><cbPlane><pos><x>0</x><y>0</y><z>0</z></pos>"
        "<dirX><x>1</x><y>0</y><z>0</z></dirX><dirY><x>0</x><y>1</y><z>0</z></dirY></cbPlane>"
        "<profile2d>" +
        std::string(kCurves) + "</profile2d><constraint2d>" + horizontal + duplicate +
        "</constraint2d></ent_5>";
    ParsedXml parsed(text);
    QzSavedIdMap savedIds;
    // The sketch element is itself the root here, so it is passed directly, without the step to a
    // first child.
    std::unique_ptr<QzSketchBase> sketch(ReadSketchElement(parsed.root(), savedIds, part.get()));
    ASSERT_NE(sketch, nullptr);
    EXPECT_EQ(static_cast<QzSketch2d*>(sketch.get())->getValidConstraints().size(), 1u);
    EXPECT_EQ(savedIds.count(21), 0u);
    // Looks at all entries, not just id 21, so that one still pointing to a deleted entity is
    // found under whatever id it was stored.
    for (const auto& [savedId, entity] : savedIds) {
        EXPECT_TRUE(QzModeler::ValidEntity(entity, true)) << savedId;
    }
}
}  // namespace
