// Dimensions and parameter labels of a shown sketch: radius leaders counted apart for 2D and 3D
// and kept once stored, angle sides written only when missing, distances along their
// directions, curve-property marks with their labels, and the write-back undone with the
// feature transaction it joined but kept as a plain change outside one.
#include "document/QzPart.h"
#include "entity/QzTransaction.h"
#include "interface/feature/QzFeatureRequestFrame.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"
#include "support/DocumentImage.h"
#include "support/LogLines.h"
#include "support/SketchConstraints.h"
#include "viewdata/SketchViewFixture.h"
#include "viewdata/ViewDataFixture.h"

#include <Varnholt/QzWeb.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The text without its "redo ..." lines.
std::string WithoutRedoLines(const std::string& text) {
    std::string kept;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at + 1);
        end = end == std::string::npos ? text.size() : end;
        if (text.compare(at, 6, "\nredo ") != 0)
            kept.append(text, at, end - at);
        at = end;
    }
    return kept;
}

using P2 = zRPoint2<double>;
using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;
using ModelTransfer::JVREdgeInfo;
using ModelTransfer::JVRObject;
using testing::HasSubstr;

// A label's pair of values as the display writes it.
std::string Pair(double x, double y) {
    std::string text(1, '(');
    text.append(DoubleToText(x)).append(1, ',').append(DoubleToText(y)).append(1, ')');
    return text;
}

class QzWeb3DSketchDimensionsTest : public vt::ViewDataTest {
protected:
    void SetUp() override {
        ViewDataTest::SetUp();
        sketch_ = new QzSketch2d(zRcbPlane(P3(0, 0, 0), V3(0, 0, 1)));
        ASSERT_TRUE(Part().addSketch(sketch_));
        // Inside the document: changes of the sketch's entities go into its open transaction.
        sketch_->SetOwnerDoc(Document());
        ASSERT_TRUE(sketch_->addProfile(new QzProfile2d()));
        bottom_ = Add(new QzLine2d(P2(0, 0), P2(0.04, 0)));
        right_ = Add(new QzLine2d(P2(0.04, 0), P2(0.04, 0.02)));
    }
    QzPart& Part() { return *dynamic_cast<QzPart*>(Document()); }
    template <class Geom>
    Geom* Add(Geom* geom) {
        EXPECT_TRUE(sketch_->getValidProfiles().back()->addElement(geom));
        geom->setOwningSketch2d(sketch_);
        return geom;
    }
    QzConstraint2d* Constrain(QzConstraint2dType_e kind, const std::vector<QzGeom2d*>& geoms,
                              std::optional<QzConstraint2dParam> param = std::nullopt) {
        return vt::ExpectAddConstraint2d(sketch_, kind, geoms, param);
    }
    // A radius dimension on the circle whose parameter holds `leader` as integer 0, or none.
    QzConstraint2d* Radius(QzGeom2d* curve, std::optional<int> leader = std::nullopt) {
        QzConstraint2d* radius = Constrain(QzConstraint2d_Radius, {curve});
        if (radius != nullptr && leader) {
            QzConstraint2dParam param = radius->Params();
            param.SetIValue(*leader, 0);
            radius->SetParams(param);
        }
        return radius;
    }
    QzSketch3d* AddSketch3d() {
        auto* sketch = new QzSketch3d();
        EXPECT_TRUE(Part().addSketch(sketch));
        sketch->SetOwnerDoc(Document());
        EXPECT_TRUE(sketch->addProfile(new QzProfile3d()));
        return sketch;
    }
    template <class Geom>
    static Geom* Add3d(QzSketch3d* sketch, Geom* geom) {
        EXPECT_TRUE(sketch->getValidProfiles().back()->addElement(geom));
        EXPECT_TRUE(geom->setOwner(sketch));
        return geom;
    }
    // One build of the part's sketches into a fresh builder, which Records and Texts then read.
    void Show() {
        builder_ = std::make_unique<vt::SketchBuilder>();
        part_ = std::make_unique<JVRObject>();
        const double unitFactor = 1000.0 * Document()->LengthUnit().ScaleToSys();
        builder_->ProcessPart2d3dSketches(Document(), *part_, true, unitFactor, 1.0);
    }
    // The records of every sketch's constraint group.
    std::vector<const JVREdgeInfo*> Records() const {
        std::vector<const JVREdgeInfo*> records;
        for (const auto& folder : part_->children)
            for (const auto& sketch : folder->children)
                for (const auto& group : sketch->children)
                    if (group->name == "Sketch constraints Group")
                        for (const auto& info : vt::EdgeGroupOf(*builder_, *group)->infos)
                            records.push_back(info.get());
        return records;
    }
    const JVREdgeInfo* Record(const QzEntity* constraint) const {
        for (const JVREdgeInfo* record : Records())
            if (record->id == vt::RecordId(constraint))
                return record;
        return nullptr;
    }
    std::vector<vt::ShownText> Texts() const { return vt::DimensionTexts(*builder_); }
    const vt::ShownText* Text(const std::string& words) const {
        texts_ = Texts();
        const auto found = std::find_if(texts_.begin(), texts_.end(),
                                        [&](const vt::ShownText& t) { return t.text == words; });
        return found == texts_.end() ? nullptr : &*found;
    }
    static std::vector<int> Ints(const QzConstraint2d* constraint) {
        return constraint->Params().IntValues();
    }
    // The constraint's entry in the sketch's constraint log line, written since the cursor.
    static std::string LoggedEntry(const vt::LogCursor& cursor, const QzEntity* constraint) {
        const std::string start = "\t\t\t\t\t" + std::to_string(constraint->UUID()) + " [";
        for (const std::string& line : cursor.NewLines())
            if (line.rfind(start, 0) == 0)
                return line;
        return {};
    }
    // The offset of curve-property labels from their marks: half the mark size.
    double LabelOffset() const { return 0.00125 * builder_->symbolScale; }

