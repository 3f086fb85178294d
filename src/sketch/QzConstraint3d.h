// QzConstraint3d, a geometric constraint between 3D geometries (or mate entities) held by a
// 3D sketch, a part or an assembly, made only through its checking factory. Refusals answer
// false or null; setOwner refuses to replace one owner by another; lookups skip geometries that
// are no longer valid.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzProperty.h"
#include "entity/QzTransactionalEntity.h"
#include "entity/QzWeb3dObjId.h"
#include "sketch/QzConstraintParam.h"
#include "sketch/QzGeom3d.h"
#include "sketch/QzMotionParam.h"

#include <cstdint>
#include <vector>

// The kinds of 3D constraints; the values are stored in document files.
enum QzConstraint3dType_e : std::int32_t {
    QzConstraint3d_None = 0,
    QzConstraint3d_Coincident = 1,
    QzConstraint3d_Concentric = 2,
    QzConstraint3d_Tangent = 3,
    QzConstraint3d_Parallel = 4,
    QzConstraint3d_Perpendicular = 5,
    QzConstraint3d_Symmetric = 6,
    QzConstraint3d_Equal = 7,
    QzConstraint3d_Angle = 8,
    QzConstraint3d_Radius = 9,
    QzConstraint3d_Distance = 10,
    QzConstraint3d_Pattern = 11,
    QzConstraint3d_KinematicPair = 12,
    QzConstraint3d_CurveProperties = 13,
    QzConstraint3d_GeometrySet = 14,
};

class QzSketch3d;

