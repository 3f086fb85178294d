// Opening, saving, making and importing documents, by the file's ending: ".qzdoc" through the
// document file, STEP through the modelling library under the Corvid modellers. Every failure
// answers null or false with a log line; a failed open leaves nothing it made alive, and a
// failed save leaves the old file as it was.
#include "document/QzModelDoc.h"

#include "assembly/QzAssembly.h"
#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "kernel/pkMemory.h"
#include "sketch/QzSketchBase.h"

#include "QzModel/PK_entity.h"
#include "QzModel/PK_topol.h"
#include "QzModel/QzModelStep.h"

#include "zRCommonBase/zRPahHelper.h"
#include "zRCommonBase/zRStringConverter.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

enum FileKind {
    kKernelBinary = 0,
    kKernelText = 1,
    kStep = 2,
    kDocumentFile = 3,
};

constexpr std::size_t kNameBytes = 127;
std::uint32_t newDocumentCounter = 0;

// A line that both goes to the log and becomes the caller's error text.
void Refuse(const std::string& line, std::string& error) {
    LogLine(line);
    error = line;
}

// The path as it is opened, written and stored: trimmed, with "\\" ending a folder as "/" does.
std::string UsablePath(const std::string& path) {
    std::string usable = path;
    zRStringConverter::Trim(usable);
    return zRPahHelper::NormalizeSeparators(usable);
}

QzModelDoc* OpenStepFile(const std::string& path, std::string& error) {
    bool cloud = false;
    if (!QzModeler::IsCorvidModeler(&cloud)) {
        return nullptr;
    }
    const std::string libraryPath = cloud ? path : zRStringConverter::toUtf8(path);
    pkMemory<int> tags;
    if (CVGMImportStepFile(libraryPath.c_str(), tags.CountOut(), tags.DataOut()) == 0) {
        return nullptr;
    }
    QzModelDoc* document = nullptr;
    try {
        document = QzModeler::ProcessReadParts(nullptr, tags.Count(), tags.Data(), path, error,
                                               false, false);
    } catch (const std::exception& exception) {
        LogLine(exception.what());
    }
    if (document == nullptr) {
        // Nothing reached a document: the import's bodies go.
        for (int index = 0; index < tags.Count(); ++index) {
            int body = tags.Data()[index];
            PK_CLASS_t kind = 0;
            if (PK_ENTITY_ask_class(body, &kind) == 0 && kind == PK_CLASS_body) {
                PK_ENTITY_delete(1, &body);
            }
        }
        return nullptr;
    }
    document->UpdateLengthUnitWithContent();
    return document;
}

QzModelDoc* OpenDocumentFile(const std::string& path, std::string& error) {
    QzModelDocReadOptions record;
    record.path = path;
    std::unique_ptr<QzModelDoc> document;
    try {
        // The record's document owns everything the readers made, so deleting it deletes all.
        document.reset(QzModelDoc::DoOpenDocument(path, record, error));
        record.document = document.get();
        if (document == nullptr) {
            return nullptr;
        }
        if (!record.missingSources.empty() || !record.pendingComponents.empty()) {
            Refuse("Documents whose components refer to other files cannot be opened yet.", error);
            return nullptr;
        }
        LogLine("Evaluating mate-entities.");
        document->WalkthroughUpdateSubs();
        QzModeler::ClearEntitySavedId();
        LogLine("\tWalkthrough-update subs of doc...");
        LogLine(document->WalkthroughUpdateSubs() ? "\tWalkthrough-update subs of doc: Succeed."
                                                  : "\tWalkthrough-update subs of doc: Failed.");
    } catch (const std::exception& exception) {
        LogLine(exception.what());
        QzModeler::ClearEntitySavedId();
        return nullptr;
    }
    return document.release();
}

bool SaveStepFile(const QzModelDoc& document, const std::string& path) {
    bool cloud = false;
    if (!QzModeler::IsCorvidModeler(&cloud)) {
        return false;
    }
    std::vector<cvBody> bodies = document.AliveBodies();
    if (bodies.empty()) {
        return false;
    }
    const std::string libraryPath = cloud ? path : zRStringConverter::toUtf8(path);
    return CVGMSaveStepFile(libraryPath.c_str(), static_cast<int>(bodies.size()), bodies.data()) !=
           0;
}

// Sketches of the source that the filter lets through, moved into the target part with their
// profiles, curves and constraints; a sketch the target refuses is deleted.
void MoveSketches(QzPart& source, QzPart& target, int (*filter)(const char* sketchName)) {
    int answer = 0;
    for (const QzSketchBase* listed : source.getValidSketches()) {
        auto* sketch = const_cast<QzSketchBase*>(listed);
        if (answer == 0 && filter != nullptr && sketch->Visible()) {
            answer = filter(sketch->Name().c_str());
        }
        if (answer != 1 || !sketch->Visible()) {
            continue;
        }
        source.removeSketch(sketch, false);
        sketch->resetWeb3dObjId();
        if (!target.addSketch(sketch)) {
            delete sketch;
            continue;
        }
        sketch->SetOwnerDoc(&target);
        sketch->WalkthroughUpdateSubs();
        if (target.OpenTransaction() != nullptr) {
            target.LogInsert(sketch);
        }
    }
}

}  // namespace

