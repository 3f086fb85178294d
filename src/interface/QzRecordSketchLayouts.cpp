// The layouts of the sketch and constraint request records, each declared once as its list of
// fields; Parse and Package of every record come from it. Parse refuses damaged data, a point
// block that does not hold its count of points and two shared-count lists that disagree.
#include "interface/QzDataProcessor.h"

#include "interface/QzRecordDefinition.h"
#include "interface/QzRecordSharedLayouts.h"

// Layouts shared by the records of the sketch operations.

QZ_SHARED_LAYOUT(Sketch_params, Fixed<24, Rec>(Num(&Rec::sketchId, 16)));
// Offsets are written by hand and the template argument is the record's full length. The point
// starts at 24 and the record ends at 48, which leaves it 24 bytes. A field that is inserted or
// widened therefore means changing every later offset and the total as well.
QZ_SHARED_LAYOUT(SketchPoint_params, Fixed<48, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::point, 24)));
QZ_SHARED_LAYOUT(SketchTwoPoints_params,
                 Fixed<72, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::firstPoint, 24),
                                Num(&Rec::secondPoint, 48)));
// Three points of 24 bytes each follow the id: 24 to 48, 48 to 72 and 72 to 96, the last ending
// exactly at the record's length.
QZ_SHARED_LAYOUT(SketchThreePoints_params,
                 Fixed<96, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::firstPoint, 24),
                                Num(&Rec::secondPoint, 48), Num(&Rec::thirdPoint, 72)));
// The curve id sits between the sketch id and the point, so the point starts at 32 here, not at 24
// as in the point layouts above, and ends at 56.
QZ_SHARED_LAYOUT(TrimCurve_params, Fixed<56, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::curveId, 24),
                                                  Num(&Rec::pickedPoint, 32)));
// The point block must hold exactly the point count read before it.
QZ_SHARED_LAYOUT(BSpline_params, Variable<Rec>(Num(&Rec::sketchId), Num(&Rec::pointCount),
                                               TiedBlock(&Rec::pointCount, &Rec::points, 3),
                                               Num(&Rec::degree), Num(&Rec::closed)));
// In the result records listed here the result code sits at 8, while the fixed request layouts
// list nothing below 16.
QZ_SHARED_LAYOUT(BeginSketch_results,
                 Fixed<24, Rec>(Num(&Rec::result, 8), Num(&Rec::sketchId, 16)));

// _params records, in operation order.

QZ_RECORD_CODEC(BeginSketch2dOnRefPlane_params);
// A Variable layout gives no offsets: where a field lies depends on the length of the texts before
// it. The order of the list is thus part of the format, and swapping these two ids would exchange
// them for any peer that keeps the old order.
QZ_RECORD(BeginSketch2dOnPlanarFace_params, Variable<Rec>(Str(&Rec::bodyId), Str(&Rec::faceId)));
QZ_RECORD_CODEC(BeginEditSketch_params);
// The sketch id travels as text in this record, whereas the sketch layouts above carry it as a
// number.
QZ_RECORD(GetSketchKeyPoints_params, Variable<Rec>(Str(&Rec::sketchId), Num(&Rec::capacity)));
QZ_RECORD_CODEC(CreatePoint2d_params);
QZ_RECORD_CODEC(CreateLine2d_params);
QZ_RECORD(CreateCircle2dByCenterPoint_params,
          Fixed<56, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::center, 24), Num(&Rec::radius, 48)));
// The flag starts at 72 in a record of 80 bytes, so it has a slot of eight bytes to itself, like
// the radius and the two angles before it.
QZ_RECORD(CreateArc2dByCenterPoint_params,
          Fixed<80, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::center, 24), Num(&Rec::radius, 48),
                         Num(&Rec::startAngle, 56), Num(&Rec::endAngle, 64),
                         Num(&Rec::counterClockwise, 72)));
// A start point of 24 bytes replaces the radius and one angle swept from it replaces the two
// angles. The angle therefore starts at 48 + 24 = 72 and the record is 8 bytes longer than the one
// above.
QZ_RECORD(CreateArc2dByCenterPointEx_params,
          Fixed<88, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::center, 24), Num(&Rec::startPoint, 48),
                         Num(&Rec::sweptAngle, 72), Num(&Rec::counterClockwise, 80)));
QZ_RECORD_CODEC(CreateArc2dBy3Points_params);
QZ_RECORD(CreateEllipse2dByCenterPoint_params,
          Fixed<72, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::center, 24),
                         Num(&Rec::primaryAxisAngle, 48), Num(&Rec::primaryRadius, 56),
                         Num(&Rec::secondaryRadius, 64)));
