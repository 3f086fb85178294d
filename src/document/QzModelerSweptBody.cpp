// The engine's sweep of a profile along sketch path curves into a document: it lives with the
// documents because it adds the new body to one. Any failure answers false and rolls the kernel
// session back; the temporary path wire never survives the call.
#include "document/QzModelDoc.h"
#include "kernel/PkMarkGuard.h"
#include "kernel/QzCurveBodies.h"
#include "kernel/QzModeler.h"
#include "kernel/QzSweeps.h"

#include "QzModel/PK.h"

namespace {

constexpr double kPathWireTolerance = 1e-4;

}  // namespace

bool QzModeler::MakeSweptBody(QzModelDoc* document, cvBody* profile,
                              const std::vector<const zRcbTrimmedCurve*>& pathCurves, bool flag) {
    if (document == nullptr || profile == nullptr)
        return false;
    return RunUnderPMark([&] {
        cvVertex start = 0;
        cvBody path =
            MakeWireBodyFromCurves(pathCurves, false, &start, nullptr, kPathWireTolerance);
        if (path == 0)
            return false;
        const int swept = MakeSweptBodyAlongPath(*profile, path, start, flag);
        PK_ENTITY_delete(1, &path);
        return swept != 0 && document->AddBody(swept);
    });
}
