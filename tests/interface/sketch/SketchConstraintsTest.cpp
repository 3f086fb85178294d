// The 2D constraint requests: the selections they rewrite, the values in the document's unit,
// the refusals that leave the document as it was, editing a dimension and solving again.
#include "interface/sketch/QzSketchConstraints2d.h"

#include "interface/sketch/SketchRequestFixture.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzProfile.h"
#include "support/DocumentImage.h"

#include "document/QzEntityParser.h"
#include "entity/QzUnit.h"
#include "interface/QzInterfaceHelpers.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {

using P2 = zRPoint2<double>;

// Tests build on these helpers in a fixed order. PartIn comes first, because it opens the sketch
// that Add draws into and stores it in sketch_. Line, Circle and Point then place geometry, Create
// sends a request by entity id, and Constraint turns the returned id back into an object to
// inspect. Coordinates are in metres whatever the part's unit, while values given to requests are
// in that unit: 50 in a mm part is 0.05 here.
class SketchConstraintsTest : public vt::SketchRequestTest {
protected:
    // A part in the unit, active, with a sketch begun on its XY plane.
    QzPart* PartIn(const char* unitName) {
        auto* part = new QzPart();
        QzUnit unit;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QzUnit::GetPredefinedUnit(unitName, unit));
        part->SetLengthUnit(unit);
        Activate(part);
        // Each call replaces sketch_, so after a second PartIn the helpers draw into the newer
        // part's sketch.
        sketch_ = Sketch2d(BeginOnPlane(0));
        return part;
    }

    // Adds a curve to the active sketch in a transaction of its own, without the automatic
    // constraints of the curve requests.
    template <class Curve>
    Curve* Add(std::unique_ptr<Curve> curve) {
        QzPart* part = Part();
        QzAutoBeginEndTransaction transaction(part, "Add", false, true);
        // The unique_ptr gives up the curve before it goes into the profile. The returned pointer
        // is for looking only; tests must not delete it.
        Curve* added = curve.release();
        // The active profile is made on demand, so the first curve of a fresh sketch needs no
        // setup.
        EXPECT_TRUE(GetActiveProfile2d(part)->addElement(added));
        added->setOwningSketch2d(sketch_);
        // Set last, once the curve is in the profile and knows its sketch, and before the guard
        // leaves its scope.
        transaction.succeeded = true;
        return added;
    }

    QzLine2d* Line(P2 a, P2 b) { return Add(std::make_unique<QzLine2d>(a, b)); }
    QzCircle2d* Circle(P2 c, double r) { return Add(std::make_unique<QzCircle2d>(c, r)); }
    QzPoint2d* Point(P2 p) { return Add(std::make_unique<QzPoint2d>(p)); }

    // Measured from the current end points, so it shows what the solver did and not what the
    // constraint stores. (0.03, 0.04) gives 0.05.
    static double Length(const QzLine2d* line) {
        const zRVector2<double> d = line->getEndPoint() - line->getStartPoint();
        return std::hypot(d.X(), d.Y());
    }

    static std::string Id(const QzEntity* entity) { return std::to_string(entity->UUID()); }

    // Answers null for an id that names no entity or an entity of another kind, so the cast is
    // reached only for a real constraint and callers can check the outcome with one ASSERT_NE.
    static QzConstraint2d* Constraint(std::int64_t id) {
        QzEntity* entity = QzModeler::GetQzEntity(id);
        return entity != nullptr && entity->IsKindOf(QzEntityType_Constraint2d)
                   ? static_cast<QzConstraint2d*>(entity)
                   : nullptr;
    }

    static std::int64_t Create(const QzEntity* a, const QzEntity* b, QzConstraint2dType_e type,
                               const char* value) {
        // A null geometry is sent as an empty address. The strings are locals because the request
        // gets their c_str() pointers, which must stay valid until it returns.
        const std::string first = a != nullptr ? Id(a) : "";
        const std::string second = b != nullptr ? Id(b) : "";
        return QzWeb_CreateConstraint2d(1, nullptr, first.c_str(), second.c_str(), type, value,
                                        nullptr);
    }

    static double Value(const QzConstraint2d* constraint, int index = 0) {
        // Starts as NaN, which equals nothing: if GetDValue leaves the value unset, the caller's
        // comparison fails instead of passing on a leftover zero.
        double value = std::nan("");
        constraint->Params().GetDValue(value, index);
        return value;
    }

    QzGeom2d* Origin() const {
        QzEntity* line = QzEntityParser::ParseEntity(QzEntityType_Entity, "line#1", Part());
        if (line == nullptr || !line->IsKindOf(QzEntityType_Line2d))
            return nullptr;
        // The result is dropped on purpose. The call is made for its effect on the line's key
        // points, one of which the next address asks for.
        static_cast<QzGeom2d*>(line)->getKeyPoints();
        QzEntity* origin =
            QzEntityParser::ParseEntity(QzEntityType_Entity, "line#1-Point#2", Part());
        return origin != nullptr && origin->IsKindOf(QzEntityType_Geom2d)
                   ? static_cast<QzGeom2d*>(origin)
                   : nullptr;
    }

    QzSketch2d* sketch_ = nullptr;
};