QzModelDoc* QzModelDoc::OpenDocument(const std::string& givenPath, std::string& error) {
    QzOpeningDocumentScope opening;
    const std::string path = UsablePath(givenPath);
    const int kind = QzModeler::GetModelFileFormat(path);
    if (::access(path.c_str(), F_OK) != 0) {
        LogLine("File is not exist.");
    } else if (!zRPahHelper::IsFileExist(path)) {
        // A folder, a FIFO or a device: reading one fails or waits for ever.
        LogLine("File is not a regular file.");
        return nullptr;
    }
    switch (kind) {
        case kKernelBinary:
        case kKernelText:
            Refuse("Kernel part files cannot be opened yet.", error);
            return nullptr;
        case kStep:
            return OpenStepFile(path, error);
        case kDocumentFile:
            return OpenDocumentFile(path, error);
        default:
            return nullptr;
    }
}

bool QzModelDoc::SaveDocument(const std::string& givenPath, QzModelDocSaveModel model,
                              std::string& error) {
    const std::string path = UsablePath(givenPath);
    const int kind = QzModeler::GetModelFileFormat(path);
    if (kind == kKernelBinary || kind == kKernelText) {
        Refuse("Kernel part files cannot be saved yet.", error);
        return false;
    }
    if (kind != kStep && kind != kDocumentFile) {
        return false;
    }
    if (DocType() == QzModelDocType_Assembly) {
        Refuse("Assembly documents cannot be saved yet.", error);
        return false;
    }
    if (kind == kStep) {
        return SaveStepFile(*this, path);
    }
    const std::string folder = zRPahHelper::GetDirectory(path);
    if (!folder.empty() && ::access(folder.c_str(), F_OK) != 0 &&
        !zRPahHelper::CreateDirectoryPath(folder)) {
        LogLine("Failed to create folder: " + folder);
        return false;
    }
    QzModelDocSaveOptions options;
    options.folder = folder;
    options.saveModel = model;
    const bool saved = DoSaveDocument(path, options, error);
    // Only an assembly's writer queues documents of their own, and assemblies are refused above.
    options.pendingDocuments.Clear();
    return saved;
}

QzModelDoc* QzModelDoc::MakeNewDocument(int type, bool named) {
    std::unique_ptr<QzModelDoc> document;
    if (type == QzModelDocType_Part) {
        document = std::make_unique<QzPart>();
    } else if (type == QzModelDocType_Assembly) {
        document = std::make_unique<QzAssembly>();
    } else {
        return nullptr;
    }
    if (named) {
        ++newDocumentCounter;
        document->SetName(zRStringConverter::CutUtf8(
            document->Name() + std::to_string(newDocumentCounter), kNameBytes));
    }
    return document.release();
}

bool QzModelDoc::ImportDocument(const std::string& path, std::string& error,
                                int (*filter)(const char* sketchName)) {
    if (dynamic_cast<QzPart*>(this) == nullptr) {
        return false;
    }
    // The source goes, with the sketches that stay in it, on every way out.
    std::unique_ptr<QzModelDoc> source(OpenDocument(path, error));
    return source != nullptr && ImportSketches(*source, filter);
}

bool QzModelDoc::ImportSketches(QzModelDoc& source, int (*filter)(const char* sketchName)) {
    auto* target = dynamic_cast<QzPart*>(this);
    auto* sourcePart = dynamic_cast<QzPart*>(&source);
    if (target == nullptr || sourcePart == nullptr || sourcePart == target) {
        return false;
    }
    QzOpeningDocumentScope opening;
    const bool hasSketches = !sourcePart->getValidSketches().empty();
    MoveSketches(*sourcePart, *target, filter);
    return hasSketches;
}

bool QzModelDoc::UpdateLengthUnitWithContent() {
    bool found = false;
    double smallest = 0.0;
    double largest = 0.0;
    for (cvBody body : AliveBodies()) {
        try {
            PK_BOX_t box;
            if (PK_TOPOL_find_box(body, &box) != 0) {
                continue;
            }
            double sum = 0.0;
            for (int axis = 0; axis < 3; ++axis) {
                const double extent = box.coord[axis + 3] - box.coord[axis];
                sum += extent * extent;
            }
            const double diagonal = std::sqrt(sum);
            smallest = found ? std::min(smallest, diagonal) : diagonal;
            largest = found ? std::max(largest, diagonal) : diagonal;
            found = true;
        } catch (const std::exception&) {
            // A body that cannot be measured is passed over.
        }
    }
    if (found) {
        SetLengthUnit(QzUnit::GetUnit(largest, smallest));
    }
    return found;
}
