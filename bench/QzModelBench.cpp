// The modelling layer's costs: a mark and a goto on a 400-face body (with the layer's own
// snapshots and with delta callbacks into an in-memory store), marks and undo/redo as a
// partition grows by transactions, and a boolean through the layer
// against the same OpenCASCADE boolean made directly, so their ratio is the layer's overhead.
#include "QzModel/PK.h"
#include "QzModel/QzModelLibrary.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <benchmark/benchmark.h>

#include "BenchSession.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <map>
#include <vector>

namespace {

std::map<PK_DELTA_t, std::vector<char>> g_deltas;
std::map<PK_DELTA_t, size_t> g_readAt;
PK_DELTA_t g_nextDelta = 1;
PK_ERROR_code_t OpenWrite(PK_PMARK_t, PK_DELTA_t* d) {
    *d = g_nextDelta++;
    g_deltas[*d];
    return 0;
}
PK_ERROR_code_t OpenRead(PK_DELTA_t d) {
    g_readAt[d] = 0;
    return 0;
}
PK_ERROR_code_t Close(PK_DELTA_t) {
    return 0;
}
PK_ERROR_code_t Write(PK_DELTA_t d, int n, const char* b) {
    auto& v = g_deltas[d];
    v.insert(v.end(), b, b + n);
    return 0;
}
PK_ERROR_code_t Read(PK_DELTA_t d, int n, char* b) {
    size_t& at = g_readAt[d];
    if (at + n > g_deltas[d].size())
        return 1082;
    if (b)
        std::memcpy(b, g_deltas[d].data() + at, n);
    at += n;
    return 0;
}
PK_ERROR_code_t Delete(PK_DELTA_t d) {
    g_deltas.erase(d);
    return 0;
}

PK_AXIS2_sf_t Basis(double x, double y, double z) {
    return PK_AXIS2_sf_t{{{x, y, z}}, {{0, 0, 1}}, {{1, 0, 0}}};
}

void StartSession(bool deltaCallbacks) {
    PK_DELTA_frustrum_t callbacks;
    if (deltaCallbacks)
        callbacks = {OpenWrite, OpenRead, Close, Write, Read, Delete};
    PK_DELTA_register_callbacks(callbacks);
    PK_SESSION_start(nullptr);
    PK_SESSION_set_roll_forward(PK_LOGICAL_true);
}

void BM_MarkChangeGoto(benchmark::State& state) {
    StartSession(state.range(0) != 0);
    PK_BODY_t body = FourHundredFaceBody();
    int n = 0;
    PK_FACE_t* faces = nullptr;
    PK_BODY_ask_faces(body, &n, &faces);
    if (n != 400)
        state.SkipWithError("the body has not 400 faces");
    PK_ATTDEF_t name = 0;
    PK_ATTDEF_find("SDL/TYSA_NAME", &name);
    PK_PARTITION_t partition = 0;
    PK_SESSION_ask_curr_partition(&partition);
    for (auto _ : state) {
        PK_PMARK_t mark = 0;
        PK_PARTITION_make_pmark(partition, &mark);
        PK_ATTRIB_t attrib = 0;
        PK_ATTRIB_create_empty(faces[7], name, &attrib);
        PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        PK_PMARK_delete(1, &mark, nullptr, nullptr);
    }
    PK_MEMORY_free(faces);
    PK_SESSION_stop();
}
BENCHMARK(BM_MarkChangeGoto)->Arg(0)->Arg(1)->ArgName("deltas")->Unit(benchmark::kMicrosecond);

// Undo and redo: a goto to an older mark (with deltas the records are read back and decoded)
// and forward again to the newest.
void BM_GotoOlderMarkAndBack(benchmark::State& state) {
    StartSession(state.range(0) != 0);
    PK_BODY_t body = FourHundredFaceBody();
    PK_PARTITION_t partition = 0;
    PK_SESSION_ask_curr_partition(&partition);
    PK_PMARK_t older = 0, newer = 0;
    PK_PARTITION_make_pmark(partition, &older);
    PK_AXIS2_sf_t basis = Basis(0, 0, 2);
    PK_BODY_t tool = 0;
    PK_BODY_create_solid_cyl(3, 1, &basis, &tool);
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    PK_BODY_unite_bodies(body, 1, &tool, &n, &bodies);
    PK_MEMORY_free(bodies);
    PK_PARTITION_make_pmark(partition, &newer);
    for (auto _ : state) {
        if (PK_PMARK_goto(older, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) !=
            PK_ERROR_no_errors)
            state.SkipWithError("goto failed");
        PK_PMARK_goto(newer, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    PK_SESSION_stop();
}
BENCHMARK(BM_GotoOlderMarkAndBack)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("deltas")
    ->Unit(benchmark::kMicrosecond);

// A partition that grew by N transactions, each a mark and then a new block, as documents make
// them; range(0) is N, range(1) whether the marks' deltas go through the callbacks.
std::vector<PK_PMARK_t> BlocksInTransactions(PK_PARTITION_t partition, int n) {
    std::vector<PK_PMARK_t> marks;
    for (int i = 0; i < n; ++i) {
        PK_PMARK_t mark = 0;
        PK_PARTITION_make_pmark(partition, &mark);
        marks.push_back(mark);
        PK_AXIS2_sf_t at = Basis(2.0 * i, 0, 0);
        PK_BODY_t block = 0;
        PK_BODY_create_solid_block(1, 1, 1, &at, &block);
    }
    PK_PMARK_t last = 0;
    PK_PARTITION_make_pmark(partition, &last);
    marks.push_back(last);
    return marks;
}

// The cost of one more transaction's mark (a block, then a mark) on a partition of N blocks.
void BM_MarkAfterTransactions(benchmark::State& state) {
    StartSession(state.range(1) != 0);
    PK_PARTITION_t partition = 0;
    PK_SESSION_ask_curr_partition(&partition);
    std::vector<PK_PMARK_t> marks =
        BlocksInTransactions(partition, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        PK_AXIS2_sf_t at = Basis(0, 5, 0);
        PK_BODY_t block = 0;
        PK_BODY_create_solid_block(1, 1, 1, &at, &block);
        state.ResumeTiming();
        PK_PMARK_t mark = 0;
        if (PK_PARTITION_make_pmark(partition, &mark) != PK_ERROR_no_errors)
            state.SkipWithError("mark failed");
        state.PauseTiming();
        PK_ENTITY_delete(1, &block);
        state.ResumeTiming();
    }
    PK_SESSION_stop();
}
BENCHMARK(BM_MarkAfterTransactions)
    ->ArgsProduct({{10, 100}, {0, 1}})
    ->ArgNames({"blocks", "deltas"})
    ->Unit(benchmark::kMicrosecond);

// Undo and redo of the newest of N transactions: a goto one mark back, then forward again.
void BM_UndoRedoAfterTransactions(benchmark::State& state) {
    StartSession(state.range(1) != 0);
    PK_PARTITION_t partition = 0;
    PK_SESSION_ask_curr_partition(&partition);
    std::vector<PK_PMARK_t> marks =
        BlocksInTransactions(partition, static_cast<int>(state.range(0)));
    PK_PMARK_t before = marks[marks.size() - 2], after = marks.back();
    for (auto _ : state) {
        if (PK_PMARK_goto(before, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) !=
                PK_ERROR_no_errors ||
            PK_PMARK_goto(after, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) !=
                PK_ERROR_no_errors)
            state.SkipWithError("goto failed");
    }
    PK_SESSION_stop();
}
BENCHMARK(BM_UndoRedoAfterTransactions)
    ->ArgsProduct({{10, 100}, {0, 1}})
    ->ArgNames({"blocks", "deltas"})
    ->Unit(benchmark::kMicrosecond);

// Undo of every transaction one after the other, then redo of all: each step a goto to the
// neighbouring mark, as a user stepping through the history does. Time per step.
void BM_StepThroughHistory(benchmark::State& state) {
    StartSession(state.range(1) != 0);
    PK_PARTITION_t partition = 0;
    PK_SESSION_ask_curr_partition(&partition);
    std::vector<PK_PMARK_t> marks =
        BlocksInTransactions(partition, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (size_t i = marks.size() - 1; i-- > 0;)
            PK_PMARK_goto(marks[i], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        for (size_t i = 1; i < marks.size(); ++i)
            PK_PMARK_goto(marks[i], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 2 * static_cast<long>(marks.size() - 1));
    PK_SESSION_stop();
}
BENCHMARK(BM_StepThroughHistory)
    ->ArgsProduct({{10, 100}, {0, 1}})
    ->ArgNames({"blocks", "deltas"})
    ->Unit(benchmark::kMillisecond);

void BM_BooleanThroughLayer(benchmark::State& state) {
    StartSession(false);
    PK_PARTITION_t partition = 0;
    PK_SESSION_ask_curr_partition(&partition);
    PK_AXIS2_sf_t origin = Basis(0, 0, 0), below = Basis(0, 0, -1);
    PK_BODY_t block = 0, tool = 0;
    PK_BODY_create_solid_block(4, 4, 2, &origin, &block);
    PK_BODY_create_solid_cyl(1, 4, &below, &tool);
    PK_BODY_boolean_o_t options;
    options.function = PK_boolean_subtract_c;
    options.tolerance = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        PK_PMARK_t mark = 0;
        PK_PARTITION_make_pmark(partition, &mark);
        state.ResumeTiming();
        PK_boolean_r_t result;
        PK_TOPOL_track_r_t tracking;
        if (PK_BODY_boolean_2(block, 1, &tool, &options, &tracking, &result) != PK_ERROR_no_errors)
            state.SkipWithError("the boolean failed");
        PK_boolean_r_f(&result);
        PK_TOPOL_track_r_f(&tracking);
        state.PauseTiming();
        PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        PK_PMARK_delete(1, &mark, nullptr, nullptr);
        state.ResumeTiming();
    }
    PK_SESSION_stop();
}
BENCHMARK(BM_BooleanThroughLayer)->Unit(benchmark::kMicrosecond);

// The same work made directly: the cut, with the inputs left untouched and coplanar pieces merged.
void BM_BooleanDirect(benchmark::State& state) {
    TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-2, -2, 0), 4, 4, 2).Shape();
    TopoDS_Shape tool =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 1, 4).Shape();
    for (auto _ : state) {
        BRepAlgoAPI_Cut cut;
        TopTools_ListOfShape arguments, tools;
        arguments.Append(block);
        tools.Append(tool);
        cut.SetArguments(arguments);
        cut.SetTools(tools);
        cut.SetNonDestructive(Standard_True);
        cut.SetRunParallel(Standard_False);
        cut.Build();
        cut.SimplifyResult(Standard_True, Standard_True);
        benchmark::DoNotOptimize(cut.Shape());
    }
}
BENCHMARK(BM_BooleanDirect)->Unit(benchmark::kMicrosecond);

}  // namespace

// A small query with the call journal closed and open: the journal writes one line per call.
void BM_QueryWithJournal(benchmark::State& state) {
    BenchSession session;
    const std::string path = "/tmp/varnholt-bench-" + std::to_string(::getpid()) + ".journal";
    if (state.range(0) != 0) {
        std::u16string wide(path.begin(), path.end());
        InitializeQzModelLog(wide.c_str());
    }
    PK_AXIS2_sf_t basis{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}};
    PK_BODY_t body = 0;
    PK_BODY_create_solid_block(1, 1, 1, &basis, &body);
    PK_CLASS_t cls = 0;
    for (auto _ : state) {
        PK_ENTITY_ask_class(body, &cls);
        benchmark::DoNotOptimize(cls);
    }
    CloseQzModelLog();
    std::remove(path.c_str());
}
BENCHMARK(BM_QueryWithJournal)->Arg(0)->Arg(1)->ArgName("journal");
