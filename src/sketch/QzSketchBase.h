// Sketches: QzSketchBase with the 2D sketch (QzSketch2d, on a plane, with profiles and 2D
// constraints) and the 3D sketch (QzSketch3d, in model space, with profiles and 3D
// constraints). A part keeps them by id; while
// one is edited its requests undo as one step. Refusals answer false; nothing throws.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "entity/QzEntityLinks.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzProperty.h"
#include "entity/QzTransactionalEntity.h"
#include "entity/QzWeb3dObjId.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzProfile.h"

#include "zRCommonBase/zRcbPlane.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QzConstraint3d;
namespace QzAsmSolver {
class Sketch2DSolver;
class Sketch3DSolver;
}  // namespace QzAsmSolver

class VARNHOLT_API QzSketchBase : public QzTransactionalEntity,
                                  public QzHasVisibility,
                                  public QzHasChildren,
                                  public QzHasName,
                                  public QzHasWeb3dObjId {
public:
    // Each kind names its view objects: "sketch2d", "sketch3d".
    explicit QzSketchBase(const std::string& web3dObjIdPrefix = "sketch");
    QzSketchBase(const QzSketchBase&) = delete;
    QzSketchBase& operator=(const QzSketchBase&) = delete;
    ~QzSketchBase() override = default;

    QZ_ENTITY_TYPE(QzEntityType_SketchBase)

    // Set once a body has been made from the sketch; an undoable change.
    bool IsUsed() const { return isUsed_.Value(); }
    void SetIsUsed(bool used) { isUsed_.SetValue(used); }
    // Hidden once a body is made from it; an undoable change like IsUsed, so that a request
    // rolled back or undone shows the sketch again.
    bool Visible() const override { return visible_.Value(); }
    bool SetVisible(bool visible) override {
        visible_.SetValue(visible);
        return true;
    }

    // A second id of the sketch, drawn by the concrete class after its entity id.
    std::int64_t PmiUuid() const { return pmiUuid_; }
    // Whether the next solve of a 3D sketch iterates everything; a plain flag.
    bool NeedFullCalculate() const { return needFullCalculate_; }
    void SetFullCalculate(bool need) { needFullCalculate_ = need; }

    // Re-links the sketch's own sub-entities to it after a document was read.
    virtual bool WalkthroughUpdateSubs() { return true; }
    // Offers the sketch's children of `type` (0: every type); true when one was accepted.
    bool EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                           QzEntity* parent) const override;

protected:
    // Half the length of the axis lines a new profile gets: 50 length units of the sketch's
    // document, 0.05 without a model document.
    double AxisHalfLength() const;

    void DrawPmiUuid();

private:
    QzSimpleProperty<bool> isUsed_{this, false};
    QzSimpleProperty<bool> visible_{this, true};
    std::int64_t pmiUuid_ = 0;
    bool needFullCalculate_ = true;
};

// A sketch's valid constraints that IsValid accepts, in list order, kept from one solve to the
// next while no entity link changed (QzEntityLinks) and the list stayed as it was; only the
// constraints whose validity follows positions are asked again. Forget() after every change of
// the list.
template <class Constraint>
class QzSolvablePass {
public:
    void Forget() { epoch_ = 0; }

    // listed() gives the sketch's valid constraints; it is called only when the pass is made.
    template <class Listed>
    std::vector<Constraint*> Solvable(Listed listed) {
        Refresh(listed);
        if (measured_.empty()) {
            return constraints_;
        }
        std::vector<Constraint*> solvable;
        solvable.reserve(constraints_.size());
        std::size_t next = 0;
        for (std::size_t i = 0; i < constraints_.size(); ++i) {
            const bool measured = next < measured_.size() && measured_[next] == i;
            next += measured ? 1 : 0;
            if (!measured || constraints_[i]->IsValid()) {
                solvable.push_back(constraints_[i]);
            }
        }
        return solvable;
    }

private:
    template <class Listed>
    void Refresh(Listed& listed) {
        const std::uint64_t epoch = QzEntityLinks::Epoch();
        if (epoch_ == epoch) {
            return;
        }
        constraints_.clear();
        measured_.clear();
        for (Constraint* constraint : listed()) {
            const bool measured = constraint->ValidityFollowsPositions();
            if (measured || constraint->IsValid()) {
                if (measured) {
                    measured_.push_back(constraints_.size());
                }
                constraints_.push_back(constraint);
            }
        }
        epoch_ = epoch;
    }