    QzSketch2d* sketch_ = nullptr;
    QzLine2d* bottom_ = nullptr;
    QzLine2d* right_ = nullptr;
    std::unique_ptr<vt::SketchBuilder> builder_;
    std::unique_ptr<JVRObject> part_;
    mutable std::vector<vt::ShownText> texts_;
};

// Leader indices of new radius dimensions follow one counter per sketch kind, from wherever the
// process has left it.
TEST_F(QzWeb3DSketchDimensionsTest, NewRadiusLeadersTakeConsecutiveIndicesApartFor2dAnd3d) {
    std::vector<QzConstraint2d*> radii;
    for (int i = 0; i < 12; ++i)
        radii.push_back(Radius(Add(new QzCircle2d(0.01 * i, 0.05, 0.004))));
    QzSketch3d* sketch3d = AddSketch3d();
    std::vector<QzConstraint3d*> radii3d;
    for (int i = 0; i < 3; ++i) {
        auto* circle = Add3d(
            sketch3d, new QzCircle3d(zRcbFrame(P3(0.01 * i, 0, 0.1), V3(0, 0, 1), true), 0.003));
        radii3d.push_back(vt::AddConstraint3d(sketch3d, QzConstraint3d_Radius, {circle}));
        ASSERT_NE(radii3d.back(), nullptr);
    }
    Show();
    for (const QzConstraint2d* radius : radii) {
        ASSERT_EQ(Ints(radius).size(), 1u);
        EXPECT_NE(Record(radius), nullptr);
    }
    const int first = Ints(radii[0])[0];
    ASSERT_GE(first, 0);
    ASSERT_LE(first, 10);
    // Twelve in a row: the eleventh after the first comes round to it again.
    for (std::size_t i = 0; i < radii.size(); ++i)
        EXPECT_EQ(Ints(radii[i])[0], (first + static_cast<int>(i)) % 11) << i;
    const int first3d = radii3d[0]->Params().IntValues().at(0);
    for (std::size_t i = 0; i < radii3d.size(); ++i)
        EXPECT_EQ(radii3d[i]->Params().IntValues().at(0), (first3d + static_cast<int>(i)) % 11);

    // The three 3D leaders took nothing from the 2D count.
    QzConstraint2d* later = Radius(Add(new QzCircle2d(0.2, 0.05, 0.004)));
    Show();
    EXPECT_EQ(Ints(later), std::vector<int>{(first + 12) % 11});
    // A second build finds every index stored and counts nothing.
    for (std::size_t i = 0; i < radii.size(); ++i)
        EXPECT_EQ(Ints(radii[i])[0], (first + static_cast<int>(i)) % 11) << i;
}

