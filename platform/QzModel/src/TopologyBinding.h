// Bodies and their topology: the tags bound to a body's sub-shapes, the lookups between them,
// and the binding of tags through an operation's history. Failures throw PkFailure.
#pragma once

#include "EntityRecords.h"

#include <BRepTools_History.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace qzmodel {

// One topological entity of a body as bound: its tag, class, sub-shape and (loops, fins) face.
struct Binding {
    PK_ENTITY_t tag = 0;
    PK_CLASS_t cls = PK_CLASS_null;
    TopoDS_Shape shape;
    TopoDS_Shape face;
};
// A body's topology: its shape and the tags bound to its sub-shapes, each list ascending.
struct BodyData {
    TopoDS_Shape shape;
    PK_BODY_type_t type = PK_BODY_type_empty_c;
    std::vector<PK_REGION_t> regions;
    std::vector<PK_SHELL_t> shells;
    std::vector<PK_FACE_t> faces;
    std::vector<PK_LOOP_t> loops;
    std::vector<PK_FIN_t> fins;
    std::vector<PK_EDGE_t> edges;
    std::vector<PK_VERTEX_t> vertices;
    std::vector<Binding> bindings;  // every entity above with its sub-shape
    // Built with the body: sub-shape (same TShape and location) to tag.
    TopTools_DataMapOfShapeInteger tagOfShape;
    std::vector<PK_ENTITY_t> AllTopology() const;
    PK_ENTITY_t TagOf(const TopoDS_Shape& shape) const;  // 0 when the shape is no entity
    // Built on first use (inside a PK call, under the API lock), since many bodies are made or
    // read and never asked: the use of an edge by a face {edge, face, orientation} to its fin,
    // and the ancestors of edges and vertices.
    using FinKey = std::tuple<PK_EDGE_t, PK_FACE_t, int>;
    const std::map<FinKey, PK_FIN_t>& FinOfUse() const;
    const TopTools_IndexedDataMapOfShapeListOfShape& FacesOfEdge() const;
    const TopTools_IndexedDataMapOfShapeListOfShape& EdgesOfVertex() const;
    // The binding of one of the body's entities; null when the tag is none of them. Built on
    // first use, like the lookups above.
    const Binding* BindingOf(PK_ENTITY_t tag) const;

private:
    mutable bool finsMapped_ = false, facesMapped_ = false, edgesMapped_ = false;
    mutable std::vector<std::pair<PK_ENTITY_t, size_t>> bindingOfTag_;  // ascending tags
    mutable std::map<FinKey, PK_FIN_t> finOfUse_;
    mutable TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge_;
    mutable TopTools_IndexedDataMapOfShapeListOfShape edgesOfVertex_;
};

// One topological entity of a body: the sub-shape it is bound to (oriented as in the body).
// A fin is an edge as used by one face: shape is the oriented edge, face its face.
// A blend waiting on an edge for the body's blends to be fixed: a constant radius (r1), or a
// chamfer of r1 on the reference face and r2 on the other.
struct PendingBlend {
    enum Kind {
        none = 0,
        constant = 1,
        chamfer = 2
    };
    int kind = none;
    double r1 = 0, r2 = 0;
    PK_FACE_t reference = 0;
};
// Loops and fins hold no shapes in their records: an operation that rebuilds a face gives its
// untouched loops and fins new sub-shapes, and their records would all differ from the previous
// mark's. Their shapes come from the bindings of the body version they belong to (ShapeOf,
// BindingOfTopol); shape and face are null in their records.
struct TopolData {
    TopoDS_Shape shape;
    TopoDS_Shape face;
    PK_ENTITY_t geometry = 0;  // curve or surface entity made on demand
    PendingBlend blend;        // edges only
    // The identifier of a face, edge or vertex received from a part file: the one it had when the
    // file was written, so that references by identifier survive a save. 0: the tag itself.
    PK_ENTITY_t identifier = 0;
};

// The payload of every loop and fin record (no shapes, geometry or blend): one object shared by
// all, so that they cost no allocation and compare equal at once.
const std::shared_ptr<const TopolData>& PlainTopolData();
// The payload for a topological record: the shared plain one when it holds nothing else.
std::shared_ptr<const TopolData> SharedTopolData(TopolData&& data);

// Every sub-shape of shape (itself included) numbered as TopExp::MapShapes numbers them, the
// numbering the records' bindings use; a sub-shape met again is not walked again.
void MapSubShapes(const TopoDS_Shape& shape, TopTools_IndexedMapOfShape& index);

PK_BODY_type_t BodyTypeOfShape(const TopoDS_Shape& shape);
// A new body of the shape in the partition, committed at once; type 0 takes it from the shape.
PK_BODY_t CreateBodyFromShape(const TopoDS_Shape& shape, PK_BODY_type_t type = 0,
                              PK_PARTITION_t partition = CurrentPartition());
PK_BODY_t AddBody(Edit& edit, const TopoDS_Shape& shape, PK_BODY_type_t type = 0);
// Gives the body a new shape. Entities found in the new shape, or reached from an old one
// through the history (modified pieces), keep their tags and attributes; a split keeps the tag
// on the first piece and gives the others new tags with copies of the attributes; the rest get
// new tags. Entities of `consumed` bodies (tools of a boolean) are carried the same way and
// those bodies are removed. history may be null (only identical sub-shapes are kept).
void ReplaceBodyShape(Edit& edit, PK_BODY_t body, const TopoDS_Shape& shape,
                      const Handle(BRepTools_History) & history,
                      const std::vector<PK_BODY_t>& consumed = {}, PK_BODY_type_t type = 0);
// Makes a body of `copy` (a copy of the source body's shape); imageOf maps a sub-shape of the
// source to its copy. Entities get new tags in the source's order, with copies of the attributes.
// The copy has the source's type unless `type` names another (copies of some of its faces).
PK_BODY_t CopyBody(Edit& edit, PK_BODY_t source, const TopoDS_Shape& copy,
                   const std::function<TopoDS_Shape(const TopoDS_Shape&)>& imageOf,
                   PK_BODY_type_t type = 0);
// Builds a body's lists and lookups from its bindings (used when bodies are read back).
std::shared_ptr<BodyData> BodyDataFromBindings(const TopoDS_Shape& shape, PK_BODY_type_t type,
                                               std::vector<Binding> bindings);
const BodyData& BodyOf(PK_ENTITY_t body);  // throws bad_tag / wrong_class
const TopolData& TopolOf(PK_ENTITY_t topol);
TopoDS_Shape ShapeOf(PK_ENTITY_t topol);  // body, region, shell, face, loop, fin, edge, vertex
// Whether records of the class hold their shapes (all topology but loops and fins).
bool RecordHoldsShapes(PK_CLASS_t cls);
// The binding of a topological entity in its body's current version; throws internal when the
// body does not bind it.
const Binding& BindingOfTopol(PK_ENTITY_t tag, const Record& record);
// Removes a body and every entity it owns, with their attributes.
void RemoveBody(Edit& edit, PK_BODY_t body);
// Removes an entity's attributes (and for a body, its topology's) from the edit.
void RemoveAttributesOf(Edit& edit, const Record& record);
// Copies the attributes of `from` onto the record of `to` (new attribute tags) in the edit.
void CopyAttributes(Edit& edit, const Record& from, PK_ENTITY_t to, Record& toRecord);

}  // namespace qzmodel
