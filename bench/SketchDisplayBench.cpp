// The display of a 2D sketch of 1,000 curves (500 lines and 500 circles) and 1,000 constraints
// (radii of the circles, horizontal lines and distances of line ends): its records alone,
// records and view files together, and the same curves tessellated by OpenCASCADE directly.
// A sketch that cannot be made, or a build that fails, ends its benchmark with an error.
#include "document/QzPart.h"
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"
#include "viewdata/QzWeb3DBuilder.h"
#include "viewdata/QzWeb3DViewData.h"

#include "BenchEngine.h"

#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GC_MakeSegment.hxx>
#include <gp_Ax2.hxx>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 25;
constexpr int kRows = 20;  // 500 cells, each a line and a circle
constexpr double kCell = 0.01;
constexpr double kLength = 0.006;
constexpr double kRadius = 0.0015;

using P2 = zRPoint2<double>;

class RecordsBuilder : public QzWeb3DBuilder {
public:
    RecordsBuilder() : QzWeb3DBuilder("") {}
    using QzWeb3DBuilder::ProcessPart2d3dSketches;
};

template <class Geom>
Geom* Draw(QzSketch2d* sketch, Geom* geom) {
    sketch->getValidProfiles().back()->addElement(geom);
    geom->setOwningSketch2d(sketch);
    return geom;
}

int Constrain(QzSketch2d* sketch, QzConstraint2dType_e kind, std::vector<QzGeom2d*> geoms) {
    QzConstraint2d* made = QzConstraint2d::MakeConstraint2d(sketch, kind, geoms, nullptr);
    return made != nullptr && sketch->addConstraint(made, true) ? 1 : 0;
}

// Per cell a line with a circle above it, the circle's radius held and the line either held
// horizontal or its length held by a distance of its ends: 1,000 constraints. Answers how many
// were made.
int MakeSketch(QzPart& part) {
    auto* sketch = new QzSketch2d(zRcbPlane(zRPoint3<double>(0, 0, 0), zRVector3<double>(0, 0, 1)));
    part.addSketch(sketch);
    sketch->addProfile(new QzProfile2d());
    int made = 0;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const double x = column * kCell;
            const double y = row * kCell;
            auto* line = Draw(sketch, new QzLine2d(P2(x, y), P2(x + kLength, y)));
            auto* circle = Draw(sketch, new QzCircle2d(x + kLength / 2, y + 0.005, kRadius));
            made += Constrain(sketch, QzConstraint2d_Radius, {circle});
            if ((row + column) % 2 == 0)
                made += Constrain(sketch, QzConstraint2d_Horizontal, {line});
            else
                made += Constrain(sketch, QzConstraint2d_Distance,
                                  {line->getKeyPoint(QzPoint2d_CurveStart),
                                   line->getKeyPoint(QzPoint2d_CurveEnd)});
        }
    }
    return made;
}

// The engine with user 1's part holding the sketch; skips the benchmark when it is not whole.
QzPart* PartWithSketch(benchmark::State& state) {
    auto* part = dynamic_cast<QzPart*>(QzModeler::ActiveModelDoc(1));
    if (part == nullptr || MakeSketch(*part) != 1000) {
        state.SkipWithError("the sketch could not be made");
        return nullptr;
    }
    return part;
}

void BM_SketchDisplayRecords(benchmark::State& state) {
    StartedEngine engine("sketch-display-bench");
    QzPart* part = PartWithSketch(state);
    if (part == nullptr)
        return;
    for (auto _ : state) {
        RecordsBuilder builder;
        ModelTransfer::JVRObject node;
        builder.ProcessPart2d3dSketches(part, node, true, 1.0, 1.0);
        benchmark::DoNotOptimize(builder.Model().geometries.size());
    }
}
BENCHMARK(BM_SketchDisplayRecords)->Unit(benchmark::kMillisecond);

void BM_SketchDisplayWrite(benchmark::State& state) {
    StartedEngine engine("sketch-display-bench");
    QzPart* part = PartWithSketch(state);
    if (part == nullptr)
        return;
    const std::string directory = (Folder().path / "views").string();
    for (auto _ : state) {
        if (!CreateWeb3DViewData(part, directory.c_str(), false)) {
            state.SkipWithError("the view files could not be written");
            return;
        }
    }
}
BENCHMARK(BM_SketchDisplayWrite)->Unit(benchmark::kMillisecond);

// The curve work of the display done by OpenCASCADE directly: the same 500 segments and 500
// circles tessellated with the display's distance and angle.
void BM_SketchCurvesOcctDirect(benchmark::State& state) {
    std::vector<Handle(Geom_Curve)> curves;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const double x = column * kCell;
            const double y = row * kCell;
            curves.push_back(GC_MakeSegment(gp_Pnt(x, y, 0), gp_Pnt(x + kLength, y, 0)).Value());
            curves.push_back(new Geom_Circle(
                gp_Ax2(gp_Pnt(x + kLength / 2, y + 0.005, 0), gp_Dir(0, 0, 1)), kRadius));
        }
    }
    constexpr double kAngle = 6.0 * 3.141592653589793 / 180.0;
    for (auto _ : state) {
        int points = 0;
        for (const Handle(Geom_Curve) & curve : curves) {
            GeomAdaptor_Curve adaptor(curve);
            GCPnts_TangentialDeflection tessellation(adaptor, kAngle, 0.01, 2);
            points += tessellation.NbPoints();
        }
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_SketchCurvesOcctDirect)->Unit(benchmark::kMillisecond);

}  // namespace
