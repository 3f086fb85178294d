// The records of one document-file save (QzModelDocSaveOptions) and one file read
// (QzModelDocReadOptions) that the container and its XML writers and readers pass along.
// Plain data, and the file names one save gives its documents: nothing here fails.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzUniqueList.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QzDocReference;
class QzEntity;
class QzModelDoc;

// How an assembly writes its source documents: 1 embeds those without a saved file path and
// refers to the others by path, 2 embeds them all, 3 refers to them all by path. Any other
// value is taken as 1.
enum QzModelDocSaveModel : std::int32_t {
    QzModelDocSaveModel_EmbedUnsaved = 1,
    QzModelDocSaveModel_EmbedAll = 2,
    QzModelDocSaveModel_ReferAll = 3,
};

// The first element a save or a read had to refuse because its kind cannot be written or read
// yet: the kind and the log line written for it. Once marked, the save writes no file and the
// read makes no document, so nothing is silently dropped.
struct VARNHOLT_API QzXmlRefusal {
    std::string kind;
    std::string line;

    bool Refused() const { return !kind.empty(); }
    // Keeps the first refusal; the caller has logged the line.
    void Mark(const std::string& refusedKind, const std::string& logLine) {
        if (!Refused()) {
            kind = refusedKind;
            line = logLine;
        }
    }
};

struct VARNHOLT_API QzModelDocSaveOptions {
    // The directory of the target path with its trailing separator; empty when it has none.
    std::string folder;
    QzModelDocSaveModel saveModel = QzModelDocSaveModel_EmbedUnsaved;
    // Source documents that are written as files of their own.
    QzUniqueList<QzModelDoc*> pendingDocuments;
    // Documents already described in the file, so that none is written twice.
    QzUniqueList<const QzModelDoc*> writtenDocuments;
    QzXmlRefusal refusal;

    // A file name with the ".qzdoc" ending for a document of this save that is named `name`, safe
    // to put in the save's folder: "/", "\\", control bytes and a leading "." become "_", the
    // name is cut on a character boundary, an empty name becomes "document", and a name that
    // this save gave already (ASCII case ignored) gets "_2", "_3", ... so that no two documents
    // share a file.
    std::string DocumentFileName(const std::string& name);

private:
    // The lower-cased file names given so far.
    std::set<std::string> givenFileNames_;
};

struct VARNHOLT_API QzModelDocReadOptions {
    // The file path; the real path is kept so that it can be opened again on a case-sensitive
    // file system.
    std::string path;
    // The document read from the file; null until read or when the read failed.
    QzModelDoc* document = nullptr;
    // Every entity read, by the id it had when the file was written.
    std::map<std::int64_t, QzEntity*> entities;
    // Source documents that the file's components refer to and that it does not contain, by
    // saved id.
    std::map<std::int64_t, std::string> missingSources;
    // Components read without their source document, with the saved id of that document.
    std::vector<std::pair<QzDocReference*, std::int64_t>> pendingComponents;
    QzXmlRefusal refusal;
};
