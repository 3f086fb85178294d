// The union the layer's booleans make, done directly for the benchmarks' direct sides: the
// arguments left untouched, one thread, coplanar faces merged afterwards. A failed union answers
// the algorithm's (null) shape; nothing here throws.
#pragma once

#include <BRepAlgoAPI_Fuse.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>

namespace bench {

inline TopoDS_Shape Unite(const TopoDS_Shape& target, const TopoDS_Shape& tool) {
    BRepAlgoAPI_Fuse fuse;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(target);
    tools.Append(tool);
    fuse.SetArguments(arguments);
    fuse.SetTools(tools);
    fuse.SetNonDestructive(Standard_True);
    fuse.SetRunParallel(Standard_False);
    fuse.Build();
    fuse.SimplifyResult(Standard_True, Standard_True);
    return fuse.Shape();
}

}  // namespace bench
