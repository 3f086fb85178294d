// The view-data services that documents use: the per-body tessellation record a document
// caches, making a directory path, and the view-data refresh. The refresh answers false while a
// directory is named, because the view-data builder does not exist yet.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <string>
#include <vector>

class QzModelDoc;

// One body's cached view data: its scene records and its per-edge records.
class VARNHOLT_API QzBodyTessData {
public:
    QzBodyTessData() = default;
    QzBodyTessData(const QzBodyTessData&) = delete;
    QzBodyTessData& operator=(const QzBodyTessData&) = delete;
    virtual ~QzBodyTessData() = default;

    std::vector<std::string> sceneRecords;
    std::vector<std::string> edgeRecords;
};

// Turns "\\" into "/", makes every missing directory of the path one prefix after the other;
// true when the path exists as a directory at the end.
VARNHOLT_API bool CreateDirectoryPath(const std::string& path);

// With walkthrough, first re-links the document's sub-entities (logged). With a null or empty
// directory nothing is written and the answer is true; with a directory the answer is false,
// as no view data can be built yet.
VARNHOLT_API bool CreateWeb3DViewData(QzModelDoc* document, const char* viewDataDirectory,
                                      bool walkthrough);