// Checks the Origin helper on its own, because the horizontal distance of a single arc is later
// compared with the point it returns.
TEST_F(SketchConstraintsTest, TheOriginAddressNamesAFixedPointAtTheSketchOrigin) {
    PartIn("mm");
    QzGeom2d* origin = Origin();
    ASSERT_NE(origin, nullptr);
    const P2 at = origin->getPosition(QzPoint2d_CurveCenter);
    EXPECT_NEAR(at.X(), 0.0, 1e-12);
    EXPECT_NEAR(at.Y(), 0.0, 1e-12);
}

TEST_F(SketchConstraintsTest, AnEmptyFirstAddressActsOnTheSecondAlone) {
    PartIn("mm");
    // The line rises by 1 mm over 10 mm, so a constraint that was stored but not solved would show
    // in the last check.
    QzLine2d* line = Line(P2(0, 0), P2(0.01, 0.001));
    QzConstraint2d* horizontal = Constraint(Create(nullptr, line, QzConstraint2d_Horizontal, ""));
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(horizontal->Type(), QzConstraint2d_Horizontal);
    EXPECT_EQ(horizontal->ValidGeometries(), std::vector<QzGeom2d*>{line});
    // Solved at once: the line lies flat now.
    EXPECT_NEAR(line->getStartPoint().Y(), line->getEndPoint().Y(), 1e-9);
}

TEST_F(SketchConstraintsTest, ADistanceOnOneLineHoldsItsEndPointsInSystemUnits) {
    PartIn("mm");
    // A 3-4-5 triangle: the line is already 50 mm long, so the requested value fits and the solve
    // has no reason to change the length.
    QzLine2d* line = Line(P2(0, 0), P2(0.03, 0.04));
    vt::LogCursor cursor;
    const std::int64_t id = Create(line, nullptr, QzConstraint2d_Distance, "50");
    QzConstraint2d* distance = Constraint(id);
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(distance->Type(), QzConstraint2d_Distance);
    // The constraint must hold these very key point objects, start before end, and no longer the
    // line that was selected.
    const std::vector<QzGeom2d*> ends = {line->getKeyPoint(QzPoint2d_CurveStart),
                                         line->getKeyPoint(QzPoint2d_CurveEnd)};
    EXPECT_EQ(distance->ValidGeometries(), ends);
    // The text "50" is read in the part's unit and stored in metres.
    EXPECT_DOUBLE_EQ(Value(distance), 0.05);
    const std::vector<std::string> lines = vt::RequestLines(cursor);
    EXPECT_TRUE(vt::Has(lines,
                        "\t[Info] Switch to distance(H/V) constraint of the end-points of "
                        "this linear segment."));
    // The log gives the value converted back into the part's unit, so the expected text is built
    // with the same formatter instead of being written out.
    EXPECT_TRUE(vt::Has(lines, "\t[Info] Succeed to make 2d-constraint " + std::to_string(id) +
                                   " with the given parameters: value=" +
                                   Part()->LengthUnit().FormatValue(0.05, nullptr, false, 1) +
                                   "."));
    EXPECT_NEAR(Length(line), 0.05, 1e-9);
}

