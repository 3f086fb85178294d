// The modelling layer's history and file costs on plates of 100, 400 and 1600 faces: a mark,
// an undo and a redo after a cut or an attribute change (with the layer's own snapshots and with
// the engine's delta store), marks and undo/redo as a partition grows by transactions, a part
// file beside BinTools doing the same, and a boolean beside the same OpenCASCADE boolean.
#include "kernel/QzDeltaStore.h"
#include "QzModel/PK.h"
#include "QzModel/QzModelLibrary.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BinTools.hxx>
#include <benchmark/benchmark.h>

#include "BenchPlates.h"
#include "BenchSession.h"
#include "RecordCodec.h"
#include "ShapeDataScan.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using bench::Basis;

constexpr double kDefaultTolerance = 1e-5;  // the boolean option block's default

// deltas: the marks' deltas go through the engine's delta store, as the engine configures it.
void StartSession(bool deltas) {
    PK_DELTA_frustrum_t callbacks;
    if (deltas) {
        QzDeltaStore::AllocateSlotTable();
        callbacks = QzDeltaStore::MakeDeltaFrustrum();
    }
    PK_DELTA_register_callbacks(callbacks);
    PK_SESSION_start(nullptr);
    PK_SESSION_set_roll_forward(PK_LOGICAL_true);
    PK_PARTITION_t partition = 0;
    PK_PARTITION_create_empty(&partition);
    PK_PARTITION_set_current(partition);
}

void StopSession() {
    PK_SESSION_stop();
    PK_DELTA_register_callbacks(PK_DELTA_frustrum_t{});
}

PK_PARTITION_t CurrentPartition() {
    PK_PARTITION_t partition = 0;
    PK_SESSION_ask_curr_partition(&partition);
    return partition;
}

bool Goto(PK_PMARK_t mark) {
    return PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ==
           PK_ERROR_no_errors;
}

// One undoable step as a document makes it, timed from the mark after the change: a mark
// before the change (untimed), the change (untimed), then the timed mark, undo (a goto to the
// mark before) and redo (a goto to the new mark). The step is then undone and both marks
// deleted, as a new step deletes the redo marks, so every iteration starts from the same state.
template <class Change>
void TimeUndoRedoAfter(benchmark::State& state, Change change) {
    PK_PARTITION_t partition = CurrentPartition();
    for (auto _ : state) {
        state.PauseTiming();
        PK_PMARK_t before = 0;
        PK_PARTITION_make_pmark(partition, &before);
        if (!change()) {
            state.SkipWithError("the change failed");
            break;
        }
        state.ResumeTiming();
        PK_PMARK_t after = 0;
        if (PK_PARTITION_make_pmark(partition, &after) != PK_ERROR_no_errors || !Goto(before) ||
            !Goto(after))
            state.SkipWithError("mark or goto failed");
        state.PauseTiming();
        Goto(before);
        PK_PMARK_t marks[2] = {after, before};
        PK_PMARK_delete(2, marks, nullptr, nullptr);
        state.ResumeTiming();
    }
}

// range(0): faces of the plate, range(1): engine delta store.
void BM_UndoRedoAfterCut(benchmark::State& state) {
    const int faces = static_cast<int>(state.range(0));
    StartSession(state.range(1) != 0);
    PK_BODY_t plate = bench::MakePlate(faces);
    if (plate == 0 || bench::FacesOf(plate) != faces)
        state.SkipWithError("the plate was not made");
    else
        TimeUndoRedoAfter(state, [&] { return bench::ApplyCut(plate, faces); });
    StopSession();
}
// A fixed count: each iteration also makes the cut untimed, which costs far more than the
// timed part, so a time-driven count would run for minutes.
BENCHMARK(BM_UndoRedoAfterCut)
    ->ArgsProduct({{100, 400, 1600}, {0, 1}})
    ->ArgNames({"faces", "deltas"})
    ->Iterations(10)
    ->Unit(benchmark::kMicrosecond);

// The same after one attribute on one face of the plate.
void BM_UndoRedoAfterAttribute(benchmark::State& state) {
    const int faces = static_cast<int>(state.range(0));
    StartSession(state.range(1) != 0);
    PK_BODY_t plate = bench::MakePlate(faces);
    int n = 0;
    PK_FACE_t* tags = nullptr;
    PK_BODY_ask_faces(plate, &n, &tags);
    PK_FACE_t face = n > 7 ? tags[7] : 0;
    PK_MEMORY_free(tags);
    PK_ATTDEF_t name = 0;
    PK_ATTDEF_find("SDL/TYSA_NAME", &name);
    if (n != faces)
        state.SkipWithError("the plate was not made");
    else
        TimeUndoRedoAfter(state, [&] {
            PK_ATTRIB_t attrib = 0;
            return PK_ATTRIB_create_empty(face, name, &attrib) == PK_ERROR_no_errors;
        });
    StopSession();
}
BENCHMARK(BM_UndoRedoAfterAttribute)
    ->ArgsProduct({{400}, {0, 1}})
    ->ArgNames({"faces", "deltas"})
    ->Unit(benchmark::kMicrosecond);