// One axis end point, 48 to 72, stands in for the angle and primary radius of the record above.
// That pair took 16 bytes and the point takes 24, so the secondary radius moves from 64 to 72.
QZ_RECORD(CreateEllipse2dByCenterPointEx_params,
          Fixed<80, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::center, 24),
                         Num(&Rec::primaryAxisEnd, 48), Num(&Rec::secondaryRadius, 72)));
QZ_RECORD_CODEC(CreateRectangle2dBy2Points_params);
QZ_RECORD_CODEC(CreateRectangle2dBy3Points_params);
QZ_RECORD_CODEC(CreateBSpline2d_params);
QZ_RECORD(EvaluateCurve2d_params, Fixed<40, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::curveId, 24),
                                                 Num(&Rec::parameter, 32)));
QZ_RECORD_CODEC(TrimCurve2d_params);
// The text at the end has no fixed length, so this record cannot use the fixed layout that holds a
// sketch id alone.
QZ_RECORD(EndSketch_params, Variable<Rec>(Num(&Rec::sketchId), Str(&Rec::viewDataDirectory)));
QZ_RECORD_CODEC(AbortSketch_params);
QZ_RECORD_CODEC(SketchReverseConstructions_params);
QZ_RECORD_CODEC(SketchReverseFixed_params);
QZ_RECORD(CreateConstraint2d_params,
          Variable<Rec>(Str(&Rec::firstGeometryId), Str(&Rec::secondGeometryId),
                        Num(&Rec::constraintType), Str(&Rec::valueText),
                        Str(&Rec::viewDataDirectory)));
// This form takes a counted list of geometry ids where the record above has exactly two separate
// texts; the fields after the ids are the same in both.
QZ_RECORD(CreateConstraint2d_2_params,
          Variable<Rec>(List(&Rec::geometryCount, &Rec::geometryIds), Num(&Rec::constraintType),
                        Str(&Rec::valueText), Str(&Rec::viewDataDirectory)));
// The new value is a number here, but a text in the create records and in the 3D edit below, so
// the two edit layouts are not interchangeable.
QZ_RECORD(EditConstraint2d_params,
          Variable<Rec>(Str(&Rec::constraintId), Num(&Rec::value), Str(&Rec::viewDataDirectory)));
QZ_RECORD_CODEC(ResolveSketchConstraint2ds_params);
// One count serves both lists, so each geometry id pairs with the component id at the same
// position, and both lists must have the same length when the record is packed.
QZ_RECORD(
    CreateConstraint3d_params,
    Variable<Rec>(SharedLists(&Rec::geometryCount, &Rec::geometryIds, &Rec::referenceComponentIds),
                  Num(&Rec::constraintType), Str(&Rec::valueText), Str(&Rec::viewDataDirectory)));
QZ_RECORD(EditConstraint3d_params, Variable<Rec>(Str(&Rec::constraintId), Str(&Rec::valueText),
                                                 Str(&Rec::viewDataDirectory)));
// No field is listed, yet the length is still fixed: 12 bytes, shorter than the 16 at which the
// other fixed request layouts here start their fields.
QZ_RECORD(BeginSketch3d_params, Fixed<12, Rec>());
QZ_RECORD_CODEC(CreatePoint3d_params);
QZ_RECORD_CODEC(CreateLine3d_params);
// The 3D curve records carry their own plane in the 48 bytes from 24 to 72. Compared with the 2D
// circle, the center moves from 24 to 72 and the radius from 48 to 96.
QZ_RECORD(CreateCircle3dByCenterPoint_params,
          Fixed<104, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::sketchPlane, 24),
                          Num(&Rec::center, 72), Num(&Rec::radius, 96)));
QZ_RECORD(CreateArc3dByCenterPoint_params,
          Fixed<128, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::sketchPlane, 24),
                          Num(&Rec::center, 72), Num(&Rec::radius, 96), Num(&Rec::startAngle, 104),
                          Num(&Rec::endAngle, 112), Num(&Rec::counterClockwise, 120)));
QZ_RECORD(CreateArc3dByCenterPointEx_params,
          Fixed<136, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::sketchPlane, 24),
                          Num(&Rec::center, 72), Num(&Rec::startPoint, 96),
                          Num(&Rec::arcAngle, 120), Num(&Rec::counterClockwise, 128)));
// The end point comes before the point on the arc: 72 start, 96 end, 120 on the arc. All three
// slots are the same size, so a mix-up would go unnoticed by the length and give a different arc.
QZ_RECORD(CreateArc3dBy3Points_params,
          Fixed<144, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::sketchPlane, 24),
                          Num(&Rec::startPoint, 72), Num(&Rec::endPoint, 96),
                          Num(&Rec::pointOnArc, 120)));