    std::uint64_t epoch_ = 0;  // 0: none kept
    std::vector<Constraint*> constraints_;
    std::vector<std::size_t> measured_;  // places in constraints_, ascending
};

class VARNHOLT_API QzSketch2d : public QzSketchBase {
public:
    // On the default plane.
    QzSketch2d();
    explicit QzSketch2d(const zRcbPlane& plane);
    ~QzSketch2d() override;

    QZ_ENTITY_TYPE(QzEntityType_Sketch2d)

    // The stored name, or while none is stored "2d草图_" followed by the view-object number.
    std::string Name() const override;

    // The plane in whose u, v coordinates the sketch's geometry lives.
    zRcbPlane getPlane() const { return plane_; }
    void setPlane(const zRcbPlane& plane) { plane_ = plane; }

    // False for null or a listed profile. The profile joins the sketch's document (its insertion
    // recorded) and, unless one of its valid elements is system-defined, gets the two axis lines.
    bool addProfile(QzProfile2d* profile);
    std::vector<QzProfile2d*> getValidProfiles() const;
    // Takes the profile out of the list, neither deleted nor recorded; false when not listed.
    bool removeProfile(QzProfile2d* profile);
    void removeAllProfiles() { profiles_.clear(); }

    // Refuses null, a constraint of another sketch (logged) and one the same as a valid listed
    // constraint; a refused one is deleted and nulled with deleteOnFailure.
    bool addConstraint(QzConstraint2d*& constraint, bool deleteOnFailure);
    // Inside the document's open transaction the constraint stays listed, undone; otherwise it
    // is taken out (and deleted with deleteIt).
    bool removeConstraint(QzConstraint2d* constraint, bool deleteIt);
    std::vector<QzConstraint2d*> getValidConstraints() const;

    // The key point nearest the point's effective position, with its squared distance (the
    // largest double when none); the point itself, its curve and what excluded (may be null)
    // names are skipped. Ties go to the first met in profile, element and key-point order.
    QzPoint2d* FindClosestKeyPoint(const QzPoint2d* point, double& squaredDistance,
                                   const std::set<QzGeom2d*>* excluded) const;
    // Snaps the point to the nearest key point closer than the tolerance (strictly) with a
    // "Coincident" constraint that the sketch keeps; the answer is always null.
    QzConstraint2d* AutoCoincidentKeyPoint(QzPoint2d* point, double tolerance,
                                           std::set<QzGeom2d*>* excluded);

    // Hands every valid constraint to a new solver and solves; true without any. A failure
    // writes nothing, logs the conflicting constraints and keeps the solver, which names them.
    bool SolveSketch();
    // Solving a chosen set is not offered: false.
    bool reSolveSketch(const std::vector<QzConstraint2d*>&) { return false; }
    // The solver of the last solve, or null.
    const QzAsmSolver::Sketch2DSolver* Solver() const { return solver_.get(); }

    // Drops dead profiles and constraint geometries and re-links the rest to the document.
    bool WalkthroughUpdateSubs() override;
    // The 1-based place of a constraint among the valid constraints, or of a geometry among the
    // valid elements of its type over the profiles, with "type#n" in text; 0 when not found.
    int IndexOfChild(const QzEntity* child, std::string* text) const;
    // The 3D box of the valid elements that are not system-defined; empty for none.
    zRBox3<double> GetBoundingBox() const;

    // Type 24 the profiles, 25 the constraints, a 2D geometry type the profiles' elements; 0 all
    // of them. Live entries only, in list order.
    bool EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                           QzEntity* parent) const override;

