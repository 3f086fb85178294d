// QzConstraint2d, a geometric or dimensional constraint between geometries of one 2D sketch,
// with its parameter, the solver's result and the angle sector. Lookups skip geometries that
// are no longer valid; nothing here fails.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzProperty.h"
#include "entity/QzTransactionalEntity.h"
#include "sketch/QzConstraintParam.h"
#include "sketch/QzGeom2d.h"

#include <cstdint>
#include <vector>

class QzSketch2d;

// The kinds of 2D constraints; the values are stored in document files.
enum QzConstraint2dType_e : std::int32_t {
    QzConstraint2d_None = 0,
    QzConstraint2d_Coincident = 1,
    QzConstraint2d_Concentric = 2,
    QzConstraint2d_Tangent = 3,
    QzConstraint2d_Parallel = 4,
    QzConstraint2d_Perpendicular = 5,
    QzConstraint2d_Horizontal = 6,
    QzConstraint2d_Vertical = 7,
    QzConstraint2d_Angle = 8,
    QzConstraint2d_Radius = 9,
    QzConstraint2d_Distance = 10,
    QzConstraint2d_HorizonDistance = 11,
    QzConstraint2d_VerticalDistance = 12,
    QzConstraint2d_CurveProperties = 13,
    QzConstraint2d_GeometrySet = 14,
};

class VARNHOLT_API QzConstraint2d : public QzTransactionalEntity, public QzHasVisibility {
public:
    // The geometries in the given order. The sketch model's factory, which checks that the
    // geometries suit the kind, is the intended maker.
    QzConstraint2d(QzConstraint2dType_e kind, const std::vector<QzGeom2d*>& geometries,
                   const QzConstraint2dParam& params = QzConstraint2dParam::None);
    QzConstraint2d(const QzConstraint2d&) = delete;
    QzConstraint2d& operator=(const QzConstraint2d&) = delete;
    ~QzConstraint2d() override = default;

    QZ_ENTITY_TYPE(QzEntityType_Constraint2d)

    // Checks that the geometries suit the type and, unless checkOnly, makes the constraint into
    // out (set to null first). The checks belong to the constraint factory; until it is there
    // nothing suits and the answer is false.
    static bool TryMakeConstraint2d(QzSketch2d* sketch, QzConstraint2dType_e type,
                                    const std::vector<QzGeom2d*>& geoms,
                                    const QzConstraint2dParam* param, QzConstraint2d*& out,
                                    bool checkOnly);

    static const char* GetTypeString(QzConstraint2dType_e kind);
    static QzConstraint2dType_e GetTypeFromString(const char* text);

    QzConstraint2dType_e Type() const { return kind_; }
    const QzConstraint2dParam& Params() const { return params_.Value(); }
    void SetParams(const QzConstraint2dParam& params) { params_.SetValue(params); }
    const QzParam& ResultData() const { return resultData_.Value(); }
    void SetResultData(const QzParam& result) { resultData_.SetValue(result); }
    int getAngleSector() const { return angleSector_.Value(); }
    void setAngleSector(int sector) { angleSector_.SetValue(sector); }

    // The sketch that holds the constraint while it is alive; null until a sketch adds it.
    QzSketch2d* getOwningSketch2d() const;
    void setOwningSketch2d(QzSketch2d* sketch);

    // The geometries that are live and not undone, in order; a key point counts only while its
    // reference curve is valid too.
    std::vector<QzGeom2d*> ValidGeometries() const;
    // The same object, or a valid constraint of the same kind on the same first (Horizontal,
    // Vertical, Radius) or first two valid geometries; parameters are not compared.
    bool IsSame(const QzConstraint2d* other) const;

private:
    QzConstraint2dType_e kind_;
    std::vector<QzEntityRecord<QzGeom2d>> geometries_;
    QzSimpleProperty<QzConstraint2dParam> params_;
    QzSimpleProperty<QzParam> resultData_{this};
    QzSimpleProperty<int> angleSector_{this, 1};
    QzEntityRecord<QzSketch2d> owningSketch_;
};