class VARNHOLT_API QzConstraint3d : public QzTransactionalEntity,
                                    public QzHasVisibility,
                                    public QzHasWeb3dObjId,
                                    public QzHasSavedUuid {
public:
    QzConstraint3d(const QzConstraint3d&) = delete;
    QzConstraint3d& operator=(const QzConstraint3d&) = delete;
    // Deletes the mate entities made for the constraint (owned by it, live and not undone);
    // sketch curves and mate entities of a document are never deleted here.
    ~QzConstraint3d() override;

    QZ_ENTITY_TYPE(QzEntityType_Constraint3d)

    // The factory: a new constraint owned by the caller until its owner adds it, or null (logged
    // with "\tMakeConstraint3d: Failed with given parameters.") when the geometries do not suit.
    static QzConstraint3d* MakeConstraint3d(QzEntity* owner, QzConstraint3dType_e type,
                                            const std::vector<QzGeom3d*>& geoms,
                                            const QzConstraint3dParam* param);
    // Whether a constraint of the type may tie the geometries in the owner, making it into out
    // (set to null first) unless checkOnly. A 3D sketch applies each type's rule to its own
    // geometries (others count as missing), orders the first two by type code (types below
    // CurveProperties) and measures dimensions given no value; any other owner (a part, an
    // assembly) takes every type on geometries that are all live, not undone and valid.
    static bool TryMakeConstraint3d(QzEntity* owner, QzConstraint3dType_e type,
                                    const std::vector<QzGeom3d*>& geoms,
                                    const QzConstraint3dParam* param, QzConstraint3d*& out,
                                    bool checkOnly);
    // Joins the end points of neighbouring curves (exit of one, entry of the next; reversed
    // swaps a curve's ends) with Coincident constraints the sketch keeps, and the loop's ends
    // when closed. False, nothing made, for no curves, a reversed list of another length, an
    // element that is not a curve or a curve without both end key points.
    static bool AddCoincidentForEndPointsOfLoop(QzSketch3d* sketch,
                                                const std::vector<QzGeom3d*>& curves,
                                                const std::vector<bool>& reversed, bool closed);

    // The per-type geometry tests of the sketch path.
    static bool ValidForSketch3dCoincident(const QzGeom3d* a, const QzGeom3d* b);
    static bool ValidForSketch3dConcentric(const QzGeom3d* geometry);
    static bool ValidForSketch3dTangent(const QzGeom3d* a, const QzGeom3d* b);
    // A line, circle, ellipse or arc: a line direction or a conic normal.
    static bool ValidForSketch3dDirection(const QzGeom3d* geometry);
    static bool ValidForSketch3dSymmetric(const QzGeom3d* axis, const QzGeom3d* first,
                                          const QzGeom3d* second);
    static bool ValidForSketch3dEqual(const QzGeom3d* a, const QzGeom3d* b);
    // A circle or arc with its radius, an ellipse or elliptical arc with its major radius.
    static bool ValidForSketch3dRadius(const QzGeom3d* geometry, double& radius);
    // A point with its effective position.
    static bool ValidForSketch3dDistance(const QzGeom3d* geometry, zRPoint3<double>& position);
    // second is cleared for the kinds that set a value on one curve.
    static bool ValidForSketch3dCurveProperties(const QzGeom3d* a, QzGeom3d*& second,
                                                const QzConstraint3dParam* param);
    // Valid points of the sketch (null: any sketch) and a valid set parameter.
    static bool ValidForSketch3dGeometrySet(const std::vector<QzGeom3d*>& geoms,
                                            const QzConstraint3dParam* param,
                                            const QzSketch3d* sketch = nullptr);

    static const char* GetTypeString(QzConstraint3dType_e kind);
    static QzConstraint3dType_e GetTypeFromString(const char* text);

    QzConstraint3dType_e Type() const { return kind_; }
    const char* GetTypeString() const { return GetTypeString(kind_); }
    const QzConstraint3dParam& Params() const { return params_.Value(); }
    // An undoable change.
    void SetParams(const QzConstraint3dParam& params) { params_.SetValue(params); }
    // The motion expressions of a kinematic pair; empty at first; an undoable change.
    const QzMotionParam& getMotionParams() const { return motionParams_.Value(); }
    void setMotionParams(const QzMotionParam& params) { motionParams_.SetValue(params); }
    // The solver's result and the angle sector (1 at first); undoable changes.
    const QzParam& ResultData() const { return resultData_.Value(); }
    void SetResultData(const QzParam& result) { resultData_.SetValue(result); }
    int getAngleSector() const { return angleSector_.Value(); }
    void setAngleSector(int sector) { angleSector_.SetValue(sector); }

    // The document, 3D sketch or assembly that holds the constraint while it is alive.
    virtual QzEntity* getOwner() const { return owner_.LiveOrNull(); }
    // Sets the owner when there is none, when the new one is null or when both are the same;
    // otherwise changes nothing and answers false.
    virtual bool setOwner(QzEntity* owner);

    // The geometries that are live and not undone, in the constraint's order; a key point counts
    // only while its reference curve is valid too.
    std::vector<QzGeom3d*> ValidGeometries() const;
    // Drops the entries that are no longer live (or, unless ignoreUndone, undone).
    void CleanDeletedGeoms(bool ignoreUndone);
    bool ContainsGeometry(const QzGeom3d* geometry) const;
    // The same object, or a valid constraint of the same type (from parameter kind EqualK on of
    // the same parameter kind; for Distance of the same mode). In a 3D sketch the first (Radius)
    // or first two valid geometries, ordered as the factory orders them, must be the same; else
    // the valid geometries must match one to one, mate entities by their targets.
    bool IsSame(const QzConstraint3d* other) const;
    // Whether the factory would still make this constraint from its valid geometries.
    bool IsValid() const;
    // Whether IsValid also depends on more than the entity links (QzEntityLinks) and the
    // parameter: an Angle without its value is measured, and lines that do not meet refuse it;
    // outside a 3D sketch the mate entities are valid as long as what they stand for exists.
    bool ValidityFollowsPositions() const;
    // Counts every change of the constraint's properties, undo and redo included, so that a
    // solver that took the constraint tells whether to read it again.
    std::uint64_t PropertyChanges() const { return propertyChanges_; }

protected:
    // The geometries in the given order (null entries kept); mate entities among them get the
    // constraint as owner unless another owner holds them. Only the factory makes constraints.
    QzConstraint3d(QzConstraint3dType_e kind, const std::vector<QzGeom3d*>& geometries,
                   const QzConstraint3dParam& params = QzConstraint3dParam::None);
    void onChangedProperty(const QzProperty* property) override;

private:
    QzConstraint3dType_e kind_;
    QzSimpleProperty<QzConstraint3dParam> params_;
    QzSimpleProperty<QzMotionParam> motionParams_{this};
    QzSimpleProperty<QzParam> resultData_{this};
    QzSimpleProperty<int> angleSector_{this, 1};
    std::vector<QzEntityRecord<QzGeom3d>> geometries_;
    QzEntityRecord<QzEntity> owner_;
    std::uint64_t propertyChanges_ = 0;
};