// Indices outside 0 to 10 are replaced (stored at once); a valid one is kept and not written.
// Leaders stand 30 degrees apart by index.
TEST_F(QzWeb3DSketchDimensionsTest, StoredLeadersOutsideTheTableAreReplacedAndValidOnesKept) {
    QzConstraint2d* eleven = Radius(Add(new QzCircle2d(0.0, 0.05, 0.004)), 11);
    QzConstraint2d* negative = Radius(Add(new QzCircle2d(0.02, 0.05, 0.004)), -1);
    QzConstraint2d* five = Radius(Add(new QzCircle2d(0.04, 0.05, 0.004)), 5);
    QzConstraint2d* zero = Radius(Add(new QzCircle2d(0.06, 0.05, 0.004)), 0);
    ASSERT_TRUE(eleven && negative && five && zero);
    Document()->BeginTransaction("View build");
    Show();
    const QzTransaction* open = Document()->OpenTransaction();
    ASSERT_NE(open, nullptr);
    const int replaced = Ints(eleven).at(0);
    EXPECT_GE(replaced, 0);
    EXPECT_LE(replaced, 10);
    EXPECT_EQ(Ints(negative), std::vector<int>{(replaced + 1) % 11});
    EXPECT_TRUE(open->HasObject(eleven));
    EXPECT_TRUE(open->HasObject(negative));
    EXPECT_EQ(Ints(five), std::vector<int>{5});
    EXPECT_FALSE(open->HasObject(five));
    EXPECT_FALSE(open->HasObject(zero));
    Document()->EndTransaction();

    // The two texts are alike, so their places differ from their centres by half the leader:
    // index 5 stands at 150 degrees, index 0 at 0 degrees.
    std::vector<vt::ShownText> texts = Texts();
    std::vector<P3> places;
    for (const vt::ShownText& text : texts)
        places.push_back(text.at);
    ASSERT_EQ(places.size(), 4u);
    const V3 atFive = places[2] - P3(0.04, 0.05, 0);
    const V3 atZero = places[3] - P3(0.06, 0.05, 0);
    const double half = 0.004 / 2;
    const double angle = 150.0 * std::numbers::pi / 180.0;
    EXPECT_NEAR((atFive - atZero).X(), half * (std::cos(angle) - 1.0), 1e-12);
    EXPECT_NEAR((atFive - atZero).Y(), half * std::sin(angle), 1e-12);
}

