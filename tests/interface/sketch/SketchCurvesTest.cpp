// The 2D point, line and circle requests: their log lines, where the curve goes, the lengths in
// the document's unit, the automatic constraints, one transaction each, and the refusals.
#include "interface/sketch/QzSketchRequestFrame.h"

#include "interface/sketch/SketchRequestFixture.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzProfile.h"
#include "support/DocumentImage.h"
#include "support/NothingChanged.h"

#include "assembly/QzAssembly.h"
#include "entity/QzUnit.h"

#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

using P2 = zRPoint2<double>;

// The requests answer only with an entity id, so these helpers read the result back out of the
// model: the curves a sketch holds, the constraints it was given, and the typed object behind an
// id.
class SketchCurvesTest : public vt::SketchRequestTest {
protected:
    // The curves drawn into the active sketch's profile after its axis lines.
    static std::vector<QzGeom2d*> Drawn(QzSketch2d* sketch) {
        // Looks at the first profile alone, and at(0) throws if the sketch has none. The axis
        // lines are marked as system-defined and are skipped, so a sketch that was begun but not
        // drawn in gives an empty list.
        std::vector<QzGeom2d*> drawn;
        for (QzGeom2d* element : sketch->getValidProfiles().at(0)->getValidElements())
            if (!element->getIsSysDefined())
                drawn.push_back(element);
        return drawn;
    }
    // Keeps the order in which the sketch lists its constraints, so a test can compare the whole
    // list or take the last entry as the newest one.
    static std::vector<QzConstraint2dType_e> ConstraintTypes(QzSketch2d* sketch) {
        std::vector<QzConstraint2dType_e> types;
        for (QzConstraint2d* constraint : sketch->getValidConstraints())
            types.push_back(constraint->Type());
        return types;
    }
    // Gives null both for an id that names nothing and for an entity of another kind. The kind is
    // checked before the static_cast, which checks nothing itself. Some tests use the result
    // without a null check, so there a refused request ends the run instead of failing one
    // expectation.
    template <class Curve>
    static Curve* As(std::int64_t id) {
        QzEntity* entity = QzModeler::GetQzEntity(id);
        return entity != nullptr && entity->IsKindOf(Curve::ClassType())
                   ? static_cast<Curve*>(entity)
                   : nullptr;
    }
};

// One request with the log it must leave. The call is handed a sketch id, which the forms taking
// sketch coordinates ignore because they have no such parameter.
struct CurveRow {
    const char* what;
    std::function<std::int64_t(std::int64_t sketch)> call;
    // The text <id> stands for the new curve's id, which is not known until the request has run.
    std::vector<std::string> lines;  // after the request's name and "{", in order
};

