// Splines in 2D and 3D sketches under undo: one whose curve was given as B-spline data is rebuilt
// through its points or solved, and undone back to the very curve it was given; one whose rebuild
// changes its number of points or poles keeps the key points that still fit and undoes back to
// the very key points it had. Redo gives each edit back, with every entity of the document as it
// was in each state.
#include "document/QzPart.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"

#include "support/DocumentImage.h"
#include "support/EngineHome.h"
#include "support/KernelSession.h"
#include "support/SketchConstraints.h"

#include "SketchUndoFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using P2 = zRPoint2<double>;
using P3 = zRPoint3<double>;

struct DataCase {
    std::string name;
    zRBSplineData data;
    // Made as from a model edge: the curve's two points at the ends of the trim kEdgeTrim.
    bool edge = false;
};

constexpr double kEdgeTrim[2] = {0.1, 0.8};

// Curves no interpolation of their points gives back: uneven knots, weights, a periodic one.
// The 3D sketch's ones leave the plane z = 0.
std::vector<DataCase> DataCases(double z) {
    DataCase uneven{"uneven cubic", {}};
    uneven.data.degree = 3;
    uneven.data.knots = {0.0, 0.25, 1.0};
    uneven.data.knotMultiplicities = {4, 1, 4};
    uneven.data.vertexCoords = {0, 0, 0, 1, 2, z, 2, -1, 0, 3.5, 1.5, -z, 5, 0, 0};

    DataCase rational{"rational quadratic", {}};
    rational.data.degree = 2;
    rational.data.knots = {0.0, 2.0};
    rational.data.knotMultiplicities = {3, 3};
    rational.data.vertexCoords = {3, 0, 0, 3, 3, z, 0, 3, 0};
    rational.data.weights = {1.0, std::sqrt(0.5), 1.0};

    // Unwrapped: the first three poles repeat as the last three.
    DataCase periodic{"periodic cubic", {}};
    periodic.data.degree = 3;
    periodic.data.closed = true;
    periodic.data.periodic = true;
    periodic.data.knots = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    periodic.data.knotMultiplicities = std::vector<int>(11, 1);
    const std::vector<double> ring = {0, 0, 0, 2, 0, z, 2, 2, 0, 0, 2, -z};
    periodic.data.vertexCoords = ring;
    periodic.data.vertexCoords.insert(periodic.data.vertexCoords.end(), ring.begin(),
                                      ring.begin() + 9);
    return {uneven, rational, periodic};
}

// As many points on the data's curve as it has distinct poles, at even steps of its parameter
// from its start to its end (a closed curve's end is its start, taken once), so that its key points
// stay through a rebuild; a model edge's two points.
std::vector<P3> PointsOn(const DataCase& c) {
    const zRBSplineData& data = c.data;
    zRPtrWrapper<zRcbBCurve*> curve = zRcbBCurve::MakeBCurve(data);
    std::vector<P3> points;
    if (!curve) {
        return points;
    }
    if (c.edge) {
        return {curve->Evaluate(kEdgeTrim[0]), curve->Evaluate(kEdgeTrim[1])};
    }
    const int poles =
        static_cast<int>(data.vertexCoords.size()) / 3 - (data.periodic ? data.degree : 0);
    const int steps = data.closed ? poles : poles - 1;
    const zRcbInterval range = curve->Interval();
    for (int i = 0; i < poles; ++i) {
        const double t = range.Start() + (range.End() - range.Start()) * i / steps;
        points.push_back(curve->Evaluate(t));
    }
    return points;
}

std::vector<P2> Flat(const std::vector<P3>& points) {
    std::vector<P2> flat;
    for (const P3& p : points) {
        flat.emplace_back(p.X(), p.Y());
    }
    return flat;
}