TEST_F(QzWeb3DSketchDimensionsTest, ArcsAndEllipsesLeadFromTheirMiddleAndStoreNothing) {
    // A half arc's middle is at 90 degrees, where a full circle's index 3 leads.
    auto* arc = Add(new QzArc2d(0.0, 0.05, 0.004, 0.0, std::numbers::pi, true));
    auto* ellipse = Add(new QzEllipse2d(0.03, 0.05, 0.0, 0.006, 0.003));
    auto* circle = Add(new QzCircle2d(0.06, 0.05, 0.004));
    QzConstraint2d* onArc = Radius(arc);
    QzConstraint2d* onEllipse = Radius(ellipse);
    QzConstraint2d* onCircle = Radius(circle, 3);
    ASSERT_TRUE(onArc && onEllipse && onCircle);
    Show();
    EXPECT_TRUE(Ints(onArc).empty());
    EXPECT_TRUE(Ints(onEllipse).empty());
    ASSERT_TRUE(Record(onArc) && Record(onEllipse));
    EXPECT_FLOAT_EQ(Record(onArc)->value, 4.0f);
    EXPECT_FLOAT_EQ(Record(onEllipse)->value, 6.0f);
    const std::vector<vt::ShownText> texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    const V3 fromArc = texts[0].at - P3(0.0, 0.05, 0);
    const V3 fromCircle = texts[2].at - P3(0.06, 0.05, 0);
    EXPECT_NEAR(fromArc.X(), fromCircle.X(), 1e-12);
    EXPECT_NEAR(fromArc.Y(), fromCircle.Y(), 1e-12);
}

TEST_F(QzWeb3DSketchDimensionsTest, AngleSidesAreStoredOnlyWhereMissing) {
    // Three alike corners, one angle each: the bottom line ends where the upright starts.
    std::vector<QzConstraint2d*> angles;
    for (int i = 0; i < 3; ++i) {
        const double x = 0.1 * (i + 1);
        auto* bottom = Add(new QzLine2d(P2(x, 0), P2(x + 0.04, 0)));
        auto* upright = Add(new QzLine2d(P2(x + 0.04, 0), P2(x + 0.04, 0.02)));
        angles.push_back(Constrain(QzConstraint2d_Angle, {bottom, upright}));
    }
    QzConstraint2d* missing = angles[0];
    QzConstraint2d* oneSide = angles[1];
    QzConstraint2d* bothZero = angles[2];
    ASSERT_TRUE(missing && oneSide && bothZero);
    auto withSides = [](QzConstraint2d* angle, std::vector<int> sides) {
        QzConstraint2dParam param(90.0);
        for (std::size_t i = 0; i < sides.size(); ++i)
            param.SetIValue(sides[i], static_cast<int>(i));
        angle->SetParams(param);
    };
    withSides(missing, {});
    withSides(oneSide, {1});
    withSides(bothZero, {0, 0});
    Document()->BeginTransaction("View build");
    Show();
    const QzTransaction* open = Document()->OpenTransaction();
    // The corner is at the end of the bottom line and the start of the right one: the writer
    // takes the bottom line's side back towards its start, the right line's up along it.
    EXPECT_EQ(Ints(missing), (std::vector<int>{-1, 1}));
    EXPECT_EQ(Ints(oneSide), (std::vector<int>{1, 1}));
    EXPECT_TRUE(open->HasObject(missing));
    EXPECT_TRUE(open->HasObject(oneSide));
    EXPECT_EQ(Ints(bothZero), (std::vector<int>{0, 0}));
    EXPECT_FALSE(open->HasObject(bothZero));
    Document()->EndTransaction();
    for (const QzConstraint2d* angle : {missing, oneSide, bothZero}) {
        ASSERT_NE(Record(angle), nullptr);
        EXPECT_FLOAT_EQ(Record(angle)->value, 90.0f);
        EXPECT_EQ(Record(angle)->name, std::to_string(angle->UUID()));
    }
    EXPECT_NE(Text("90.0 \xC2\xB0"), nullptr);

    // Once stored, a later build writes nothing.
    Document()->BeginTransaction("Second view build");
    Show();
    EXPECT_FALSE(Document()->OpenTransaction()->HasObject(missing));
    Document()->EndTransaction();
}

