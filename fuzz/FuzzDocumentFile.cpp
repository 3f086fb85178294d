// libFuzzer target: whole ".qzdoc" files through the compound-file reader, the XML stream and the
// kernel part streams; the document opened is deleted, and a refused file leaves no entity alive.
#include "FuzzEngineSession.h"

#include "document/QzModelDoc.h"
#include "document/QzModelDocOptions.h"
#include "kernel/QzModeler.h"

#include "QzModel/PK.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The file every input is written to, made once per process.
std::string InputPath() {
    char path[] = "/tmp/fuzz-document-XXXXXX";
    const int descriptor = ::mkstemp(path);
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
    QzModelDocReadOptions options;
    std::string unused;
    QzModelDoc* document = QzModelDoc::DoOpenDocument(path, options, unused);
    if (document == nullptr && QzModeler::NumberOfLiveEntities() != liveBefore)
        std::abort();
    delete document;
    if (QzModeler::NumberOfLiveEntities() != liveBefore)
        std::abort();
    return 0;
}