// One curve or a pair of geometries given to a dimension, and what the constraint holds.
TEST_F(SketchConstraintsTest, DimensionsOnCurvesAreRewrittenToTheirPoints) {
    PartIn("mm");
    QzCircle2d* circle = Circle(P2(0.05, 0.05), 0.01);
    QzCircle2d* other = Circle(P2(0.09, 0.05), 0.005);
    // A quarter arc from (0.04, 0.01) to (0.02, 0.03) about (0.02, 0.01): its end is nearer
    // the origin than its start.
    auto* arc =
        Add(std::make_unique<QzArc2d>(P2(0.02, 0.01), 0.02, 0.0, std::numbers::pi / 2, true));
    QzPoint2d* nearCentre = Point(P2(0.022, 0.012));

    // A distance on a single circle has no second geometry to measure to, so the request changes
    // the type itself to a radius.
    QzConstraint2d* radius = Constraint(Create(circle, nullptr, QzConstraint2d_Distance, "10"));
    ASSERT_NE(radius, nullptr);
    EXPECT_EQ(radius->Type(), QzConstraint2d_Radius);

    QzConstraint2d* horizontal =
        Constraint(Create(arc, nullptr, QzConstraint2d_HorizonDistance, ""));
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(horizontal->Type(), QzConstraint2d_HorizonDistance);
    // With one curve given, the partner is the sketch origin and the curve's nearer end is used.
    // The end at (0.02, 0.03) is about 0.036 away, the start at (0.04, 0.01) about 0.041.
    EXPECT_EQ(horizontal->ValidGeometries(),
              (std::vector<QzGeom2d*>{arc->getKeyPoint(QzPoint2d_CurveEnd), Origin()}));

    QzConstraint2d* between = Constraint(Create(circle, other, QzConstraint2d_Distance, ""));
    ASSERT_NE(between, nullptr);
    EXPECT_EQ(between->ValidGeometries(),
              (std::vector<QzGeom2d*>{circle->getKeyPoint(QzPoint2d_CurveCenter),
                                      other->getKeyPoint(QzPoint2d_CurveCenter)}));
    // An empty value means the present size is taken: the centres lie at x = 0.05 and 0.09, which
    // gives 0.04.
    EXPECT_NEAR(Value(between), 0.04, 1e-12);

    // The point sits next to the arc's centre, but the centre and the middle are no candidates.
    QzConstraint2d* toPoint = Constraint(Create(arc, nearCentre, QzConstraint2d_Distance, ""));
    ASSERT_NE(toPoint, nullptr);
    const std::vector<QzGeom2d*> held = toPoint->ValidGeometries();
    ASSERT_EQ(held.size(), 2u);
    // Either end is right, because the point is equally far from both: the offsets are (0.018,
    // -0.002) and (-0.002, 0.018), about 0.0181 each. Naming one end would tie the test to
    // rounding.
    EXPECT_TRUE(held[0] == arc->getKeyPoint(QzPoint2d_CurveStart) ||
                held[0] == arc->getKeyPoint(QzPoint2d_CurveEnd));
    EXPECT_EQ(held[1], nearCentre);
}

// Lengths are scaled by the unit, angles are not: a length of 30 would be stored as 0.03 in a mm
// part, but the angle must read 30.0 in all three units. Each pass starts a new part, so nothing
// carries over.
TEST_F(SketchConstraintsTest, AnglesStayInDegreesWhateverTheUnit) {
    for (const char* unit : {"mm", "m", "cm"}) {
        SCOPED_TRACE(unit);
        PartIn(unit);
        QzLine2d* a = Line(P2(0, 0), P2(0.01, 0));
        QzLine2d* b = Line(P2(0, 0), P2(0.01, 0.01));
        QzConstraint2d* angle = Constraint(Create(a, b, QzConstraint2d_Angle, "30"));
        ASSERT_NE(angle, nullptr);
        EXPECT_DOUBLE_EQ(Value(angle), 30.0);
    }
}