// Point to point, along the plane's X and along its Y, each with its value, text and log entry;
// a solver result shows one text height above the dimension's text.
TEST_F(QzWeb3DSketchDimensionsTest, DistancesMeasureAlongTheirDirections) {
    QzPoint2d* corner = bottom_->getKeyPoint(QzPoint2d_CurveStart);
    QzPoint2d* far = right_->getKeyPoint(QzPoint2d_CurveEnd);
    struct Row {
        QzConstraint2dType_e kind;
        double millimetres;
    } rows[] = {{QzConstraint2d_Distance, std::hypot(40.0, 20.0)},
                {QzConstraint2d_HorizonDistance, 40.0},
                {QzConstraint2d_VerticalDistance, 20.0}};
    std::vector<QzConstraint2d*> made;
    for (const Row& row : rows)
        made.push_back(Constrain(row.kind, {corner, far}));
    ASSERT_TRUE(made[0] && made[1] && made[2]);
    made[1]->SetResultData(QzParam(3));
    vt::LogCursor cursor;
    Show();
    const QzUnit& unit = Document()->LengthUnit();
    for (std::size_t i = 0; i < made.size(); ++i) {
        const JVREdgeInfo* record = Record(made[i]);
        ASSERT_NE(record, nullptr) << i;
        EXPECT_NEAR(record->value, rows[i].millimetres, 1e-4) << i;
        EXPECT_EQ(record->name, std::to_string(made[i]->UUID()));
        const std::string text = unit.FormatValue(rows[i].millimetres * 0.001, nullptr, false, 1);
        EXPECT_NE(Text(text), nullptr) << text;
        EXPECT_THAT(LoggedEntry(cursor, made[i]), HasSubstr(" ], " + text));
    }
    const std::string horizontal = unit.FormatValue(0.04, nullptr, false, 1);
    const vt::ShownText* dimension = Text(horizontal);
    ASSERT_NE(dimension, nullptr);
    const P3 dimensionAt = dimension->at;
    const vt::ShownText* result = Text("[3]");
    ASSERT_NE(result, nullptr);
    EXPECT_DOUBLE_EQ(result->at.X(), dimensionAt.X());
    EXPECT_GT(result->at.Y(), dimensionAt.Y());
}

// In a 3D sketch: a distance index outside 0 to 3 measures like 0 (point to point), 1 along X;
// the angle of two lines reads in the plane that holds them, not in the first line's own plane.
TEST_F(QzWeb3DSketchDimensionsTest, A3dSketchMeasuresByItsIndicesAndPlanes) {
    QzSketch3d* sketch = AddSketch3d();
    // One pair of lines per distance (a second distance of the same mode on the same points
    // would be refused): 30 across and 40 up from a common start.
    std::vector<QzConstraint3d*> distances;
    QzLine3d* alongX = nullptr;
    QzLine3d* alongZ = nullptr;
    for (int index : {7, 0, 1}) {
        const double y = 0.1 * static_cast<double>(distances.size());
        alongX = Add3d(sketch, new QzLine3d(P3(0, y, 0), P3(0.03, y, 0)));
        alongZ = Add3d(sketch, new QzLine3d(P3(0, y, 0), P3(0, y, 0.04)));
        QzConstraint3dParam param(50.0);
        param.SetIValue(index, 0);
        distances.push_back(vt::AddConstraint3d(
            sketch, QzConstraint3d_Distance,
            {alongX->getKeyPoint(QzPoint2d_CurveEnd), alongZ->getKeyPoint(QzPoint2d_CurveEnd)},
            param));
        ASSERT_NE(distances.back(), nullptr) << index;
    }
    QzConstraint3d* angle = vt::AddConstraint3d(sketch, QzConstraint3d_Angle, {alongX, alongZ});
    ASSERT_NE(angle, nullptr);
    Show();
    const float pointToPoint = 50.0f;  // 30 across and 40 up
    ASSERT_TRUE(Record(distances[0]) && Record(distances[1]) && Record(distances[2]));
    EXPECT_NEAR(Record(distances[0])->value, pointToPoint, 1e-4);
    EXPECT_NEAR(Record(distances[1])->value, pointToPoint, 1e-4);
    EXPECT_NEAR(Record(distances[2])->value, 30.0f, 1e-4);
    ASSERT_NE(Record(angle), nullptr);
    EXPECT_FLOAT_EQ(Record(angle)->value, 90.0f);
    const vt::ShownText* text = Text("90.0 \xC2\xB0");
    ASSERT_NE(text, nullptr);
    // The text's normal (third matrix column) is X x Z = -Y.
    EXPECT_NEAR(text->node->matrix[8], 0.0, 1e-12);
    EXPECT_NEAR(text->node->matrix[9], -1.0, 1e-12);
    EXPECT_NEAR(text->node->matrix[10], 0.0, 1e-12);
}