// Every field of the curve's data, compared exactly; with poles false, all but the poles' values,
// whose number still counts (what a solve keeps).
::testing::AssertionResult SameCurve(const zRcbBCurve* curve, const zRBSplineData& expected,
                                     bool poles = true) {
    zRBSplineData data;
    if (curve == nullptr || !curve->GetBSplineData(data)) {
        return ::testing::AssertionFailure() << "no curve";
    }
    if (data.degree != expected.degree || data.closed != expected.closed ||
        data.periodic != expected.periodic || data.knots != expected.knots ||
        data.knotMultiplicities != expected.knotMultiplicities ||
        data.vertexDimension != expected.vertexDimension ||
        data.vertexCoords.size() != expected.vertexCoords.size() ||
        (poles && data.vertexCoords != expected.vertexCoords) || data.weights != expected.weights) {
        return ::testing::AssertionFailure() << "the curve's data differs";
    }
    return ::testing::AssertionSuccess();
}

// The document's entities, without its own entry (whose undo and redo lists differ by design).
vt::Image EntitiesOf(const QzModelDoc& document) {
    vt::Image image = vt::TakeDocumentImage(document);
    std::erase_if(image.entries, [](const vt::ImageEntry& e) { return e.name == "document"; });
    return image;
}

bool DataOf(const QzBSpline2d& spline, zRBSplineData& data) {
    return spline.GetBSpline2dData(data);
}
bool DataOf(const QzBSpline3d& spline, zRBSplineData& data) {
    return spline.GetBSpline3dData(data);
}

template <class Sketch, class Profile, class Spline>
class FromDataUndoTest : public SketchUndoTest<Sketch, Profile> {
protected:
    using Position = typename decltype(std::declval<Spline>().getPoints())::value_type;
    using KeyPoint = typename Spline::KeyPoint;
    using Constraint = std::remove_pointer_t<
        typename decltype(std::declval<Sketch>().getValidConstraints())::value_type>;

    // Draws a point of the sketch at `at` (fixed when asked) and joins it to the key point by a
    // Coincident constraint: the point into `point`, the constraint (null when refused) into
    // `joint`.
    void DrawJoinedPoint(KeyPoint* key, const Position& at, bool fixed, KeyPoint*& point,
                         Constraint*& joint) {
        point = nullptr;
        joint = nullptr;
        KeyPoint* drawn = nullptr;
        if constexpr (std::is_same_v<Sketch, QzSketch2d>) {
            drawn = new QzPoint2d(at.X(), at.Y());
            ASSERT_TRUE(this->profile->addElement(drawn));
            ASSERT_TRUE(drawn->setOwningSketch2d(this->sketch));
        } else {
            drawn = new QzPoint3d(at.X(), at.Y(), at.Z());
            ASSERT_TRUE(this->profile->addElement(drawn));
            ASSERT_TRUE(drawn->setOwner(this->sketch));
        }
        if (fixed) {
            drawn->setIsFixed(true);
        }
        if constexpr (std::is_same_v<Sketch, QzSketch2d>) {
            joint = vt::AddConstraint2d(this->sketch, QzConstraint2d_Coincident, {drawn, key});
        } else {
            joint = vt::AddConstraint3d(this->sketch, QzConstraint3d_Coincident, {drawn, key});
        }
        point = drawn;
    }

    // For each curve of the table, a spline made from it and readied in a transaction of its own
    // is changed in another by the edit, which must replace its curve; undo gives back the given
    // curve and every entity as it was, redo the replaced curve and every entity as the edit left
    // it.
    template <class Make, class Ready, class Edit>
    void ExpectCurveUndoneAndRedone(const std::vector<DataCase>& cases, Make make, Ready ready,
                                    Edit edit) {
        for (const DataCase& c : cases) {
            SCOPED_TRACE(c.name);
            Spline* spline = this->Add(make(c));
            this->InTransaction("Ready", [&] { ready(*spline); });
            ASSERT_TRUE(spline->ModifiedFromInterpolating());
            zRBSplineData given;
            ASSERT_TRUE(DataOf(*spline, given));
            const auto points = spline->getPoints();
            const bool periodic = spline->isPeriodic();
            const vt::Image before = EntitiesOf(*this->part);

            this->InTransaction("Rebuild", [&] { edit(*spline); });
            zRBSplineData rebuilt;
            ASSERT_TRUE(DataOf(*spline, rebuilt));
            ASSERT_FALSE(SameCurve(spline->getBCurve(), given));
            const vt::Image after = EntitiesOf(*this->part);

            ASSERT_TRUE(this->part->Undo());
            EXPECT_TRUE(SameCurve(spline->getBCurve(), given));
            EXPECT_EQ(spline->isPeriodic(), periodic);
            EXPECT_EQ(spline->getPoints(), points);
            EXPECT_TRUE(spline->ModifiedFromInterpolating());
            EXPECT_TRUE(vt::SameImage(before, EntitiesOf(*this->part), "the entities after undo"));

            ASSERT_TRUE(this->part->Redo());
            EXPECT_TRUE(SameCurve(spline->getBCurve(), rebuilt));
            EXPECT_TRUE(vt::SameImage(after, EntitiesOf(*this->part), "the entities after redo"));
        }
    }
};

