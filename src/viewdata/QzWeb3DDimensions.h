// Dimension geometry: angle, linear and radial dimensions as runs of line pieces with their
// arrows, extension lines, text gaps, values and texts. The angle dimension fails for lines
// that are missing, not lines or do not meet; the linear one for a dimension line of no length.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzUnit.h"
#include "viewdata/QzWeb3DSymbols.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The text plane's X is the reading direction, its Y the text's up direction and its normal
// the dimension's plane normal. Texts are placed centred on their anchor, a character taken as
// 0.6 text heights wide; their lengths count bytes.

// The arc between two lines with the angle in degrees as value and "%0.1f °" as text. When the
// measured angle is the other angle to the reference angle (the two add up to 180), the arc is
// drawn again with the second side negated (the caller's sides keep the first answer).
VARNHOLT_API bool BuildAngleDimensionRuns(ModelTransfer::JVREdgeInfo* record, QzLineRuns& runs,
                                          const zRcbPlane& textPlane,
                                          std::array<std::int32_t, 2>& sides, double referenceAngle,
                                          double radius, const zRcbTrimmedCurve* line1,
                                          const zRcbTrimmedCurve* line2, double textHeight,
                                          zRPoint3<double>& textPosition, std::string& text);

// The pieces of the segment outside the box of a text (0.8 text heights per character), two
// points per piece. False, with nothing added, when the segment's line does not cross the box
// twice.
VARNHOLT_API bool ClipLineByTextBox(const zRcbLineSegment& segment,
                                    const zRPoint3<double>& textPosition,
                                    const zRcbPlane& textPlane, double textHeight,
                                    std::int32_t textLength, double scale,
                                    std::vector<zRPoint3<double>>& pieces);

// The distance of two points along direction (P2 - P1 when null or zero), with extension
// lines, arrowheads (outside when they do not fit) and a gap under the text.
VARNHOLT_API bool BuildLinearDimensionRuns(ModelTransfer::JVREdgeInfo* record, QzLineRuns& runs,
                                           const zRcbPlane& textPlane,
                                           const zRVector3<double>* direction,
                                           const zRPoint3<double>& point1,
                                           const zRPoint3<double>& point2, double offset,
                                           double arrowLength, double extension, double scale,
                                           const QzUnit& unit, double textHeight,
                                           zRPoint3<double>& textPosition, std::string& text);

// The radius of a circle as a leader from the centre through the point on the circle with an
// arrowhead at the circle and the text "R" and the value.
VARNHOLT_API bool BuildRadialDimensionRuns(ModelTransfer::JVREdgeInfo* record, QzLineRuns& runs,
                                           const zRcbPlane& textPlane,
                                           const zRPoint3<double>& centre,
                                           const zRPoint3<double>& pointOnCircle,
                                           double arrowLength, double arrowWidth, double scale,
                                           const QzUnit& unit, double textHeight,
                                           zRPoint3<double>& textPosition, std::string& text);

// Build into a fresh run list and append it with the scale; false without a record or when the
// builder fails.
VARNHOLT_API bool AddAngleDimension(ModelTransfer::JVREdgeInfo* record,
                                    ModelTransfer::JVRGeometry& geometry,
                                    QzLinePieceCounters& counters, const zRcbPlane& textPlane,
                                    std::array<std::int32_t, 2>& sides, double referenceAngle,
                                    double radius, const zRcbTrimmedCurve* line1,
                                    const zRcbTrimmedCurve* line2, double scale, double textHeight,
                                    zRPoint3<double>& textPosition, std::string& text);
VARNHOLT_API bool AddLinearDimension(ModelTransfer::JVREdgeInfo* record,
                                     ModelTransfer::JVRGeometry& geometry,
                                     QzLinePieceCounters& counters, const zRcbPlane& textPlane,
                                     const zRVector3<double>* direction,
                                     const zRPoint3<double>& point1, const zRPoint3<double>& point2,
                                     double offset, double arrowLength, double extension,
                                     double scale, const QzUnit& unit, double textHeight,
                                     zRPoint3<double>& textPosition, std::string& text);
VARNHOLT_API bool AddRadialDimension(
    ModelTransfer::JVREdgeInfo* record, ModelTransfer::JVRGeometry& geometry,
    QzLinePieceCounters& counters, const zRcbPlane& textPlane, const zRPoint3<double>& centre,
    const zRPoint3<double>& pointOnCircle, double arrowLength, double arrowWidth, double scale,
    const QzUnit& unit, double textHeight, zRPoint3<double>& textPosition, std::string& text);