// SetK: the record's value is the set curvature, the label the curve's own with the solver's.
TEST_F(QzWeb3DSketchDimensionsTest, SetKCarriesItsValueOnTheRecord) {
    auto* circle = Add(new QzCircle2d(0.02, 0.05, 0.004));
    QzConstraint2dParam param(QzConstraint2dParam::SetK);
    param.SetDValue(0.0, 0);
    param.SetDValue(2.5, 1);
    QzConstraint2d* setK = Constrain(QzConstraint2d_CurveProperties, {circle}, param);
    ASSERT_NE(setK, nullptr);
    QzParam solved;
    solved.SetDValue(240.0, 0);
    setK->SetResultData(solved);
    vt::LogCursor cursor;
    Show();
    ASSERT_NE(Record(setK), nullptr);
    EXPECT_FLOAT_EQ(Record(setK)->value, 2.5f);
    const std::vector<vt::ShownText> texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, DoubleToText(circle->Curvature(0.0)) + " /P: " + DoubleToText(240.0));
    // Beside the mark at parameter 0, the circle's point on +X.
    EXPECT_NEAR(texts[0].at.X(), 0.024 + LabelOffset(), 1e-12);
    EXPECT_NEAR(texts[0].at.Y(), 0.05, 1e-12);
    EXPECT_THAT(LoggedEntry(cursor, setK), HasSubstr(" ] - SetK"));
}

// EqualN by two sketch points: marks and tangents at the curve points nearest to them.
TEST_F(QzWeb3DSketchDimensionsTest, EqualNByTwoPointsMarksTheNearestCurvePoints) {
    auto* circle = Add(new QzCircle2d(0.02, 0.05, 0.004));
    QzConstraint2dParam param(QzConstraint2dParam::EqualN);
    const double given[] = {0.03, 0.05, 0.01, 0.003};
    for (int i = 0; i < 4; ++i)
        param.SetDValue(given[i], i);
    QzConstraint2d* equalN = Constrain(QzConstraint2d_CurveProperties, {circle, bottom_}, param);
    ASSERT_NE(equalN, nullptr);
    Show();
    ASSERT_NE(Record(equalN), nullptr);
    const std::vector<vt::ShownText> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    // The circle's point (0.024, 0.05) with its tangent +Y; the line's (0.01, 0) along +X.
    const P3 marks[] = {P3(0.024, 0.05, 0), P3(0.01, 0, 0)};
    const double tangents[][2] = {{0, 1}, {1, 0}};
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(texts[k].at.X(), marks[k].X() + LabelOffset(), 1e-12) << k;
        EXPECT_NEAR(texts[k].at.Y(), marks[k].Y(), 1e-12) << k;
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(texts[k].text.c_str(), "(%lf,%lf)", &x, &y), 2) << texts[k].text;
        EXPECT_NEAR(x, tangents[k][0], 1e-12) << k;
        EXPECT_NEAR(y, tangents[k][1], 1e-12) << k;
        // No solver result: no " /P: " part.
        EXPECT_EQ(texts[k].text.find("/P"), std::string::npos);
    }
}