// The rows share one active sketch and pass 77 as its id. The log must echo the 77 as given, while
// the curve is still made.
TEST_F(SketchCurvesTest, EachRequestLogsItsInputAndItsCurve) {
    const std::vector<CurveRow> rows = {
        {"point",
         [](std::int64_t sketch) {
             // The third coordinate is off the sketch plane. The input line shows -3, but the
             // location line has only the two plane coordinates, still in the document's unit: 1.5
             // and not 0.0015.
             const double p[3] = {1.5, 2, -3};
             return QzWeb_CreatePoint2d(1, nullptr, sketch, p);
         },
         {"\t[Info] userId = 1", "\t[Info] sketchUUID = 77",
          "\t[Info] point = (1.500000, 2.000000, -3.000000)", "", "\t[Info] Created Point2d!",
          "\t[Info] UUID = <id>", "\t[Info] location = (1.500000, 2.000000)", ""}},
        {"line",
         [](std::int64_t sketch) {
             const double s[3] = {0, 0, 0};
             const double e[3] = {4, 3, 0};
             return QzWeb_CreateLine2d(1, nullptr, sketch, s, e);
         },
         {"\t[Info] sketchUUID = 77", "\t[Info] start point = (0.000000, 0.000000, 0.000000)",
          "\t[Info] end point = (4.000000, 3.000000, 0.000000)", "", "\t[Info] Created Line2d!",
          "\t[Info] UUID = <id>", "\t[Info] start point = (0.000000, 0.000000)",
          "\t[Info] end point = (4.000000, 3.000000)", ""}},
        {"line in sketch coordinates",
         [](std::int64_t) {
             const double s[2] = {-1, 0.25};
             const double e[2] = {2, 0};
             return QzWeb_CreateLine2d_2d(1, nullptr, s, e);
         },
         {"\t[Info] userId = 1", "\t[Info] start point = (-1.000000, 0.250000)",
          "\t[Info] end point = (2.000000, 0.000000)", "", "\t[Info] Created Line2d!",
          "\t[Info] UUID = <id>", "\t[Info] start point = (-1.000000, 0.250000)",
          "\t[Info] end point = (2.000000, 0.000000)", ""}},
        {"circle with a negative radius",
         [](std::int64_t sketch) {
             // The negative radius is accepted and logged unchanged, as given and as stored. The
             // circle's id line is written with a colon where the point's and the line's have an
             // equals sign, so the rows spell it out.
             const double c[3] = {10, 10, 0};
             return QzWeb_CreateCircle2dByCenterPoint(1, nullptr, sketch, c, -2);
         },
         {"\t[Info] center = (10.000000, 10.000000, 0.000000)", "\t[Info] radius = -2.000000", "",
          "\t[Info] Created Circle2d!", "\t[Info] UUID : <id>",
          "\t[Info] center = (10.000000, 10.000000)", "\t[Info] radius = -2.000000", ""}},
        {"circle in sketch coordinates",
         [](std::int64_t) {
             const double c[2] = {-7, 8};
             return QzWeb_CreateCircle2d_2d(1, nullptr, c, 0.5);
         },
         {"\t[Info] center = (-7.000000, 8.000000)", "\t[Info] radius = 0.500000", "",
          "\t[Info] Created Circle2d!", "\t[Info] UUID : <id>",
          "\t[Info] center = (-7.000000, 8.000000)", "\t[Info] radius = 0.500000", ""}},
    };
    BeginOnPlane(0);
    for (const CurveRow& row : rows) {
        SCOPED_TRACE(row.what);
        vt::LogCursor cursor;
        const std::int64_t id = row.call(77);
        // Stops the test here on a refusal, as the id is needed to complete the expected lines.
        ASSERT_NE(id, 0);
        std::vector<std::string> expected = {"{"};
        // The line is taken by value because the placeholder is replaced in it, and the rows are
        // const. With id 120, "UUID = <id>" becomes "UUID = 120"; the 4 is the length of the
        // placeholder.
        for (std::string line : row.lines) {
            if (const auto at = line.find("<id>"); at != std::string::npos)
                line.replace(at, 4, std::to_string(id));
            expected.push_back(line);
        }
        expected.push_back("}");
        const std::vector<std::string> lines = vt::RequestLines(cursor);
        EXPECT_TRUE(vt::InOrder(lines, expected)) << ::testing::PrintToString(lines);
        // The ordered match alone would accept further lines after the brace, so the end of the
        // log is checked separately.
        EXPECT_EQ(lines.back(), "}");
    }
}

// Three ids are tried: a real sketch that has been ended, zero and a negative number. The same
// point is drawn each time, and the final count of three shows that equal positions are not merged
// into one curve.
TEST_F(SketchCurvesTest, CurvesGoToTheActiveSketchWhateverSketchIdIsGiven) {
    const std::int64_t first = BeginOnPlane(0);
    ASSERT_TRUE(QzWeb_EndSketch(1, nullptr, first, nullptr));
    const std::int64_t active = BeginOnPlane(1);
    const double p[3] = {0, 1, 1};
    for (const std::int64_t named : {first, std::int64_t{0}, std::int64_t{-5}}) {
        SCOPED_TRACE(named);
        const std::int64_t id = QzWeb_CreatePoint2d(1, nullptr, named, p);
        ASSERT_NE(id, 0);
        EXPECT_EQ(As<QzPoint2d>(id)->getOwningSketch2d(), Sketch2d(active));
    }
    // The ended sketch must stay empty although the first round named it.
    EXPECT_EQ(Drawn(Sketch2d(first)).size(), 0u);
    EXPECT_EQ(Drawn(Sketch2d(active)).size(), 3u);
}

