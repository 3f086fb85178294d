// Symbol geometry: the runs of constraint symbols (circles, squares, parallel bars, plus and
// right-angle marks, letters) and AppendLinePieces, which writes runs into a line-piece geometry
// and its edge record. Builders cannot fail except the right-angle mark (no lines, no meeting);
// appending answers false, changing nothing, when no run has two points or there is no record.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "SceneBundleWriter/ModelTransfer.h"
#include "viewdata/QzArcBetweenLines.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbInterval.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <cstdint>
#include <vector>

// The segment and vertex numbers of one line-piece geometry across every symbol written into it.
struct QzLinePieceCounters {
    std::uint32_t segments = 0;
    std::uint32_t vertices = 0;
};

// Appends every run of two or more points (scaled) to the geometry's positions and its
// segments to the indices, and records the segment range in the record. A run whose pair flag
// is set is drawn as separate segments p0-p1, p2-p3, ... (an odd run also draws its last one);
// past the end of the flags the last flag carries on. The geometry's segment count grows by
// last - first and its index count by twice that: the amounts the body edge lines add too.
VARNHOLT_API bool AppendLinePieces(ModelTransfer::JVREdgeInfo* record,
                                   ModelTransfer::JVRGeometry& geometry,
                                   QzLinePieceCounters& counters, const QzLineRuns& runs,
                                   const std::vector<bool>& pairFlags, double scale);
VARNHOLT_API bool AppendLinePieces(ModelTransfer::JVREdgeInfo* record,
                                   ModelTransfer::JVRGeometry& geometry,
                                   QzLinePieceCounters& counters, const QzLineRuns& runs,
                                   double scale);

// Shape builders: one symbol per frame (and per radius or size), appended to runs; the drawn
// length is added to the record's value when a record is given.
VARNHOLT_API bool BuildCircleRuns(ModelTransfer::JVREdgeInfo* record, QzLineRuns& runs,
                                  const std::vector<zRcbFrame>& frames,
                                  const std::vector<double>& radii, bool cross,
                                  const std::vector<zRcbInterval>* intervals);
VARNHOLT_API bool BuildSquareRuns(ModelTransfer::JVREdgeInfo* record, QzLineRuns& runs,
                                  const std::vector<zRcbFrame>& frames,
                                  const std::vector<double>& sizes);
VARNHOLT_API bool BuildParallelRuns(ModelTransfer::JVREdgeInfo* record, QzLineRuns& runs,
                                    const std::vector<zRcbFrame>& frames, double size);
VARNHOLT_API bool BuildPlusRuns(ModelTransfer::JVREdgeInfo* record, QzLineRuns& runs,
                                const std::vector<zRcbFrame>& frames, double size);
// The perpendicular mark of legs |size| at the meeting of two lines; false, with no runs, when
// either curve is not a line or they do not meet.
VARNHOLT_API bool BuildRightAngleRuns(ModelTransfer::JVREdgeInfo* record, QzLineRuns& runs,
                                      double size, const zRcbTrimmedCurve* curve1,
                                      const zRcbTrimmedCurve* curve2, zRPoint3<double>& corner);

// Build into a fresh run list and append it (second form of AppendLinePieces).
VARNHOLT_API bool AddCircleSymbols(ModelTransfer::JVREdgeInfo* record,
                                   ModelTransfer::JVRGeometry& geometry,
                                   QzLinePieceCounters& counters,
                                   const std::vector<zRcbFrame>& frames,
                                   const std::vector<double>& radii, double scale, bool cross);
VARNHOLT_API bool AddSquareSymbols(ModelTransfer::JVREdgeInfo* record,
                                   ModelTransfer::JVRGeometry& geometry,
                                   QzLinePieceCounters& counters,
                                   const std::vector<zRcbFrame>& frames,
                                   const std::vector<double>& sizes, double scale);
VARNHOLT_API bool AddParallelSymbols(ModelTransfer::JVREdgeInfo* record,
                                     ModelTransfer::JVRGeometry& geometry,
                                     QzLinePieceCounters& counters,
                                     const std::vector<zRcbFrame>& frames, double size,
                                     double scale);
VARNHOLT_API bool AddPlusSymbols(ModelTransfer::JVREdgeInfo* record,
                                 ModelTransfer::JVRGeometry& geometry,
                                 QzLinePieceCounters& counters,
                                 const std::vector<zRcbFrame>& frames, double size, double scale);
VARNHOLT_API bool AddRightAngleSymbol(ModelTransfer::JVREdgeInfo* record,
                                      ModelTransfer::JVRGeometry& geometry,
                                      QzLinePieceCounters& counters, double size,
                                      const zRcbTrimmedCurve* curve1,
                                      const zRcbTrimmedCurve* curve2, double scale,
                                      zRPoint3<double>& corner);
// Letter K with a dot.
VARNHOLT_API bool AddKSymbols(ModelTransfer::JVREdgeInfo* record,
                              ModelTransfer::JVRGeometry& geometry, QzLinePieceCounters& counters,
                              const std::vector<zRcbFrame>& frames, double size, double scale);
// Letter d with primes primes and a dot.
VARNHOLT_API bool AddDSymbols(ModelTransfer::JVREdgeInfo* record,
                              ModelTransfer::JVRGeometry& geometry, QzLinePieceCounters& counters,
                              const std::vector<zRcbFrame>& frames, double size, double scale,
                              std::int32_t primes);
// Letter N with a dot.
VARNHOLT_API bool AddNSymbols(ModelTransfer::JVREdgeInfo* record,
                              ModelTransfer::JVRGeometry& geometry, QzLinePieceCounters& counters,
                              const std::vector<zRcbFrame>& frames, double size, double scale);
// A cross of two diagonals.
VARNHOLT_API bool AddCrossSymbols(ModelTransfer::JVREdgeInfo* record,
                                  ModelTransfer::JVRGeometry& geometry,
                                  QzLinePieceCounters& counters,
                                  const std::vector<zRcbFrame>& frames, double size, double scale);

// The points of the circle tessellated over interval (distance 0.01, angle in degrees, one
// segment at least).
VARNHOLT_API QzLineRun TessellateCircle(const zRcbCircle& circle, const zRcbInterval& interval,
                                        double angleDegrees);
