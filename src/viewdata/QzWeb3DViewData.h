// The view-data services that documents and requests use: the per-body view records a document
// caches, making a directory path, and the view-data refresh. Failures answer false with a log
// line; a null directory writes nothing and succeeds.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "SceneBundleWriter/ModelTransfer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QzModelDoc;

// One body's cached view records: the body node (with its face-group and edge-group nodes),
// its selection record and its geometries. The cache owns them; a build borrows them for one
// write and gives them back before its model goes. Copying is refused: two owners of the same
// records would free them twice.
class VARNHOLT_API QzBodyTessData {
public:
    QzBodyTessData() = default;
    QzBodyTessData(const QzBodyTessData&) = delete;
    QzBodyTessData& operator=(const QzBodyTessData&) = delete;
    virtual ~QzBodyTessData() = default;

    std::uint64_t firstValue = 0;
    std::unique_ptr<ModelTransfer::JVRObject> node;
    std::unique_ptr<ModelTransfer::JVRBrepBody> brepBody;
    std::vector<std::unique_ptr<ModelTransfer::JVRGeometry>> geometries;
    // The "Bodies" node the records are linked under while a build borrows them.
    ModelTransfer::JVRObject* lentTo = nullptr;
    // The document's change count when the records were made; older records are rebuilt.
    std::uint64_t changeStamp = 0;
};

// Turns "\\" into "/", makes every missing directory of the path one prefix after the other;
// true when the path exists as a directory at the end.
VARNHOLT_API bool CreateDirectoryPath(const std::string& path);

// Rebuilds the view files of the document in the directory (UTF-8; relative to the engine's
// start directory). With walkthrough, first brings the document's sub-entities up to date and
// writes nothing when that fails. A null directory is logged and answered with true.
VARNHOLT_API bool CreateWeb3DViewData(QzModelDoc* document, const char* viewDataDirectory,
                                      bool walkthrough);