TEST_F(SketchConstraintsTest, AGeometrySetOfPointsTakesTheFirstPointsPosition) {
    PartIn("mm");
    QzPoint2d* a = Point(P2(0.01, 0.02));
    QzPoint2d* b = Point(P2(0.03, 0.02));
    QzPoint2d* c = Point(P2(0.02, 0.04));
    // The ids are kept in their own array because addresses only points into these strings.
    const std::string ids[3] = {Id(a), Id(b), Id(c)};
    const char* addresses[3] = {ids[0].c_str(), ids[1].c_str(), ids[2].c_str()};
    // The parameter text holds the set type followed by two numbers. Both are sent as 0, so
    // finding 0.01 and 0.02 afterwards proves that the request filled in the position of the first
    // point, a.
    const std::string rigid = std::to_string(QzConstraint2dParam::RigidSet) + ", 0, 0";
    QzConstraint2d* set = Constraint(QzWeb_CreateConstraint2d_2(
        1, nullptr, 3, addresses, QzConstraint2d_GeometrySet, rigid.c_str(), nullptr));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Params().Type(), QzConstraint2dParam::RigidSet);
    EXPECT_TRUE(set->Params().IsValid());
    EXPECT_DOUBLE_EQ(Value(set, 0), 0.01);
    EXPECT_DOUBLE_EQ(Value(set, 1), 0.02);
    EXPECT_TRUE(set->IsValid());
}

// ---- Refusals: nothing made, the document as it was ----