// The order of the rows matters, since each one starts from the state the last one left. The first
// needs a part in which no sketch was begun, and the assembly comes last because it stays the
// active document.
TEST_F(SketchCurvesTest, WithoutAnActiveSketchNothingIsMade) {
    struct Row {
        const char* what;
        std::function<void()> arrange;
        int user;
        std::string error;
    } rows[] = {
        {"before any begin", [] {}, 1, "\t[Error] Cannot find the active sketch in part!"},
        {"after the end",
         [this] { ASSERT_TRUE(QzWeb_EndSketch(1, nullptr, BeginOnPlane(0), nullptr)); }, 1,
         "\t[Error] Cannot find the active sketch in part!"},
        {"after the abort", [this] { ASSERT_TRUE(QzWeb_AbortSketch(1, nullptr, BeginOnPlane(0))); },
         1, "\t[Error] Cannot find the active sketch in part!"},
        {"no document", [] {}, 7, "\t[Error] No active document is found!"},
        {"an assembly", [] { Activate(new QzAssembly()); }, 1,
         "\t[Error] Cannot find the active sketch in part!"},
    };
    const double p[3] = {1, 2, 3};
    const double uv[2] = {1, 2};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.arrange();
        // Fetched after the row is arranged, since that can replace the active document. It
        // belongs to user 1 in every row, so the row for user 7 checks that a user without a
        // document does not touch another user's.
        QzModelDoc& document = *QzModeler::ActiveModelDoc(1);
        const std::vector<std::function<std::int64_t()>> requests = {
            [&] { return QzWeb_CreatePoint2d(row.user, nullptr, 0, p); },
            [&] { return QzWeb_CreateLine2d(row.user, nullptr, 0, p, p); },
            [&] { return QzWeb_CreateLine2d_2d(row.user, nullptr, uv, uv); },
            [&] { return QzWeb_CreateCircle2dByCenterPoint(row.user, nullptr, 0, p, 1); },
            [&] { return QzWeb_CreateCircle2d_2d(row.user, nullptr, uv, 1); },
        };
        for (const auto& request : requests) {
            vt::LogCursor cursor;
            EXPECT_DOCUMENT_UNCHANGED(document, EXPECT_EQ(request(), 0));
            const std::vector<std::string> lines = vt::RequestLines(cursor);
            // The error has to be the last line, which means these refusals do not write the
            // closing brace.
            EXPECT_EQ(lines.back(), row.error) << ::testing::PrintToString(lines);
        }
    }
}

TEST_F(SketchCurvesTest, ModelSpacePointsFallOntoTheSketchPlane) {
    // The XZ plane: u along X, the normal along +Y.
    const std::int64_t sketch = BeginOnPlane(2);
    // The two points differ only by 5 along the plane's normal, so both must get the same position
    // in the sketch.
    const double above[3] = {3, 5, 4};
    const double foot[3] = {3, 0, 4};
    const P2 fromAbove =
        As<QzPoint2d>(QzWeb_CreatePoint2d(1, nullptr, sketch, above))->getPosition(false);
    const P2 fromFoot =
        As<QzPoint2d>(QzWeb_CreatePoint2d(1, nullptr, sketch, foot))->getPosition(false);
    EXPECT_NEAR(fromAbove.X(), fromFoot.X(), 1e-15);
    EXPECT_NEAR(fromAbove.Y(), fromFoot.Y(), 1e-15);
    const double s[3] = {1, 7, 2};
    const double e[3] = {3, -4, 2};
    auto* line = As<QzLine2d>(QzWeb_CreateLine2d(1, nullptr, sketch, s, e));
    ASSERT_NE(line, nullptr);
    const zRcbPlane plane = Sketch2d(sketch)->getPlane();
    // The start (1, 7, 2) loses its 7 along the normal and becomes (0.001, 0, 0.002) in metres.
    // Mapping it back into space through the plane keeps the check independent of which way v
    // runs.
    const zRPoint3<double> start = plane.Evaluate(line->getStartPoint());
    EXPECT_NEAR((start - zRPoint3<double>(0.001, 0, 0.002)).Length(), 0, 1e-15);
}