using Spline2dFromDataUndoTest = FromDataUndoTest<QzSketch2d, QzProfile2d, QzBSpline2d>;
using Spline3dFromDataUndoTest = FromDataUndoTest<QzSketch3d, QzProfile3d, QzBSpline3d>;

template <class Position>
std::vector<Position> Shifted(std::vector<Position> points) {
    for (Position& p : points) {
        p.SetX(p.X() + 0.5 + 0.1 * p.Y());
    }
    return points;
}

// A model edge's spline uses the part of its curve between its two points.
template <class Spline>
Spline* Trimmed(Spline* spline, const DataCase& c) {
    if (c.edge) {
        EXPECT_TRUE(spline->setInterval(kEdgeTrim[0], kEdgeTrim[1]));
    }
    return spline;
}

QzBSpline2d* Make2d(const DataCase& c) {
    return Trimmed(new QzBSpline2d(Flat(PointsOn(c)), c.data.degree, c.data.closed, &c.data), c);
}

QzBSpline3d* Make3d(const DataCase& c) {
    return Trimmed(new QzBSpline3d(PointsOn(c), c.data.degree, c.data.closed, &c.data), c);
}

TEST_F(Spline2dFromDataUndoTest, RebuildThroughItsPointsIsUndoneToTheGivenCurve) {
    ExpectCurveUndoneAndRedone(
        DataCases(0.0), Make2d, [](QzBSpline2d&) {},
        [](QzBSpline2d& spline) {
            EXPECT_TRUE(spline.setPoints(Shifted(spline.getPoints()), true));
        });
}

TEST_F(Spline3dFromDataUndoTest, RebuildThroughItsPointsIsUndoneToTheGivenCurve) {
    ExpectCurveUndoneAndRedone(
        DataCases(0.75), Make3d, [](QzBSpline3d&) {},
        [](QzBSpline3d& spline) {
            EXPECT_TRUE(spline.setPoints(Shifted(spline.getPoints()), true));
        });
}

// A solve pulls the spline's start onto a fixed point moved away from it. The solvers take
// polynomial splines only; the model edge's spline has just its two end points, on a trimmed
// part of its curve.
std::vector<DataCase> SolvableCases(double z) {
    std::vector<DataCase> cases = DataCases(z);
    std::erase_if(cases, [](const DataCase& c) { return !c.data.weights.empty(); });
    DataCase edge{"model edge's two points", cases.front().data};
    edge.edge = true;
    cases.push_back(edge);
    return cases;
}

double Gap(const P2& a, const P2& b) {
    return a.DistanceTo(b);
}
double Gap(const P3& a, const P3& b) {
    return a.DistanceTo(b);
}

template <class Sketch, class Profile, class Spline>
class FromDataSolveTest : public FromDataUndoTest<Sketch, Profile, Spline> {
protected:
    using typename FromDataUndoTest<Sketch, Profile, Spline>::Position;
    using typename FromDataUndoTest<Sketch, Profile, Spline>::KeyPoint;
    using typename FromDataUndoTest<Sketch, Profile, Spline>::Constraint;

