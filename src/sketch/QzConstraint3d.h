// QzConstraint3d, a geometric constraint between 3D geometries (or mate entities) held by a
// 3D sketch, a document or an assembly. setOwner refuses to replace one owner by another;
// lookups skip geometries that are no longer valid.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzProperty.h"
#include "entity/QzTransactionalEntity.h"
#include "entity/QzWeb3dObjId.h"
#include "sketch/QzConstraintParam.h"
#include "sketch/QzGeom3d.h"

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

class VARNHOLT_API QzConstraint3d : public QzTransactionalEntity,
                                    public QzHasVisibility,
                                    public QzHasWeb3dObjId,
                                    public QzHasSavedUuid {
public:
    QzConstraint3d(QzConstraint3dType_e kind, const std::vector<QzGeom3d*>& geometries,
                   const QzConstraint3dParam& params = QzConstraint3dParam::None);
    QzConstraint3d(const QzConstraint3d&) = delete;
    QzConstraint3d& operator=(const QzConstraint3d&) = delete;
    ~QzConstraint3d() override = default;

    QZ_ENTITY_TYPE(QzEntityType_Constraint3d)

    // Whether a constraint of the type may tie the geometries in the owner (a 3D sketch, a part
    // or an assembly), making it into out unless checkOnly. The owners' rules come with the
    // solving of 3D sketches; until then nothing is made: out is null and the answer false.
    static bool TryMakeConstraint3d(QzEntity* owner, QzConstraint3dType_e type,
                                    const std::vector<QzGeom3d*>& geoms,
                                    const QzConstraint3dParam* param, QzConstraint3d*& out,
                                    bool checkOnly);

    static const char* GetTypeString(QzConstraint3dType_e kind);
    static QzConstraint3dType_e GetTypeFromString(const char* text);

    QzConstraint3dType_e Kind() const { return kind_; }
    const QzConstraint3dParam& Params() const { return params_.Value(); }
    // An undoable change.
    void SetParams(const QzConstraint3dParam& params) { params_.SetValue(params); }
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

    // The geometries that are live and not undone, in the constraint's order.
    std::vector<QzGeom3d*> ValidGeometries() const;
    // Takes every geometry that is no longer live out of the geometry list.
    void RemoveDeadGeometries();
    // The same object, or a live constraint of the same kind (from Tangent on also of the same
    // parameter kind; for Distance also of the same first integer) on the same valid geometries.
    bool IsSame(const QzConstraint3d* other) const;

private:
    QzConstraint3dType_e kind_;
    QzSimpleProperty<QzConstraint3dParam> params_;
    QzSimpleProperty<QzParam> resultData_{this};
    QzSimpleProperty<int> angleSector_{this, 1};
    std::vector<QzEntityRecord<QzGeom3d>> geometries_;
    QzEntityRecord<QzEntity> owner_;
};
