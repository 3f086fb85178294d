// Kernel entity handles: each is the kernel's 32-bit tag itself, and the names say which kind of
// entity a variable or an array holds. Plain aliases; nothing here can fail.
#pragma once

#include "QzModel/PK_types.h"

using cvEnt = PK_ENTITY_t;
using cvBody = PK_BODY_t;
using cvFace = PK_FACE_t;
using cvEdge = PK_EDGE_t;
using cvVertex = PK_VERTEX_t;
using cvPMark = PK_PMARK_t;
using cvPartition = PK_PARTITION_t;
using cvAssembly = PK_ASSEMBLY_t;
