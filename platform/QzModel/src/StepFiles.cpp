// STEP import and export with OpenCASCADE's STEP reader and writer, their printing silenced.
// Failures answer 0: no body is created by a failed import, no target is touched by a failed save.
#include "EntityTable.h"
#include "QzModel/QzModelStep.h"

#include "zRCommonBase/zRSafeFiles.h"

#include <BRep_Builder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <string>

using namespace qzmodel;

namespace {

// The translators report through the default messenger; this layer prints nothing.
void SilenceTranslators() {
    const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
    while (!messenger->Printers().IsEmpty())
        messenger->RemovePrinter(messenger->Printers().First());
}

// OpenCASCADE's translators register their settings and build a default placement once and
// keep them for the life of the process; the leak checker is told so, and only about them.
class ProcessLifetimeAllocations {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler disabler_;
#endif
};

// Runs a library function under the API lock with a running session; any failure answers 0.
template <class Body>
int LibraryCall(const char* function, const char* path, Body&& body) {
    std::lock_guard<RecursiveApiLock> lock(ApiLock());
    PK_ERROR_code_t code = PK_ERROR_no_errors;
    try {
        if (!SessionRunning())
            Fail(PK_ERROR_not_started);
        SilenceTranslators();
        {
            [[maybe_unused]] ProcessLifetimeAllocations lifetime;
            STEPControl_Controller::Init();
        }
        body();
    } catch (...) {
        PK_ENTITY_t entity = 0;
        int severity = PK_ERROR_mild;
        code = CodeOfCurrentException(entity, severity);
    }
    if (JournalOpen())
        JournalLine(function, JournalArguments(path), code);
    return code == PK_ERROR_no_errors ? 1 : 0;
}

void AddPlaced(BRep_Builder& builder, TopoDS_Compound& compound, PK_PART_t part,
               const gp_Trsf& placement, int depth) {
    Require(depth < 64, PK_ERROR_bad_value, part);  // an assembly that contains itself
    const Record& record = RecordOf(part);
    if (record.cls == PK_CLASS_body) {
        builder.Add(compound, BodyOf(part).shape.Moved(TopLoc_Location(placement)));
        return;
    }
    const AssemblyData* assembly = record.As<AssemblyData>();
    Require(record.cls == PK_CLASS_assembly && assembly != nullptr, PK_ERROR_wrong_class, part);
    for (PK_INSTANCE_t instance : assembly->instances) {
        const InstanceData* data = RecordOfClass(instance, PK_CLASS_instance).As<InstanceData>();
        Require(data != nullptr, PK_ERROR_wrong_class, instance);
        AddPlaced(builder, compound, data->part, placement * data->transform, depth + 1);
    }
}

TopoDS_Compound ShapeOfParts(int count, const int* tags) {
    Require(count > 0, PK_ERROR_bad_value);
    RequireArgument(tags);
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (int i = 0; i < count; ++i)
        AddPlaced(builder, compound, tags[i], gp_Trsf(), 0);
    return compound;
}

// OpenCASCADE's STEP reader and writer open files by name; they are given the descriptor's own
// name, so that they read or write exactly the file this layer opened and checked.
std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

struct OpenDescriptor {
    int fd;
    ~OpenDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Splits what a file held into bodies: solids, shells (as sheets), free faces and free wires.
void CollectBodies(const TopoDS_Shape& shape, std::vector<TopoDS_Shape>& bodies) {
    switch (shape.ShapeType()) {
        case TopAbs_COMPOUND:
            for (TopoDS_Iterator it(shape); it.More(); it.Next())
                CollectBodies(it.Value(), bodies);
            return;
        case TopAbs_COMPSOLID:
            for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next())
                bodies.push_back(it.Current());
            return;
        case TopAbs_SOLID:
        case TopAbs_SHELL:
        case TopAbs_WIRE:
            bodies.push_back(shape);
            return;
        case TopAbs_FACE: {
            BRep_Builder builder;
            TopoDS_Shell shell;
            builder.MakeShell(shell);
            builder.Add(shell, shape);
            bodies.push_back(shell);
            return;
        }
        case TopAbs_EDGE: {
            BRep_Builder builder;
            TopoDS_Wire wire;
            builder.MakeWire(wire);
            builder.Add(wire, shape);
            bodies.push_back(wire);
            return;
        }
        default:
            return;  // lone vertices carry no model
    }
}

}  // namespace

extern "C" {

int CVGMSaveStepFile(const char* path, int count, int* tags) {
    return LibraryCall("CVGMSaveStepFile", path, [&] {
        RequireArgument(path);
        Require(*path != '\0', PK_ERROR_bad_value);
        TopoDS_Compound shape = ShapeOfParts(count, tags);
        zRSafeFiles::AtomicFileWrite file;
        Require(file.Open(path), PK_ERROR_file_access);

        STEPControl_Writer writer;
        {
            [[maybe_unused]] ProcessLifetimeAllocations lifetime;
            Require(writer.Transfer(shape, STEPControl_AsIs) == IFSelect_RetDone,
                    PK_ERROR_modelling_failed);
        }
        // The temporary replaces the target only after a complete write; otherwise it goes.
        Require(writer.Write(DescriptorPath(file.Descriptor()).c_str()) == IFSelect_RetDone,
                PK_ERROR_file_access);
        Require(file.Commit(), PK_ERROR_file_access);
    });
}

int CVGMImportStepFile(const char* path, int* count, int** tags) {
    return LibraryCall("CVGMImportStepFile", path, [&] {
        RequireArgument(path);
        RequireArgument(count);
        RequireArgument(tags);
        // Only a regular file within the size cap is read.
        OpenDescriptor file{zRSafeFiles::OpenRegularFileForReading(path)};
        Require(file.fd >= 0, PK_ERROR_file_access);
        STEPControl_Reader reader;
        Require(reader.ReadFile(DescriptorPath(file.fd).c_str()) == IFSelect_RetDone,
                PK_ERROR_file_access);
        Require(reader.TransferRoots() > 0, PK_ERROR_corrupt_file);
        std::vector<TopoDS_Shape> shapes;
        CollectBodies(reader.OneShape(), shapes);
        Require(!shapes.empty(), PK_ERROR_corrupt_file);

        Edit edit;
        std::vector<int> bodies;
        for (const TopoDS_Shape& shape : shapes)
            bodies.push_back(AddBody(edit, shape));
        int* array = KernelCopy(bodies.data(), bodies.size());
        edit.Commit();
        *count = static_cast<int>(bodies.size());
        *tags = array;
    });
}

}  // extern "C"