// EqualD at the corner the two lines share: the labels would coincide, so they stand one
// offset below and above it.
TEST_F(QzWeb3DSketchDimensionsTest, EqualDLabelsThatMeetArePushedApart) {
    QzConstraint2dParam param(QzConstraint2dParam::EqualD);
    param.SetIValue(1, 0);
    param.SetDValue(0.04, 0);
    param.SetDValue(0.0, 1);
    QzConstraint2d* equalD = Constrain(QzConstraint2d_CurveProperties, {bottom_, right_}, param);
    ASSERT_NE(equalD, nullptr);
    QzParam solved;
    for (int i = 0; i < 4; ++i)
        solved.SetDValue(0.5 * i, i);
    equalD->SetResultData(solved);
    vt::LogCursor cursor;
    Show();
    ASSERT_NE(Record(equalD), nullptr);
    const std::vector<vt::ShownText> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    const double o = LabelOffset();
    EXPECT_NEAR(texts[0].at.Y(), -o, 1e-12);
    EXPECT_NEAR(texts[1].at.Y(), o, 1e-12);
    EXPECT_NEAR(texts[0].at.X(), 0.04 + o, 1e-12);
    EXPECT_NEAR(texts[1].at.X(), 0.04 + o, 1e-12);
    EXPECT_EQ(texts[0].text, Pair(1.0, 0.0) + " /P: " + Pair(0.0, 0.5));
    EXPECT_EQ(texts[1].text, Pair(0.0, 1.0) + " /P: " + Pair(1.0, 1.5));
    EXPECT_THAT(LoggedEntry(cursor, equalD), HasSubstr(" ] - EqualD1"));
}

// The display's write-back inside a feature request is one more change of its transaction:
// undoing the request takes it back with the rest.
TEST_F(QzWeb3DSketchDimensionsTest, UndoingAFeatureRequestUndoesItsWriteBack) {
    QzConstraint2d* radius = Radius(Add(new QzCircle2d(0.02, 0.05, 0.004)));
    ASSERT_NE(radius, nullptr);
    // What the display makes outside any transaction is there already: the folder, and the
    // key points that curves make on first use.
    Document()->AddFolder("草图绘制");
    for (QzGeom2d* curve : sketch_->getValidProfiles().back()->getValidElements())
        curve->getKeyPoints();
    // Undo adds the undone request to the redo list; everything else must be as it was.
    auto image = [&] {
        vt::DocumentImage taken = vt::TakeDocumentImage(*Document());
        for (vt::ImageEntry& entry : taken.entries)
            if (entry.name == "document")
                entry.text = WithoutRedoLines(entry.text);
        return taken;
    };
    const vt::DocumentImage before = image();
    {
        QzFeatureTransaction request(Document(), "Make Extrusion");
        ASSERT_TRUE(request.SucceedAndRefresh(views_.path().c_str()));
    }
    EXPECT_EQ(Ints(radius).size(), 1u);
    ASSERT_TRUE(Document()->Undo());
    EXPECT_TRUE(Ints(radius).empty());
    EXPECT_TRUE(vt::SameImage(before, image(), "the document after undoing the request"));
}

// With no transaction open (the view refresh request opens none), the write-back is a plain
// change: stored, and nothing to undo.
TEST_F(QzWeb3DSketchDimensionsTest, OutsideATransactionTheWriteBackIsAPlainChange) {
    QzConstraint2d* radius = Radius(Add(new QzCircle2d(0.02, 0.05, 0.004)));
    ASSERT_NE(radius, nullptr);
    ASSERT_EQ(Document()->OpenTransaction(), nullptr);
    const std::size_t undos = Document()->NumberOfUndoTransactions();
    ASSERT_TRUE(QzWeb_Update3DViewData(1, nullptr, views_.path().c_str()));
    EXPECT_EQ(Ints(radius).size(), 1u);
    EXPECT_EQ(Document()->OpenTransaction(), nullptr);
    EXPECT_EQ(Document()->NumberOfUndoTransactions(), undos);
}

}  // namespace