TEST_F(SketchConstraintsTest, RefusedRequestsLeaveTheDocumentAsItWas) {
    QzPart* part = PartIn("mm");
    QzLine2d* line = Line(P2(0, 0), P2(0.03, 0.04));
    // Made before the table runs, so that the duplicate row has an existing horizontal constraint
    // to collide with.
    ASSERT_NE(Create(line, nullptr, QzConstraint2d_Horizontal, ""), 0);
    const std::string lineId = Id(line);
    struct Row {
        const char* what;
        // A plain int, so that numbers outside the supported constraint types, such as 0 and 15,
        // can be sent.
        int type;
        const char* first;
        const char* value;
        // Null where only the refusal itself is checked and no particular log line is expected.
        const char* line;
    };
    const Row rows[] = {
        {"negative length", QzConstraint2d_Distance, lineId.c_str(), "-5", nullptr},
        {"duplicate", QzConstraint2d_Horizontal, lineId.c_str(), "", nullptr},
        {"type 0", 0, lineId.c_str(), "", "\t[Error] Unsupport type = 0 is input."},
        {"type 15", 15, lineId.c_str(), "", "\t[Error] Unsupport type = 15 is input."},
        {"no geometry", QzConstraint2d_Horizontal, "no#1", "",
         "\t[Error] No valid geometry selected."},
        {"not fitting", QzConstraint2d_Radius, lineId.c_str(), "3",
         "\t[Error] Failed to make 2d-constraint with the given parameters."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Taken again for each row. A refused request must not leave an undo step behind, even an
        // empty one, or the user's next undo would appear to do nothing.
        const std::size_t undos = part->NumberOfUndoTransactions();
        vt::LogCursor cursor;
        EXPECT_DOCUMENT_UNCHANGED(
            *part, EXPECT_EQ(QzWeb_CreateConstraint2d(1, nullptr, row.first, nullptr, row.type,
                                                      row.value, nullptr),
                             0));
        EXPECT_EQ(part->NumberOfUndoTransactions(), undos);
        const std::vector<std::string> lines = vt::RequestLines(cursor);
        if (row.line != nullptr) {
            EXPECT_TRUE(vt::Has(lines, row.line));
        }
        // The request's log block must be closed on the refusal paths too.
        EXPECT_EQ(lines.back(), "}");
    }
}

TEST_F(SketchConstraintsTest, AnOverConstrainingRequestIsTakenBackAndNamesTheConflict) {
    QzPart* part = PartIn("mm");
    QzLine2d* line = Line(P2(0, 0), P2(0.03, 0.04));
    ASSERT_NE(Create(line, nullptr, QzConstraint2d_Distance, "50"), 0);
    ASSERT_NE(Create(line, nullptr, QzConstraint2d_Horizontal, ""), 0);
    // The two ends, fixed apart horizontally by 50, cannot also be 20 apart vertically.
    ASSERT_NE(Create(line, nullptr, QzConstraint2d_HorizonDistance, "50"), 0);
    // Counted after the three accepted constraints. The third already follows from the first two,
    // since a flat line of length 50 spans 50 horizontally, and it is still accepted. A vertical
    // 20 on top would need a length of about 53.9, so the solve cannot succeed.
    const std::size_t undos = part->NumberOfUndoTransactions();
    const std::size_t constraints = sketch_->getValidConstraints().size();
    vt::LogCursor cursor;
    // Two nested checks: the outer one compares the document, the inner one the partition behind
    // it, so the failed request must be taken back in both.
    EXPECT_DOCUMENT_UNCHANGED(
        *part, EXPECT_PARTITION_UNCHANGED(
                   part->Partition().Tag(),
                   EXPECT_EQ(Create(line, nullptr, QzConstraint2d_VerticalDistance, "20"), 0)));
    EXPECT_EQ(part->NumberOfUndoTransactions(), undos);
    EXPECT_EQ(sketch_->getValidConstraints().size(), constraints);
    bool named = false;
    const std::vector<std::string> lines = vt::RequestLines(cursor);
    for (const std::string& text : lines) {
        // rfind with position 0 tests only the start of the line, as the constraint's id after the
        // # is not fixed.
        named = named || text.rfind("Conflicting constraints: constraint2d#", 0) == 0;
    }
    EXPECT_TRUE(named) << ::testing::PrintToString(lines);
}

// ---- Editing a dimension ----

TEST_F(SketchConstraintsTest, EditingADimensionMovesTheSketchAndUndoesAsOneStep) {
    QzPart* part = PartIn("mm");
    QzLine2d* line = Line(P2(0, 0), P2(0.03, 0.04));
    const std::string distance =
        std::to_string(Create(line, nullptr, QzConstraint2d_Distance, "50"));
    // Counted after the distance was created, so the difference below belongs to the edit alone.
    const std::size_t undos = part->NumberOfUndoTransactions();
    // The new value is a number in the part's unit: 80 becomes a length of 0.08.
    EXPECT_EQ(QzWeb_EditConstraint2d(1, nullptr, distance.c_str(), 80, nullptr), 1);
    EXPECT_NEAR(Length(line), 0.08, 1e-9);
    EXPECT_EQ(part->NumberOfUndoTransactions(), undos + 1);
    EXPECT_EQ(QzWeb_ResolveSketchConstraint2ds(1, nullptr, nullptr), 1);
    // Two undos, because solving again is a step of its own: the first takes that back, the second
    // the edit. Length and stored value must both return to 50 mm.
    ASSERT_TRUE(part->Undo());
    ASSERT_TRUE(part->Undo());
    EXPECT_NEAR(Length(line), 0.05, 1e-9);
    EXPECT_DOUBLE_EQ(Value(Constraint(std::stoll(distance))), 0.05);
}

TEST_F(SketchConstraintsTest, AnEditWhoseSolveFailsKeepsTheOldValueAndGeometry) {
    QzPart* part = PartIn("mm");
    QzLine2d* line = Line(P2(0, 0), P2(0.03, 0.04));
    const std::string distance =
        std::to_string(Create(line, nullptr, QzConstraint2d_Distance, "50"));
    // The ends stay 30 apart horizontally, so the line can never be 20 long.
    ASSERT_NE(Create(line, nullptr, QzConstraint2d_HorizonDistance, "30"), 0);
    const std::size_t undos = part->NumberOfUndoTransactions();
    EXPECT_DOCUMENT_UNCHANGED(
        *part, EXPECT_EQ(QzWeb_EditConstraint2d(1, nullptr, distance.c_str(), 20, nullptr), 0));
    EXPECT_EQ(part->NumberOfUndoTransactions(), undos);
    // Geometry and stored value are checked apart, since a half-finished rollback could restore
    // one and leave the other at 20. With a horizontal span of 30 the length cannot fall below 30.
    EXPECT_NEAR(Length(line), 0.05, 1e-9);
    EXPECT_DOUBLE_EQ(Value(Constraint(std::stoll(distance))), 0.05);
}

TEST_F(SketchConstraintsTest, EditsThatChangeNothingAreRefused) {
    QzPart* part = PartIn("mm");
    QzCircle2d* circle = Circle(P2(0.05, 0.05), 0.01);
    QzLine2d* a = Line(P2(0, 0), P2(0.01, 0));
    QzLine2d* b = Line(P2(0.01, 0), P2(0.02, 0.01));
    const std::string radius = std::to_string(Create(circle, nullptr, QzConstraint2d_Radius, "10"));
    // The two lines already meet at (0.01, 0), so this constraint is satisfied as drawn. It
    // carries no value, which is why an edit of it is refused by type.
    const std::string coincident =
        std::to_string(Create(a->getKeyPoint(QzPoint2d_CurveEnd),
                              b->getKeyPoint(QzPoint2d_CurveStart), QzConstraint2d_Coincident, ""));
    struct Row {
        const char* what;
        // An owned string, because one row is built from the temporary that Id(a) returns.
        std::string address;
        double value;
        const char* line;
    };
    // For the first row, 10 is converted to 0.01 before it is compared with the stored radius, and
    // the message shows that converted number, unlike the create message, which uses the part's
    // unit.
    const Row rows[] = {
        {"same value", radius, 10, "\t[Info] The input value 0.010000 is same as before."},
        {"coincident", coincident, 5,
         "\t[Error] Unsupport type = Coincident is input to change value."},
        {"not a constraint", Id(a), 5, nullptr},
        {"negative", radius, -1, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        vt::LogCursor cursor;
        EXPECT_DOCUMENT_UNCHANGED(
            *part,
            EXPECT_EQ(QzWeb_EditConstraint2d(1, nullptr, row.address.c_str(), row.value, nullptr),
                      0));
        if (row.line != nullptr) {
            EXPECT_TRUE(vt::Has(vt::RequestLines(cursor), row.line));
        }
    }
}

TEST_F(SketchConstraintsTest, WithoutAnActiveSketchEditAndResolveAnswerZero) {
    QzPart* part = PartIn("mm");
    QzLine2d* line = Line(P2(0, 0), P2(0.03, 0.04));
    const std::string distance =
        std::to_string(Create(line, nullptr, QzConstraint2d_Distance, "50"));
    // Ending the sketch keeps its line and constraint, so the edit below still has a real address
    // and fails only for want of an active sketch.
    ASSERT_TRUE(QzWeb_EndSketch(1, nullptr, 0, nullptr));
    // Pass 0 sends the edit and pass 1 the solve; both must give the same answer and the same
    // error line.
    for (int resolve = 0; resolve < 2; ++resolve) {
        vt::LogCursor cursor;
        EXPECT_DOCUMENT_UNCHANGED(
            *part,
            EXPECT_EQ(resolve ? QzWeb_ResolveSketchConstraint2ds(1, nullptr, nullptr)
                              : QzWeb_EditConstraint2d(1, nullptr, distance.c_str(), 70, nullptr),
                      0));
        EXPECT_TRUE(
            vt::Has(vt::RequestLines(cursor), "\t[Error] Cannot find the active sketch in part!"));
    }
    // A create request on the geometry of the sketch that is no longer active works in it.
    EXPECT_NE(Create(line, nullptr, QzConstraint2d_Horizontal, ""), 0);
}

// The counterpart of the rewriting tests: a lone line with a distance is changed to its end
// points, but a pair of points, a horizontal line, three geometries and an empty selection must
// come back unchanged.
TEST_F(SketchConstraintsTest, AdjustLeavesOtherSelectionsAlone) {
    PartIn("mm");
    QzPoint2d* a = Point(P2(0.01, 0.02));
    QzPoint2d* b = Point(P2(0.03, 0.02));
    QzLine2d* line = Line(P2(0, 0), P2(0.03, 0.04));
    struct Row {
        std::vector<QzGeom2d*> geometries;
        QzConstraint2dType_e type;
    };
    const Row rows[] = {{{a, b}, QzConstraint2d_Distance},
                        {{line}, QzConstraint2d_Horizontal},
                        {{line, a, b}, QzConstraint2d_Distance},
                        {{}, QzConstraint2d_Distance}};
    for (const Row& row : rows) {
        // AdjustConstraint2dInput rewrites its arguments in place, so it gets copies and the row
        // stays intact as the expected result.
        std::vector<QzGeom2d*> geometries = row.geometries;
        QzConstraint2dType_e type = row.type;
        AdjustConstraint2dInput(Part(), geometries, type);
        EXPECT_EQ(geometries, row.geometries);
        EXPECT_EQ(type, row.type);
    }
}

}  // namespace
