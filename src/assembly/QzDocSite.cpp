// Component bindings: the outdated test against the document's version and its file's time, and
// the evaluation that binds an outdated site again; document paths for the cycle test. A file
// that cannot be examined counts as current; a source that can be neither found nor loaded
// leaves the site unbound, logged. No document is deleted here.
#include "assembly/QzDocReference.h"

#include "document/QzModelDoc.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include <sys/stat.h>

#include <cinttypes>
#include <optional>

namespace {

enum OutdatedCode {
    kCurrent = 0,
    kUnbound = 1,
    kChangedInMemory = 2,
    kChangedOnDisk = 3,
};

// The modification time of the file in whole seconds; none when it cannot be examined.
std::optional<std::int64_t> FileModifyTime(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(status.st_mtim.tv_sec);
}

// An open document other than `replaced` read from or saved to exactly this path and not older
// than the file there, so that every site of one outdated file shares one reloaded document.
QzModelDoc* FindCurrentDocumentOfFile(const std::string& path, const QzModelDoc* replaced) {
    if (path.empty()) {
        return nullptr;
    }
    const std::optional<std::int64_t> fileTime = FileModifyTime(path);
    QzModelDoc* found = nullptr;
    QzModeler::EnumerateLiveEntities([&](QzEntity* entity) {
        auto* document =
            entity->IsKindOf(QzEntityType_ModelDoc) ? dynamic_cast<QzModelDoc*>(entity) : nullptr;
        if (document != nullptr && document != replaced && QzModeler::ValidEntity(document) &&
            document->SavedFilePathName() == path &&
            (!fileTime || *fileTime <= document->GetModifyTime())) {
            found = document;
        }
        return found != nullptr;
    });
    return found;
}

// A document read from a file is as new as the file, also when the file's time lies ahead of
// the clock: otherwise every later evaluation would find it outdated and read the file again.
QzModelDoc* LoadDocument(const std::string& path) {
    std::string unused;
    QzModelDoc* document = QzModelDoc::OpenDocument(path, unused);
    const std::optional<std::int64_t> fileTime = FileModifyTime(path);
    if (document != nullptr && fileTime && *fileTime > document->GetModifyTime()) {
        document->SetModifyTime(*fileTime);
    }
    return document;
}

}  // namespace

// ---- Bindings ----

QzDocSite::QzDocSite(QzModelDoc* document) {
    Bind(document);
}

QzDocSite::~QzDocSite() {
    Unbind();
}

void QzDocSite::Bind(QzModelDoc* document) {
    Unbind();
    if (document == nullptr) {
        return;
    }
    document_ = QzEntityRecord<QzModelDoc>(document);
    document->AddRef();
    path_ = document->SavedFilePathName();
    boundVersion_ = document->Version();
}

void QzDocSite::Unbind() {
    if (QzModelDoc* document = Document()) {
        document->ReleaseRef();
    }
    document_ = QzEntityRecord<QzModelDoc>();
    boundVersion_ = QzEntityVersion(0, 0, 0);
}

int QzDocSite::IsOutdated() const {
    if (!document_.Valid()) {
        return kUnbound;
    }
    const QzModelDoc* document = document_.Get();
    if (boundVersion_.Earlier(document->Version())) {
        return kChangedInMemory;
    }
    const std::optional<std::int64_t> fileTime = FileModifyTime(path_);
    if (!fileTime) {
        return kCurrent;
    }
    return *fileTime > document->GetModifyTime() ? kChangedOnDisk : kCurrent;
}

QzModelDoc* QzDocSite::EvaluatedDoc() const {
    return IsOutdated() == kCurrent ? document_.Get() : nullptr;
}

const QzModelDoc* QzDocSite::ReEvaluatingDoc() {
    const int code = IsOutdated();
    if (code == kCurrent) {
        return document_.Get();
    }
    QzModelDoc* previous = code == kUnbound ? nullptr : document_.Get();
    const std::int64_t previousId = previous != nullptr ? previous->UUID() : 0;
    if (code == kChangedInMemory) {
        // The edits in memory are newer than any file: they are what the component shows.
        LogLine(FormatString("\t\tRebind the changed document (%" PRId64 "): %s", previousId,
                             previous->Name().c_str()));
        Bind(previous);
        IncreaseVersion();
        return previous;
    }
    // The document left behind keeps its other holders; the idle clean-up closes it once none
    // is left.
    const std::string path = path_;
    Unbind();  // the path stays, so that a later evaluation finds the file again
    QzModelDoc* replacement = FindCurrentDocumentOfFile(path, previous);
    if (replacement != nullptr) {
        LogLine(FormatString("\t\tFind document (%" PRId64 ", %s) for replacing document (%" PRId64
                             ").",
                             replacement->UUID(), replacement->Name().c_str(), previousId));
    } else {
        LogLine(FormatString("\t\tLoading document (%s)...", path.c_str()));
        replacement = path.empty() ? nullptr : LoadDocument(path);
        if (replacement != nullptr) {
            LogLine(FormatString("\t\tLoaded document (%" PRId64
                                 ", %s) for replacing document (%" PRId64 ").",
                                 replacement->UUID(), replacement->Name().c_str(), previousId));
        } else {
            LogLine(FormatString("\t\tFailed to load document (%s) for replacing document (%" PRId64
                                 ").",
                                 path.c_str(), previousId));
        }
    }
    if (replacement != nullptr) {
        Bind(replacement);
    }
    IncreaseVersion();
    return replacement;
}

// ---- Document paths ----

QzDocPath::QzDocPath(const QzModelDoc* top) {
    documents_.SetRefuseNull(true);
    AddNode(top);
}

bool QzDocPath::AddNode(const QzModelDoc* document) {
    if (document == nullptr || documents_.Contains(document)) {
        return false;
    }
    return documents_.Add(document);
}

bool QzDocPath::ContainsNode(const QzModelDoc* document) const {
    return document != nullptr && documents_.Contains(document);
}

std::string QzDocPath::String() const {
    std::string text;
    const char* separator = "";
    for (const QzModelDoc* document : documents_) {
        text += separator + document->Name();
        separator = "-->";
    }
    return text;
}