TEST_F(SketchCurvesTest, NewCurvesSnapAndGetTheirDimension) {
    const std::int64_t sketch = BeginOnPlane(0);
    const double s[3] = {10, 10, 0};
    const double e[3] = {30, 10, 0};
    ASSERT_NE(QzWeb_CreateLine2d(1, nullptr, sketch, s, e), 0);
    // The line is horizontal, yet its length is the only constraint: no constraint is added for
    // its direction.
    EXPECT_EQ(ConstraintTypes(Sketch2d(sketch)),
              (std::vector<QzConstraint2dType_e>{QzConstraint2d_Distance}));
    // A point on the line's end, within the tolerance: coincident with it.
    const double onEnd[3] = {30, 10.00001, 0};
    // The point is off by 0.00001 mm, which is 1e-8 m in the model.
    const std::int64_t point = QzWeb_CreatePoint2d(1, nullptr, sketch, onEnd);
    const std::vector<QzConstraint2d*> constraints = Sketch2d(sketch)->getValidConstraints();
    ASSERT_EQ(constraints.size(), 2u);
    EXPECT_EQ(constraints[1]->Type(), QzConstraint2d_Coincident);
    const std::vector<QzGeom2d*> joined = constraints[1]->ValidGeometries();
    EXPECT_EQ(joined.size(), 2u);
    EXPECT_NE(std::find(joined.begin(), joined.end(), QzModeler::GetQzEntity(point)), joined.end());
    // A circle centred on the line's start: coincident, then its radius.
    ASSERT_NE(QzWeb_CreateCircle2dByCenterPoint(1, nullptr, sketch, s, 4), 0);
    EXPECT_EQ(
        ConstraintTypes(Sketch2d(sketch)),
        (std::vector<QzConstraint2dType_e>{QzConstraint2d_Distance, QzConstraint2d_Coincident,
                                           QzConstraint2d_Coincident, QzConstraint2d_Radius}));
    // Far from everything: only the circle's own radius.
    const double far[2] = {500, 500};
    ASSERT_NE(QzWeb_CreateCircle2d_2d(1, nullptr, far, 1), 0);
    EXPECT_EQ(ConstraintTypes(Sketch2d(sketch)).back(), QzConstraint2d_Radius);
    // The list already ended in a radius before this circle, so the last type proves little by
    // itself. Growing from four to five shows that exactly one constraint was added.
    EXPECT_EQ(ConstraintTypes(Sketch2d(sketch)).size(), 5u);
}

TEST_F(SketchCurvesTest, EachRequestIsOneTransactionAndNothingIsSolved) {
    const std::int64_t sketch = BeginOnPlane(0);
    const double uv[2] = {1, 1};
    const double end[2] = {5, 1};
    QzWeb_CreateLine2d_2d(1, nullptr, uv, end);  // closes the begin's transaction
    // Counted only after the first line, so that the begin's transaction is not mixed into the
    // difference. The circle and the second line then account for the two.
    const std::size_t before = Part()->NumberOfUndoTransactions();
    ASSERT_NE(QzWeb_CreateCircle2d_2d(1, nullptr, uv, 2), 0);
    ASSERT_NE(QzWeb_CreateLine2d_2d(1, nullptr, end, uv), 0);
    EXPECT_EQ(Part()->NumberOfUndoTransactions(), before + 2);
    const std::vector<std::string> names = Part()->UndoTransNames();
    // The names are compared by their beginning, as a suffix follows the underscore. The circle
    // was made first, so it is the last but one.
    EXPECT_EQ(names[names.size() - 2].rfind("Create Circle_", 0), 0u);
    EXPECT_EQ(names.back().rfind("Create Line_", 0), 0u);
    EXPECT_EQ(Part()->OpenTransaction(), nullptr);
    // A null solver shows that drawing adds constraints without ever setting up a solve.
    EXPECT_EQ(Sketch2d(sketch)->Solver(), nullptr);
}

// A line whose automatic constraints are made and then fail.
class ThrowingLine : public QzLine2d {
public:
    using QzLine2d::QzLine2d;
    // The base class runs first, so the constraints already exist when the exception leaves. The
    // abort therefore has to take back both the curve and its constraints.
    void AutoConstraintOnSketching(double tolerance) override {
        QzLine2d::AutoConstraintOnSketching(tolerance);
        throw std::runtime_error("forced");
    }
};

TEST_F(SketchCurvesTest, AnExceptionInTheWorkAbortsTheRequestsTransaction) {
    const std::int64_t sketch = BeginOnPlane(0);
    const double uv[2] = {0, 0};
    const double end[2] = {10, 0};
    // Gives the new line something to snap to, and closes the begin's transaction before the
    // document is compared.
    ASSERT_NE(QzWeb_CreateLine2d_2d(1, nullptr, uv, end), 0);
    QzPart& part = *Part();
    vt::LogCursor cursor;
    constexpr QzFrameEntry kLine{"QzWeb_CreateLine2d_2d", QzFrameLog::Block};
    EXPECT_DOCUMENT_UNCHANGED(
        part,
        EXPECT_EQ(RunSketchCurve2d(
                      kLine, 1, QzSketchCurveKind{"Create Line", "Created Line2d!", "UUID = "}, {},
                      [](const QzSketchInput&) {
                          // Starts on the other line's end, so it snaps before it throws.
                          QzMadeCurve made;
                          // Curve objects take metres while the requests take the document's unit:
                          // 0.01 here is the end at 10 mm of the line drawn above.
                          made.curve = std::make_unique<ThrowingLine>(P2(0.01, 0), P2(0.02, 0));
                          return made;
                      }),
                  0));
    const std::vector<std::string> lines = vt::RequestLines(cursor);
    // The logged text is the general one, although the exception is a std::runtime_error with a
    // message of its own.
    EXPECT_EQ(lines.back(), "Unknown exception occurs.");
    EXPECT_EQ(Part()->OpenTransaction(), nullptr);
    EXPECT_EQ(Drawn(Sketch2d(sketch)).size(), 1u);
}