    // A fixed point on the spline's start, joined to it: solving leaves the spline as it is.
    void Anchor(Spline& spline) {
        start = spline.getPosition(QzPoint2d_CurveStart);
        KeyPoint* point = nullptr;
        Constraint* joint = nullptr;
        this->DrawJoinedPoint(spline.getKeyPoint(QzPoint2d_CurveStart), start, true, point, joint);
        ASSERT_NE(joint, nullptr);
        anchor = point;
        const zRcbBCurve* given = spline.getBCurve();
        ASSERT_TRUE(this->sketch->SolveSketch());
        EXPECT_EQ(spline.getBCurve(), given);
    }

    // The solved spline is still the given B-spline data with other poles, its points on it
    // and its start where the anchor went.
    void MoveAndSolve(Spline& spline, const Position& offset) {
        zRBSplineData given;
        ASSERT_TRUE(DataOf(spline, given));
        anchor->setPosition(start + (offset - Position()));
        ASSERT_TRUE(this->sketch->SolveSketch());
        EXPECT_TRUE(SameCurve(spline.getBCurve(), given, false));
        EXPECT_TRUE(spline.ModifiedFromInterpolating());
        EXPECT_NEAR(Gap(spline.getPosition(QzPoint2d_CurveStart), start + (offset - Position())),
                    0.0, 1e-8);
        const auto points = spline.getPoints();
        for (const Position& p : points) {
            EXPECT_NEAR(Gap(spline.Evaluate(spline.ProjectPoint(p)), p), 0.0, 1e-8);
        }
        EXPECT_NEAR(Gap(spline.getPosition(QzPoint2d_CurveStart), points.front()), 0.0, 1e-8);
        if (!spline.isClosed()) {
            EXPECT_NEAR(Gap(spline.getPosition(QzPoint2d_CurveEnd), points.back()), 0.0, 1e-8);
        }
    }

    template <class Make>
    void ExpectSolvedAsData(const std::vector<DataCase>& cases, Make make, const Position& offset) {
        vt::EngineHome home;  // holds the process log a failed solve writes to
        this->ExpectCurveUndoneAndRedone(
            cases, make, [&](Spline& spline) { Anchor(spline); },
            [&](Spline& spline) { MoveAndSolve(spline, offset); });
    }

    Position start;
    decltype(std::declval<Spline>().getKeyPoint(QzPoint2d_CurveStart)) anchor = nullptr;
};

using Spline2dFromDataSolveTest = FromDataSolveTest<QzSketch2d, QzProfile2d, QzBSpline2d>;
using Spline3dFromDataSolveTest = FromDataSolveTest<QzSketch3d, QzProfile3d, QzBSpline3d>;

TEST_F(Spline2dFromDataSolveTest, SolveKeepsItsDataWithNewPolesAndIsUndoneToTheGivenCurve) {
    ExpectSolvedAsData(SolvableCases(0.0), Make2d, P2(0.3, -0.2));
}

TEST_F(Spline3dFromDataSolveTest, SolveKeepsItsDataWithNewPolesAndIsUndoneToTheGivenCurve) {
    ExpectSolvedAsData(SolvableCases(0.75), Make3d, P3(0.3, -0.2, 0.4));
}

// The edits of a spline of five points that change its number of points or poles.
template <class Spline>
struct PoleCountEdit {
    std::string name;
    std::function<void(Spline&)> edit;
};

template <class Spline>
std::vector<PoleCountEdit<Spline>> PoleCountEdits() {
    return {
        {"a point more, rebuilt",
         [](Spline& spline) {
             auto points = spline.getPoints();
             points.push_back(Shifted(std::vector{points.back()}).front());
             EXPECT_TRUE(spline.setPoints(points, true));
         }},
        {"a point less, rebuilt",
         [](Spline& spline) {
             auto points = spline.getPoints();
             points.pop_back();
             EXPECT_TRUE(spline.setPoints(points, true));
         }},
        {"closed",
         [](Spline& spline) {
             spline.setClosed(true);
         }},
    };
}

template <class Sketch, class Profile, class Spline>
class KeyPointsUndoTest : public FromDataUndoTest<Sketch, Profile, Spline> {
protected:
    using typename FromDataUndoTest<Sketch, Profile, Spline>::KeyPoint;
    using typename FromDataUndoTest<Sketch, Profile, Spline>::Constraint;

