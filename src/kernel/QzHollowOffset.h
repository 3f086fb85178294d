// Local operations on solid bodies: hollowing with faces left open, moving chosen faces by one
// distance and tapering faces about a parting entity. Refusals answer false and leave the
// partition as it was (each operation rolls back to its own mark).
#pragma once

#include "kernel/pkMemory.h"

#include "Varnholt/VarnholtExport.h"

#include "QzModel/PK_offset.h"

// The option blocks: the kernel's defaults changed only where the program asks for more. The
// hollow block depends on the configured modeller (Corvid keeps its own tokens).
VARNHOLT_API PK_BODY_hollow_o_t MakeHollowOptions(int pierceCount, const int* pierceFaces);
VARNHOLT_API PK_BODY_offset_o_t MakeOffsetOptions(int count, const int* faces,
                                                  const double* offsets);
VARNHOLT_API PK_BODY_taper_o_t MakeTaperOptions();

// Shells the body to the wall thickness with the pierce faces removed; true when the kernel
// reports no error and a valid or mended result.
VARNHOLT_API bool HollowBody(int body, double thickness, int pierceCount, const int* pierceFaces,
                             double tolerance);
// Moves the listed faces by the offset (with none listed the kernel moves every face); true
// when the kernel reports no error.
VARNHOLT_API bool OffsetFaces(int body, int count, const int* faces, double offset);
// Tapers the faces above and below the parting entity (a planar face or a plane) from the draw
// direction; true when the kernel reports no error.
VARNHOLT_API bool TaperFaces(int body, int parting, const double drawDirection[3], int aboveCount,
                             const int* aboveFaces, double aboveAngle, int belowCount,
                             const int* belowFaces, double belowAngle);
