// Splines whose curve was given as B-spline data, in 2D and 3D sketches: a rebuild through their
// points (by setPoints or by a solve) is undone back to the very curve they were given, and
// redone to the rebuilt one, with every entity of the document as it was in each state.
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
#include <string>
#include <vector>

namespace {

using P2 = zRPoint2<double>;
using P3 = zRPoint3<double>;

struct DataCase {
    std::string name;
    zRBSplineData data;
};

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
// stay through a rebuild.
std::vector<P3> PointsOn(const zRBSplineData& data) {
    zRPtrWrapper<zRcbBCurve*> curve = zRcbBCurve::MakeBCurve(data);
    std::vector<P3> points;
    if (!curve) {
        return points;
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

// Every field of the curve's data, compared exactly.
::testing::AssertionResult SameCurve(const zRcbBCurve* curve, const zRBSplineData& expected) {
    zRBSplineData data;
    if (curve == nullptr || !curve->GetBSplineData(data)) {
        return ::testing::AssertionFailure() << "no curve";
    }
    if (data.degree != expected.degree || data.closed != expected.closed ||
        data.periodic != expected.periodic || data.knots != expected.knots ||
        data.knotMultiplicities != expected.knotMultiplicities ||
        data.vertexDimension != expected.vertexDimension ||
        data.vertexCoords != expected.vertexCoords || data.weights != expected.weights) {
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
    // For each curve of the table, a spline made from it and readied in a transaction of its own
    // is changed in another by the edit, which must replace its curve; undo gives back the given
    // curve and every entity as it was, redo the replaced curve and every entity as the edit left
    // it.
    template <class Make, class Ready, class Edit>
    void ExpectCurveUndoneAndRedone(const std::vector<DataCase>& cases, Make make, Ready ready,
                                    Edit edit) {
        for (const DataCase& c : cases) {
            SCOPED_TRACE(c.name);
            Spline* spline = this->Add(make(c.data));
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

QzBSpline2d* Make2d(const zRBSplineData& data) {
    return new QzBSpline2d(Flat(PointsOn(data)), data.degree, data.closed, &data);
}

TEST_F(Spline2dFromDataUndoTest, RebuildThroughItsPointsIsUndoneToTheGivenCurve) {
    ExpectCurveUndoneAndRedone(
        DataCases(0.0), Make2d, [](QzBSpline2d&) {},
        [](QzBSpline2d& spline) {
            EXPECT_TRUE(spline.setPoints(Shifted(spline.getPoints()), true));
        });
}

TEST_F(Spline3dFromDataUndoTest, RebuildThroughItsPointsIsUndoneToTheGivenCurve) {
    const auto make = [](const zRBSplineData& data) {
        return new QzBSpline3d(PointsOn(data), data.degree, data.closed, &data);
    };
    ExpectCurveUndoneAndRedone(
        DataCases(0.75), make, [](QzBSpline3d&) {},
        [](QzBSpline3d& spline) {
            EXPECT_TRUE(spline.setPoints(Shifted(spline.getPoints()), true));
        });
}

// The 2D solver writes a moved spline back through setPoints with a rebuild; its start is pulled
// onto a fixed point away from it. The solver takes polynomial splines only.
TEST_F(Spline2dFromDataUndoTest, SolveThatMovesItIsUndoneToTheGivenCurve) {
    vt::EngineHome home;  // holds the process log a failed solve writes to
    std::vector<DataCase> polynomial = DataCases(0.0);
    std::erase_if(polynomial, [](const DataCase& c) { return !c.data.weights.empty(); });
    // Readied: a fixed point on the spline's start, joined to it and solved, which leaves the
    // spline as it is; the edit moves the point and solves again.
    QzPoint2d* anchor = nullptr;
    P2 start;
    const auto join = [&](QzBSpline2d& spline) {
        start = spline.getPosition(QzPoint2d_CurveStart);
        anchor = new QzPoint2d(start.X(), start.Y());
        ASSERT_TRUE(profile->addElement(anchor));
        ASSERT_TRUE(anchor->setOwningSketch2d(sketch));
        anchor->setIsFixed(true);
        ASSERT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Coincident,
                                      {anchor, spline.getKeyPoint(QzPoint2d_CurveStart)}),
                  nullptr);
        const zRcbBCurve* given = spline.getBCurve();
        ASSERT_TRUE(sketch->SolveSketch());
        EXPECT_EQ(spline.getBCurve(), given);
    };
    const zRVector2<double> offset(0.3, -0.2);
    ExpectCurveUndoneAndRedone(polynomial, Make2d, join, [&](QzBSpline2d& spline) {
        anchor->setPosition(start + offset);
        ASSERT_TRUE(sketch->SolveSketch());
        const P2 moved = spline.getPosition(QzPoint2d_CurveStart);
        EXPECT_NEAR(moved.X(), start.X() + offset.X(), 1e-8);
        EXPECT_NEAR(moved.Y(), start.Y() + offset.Y(), 1e-8);
    });
}

}  // namespace
