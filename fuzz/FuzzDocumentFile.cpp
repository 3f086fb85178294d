// libFuzzer target: whole ".qzdoc" files opened as a user opens them, through the compound-file
// reader, the XML stream and the kernel part streams; the document opened is deleted, and a
// refused file leaves no entity alive and the opening flag down.
#include "FuzzEngineSession.h"

#include "document/QzModelDoc.h"
#include "kernel/QzModeler.h"

#include "QzModel/PK.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The file every input is written to, made once per process; its ending makes it a document file.
std::string InputPath() {
    char path[] = "/tmp/fuzz-document-XXXXXX.qzdoc";
    const int descriptor = ::mkstemps(path, 6);
    if (descriptor < 0)
        std::abort();
    ::close(descriptor);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = StartEngineSession();
    static const std::string path = InputPath();
    if (!started)
        std::abort();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
    const std::size_t liveBefore = QzModeler::NumberOfLiveEntities();
    std::string error;
    QzModelDoc* document = QzModelDoc::OpenDocument(path, error);
    if (QzModelDoc::InOpeningDocument ||
        (document == nullptr && QzModeler::NumberOfLiveEntities() != liveBefore))
        std::abort();
    delete document;
    if (QzModeler::NumberOfLiveEntities() != liveBefore)
        std::abort();
    return 0;
}