private:
    void LogConflicts() const;

    zRcbPlane plane_;
    std::vector<QzEntityRecord<QzProfile2d>> profiles_;
    std::vector<QzEntityRecord<QzConstraint2d>> constraints_;
    std::unique_ptr<QzAsmSolver::Sketch2DSolver> solver_;
    QzSolvablePass<QzConstraint2d> solvable_;
};

class VARNHOLT_API QzSketch3d : public QzSketchBase {
public:
    QzSketch3d();
    ~QzSketch3d() override;

    QZ_ENTITY_TYPE(QzEntityType_Sketch3d)

    // The stored name, or while none is stored "3d草图_" followed by the view-object number.
    std::string Name() const override;

    // False for null or a listed profile. The profile joins the sketch's document (its insertion
    // recorded) and, unless one of its valid elements is system-defined, gets the three axis
    // lines X, Y, Z.
    bool addProfile(QzProfile3d* profile);
    std::vector<QzProfile3d*> getValidProfiles() const;
    // Takes the profile out of the list, neither deleted nor recorded; false when not listed.
    bool removeProfile(QzProfile3d* profile);
    void removeAllProfiles() { profiles_.clear(); }

    // Refuses null, a constraint of another owner (logged) and one the same as a valid listed
    // constraint; a refused one is deleted and nulled with deleteOnFailure.
    bool addConstraint(QzConstraint3d*& constraint, bool deleteOnFailure);
    // Inside the document's open transaction the constraint stays listed, undone; otherwise it
    // is taken out (and deleted with deleteIt).
    bool removeConstraint(QzConstraint3d* constraint, bool deleteIt);
    std::vector<QzConstraint3d*> getValidConstraints() const;

    // The key point nearest the point's effective position, with its squared distance (the
    // largest double when none); the point itself, its curve and what excluded (may be null)
    // names are skipped. Ties go to the first met in profile, element and key-point order.
    QzPoint3d* FindClosestKeyPoint(const QzPoint3d* point, double& squaredDistance,
                                   const std::set<QzGeom3d*>* excluded) const;
    // Snaps the point to the nearest key point closer than the tolerance (strictly) with a
    // "Coincident" constraint that the sketch keeps; the answer is always null.
    QzConstraint3d* AutoCoincidentKeyPoint(QzPoint3d* point, double tolerance,
                                           std::set<QzGeom3d*>* excluded);

    // Hands every valid constraint to a new solver and solves; true without any. A failure
    // writes nothing, logs the conflicting constraints and keeps the solver, which names them.
    bool SolveSketch();
    // Solving a chosen set is not offered: false.
    bool reSolveSketch(const std::vector<QzConstraint3d*>*) { return false; }
    // The solver of the last solve, or null.
    const QzAsmSolver::Sketch3DSolver* Solver() const { return solver_.get(); }

    // Drops dead profiles and constraint geometries and re-links the rest to the document.
    bool WalkthroughUpdateSubs() override;
    // The 1-based place of a child among the valid children of its type that the sketch offers
    // (a constraint among the constraints, a geometry among the elements of its type over the
    // profiles, axis lines included), with "type#n" in text; 0 when it is none of them.
    int IndexOfChild(const QzEntity* child, std::string* text) const;
    // The box of the valid elements that are not system-defined; empty for none.
    zRBox3<double> GetBoundingBox() const;

    // Type 39 the profiles, 40 the constraints, a 3D curve type the profiles' elements; 0 all
    // of them. Live entries, in list order.
    bool EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                           QzEntity* parent) const override;

private:
    void LogConflicts() const;

    std::vector<QzEntityRecord<QzProfile3d>> profiles_;
    std::vector<QzEntityRecord<QzConstraint3d>> constraints_;
    std::unique_ptr<QzAsmSolver::Sketch3DSolver> solver_;
    QzSolvablePass<QzConstraint3d> solvable_;
};
