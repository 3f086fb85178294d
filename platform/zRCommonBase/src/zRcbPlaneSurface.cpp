// zRcbPlane as a surface: its type code and copy; the plane's own members answer the rest.
// Nothing here fails.
#include "zRCommonBase/zRcbPlane.h"

int zRcbPlane::GetType() const {
    return zRcbSurfacePlane;
}

zRcbPlane* zRcbPlane::Clone() const {
    return new zRcbPlane(*this);
}
