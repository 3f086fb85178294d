// A 3D sketch of a chain of lines, each joined to the next by a Coincident constraint and held
// by a Distance (about 1,000 constraints for 500 lines): built by the factories and adds, written
// to XML text, and read back from it, which makes the same entities through the same factories.
#include "document/QzXmlFrame.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "sketch/QzSketchXml.h"

#include "BenchEngineObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using P3 = zRPoint3<double>;

// The chain of `lines` lines along a zigzag, constrained as the file header says.
std::unique_ptr<QzSketch3d> ChainSketch(int lines) {
    auto sketch = std::make_unique<QzSketch3d>();
    auto* profile = new QzProfile3d();
    sketch->addProfile(profile);
    std::vector<QzLine3d*> chain;
    for (int i = 0; i < lines; ++i) {
        auto* line = new QzLine3d(P3(i, i % 2, 0.1 * i), P3(i + 1, (i + 1) % 2, 0.1 * (i + 1)));
        profile->addElement(line);
        line->setOwner(sketch.get());
        chain.push_back(line);
    }
    const auto add = [&](QzConstraint3dType_e type, const std::vector<QzGeom3d*>& geometries) {
        QzConstraint3d* constraint =
            QzConstraint3d::MakeConstraint3d(sketch.get(), type, geometries, nullptr);
        if (constraint != nullptr) {
            sketch->addConstraint(constraint, true);
        }
    };
    for (int i = 0; i < lines; ++i) {
        if (i > 0) {
            add(QzConstraint3d_Coincident, {chain[i - 1]->getKeyPoint(QzPoint2d_CurveEnd),
                                            chain[i]->getKeyPoint(QzPoint2d_CurveStart)});
        }
        add(QzConstraint3d_Distance, {chain[i]});
    }
    return sketch;
}

std::string ChainText(int lines) {
    const std::unique_ptr<QzSketch3d> sketch = ChainSketch(lines);
    QzXmlDocument xml;
    WriteSketchElement(xml, AppendXmlElement(xml, nullptr, "sketches"), sketch.get());
    return PrintXmlText(xml);
}

void BM_BuildSketch3dChain(benchmark::State& state) {
    NeedEngineObject();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ChainSketch(static_cast<int>(state.range(0))));
    }
}
BENCHMARK(BM_BuildSketch3dChain)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_WriteSketch3dChain(benchmark::State& state) {
    NeedEngineObject();
    const std::unique_ptr<QzSketch3d> sketch = ChainSketch(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QzXmlDocument xml;
        WriteSketchElement(xml, AppendXmlElement(xml, nullptr, "sketches"), sketch.get());
        benchmark::DoNotOptimize(PrintXmlText(xml));
    }
    state.counters["constraints"] = static_cast<double>(sketch->getValidConstraints().size());
}
BENCHMARK(BM_WriteSketch3dChain)->Arg(500)->Unit(benchmark::kMillisecond);

// The parse of the text and the read of the sketch, as an open does them.
void BM_ReadSketch3dChain(benchmark::State& state) {
    NeedEngineObject();
    const std::string text = ChainText(static_cast<int>(state.range(0)));
    std::size_t constraints = 0;
    for (auto _ : state) {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        QzXmlDocument xml;
        ParseXmlText(xml, buffer.data(), text.size());
        QzSavedIdMap savedIds;
        std::unique_ptr<QzSketchBase> sketch(
            ReadSketchElement(FirstXmlElement(xml.first_node()), savedIds, nullptr));
        if (sketch == nullptr) {
            state.SkipWithError("the sketch was not read");
            break;
        }
        constraints = static_cast<QzSketch3d*>(sketch.get())->getValidConstraints().size();
    }
    state.counters["constraints"] = static_cast<double>(constraints);
}
BENCHMARK(BM_ReadSketch3dChain)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
