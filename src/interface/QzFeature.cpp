// Construction of recorded requests. Nothing fails short of memory exhaustion.
#include "interface/QzFeature.h"

QzFeature::QzFeature(QzWebAPI_ID operation, QzData* request, const char* name)
    : QzHasWeb3dObjId("Feature"), operation_(operation), request_(request) {
    SetName(name != nullptr ? name : "");
}