QZ_RECORD(CreateEllipse3dByCenterPointEx_params,
          Fixed<128, Rec>(Num(&Rec::sketchId, 16), Num(&Rec::sketchPlane, 24),
                          Num(&Rec::center, 72), Num(&Rec::primaryAxisEnd, 96),
                          Num(&Rec::secondaryRadius, 120)));
QZ_RECORD_CODEC(CreateRectangle3dBy3Points_params);
QZ_RECORD_CODEC(CreateBSpline3d_params);
// Unlike the 2D request, this one has no sketch id, so the curve id takes offset 16 and the record
// is 8 bytes shorter.
QZ_RECORD(EvaluateCurve3d_params, Fixed<32, Rec>(Num(&Rec::curveId, 16), Num(&Rec::parameter, 24)));
QZ_RECORD_CODEC(TrimCurve3d_params);

// _results records.

QZ_RECORD_CODEC(BeginSketch2dOnRefPlane_results);
QZ_RECORD_CODEC(BeginSketch2dOnPlanarFace_results);
QZ_RECORD_CODEC(BeginSketch3d_results);
// The count has the slot from 16 to 24, followed by the plane's point and normal with 24 bytes
// each, up to 72.
QZ_RECORD(BeginEditSketch_results,
          Fixed<72, Rec>(Num(&Rec::result, 8), Num(&Rec::keyPointCount, 16),
                         Num(&Rec::planePoint, 24), Num(&Rec::planeNormal, 48)));
QZ_RECORD_CODEC(GetSketchKeyPoints_results);
// The two positions differ in size: the sketch position has 16 bytes, from 16 to 32, and the model
// position 24, from 32 to 56.
QZ_RECORD(EvaluateCurve2d_results,
          Fixed<56, Rec>(Num(&Rec::result, 8), Num(&Rec::sketchPosition, 16),
                         Num(&Rec::modelPosition, 32)));
QZ_RECORD(EvaluateCurve3d_results, Fixed<40, Rec>(Num(&Rec::result, 8), Num(&Rec::position, 16)));
QZ_RECORD_CODEC(TrimCurve2d_results);
QZ_RECORD_CODEC(EndSketch_results);
QZ_RECORD_CODEC(AbortSketch_results);
QZ_RECORD_CODEC(SketchReverseConstructions_results);
QZ_RECORD_CODEC(SketchReverseFixed_results);
QZ_RECORD_CODEC(EditConstraint2d_results);
QZ_RECORD_CODEC(ResolveSketchConstraint2ds_results);
QZ_RECORD_CODEC(EditConstraint3d_results);
QZ_RECORD_CODEC(TrimCurve3d_results);
QZ_RECORD_CODEC(CreatePoint2d_results);
QZ_RECORD_CODEC(CreateLine2d_results);
QZ_RECORD_CODEC(CreateCircle2dByCenterPoint_results);
QZ_RECORD_CODEC(CreateArc2dByCenterPoint_results);
QZ_RECORD_CODEC(CreateArc2dByCenterPointEx_results);
QZ_RECORD_CODEC(CreateArc2dBy3Points_results);
QZ_RECORD_CODEC(CreateEllipse2dByCenterPoint_results);
QZ_RECORD_CODEC(CreateEllipse2dByCenterPointEx_results);
QZ_RECORD_CODEC(CreateRectangle2dBy2Points_results);
QZ_RECORD_CODEC(CreateRectangle2dBy3Points_results);
QZ_RECORD_CODEC(CreateBSpline2d_results);
QZ_RECORD_CODEC(CreateConstraint2d_results);
QZ_RECORD_CODEC(CreateConstraint2d_2_results);
QZ_RECORD_CODEC(CreateConstraint3d_results);
QZ_RECORD_CODEC(CreatePoint3d_results);
QZ_RECORD_CODEC(CreateLine3d_results);
QZ_RECORD_CODEC(CreateCircle3dByCenterPoint_results);
QZ_RECORD_CODEC(CreateArc3dByCenterPoint_results);
QZ_RECORD_CODEC(CreateArc3dByCenterPointEx_results);
QZ_RECORD_CODEC(CreateArc3dBy3Points_results);
QZ_RECORD_CODEC(CreateEllipse3dByCenterPointEx_results);
QZ_RECORD_CODEC(CreateRectangle3dBy3Points_results);
QZ_RECORD_CODEC(CreateBSpline3d_results);