// ---- Lengths in the document's unit ----

struct UnitRow {
    const char* unit;
    // The model keeps metres, so 50 is stored as 0.05 in a millimetre part and as 50 in a metre
    // part.
    double metresPerUnit;
};

TEST_F(SketchCurvesTest, LengthsAreTakenAndGivenInTheDocumentsUnit) {
    for (const UnitRow& row : {UnitRow{"mm", 0.001}, UnitRow{"m", 1.0}}) {
        SCOPED_TRACE(row.unit);
        auto* part = new QzPart();
        QzUnit unit;
        ASSERT_TRUE(QzUnit::GetPredefinedUnit(row.unit, unit));
        // Set before the sketch is begun, because the axis lines are sized in the unit too: they
        // reach 50 mm or 50 m, and the first key point reads -50 in both rows.
        part->SetLengthUnit(unit);
        Activate(part);
        const std::int64_t sketch = BeginOnPlane(0);
        const double s[3] = {0, 0, 0};
        const double e[3] = {50, 0, 0};
        auto* line = As<QzLine2d>(QzWeb_CreateLine2d(1, nullptr, sketch, s, e));
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->getEndPoint().X() - line->getStartPoint().X(), 50 * row.metresPerUnit,
                    1e-12);
        const double c[2] = {-20, 0};
        auto* circle = As<QzCircle2d>(QzWeb_CreateCircle2d_2d(1, nullptr, c, 5));
        ASSERT_NE(circle, nullptr);
        EXPECT_NEAR(circle->getRadius(), 5 * row.metresPerUnit, 1e-12);
        EXPECT_NEAR(circle->getCenter().X(), -20 * row.metresPerUnit, 1e-12);

        // Key points come back in the unit: the axis lines' (±50), the line's start, middle
        // and end, the circle's centre.
        std::vector<double> points(3 * 10, 0.0);
        const std::string text = std::to_string(sketch);
        // The capacity counts numbers, not points: 10 points of 3 make 30. Two axis lines fill 0
        // to 17, the line's three points start at 18, 21 and 24, and the circle's centre starts at
        // 27.
        ASSERT_TRUE(QzWeb_GetSketchKeyPoints(1, nullptr, text.c_str(), 30, points.data()));
        EXPECT_NEAR(points[18], 0, 1e-9);
        EXPECT_NEAR(points[21], 25, 1e-9);
        EXPECT_NEAR(points[24], 50, 1e-9);
        EXPECT_NEAR(points[27], -20, 1e-9);
        EXPECT_NEAR(points[0], -50, 1e-9);
        QzWeb_AbortSketch(1, nullptr, sketch);
    }
}

TEST_F(SketchCurvesTest, NumbersThatAreNoLengthsAreRefused) {
    BeginOnPlane(0);
    const double good[2] = {1, 1};
    const double nan[2] = {std::nan(""), 1};
    // Drawn before the comparisons start, as the first curve request after a begin closes the
    // begin's transaction.
    QzWeb_CreateLine2d_2d(1, nullptr, good, good);
    QzPart& part = *Part();
    // One bad coordinate out of four is enough to refuse the line.
    EXPECT_DOCUMENT_UNCHANGED(part, EXPECT_EQ(QzWeb_CreateLine2d_2d(1, nullptr, good, nan), 0));
    EXPECT_DOCUMENT_UNCHANGED(part,
                              EXPECT_EQ(QzWeb_CreateCircle2d_2d(1, nullptr, good, INFINITY), 0));
    EXPECT_DOCUMENT_UNCHANGED(part, EXPECT_EQ(QzWeb_CreatePoint2d(1, nullptr, 0, nullptr), 0));
}

}  // namespace
