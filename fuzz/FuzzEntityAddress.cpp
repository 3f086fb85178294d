// libFuzzer target: entity text addresses resolved under every kind of answer in a part (two
// blocks, a plane, a sketch with lines and constraints, the sketch active) and in an assembly
// (the part, and a sub-assembly of it, with saved ids as a document read sets them), and the
// input read as a component path with and without saved ids.
#include "assembly/QzAssembly.h"
#include "assembly/QzDocReference.h"
#include "document/QzEntityParser.h"
#include "document/QzPart.h"
#include "kernel/QzDeltaStore.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/QzKernelFileCallbacks.h"
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"

#include "QzModel/PK.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void StartSession() {
    const PK_SESSION_frustrum_t frustrum = MakeKernelFrustrum();
    PK_SESSION_register_frustrum(&frustrum);
    PK_ERROR_frustrum_t errors;
    errors.handler_fn = PkErrorHandler;
    PK_ERROR_register_callbacks(errors);
    QzDeltaStore::AllocateSlotTable();
    const PK_DELTA_frustrum_t deltas = QzDeltaStore::MakeDeltaFrustrum();
    PK_DELTA_register_callbacks(deltas);
    PK_SESSION_start_o_t start;
    PK_PARTITION_t partition = 0;
    if (PK_SESSION_start(&start) != PK_ERROR_no_errors || !QzModeler::CreateEngineObject() ||
        PK_PARTITION_create_empty(&partition) != PK_ERROR_no_errors ||
        PK_PARTITION_set_current(partition) != PK_ERROR_no_errors) {
        std::abort();
    }
    RegisterAttributeDefinitions();
}

cvBody Block(double x) {
    const PK_AXIS2_sf_t basis{{{x, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}};
    cvBody body = 0;
    PK_BODY_create_solid_block(1, 2, 3, &basis, &body);
    return body;
}

QzPart* MakePart() {
    auto* part = new QzPart();
    part->AddBody(Block(0));
    part->AddBody(Block(5));
    auto* plane = new QzRefPlane(zRcbPlane());
    part->AddRefPlane(plane);
    auto* sketch = new QzSketch2d();
    part->addSketch(sketch);
    auto* profile = new QzProfile2d();
    sketch->addProfile(profile);
    auto* first = new QzLine2d(zRPoint2<double>(0, 0), zRPoint2<double>(1, 0));
    auto* second = new QzLine2d(zRPoint2<double>(0, 1), zRPoint2<double>(1, 1));
    for (QzLine2d* line : {first, second}) {
        profile->addElement(line);
        line->setOwningSketch2d(sketch);
    }
    auto* parallel =
        QzConstraint2d::MakeConstraint2d(sketch, QzConstraint2d_Parallel, {first, second}, nullptr);
    if (parallel != nullptr)
        sketch->addConstraint(parallel, true);
    part->activateSketchEnv(sketch);
    return part;
}

// Components 1 (the part) and 2 (a sub-assembly showing the part), with proxies below 2.
QzAssembly* MakeAssembly(QzPart* part) {
    auto* sub = new QzAssembly();
    sub->MakeSubComponent(part, zRXform());
    auto* assembly = new QzAssembly();
    assembly->savedUuid = 7;
    int savedNumber = 5;
    for (QzModelDoc* document : {static_cast<QzModelDoc*>(part), static_cast<QzModelDoc*>(sub)}) {
        if (QzDocReference* component = assembly->MakeSubComponent(document, zRXform())) {
            component->setSavedWeb3dObjId(savedNumber++);
        }
    }
    return assembly;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = (StartSession(), true);
    static QzPart* const part = MakePart();
    static QzAssembly* const assembly = MakeAssembly(part);
    (void)started;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int type : {0, 4, 9, 11, 12, 13, 16, 22, 25, 37, 41, 99}) {
        const auto kind = static_cast<QzEntityType_e>(type);
        for (QzModelDoc* document :
             {static_cast<QzModelDoc*>(part), static_cast<QzModelDoc*>(assembly)}) {
            const QzAddressTarget target = QzEntityParser::ParseTarget(kind, text, document);
            // One answer field at a time: a tag never stands in for an entity.
            if ((target.entity != nullptr && target.tag != 0) ||
                (target.tag != 0 && !target.IsKernelItem()) ||
                (target.entity != nullptr && target.IsKernelItem())) {
                std::abort();
            }
            if (target.entity != nullptr && !QzModeler::IsLiveEntity(target.entity)) {
                std::abort();
            }
        }
    }
    QzHasSubDocRefProxies::GetComponentByPath(text, false);
    QzHasSubDocRefProxies::GetComponentByPath(text, true);
    QzHasSubDocRefProxies::GetComponentByPath(text, true, assembly);
    QzHasSubDocRefProxies::GetComponentByPath(text, true, part);
    return 0;
}
