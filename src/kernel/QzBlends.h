// Constant-radius blends and two-distance chamfers on edges of one body: the definitions are put
// on the edges, then the body's blends are fixed in one operation. Every refusal, failed fix or
// kernel exception answers false with the session rolled back, definitions included.
#pragma once

#include "Varnholt/VarnholtExport.h"

// Blends the edges at the radius (system units) and fixes the body's blends.
VARNHOLT_API bool MakeEdgeBlend(int body, int count, const int* edges, double radius);
// Chamfers the edges by range1 on each edge's first face and range2 on the other; a range2 of
// zero within the length accuracy makes the chamfer symmetric. Then fixes the body's blends.
VARNHOLT_API bool MakeEdgeChamfer(int body, int count, const int* edges, double range1,
                                  double range2);
// Makes the blends and chamfers waiting on the body's edges.
VARNHOLT_API bool FixBlends(int body);