// A partition that grew by N transactions, each a mark and then a new block, as documents make
// them (the marks stay, as a history longer than the document's keeps them all).
void BlocksInTransactions(PK_PARTITION_t partition, int n) {
    for (int i = 0; i < n; ++i) {
        PK_PMARK_t mark = 0;
        PK_PARTITION_make_pmark(partition, &mark);
        PK_AXIS2_sf_t at = Basis(2.0 * i, 0, 0);
        PK_BODY_t block = 0;
        PK_BODY_create_solid_block(1, 1, 1, &at, &block);
    }
}

bool MakeBlock() {
    PK_AXIS2_sf_t at = Basis(0, 5, 0);
    PK_BODY_t block = 0;
    return PK_BODY_create_solid_block(1, 1, 1, &at, &block) == PK_ERROR_no_errors;
}

// The cost of one more transaction's mark (a block, then a mark) on a partition of N blocks;
// the block and the mark go again untimed, so every iteration sees the same partition.
void BM_MarkAfterTransactions(benchmark::State& state) {
    StartSession(state.range(1) != 0);
    PK_PARTITION_t partition = CurrentPartition();
    BlocksInTransactions(partition, static_cast<int>(state.range(0)));
    PK_PMARK_t base = 0;
    PK_PARTITION_make_pmark(partition, &base);
    for (auto _ : state) {
        state.PauseTiming();
        MakeBlock();
        state.ResumeTiming();
        PK_PMARK_t mark = 0;
        if (PK_PARTITION_make_pmark(partition, &mark) != PK_ERROR_no_errors)
            state.SkipWithError("mark failed");
        state.PauseTiming();
        Goto(base);
        PK_PMARK_delete(1, &mark, nullptr, nullptr);
        state.ResumeTiming();
    }
    StopSession();
}
BENCHMARK(BM_MarkAfterTransactions)
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->ArgNames({"blocks", "deltas"})
    ->Unit(benchmark::kMicrosecond);

// Undo and redo of a new block on a partition that grew by N transactions.
void BM_UndoRedoAfterTransactions(benchmark::State& state) {
    StartSession(state.range(1) != 0);
    BlocksInTransactions(CurrentPartition(), static_cast<int>(state.range(0)));
    TimeUndoRedoAfter(state, MakeBlock);
    StopSession();
}
BENCHMARK(BM_UndoRedoAfterTransactions)
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->ArgNames({"blocks", "deltas"})
    ->Unit(benchmark::kMicrosecond);

