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
    QzConstraint2d(const QzConstraint2d&) = delete;
    QzConstraint2d& operator=(const QzConstraint2d&) = delete;
    ~QzConstraint2d() override = default;

    QZ_ENTITY_TYPE(QzEntityType_Constraint2d)

    // The factory: a new constraint owned by the caller until a sketch adds it, or null (logged
    // with "\tMakeConstraint2d: Failed with given parameters.") when the geometries do not suit
    // the type. Geometries of another sketch count as missing.
    static QzConstraint2d* MakeConstraint2d(QzSketch2d* sketch, QzConstraint2dType_e type,
                                            const std::vector<QzGeom2d*>& geoms,
                                            const QzConstraint2dParam* param);
    // Checks that the geometries suit the type, orders them by type code (types below
    // CurveProperties), measures a dimension given no value and, unless checkOnly, makes the
    // constraint into out (set to null first).
    static bool TryMakeConstraint2d(QzSketch2d* sketch, QzConstraint2dType_e type,
                                    const std::vector<QzGeom2d*>& geoms,
                                    const QzConstraint2dParam* param, QzConstraint2d*& out,
                                    bool checkOnly);
    // Joins the end points of neighbouring curves (exit of one, entry of the next; reversed
    // swaps a curve's ends) with Coincident constraints the sketch keeps, and the loop's ends
    // when closed. False, nothing made, for no curves, a reversed list of another length or a
    // curve without both end key points.
    static bool AddCoincidentForEndPointsOfLoop(QzSketch2d* sketch,
                                                const std::vector<QzGeom2d*>& curves,
                                                const std::vector<bool>& reversed, bool closed);

    // The per-type geometry tests of the factory.
    static bool ValidForCoincident(const QzGeom2d* a, const QzGeom2d* b);
    static bool ValidForConcentric(const QzGeom2d* geometry);
    static bool ValidForTangent(const QzGeom2d* a, const QzGeom2d* b);
    static bool ValidForDirection(const QzGeom2d* geometry);
    // A circle or arc with its radius, an ellipse or elliptical arc with its major radius.
    static bool ValidForRadius(const QzGeom2d* geometry, double& radius);
    // A point with its effective position in sketch coordinates.
    static bool ValidForDistance(const QzGeom2d* geometry, zRPoint2<double>& position);
    // second is cleared for the kinds that set a value on one curve.
    static bool ValidForCurveProperties(const QzGeom2d* a, QzGeom2d*& second,
                                        const QzConstraint2dParam* param);
    // Valid points of the sketch (null: any sketch) and a valid set parameter.
    static bool ValidForGeometrySet(const std::vector<QzGeom2d*>& geoms,
                                    const QzConstraint2dParam* param,
                                    const QzSketch2d* sketch = nullptr);

    static const char* GetTypeString(QzConstraint2dType_e kind);
    static QzConstraint2dType_e GetTypeFromString(const char* text);

    QzConstraint2dType_e Type() const { return kind_; }
    const char* GetTypeString() const { return GetTypeString(kind_); }
    const QzConstraint2dParam& Params() const { return params_.Value(); }
    void SetParams(const QzConstraint2dParam& params) { params_.SetValue(params); }
    const QzParam& ResultData() const { return resultData_.Value(); }
    void SetResultData(const QzParam& result) { resultData_.SetValue(result); }
    int getAngleSector() const { return angleSector_.Value(); }
    void setAngleSector(int sector) { angleSector_.SetValue(sector); }
    // The constraint's id inside the solver of the last solve; a plain value, not undone.
    const std::uint64_t& CVId() const { return cvId_; }
    void SetCVId(const std::uint64_t& id) { cvId_ = id; }

    // The sketch that holds the constraint while it is alive; null until a sketch adds it.
    QzSketch2d* getOwningSketch2d() const;
    // Refused only when another sketch already holds the constraint and sketch is not null.
    bool setOwningSketch2d(QzSketch2d* sketch);

    // The geometries that are live and not undone, in order; a key point counts only while its
    // reference curve is valid too.
    std::vector<QzGeom2d*> ValidGeometries() const;
    // Drops the entries that are no longer live (or, unless ignoreUndone, undone).
    void CleanDeletedGeoms(bool ignoreUndone);
    bool ContainsGeometry(const QzGeom2d* geometry) const;
    // The same object, or a valid constraint of the same kind on the same first (Horizontal,
    // Vertical, Radius) or first two valid geometries; parameters are not compared.
    bool IsSame(const QzConstraint2d* other) const;
    // Whether the factory would still make this constraint from its valid geometries.
    bool IsValid() const;
    // Whether IsValid also depends on where the geometries lie: an Angle without its value is
    // measured, and lines that do not meet refuse it.
    bool ValidityFollowsPositions() const;
    // Counts every change of the constraint's properties, undo and redo included, so that a
    // solver that took the constraint tells whether to read it again.
    std::uint64_t PropertyChanges() const { return propertyChanges_; }

protected:
    // The geometries in the given order (null entries kept); only the factory makes
    // constraints, after checking that the geometries suit the kind.
    QzConstraint2d(QzConstraint2dType_e kind, const std::vector<QzGeom2d*>& geometries,
                   const QzConstraint2dParam& params = QzConstraint2dParam::None);
    void onChangedProperty(const QzProperty* property) override;

private:
    QzConstraint2dType_e kind_;
    std::vector<QzEntityRecord<QzGeom2d>> geometries_;
    QzSimpleProperty<QzConstraint2dParam> params_;
    QzSimpleProperty<QzParam> resultData_{this};
    QzSimpleProperty<int> angleSector_{this, 1};
    std::uint64_t cvId_ = 0;
    QzEntityRecord<QzSketch2d> owningSketch_;
    std::uint64_t propertyChanges_ = 0;
};
