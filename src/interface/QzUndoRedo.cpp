// The exported undo and redo request: one step of the active document back or forward, with
// the open sketch guarded against losing its begin, the sketch and the assembly solver brought
// in line with the restored model and the view rebuilt. Every refusal answers false.
#include <Varnholt/QzWeb.h>

#include "assembly/QzAssembly.h"
#include "document/QzModelDoc.h"
#include "interface/QzInterfaceFrame.h"
#include "interface/QzInterfaceHelpers.h"
#include "sketch/QzSketchBase.h"
#include "viewdata/QzWeb3DViewData.h"

#include <cstdint>

namespace {

constexpr std::uint32_t kUndo = 1;
constexpr std::uint32_t kRedo = 2;

// Whether the document has an open 2D or 3D sketch. An undo must not pass the begin of either:
// the part's active sketch would point at a sketch the undo took away.
bool HasOpenSketch(QzModelDoc* document) {
    return GetActiveSketch2d(document) != nullptr || GetActiveSketch3d(document) != nullptr;
}

// After an undo or redo: the open sketch is solved again for the restored geometry, and the
// assembly's solver forgets the records of a model that is no longer there.
void BringInLine(QzModelDoc* document) {
    if (QzSketch2d* sketch = GetActiveSketch2d(document)) {
        sketch->SolveSketch();
    }
    if (QzSketch3d* sketch = GetActiveSketch3d(document)) {
        // The restored geometry is not what the last solve's records describe.
        sketch->SetFullCalculate(true);
        sketch->SolveSketch();
    }
    if (document->IsKindOf(QzEntityType_Assembly)) {
        if (QzAsmSolver::QzSolver3DBase* solver = static_cast<QzAssembly*>(document)->AsmSolver()) {
            solver->SetNeedFullCalculate(true);
        }
    }
}

bool UndoRedo(QzModelDoc* document, std::uint32_t mode, int* counts, const char* directory) {
    const int recent = document->RecentTransaction(counts);
    bool stepped = false;
    if (mode == kUndo) {
        if (HasOpenSketch(document) && recent <= document->ActiveSketchTransactionId()) {
            LogLine("\tForbidden to undo transactions before sketching!");
            return false;
        }
        stepped = document->Undo();
    } else if (mode == kRedo) {
        stepped = document->Redo();
    } else {
        return false;
    }
    BringInLine(document);
    return stepped && CreateWeb3DViewData(document, directory, true);
}

}  // namespace

extern "C" {

VARNHOLT_API bool QzWeb_UndoRedo(uint32_t user, void* /*reserved*/, uint32_t mode, int* counts,
                                 const char* directory) {
    return RunFramed(
        QzFrameOf("QzWeb_UndoRedo"), user, QzFrameOptions{},
        [&] {
            if (counts != nullptr) {
                counts[0] = 0;
                counts[1] = 0;
            }
        },
        [&](QzRequestFrame& frame) { return UndoRedo(frame.Document(), mode, counts, directory); });
}

}  // extern "C"