// Undo of every transaction one after the other, then redo of all: each step a goto to the
// neighbouring mark, as a user stepping through the history does. Time per step.
void BM_StepThroughHistory(benchmark::State& state) {
    StartSession(state.range(1) != 0);
    PK_PARTITION_t partition = CurrentPartition();
    std::vector<PK_PMARK_t> marks;
    for (int i = 0; i < state.range(0); ++i) {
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
    for (auto _ : state) {
        for (size_t i = marks.size() - 1; i-- > 0;)
            Goto(marks[i]);
        for (size_t i = 1; i < marks.size(); ++i)
            Goto(marks[i]);
    }
    state.SetItemsProcessed(state.iterations() * 2 * static_cast<long>(marks.size() - 1));
    StopSession();
}
BENCHMARK(BM_StepThroughHistory)
    ->ArgsProduct({{10, 100}, {0, 1}})
    ->ArgNames({"blocks", "deltas"})
    ->Unit(benchmark::kMillisecond);

// A binary part file of the plate written and read back through the layer (range(1) 0: read
// only); beside it the same shape written and read by BinTools to and from a file, the least
// work a part file needs.
const std::string& ScratchKey() {
    static const std::string key = "/tmp/varnholt-bench-part-" + std::to_string(::getpid());
    return key;
}

PK_BODY_t ReceivePart(const std::string& file) {
    PK_PART_receive_o_t options;
    options.transmit_format = PK_transmit_format_binary_c;
    int n = 0;
    PK_PART_t* parts = nullptr;
    if (PK_PART_receive(file.c_str(), &options, &n, &parts) != PK_ERROR_no_errors || n != 1)
        return 0;
    PK_BODY_t body = parts[0];
    PK_MEMORY_free(parts);
    return body;
}

void BM_PartFileThroughLayer(benchmark::State& state) {
    const bool transmit = state.range(1) != 0;
    const std::string file = ScratchKey() + ".x_b";
    StartSession(false);
    PK_BODY_t plate = bench::MakePlate(static_cast<int>(state.range(0)));
    PK_PART_transmit_o_t options;
    options.transmit_format = PK_transmit_format_binary_c;
    PK_PART_transmit(1, &plate, ScratchKey().c_str(), &options);
    for (auto _ : state) {
        if (transmit && PK_PART_transmit(1, &plate, ScratchKey().c_str(), &options) != 0) {
            state.SkipWithError("transmit failed");
            break;
        }
        PK_BODY_t back = ReceivePart(file);
        if (back == 0) {
            state.SkipWithError("receive failed");
            break;
        }
        state.PauseTiming();
        PK_ENTITY_delete(1, &back);
        state.ResumeTiming();
    }
    StopSession();
    std::remove(file.c_str());
}
BENCHMARK(BM_PartFileThroughLayer)
    ->ArgsProduct({{400}, {0, 1}})
    ->ArgNames({"faces", "transmit"})
    ->Unit(benchmark::kMicrosecond);

void BM_PartFileDirect(benchmark::State& state) {
    const bool transmit = state.range(1) != 0;
    const TopoDS_Shape& shape = bench::PlateShape(static_cast<int>(state.range(0)));
    const std::string path = ScratchKey() + ".bin";
    BinTools::Write(shape, path.c_str());
    for (auto _ : state) {
        if (transmit && !BinTools::Write(shape, path.c_str())) {
            state.SkipWithError("write failed");
            break;
        }
        TopoDS_Shape back;
        if (!BinTools::Read(back, path.c_str())) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(back);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_PartFileDirect)
    ->ArgsProduct({{400}, {0, 1}})
    ->ArgNames({"faces", "transmit"})
    ->Unit(benchmark::kMicrosecond);

// The check a receive makes of every shape from outside (the scan of its data, BRepCheck and a
// transmit and receive in memory), alone: the layer's own part-file work is the through-layer
// figure less this one.
void BM_PartFileReceiveCheckAlone(benchmark::State& state) {
    const TopoDS_Shape& shape = bench::PlateShape(static_cast<int>(state.range(0)));
    const std::string bytes = qzmodel::ShapeData(shape, false);
    for (auto _ : state) {
        qzmodel::ScanShapeData(bytes, false);
        qzmodel::CheckReceivedShape(shape, false);
    }
}
BENCHMARK(BM_PartFileReceiveCheckAlone)
    ->ArgsProduct({{400}})
    ->ArgNames({"faces"})
    ->Unit(benchmark::kMicrosecond);

// A cut of a block by a cylinder through the layer and made directly; range(0) 0 for an exact
// boolean, 1 for the option block's default fuzzy tolerance, given to both sides.
void BM_BooleanThroughLayer(benchmark::State& state) {
    StartSession(false);
    PK_PARTITION_t partition = CurrentPartition();
    PK_AXIS2_sf_t origin = Basis(0, 0, 0), below = Basis(0, 0, -1);
    PK_BODY_t block = 0, tool = 0;
    PK_BODY_create_solid_block(4, 4, 2, &origin, &block);
    PK_BODY_create_solid_cyl(1, 4, &below, &tool);
    PK_BODY_boolean_o_t options;
    options.function = PK_boolean_subtract_c;
    options.tolerance = state.range(0) ? kDefaultTolerance : 0.0;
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
        Goto(mark);
        PK_PMARK_delete(1, &mark, nullptr, nullptr);
        state.ResumeTiming();
    }
    StopSession();
}
BENCHMARK(BM_BooleanThroughLayer)->Arg(0)->Arg(1)->ArgName("fuzzy")->Unit(benchmark::kMicrosecond);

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
        if (state.range(0))
            cut.SetFuzzyValue(kDefaultTolerance);
        cut.Build();
        cut.SimplifyResult(Standard_True, Standard_True);
        benchmark::DoNotOptimize(cut.Shape());
    }
}
BENCHMARK(BM_BooleanDirect)->Arg(0)->Arg(1)->ArgName("fuzzy")->Unit(benchmark::kMicrosecond);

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