    // A free point joined to the key point by a Coincident constraint.
    void Join(KeyPoint* key) {
        KeyPoint* point = nullptr;
        Constraint* joint = nullptr;
        this->DrawJoinedPoint(key, key->getPosition(false), false, point, joint);
        constraints.push_back(joint);
        ASSERT_NE(constraints.back(), nullptr);
    }

    std::vector<bool> Valid() const {
        std::vector<bool> valid;
        for (const auto* constraint : constraints) {
            valid.push_back(constraint->IsValid());
        }
        return valid;
    }

    // For each edit, a spline whose start, end and second control point are joined to points
    // is edited in a transaction of its own: the start stays with its constraint, the others
    // are fitted anew; undo gives back the very key points and every entity as they were, with
    // every constraint valid again, and redo the edit's key points and entities.
    void ExpectKeyPointsUndoneAndRedone(const std::vector<P3>& drawn) {
        for (const PoleCountEdit<Spline>& edit : PoleCountEdits<Spline>()) {
            SCOPED_TRACE(edit.name);
            Spline* spline = nullptr;
            if constexpr (std::is_same_v<Sketch, QzSketch2d>) {
                spline = this->Add(new Spline(Flat(drawn), 3, false, nullptr));
            } else {
                spline = this->Add(new Spline(drawn, 3, false, nullptr));
            }
            constraints.clear();
            this->InTransaction("Join", [&] {
                Join(spline->getKeyPoint(QzPoint2d_CurveStart));
                Join(spline->getKeyPoint(QzPoint2d_CurveEnd));
                Join(spline->getKeyPoints().at(drawn.size() + 1));
            });
            const std::vector<KeyPoint*> joined = spline->getKeyPoints();
            const std::size_t poles = spline->getBCurve()->ControlPoints().size();
            const vt::Image before = EntitiesOf(*this->part);

            this->InTransaction("Edit", [&] { edit.edit(*spline); });
            const std::vector<KeyPoint*> edited = spline->getKeyPoints();
            ASSERT_EQ(edited.size(),
                      spline->getPoints().size() + spline->getBCurve()->ControlPoints().size());
            ASSERT_NE(edited.size(), drawn.size() + poles);
            EXPECT_EQ(edited.front(), joined.front());
            EXPECT_TRUE(constraints.front()->IsValid());
            const std::vector<bool> valid = Valid();
            const vt::Image after = EntitiesOf(*this->part);

            ASSERT_TRUE(this->part->Undo());
            EXPECT_EQ(spline->getKeyPoints(), joined);
            EXPECT_EQ(Valid(), std::vector<bool>(constraints.size(), true));
            EXPECT_TRUE(vt::SameImage(before, EntitiesOf(*this->part), "the entities after undo"));

            ASSERT_TRUE(this->part->Redo());
            EXPECT_EQ(spline->getKeyPoints(), edited);
            EXPECT_EQ(Valid(), valid);
            EXPECT_TRUE(vt::SameImage(after, EntitiesOf(*this->part), "the entities after redo"));
        }
    }

    std::vector<typename decltype(std::declval<Sketch>().getValidConstraints())::value_type>
        constraints;
};

using Spline2dKeyPointsUndoTest = KeyPointsUndoTest<QzSketch2d, QzProfile2d, QzBSpline2d>;
using Spline3dKeyPointsUndoTest = KeyPointsUndoTest<QzSketch3d, QzProfile3d, QzBSpline3d>;

TEST_F(Spline2dKeyPointsUndoTest, RebuildOfAnotherPoleCountUndoesToTheVeryKeyPoints) {
    ExpectKeyPointsUndoneAndRedone(
        {P3(0, 0, 0), P3(1, 1, 0), P3(2, 0.3, 0), P3(3, 0, 0), P3(4, 1, 0)});
}

TEST_F(Spline3dKeyPointsUndoTest, RebuildOfAnotherPoleCountUndoesToTheVeryKeyPoints) {
    ExpectKeyPointsUndoneAndRedone(
        {P3(0, 0, 0), P3(1, 1, 0.5), P3(2, 0.3, 1), P3(3, 0, 0), P3(4, 1, -0.5)});
}

}  // namespace
