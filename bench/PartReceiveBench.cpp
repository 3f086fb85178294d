// Receive of a 400-face part in both forms: the whole PK_PART_receive (with the shape-data scan
// and the received-shape check), and the scan and the check alone on the same shape, so that
// the receive without them is the difference and the ratio of the two is their cost.
#include "QzModel/PK.h"

#include "ShapeDataScan.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BinTools.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <benchmark/benchmark.h>

#include "BenchSession.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kHoles = 394;  // a plate of 6 + 394 faces

PK_AXIS2_sf_t Basis(double x, double y, double z) {
    return PK_AXIS2_sf_t{{{x, y, z}}, {{0, 0, 1}}, {{1, 0, 0}}};
}

double HoleX(int i) {
    return -47.5 + 5.0 * (i % 20);
}
double HoleY(int i) {
    return -47.5 + 5.0 * (i / 20);
}

PK_BODY_t PlateBody() {
    PK_AXIS2_sf_t basis = Basis(0, 0, 0);
    PK_BODY_t plate = 0;
    PK_BODY_create_solid_block(100, 100, 2, &basis, &plate);
    std::vector<PK_BODY_t> tools;
    for (int i = 0; i < kHoles; ++i) {
        PK_AXIS2_sf_t at = Basis(HoleX(i), HoleY(i), -1);
        PK_BODY_t tool = 0;
        PK_BODY_create_solid_cyl(1.0, 4, &at, &tool);
        tools.push_back(tool);
    }
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    PK_BODY_subtract_bodies(plate, static_cast<int>(tools.size()), tools.data(), &n, &bodies);
    PK_MEMORY_free(bodies);
    return plate;
}

// The same plate made with OpenCASCADE, for the scan and the check on their own.
TopoDS_Shape PlateShape() {
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(-50, -50, 0), 100, 100, 2).Shape();
    TopTools_ListOfShape arguments, tools;
    arguments.Append(plate);
    for (int i = 0; i < kHoles; ++i)
        tools.Append(BRepPrimAPI_MakeCylinder(
                         gp_Ax2(gp_Pnt(HoleX(i), HoleY(i), -1), gp_Dir(0, 0, 1)), 1.0, 4)
                         .Shape());
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.Build();
    return cut.Shape();
}

int FormOf(const benchmark::State& state) {
    return state.range(0) != 0 ? PK_transmit_format_text_c : PK_transmit_format_binary_c;
}

void BM_PartReceive(benchmark::State& state) {
    BenchSession session;
    PK_BODY_t body = PlateBody();
    const bool text = FormOf(state) == PK_transmit_format_text_c;
    const std::string key = "/tmp/varnholt-bench-receive-" + std::to_string(::getpid());
    PK_PART_transmit_o_t transmit;
    transmit.transmit_format = FormOf(state);
    if (PK_PART_transmit(1, &body, key.c_str(), &transmit) != PK_ERROR_no_errors)
        state.SkipWithError("transmit failed");
    const std::string file = key + (text ? ".x_t" : ".x_b");
    PK_PART_receive_o_t options;
    options.transmit_format = FormOf(state);
    for (auto _ : state) {
        int n = 0;
        PK_PART_t* parts = nullptr;
        if (PK_PART_receive(file.c_str(), &options, &n, &parts) != PK_ERROR_no_errors || n != 1) {
            state.SkipWithError("receive failed");
            break;
        }
        state.PauseTiming();
        PK_ENTITY_delete(n, parts);
        PK_MEMORY_free(parts);
        state.ResumeTiming();
    }
    std::remove(file.c_str());
}
BENCHMARK(BM_PartReceive)->Arg(0)->Arg(1)->ArgName("text")->Unit(benchmark::kMillisecond);

// What the receive adds for hostile files: the scan of the shape data and the received-shape
// check (BRepCheck_Analyzer with a transmit and receive in memory).
void BM_ScanAndCheckAlone(benchmark::State& state) {
    const TopoDS_Shape plate = PlateShape();
    const bool text = FormOf(state) == PK_transmit_format_text_c;
    std::ostringstream stream;
    if (text)
        BRepTools::Write(plate, stream, Standard_False, Standard_False,
                         TopTools_FormatVersion_CURRENT);
    else
        BinTools::Write(plate, stream, Standard_False, Standard_False,
                        BinTools_FormatVersion_CURRENT);
    const std::string bytes = stream.str();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(plate, TopAbs_FACE, faces);
    if (faces.Extent() != 6 + kHoles)
        state.SkipWithError("the plate has not 400 faces");
    for (auto _ : state) {
        qzmodel::ScanShapeData(bytes, text);
        qzmodel::CheckReceivedShape(plate, text);
    }
}
BENCHMARK(BM_ScanAndCheckAlone)->Arg(0)->Arg(1)->ArgName("text")->Unit(benchmark::kMillisecond);

}  // namespace
