// A part with a 2D sketch of 1,000 constraints: built by the sketch model's factories and adds,
// beside its element written to XML text and read back into a new part, and beside a save and
// an open of its ".qzdoc" file. A failed step ends its benchmark with an error.
#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "document/QzXmlFrame.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"

#include <benchmark/benchmark.h>

#include "../fuzz/FuzzEngineSession.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A staircase of 500 lines: 499 coincident joints, each line horizontal or vertical, and one
// distance, 1,000 constraints in all.
constexpr int kLines = 500;
constexpr std::size_t kConstraints = 1000;

bool EngineStarted() {
    static const bool started = StartEngineSession();
    return started;
}

bool AddConstraint(QzSketch2d* sketch, QzConstraint2dType_e type,
                   const std::vector<QzGeom2d*>& geometries, const QzConstraint2dParam* param) {
    QzConstraint2d* constraint = QzConstraint2d::MakeConstraint2d(sketch, type, geometries, param);
    return constraint != nullptr && sketch->addConstraint(constraint, true);
}

// The part with its staircase sketch, or null when the model refused a step.
std::unique_ptr<QzPart> BuildSketchedPart() {
    auto part = std::make_unique<QzPart>();
    auto* sketch = new QzSketch2d();
    part->addSketch(sketch);
    sketch->SetOwnerDoc(part.get());
    auto* profile = new QzProfile2d();
    std::vector<QzLine2d*> lines;
    zRPoint2<double> at(0, 0);
    for (int i = 0; i < kLines; ++i) {
        const zRPoint2<double> next =
            i % 2 == 0 ? zRPoint2<double>(at[0] + 1, at[1]) : zRPoint2<double>(at[0], at[1] + 1);
        auto* line = new QzLine2d(at, next);
        profile->addElement(line);
        line->setOwningSketch2d(sketch);
        lines.push_back(line);
        at = next;
    }
    if (!sketch->addProfile(profile)) {
        return nullptr;
    }
    const QzConstraint2dParam length(1.0);
    bool made = AddConstraint(
        sketch, QzConstraint2d_Distance,
        {lines[0]->getKeyPoint(QzPoint2d_CurveStart), lines[0]->getKeyPoint(QzPoint2d_CurveEnd)},
        &length);
    for (int i = 0; made && i < kLines; ++i) {
        made =
            AddConstraint(sketch, i % 2 == 0 ? QzConstraint2d_Horizontal : QzConstraint2d_Vertical,
                          {lines[i]}, nullptr) &&
            (i == 0 || AddConstraint(sketch, QzConstraint2d_Coincident,
                                     {lines[i - 1]->getKeyPoint(QzPoint2d_CurveEnd),
                                      lines[i]->getKeyPoint(QzPoint2d_CurveStart)},
                                     nullptr));
    }
    if (!made || sketch->getValidConstraints().size() != kConstraints) {
        return nullptr;
    }
    return part;
}

std::string PartText(QzPart& part) {
    QzXmlDocument xml;
    AppendXmlDeclaration(xml);
    QzModelDocSaveOptions options;
    QzUniqueList<const QzModelDoc*> documents;
    if (part.CreateXMLNode(xml, nullptr, options, documents) == nullptr) {
        return "";
    }
    return PrintXmlText(xml);
}

// A new part read from the text, or null.
std::unique_ptr<QzPart> ReadPart(const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    QzXmlDocument xml;
    if (!ParseXmlText(xml, buffer.data(), text.size())) {
        return nullptr;
    }
    QzModelDocReadOptions options;
    return std::unique_ptr<QzPart>(QzPart::ParseXMLNode(xml.first_node(), options));
}

bool HoldsTheSketch(const QzModelDoc* document) {
    const auto* part = dynamic_cast<const QzPart*>(document);
    if (part == nullptr || part->getValidSketches().size() != 1) {
        return false;
    }
    const auto* sketch = dynamic_cast<const QzSketch2d*>(part->getValidSketches().front());
    return sketch != nullptr && sketch->getValidConstraints().size() == kConstraints;
}

void BM_BuildSketchedPart(benchmark::State& state) {
    if (!EngineStarted()) {
        state.SkipWithError("no engine");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<QzPart> part = BuildSketchedPart();
        if (part == nullptr) {
            state.SkipWithError("the sketch model refused the staircase");
            break;
        }
        state.PauseTiming();
        part.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildSketchedPart)->Unit(benchmark::kMillisecond);

// range(0) 1: the part's element written as text; 0: the text read into a new part.
void BM_SketchedPartXml(benchmark::State& state) {
    if (!EngineStarted()) {
        state.SkipWithError("no engine");
        return;
    }
    const bool write = state.range(0) != 0;
    std::unique_ptr<QzPart> part = BuildSketchedPart();
    const std::string text = part != nullptr ? PartText(*part) : "";
    if (text.empty()) {
        state.SkipWithError("the part could not be written");
        return;
    }
    // A read runs beside no other sketch, as the build does: the entity registry that every
    // validity test looks in then holds the same number of entities.
    if (!write) {
        part.reset();
    }
    for (auto _ : state) {
        if (write) {
            benchmark::DoNotOptimize(PartText(*part));
            continue;
        }
        std::unique_ptr<QzPart> back = ReadPart(text);
        if (!HoldsTheSketch(back.get())) {
            state.SkipWithError("the part did not read back");
            break;
        }
        state.PauseTiming();
        back.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SketchedPartXml)->Arg(1)->Arg(0)->ArgName("write")->Unit(benchmark::kMillisecond);

// One save of the part's file and one open of it.
void BM_SketchedPartSaveAndOpen(benchmark::State& state) {
    if (!EngineStarted()) {
        state.SkipWithError("no engine");
        return;
    }
    std::unique_ptr<QzPart> part = BuildSketchedPart();
    if (part == nullptr) {
        state.SkipWithError("the sketch model refused the staircase");
        return;
    }
    const std::string path =
        "/tmp/varnholt-bench-sketched-" + std::to_string(::getpid()) + ".qzdoc";
    for (auto _ : state) {
        std::string error;
        QzModelDocSaveOptions saveOptions;
        QzModelDocReadOptions readOptions;
        if (!part->DoSaveDocument(path, saveOptions, error)) {
            state.SkipWithError("save failed");
            break;
        }
        std::unique_ptr<QzModelDoc> back(QzModelDoc::DoOpenDocument(path, readOptions, error));
        if (!HoldsTheSketch(back.get())) {
            state.SkipWithError("open failed");
            break;
        }
        state.PauseTiming();
        back.reset();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_SketchedPartSaveAndOpen)->Unit(benchmark::kMillisecond);

}  // namespace
