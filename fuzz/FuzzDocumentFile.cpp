// libFuzzer target: whole ".qzdoc" files through the compound-file reader, the XML stream and the
// kernel part streams; the document opened is deleted, and a refused file leaves no entity alive.
#include "document/QzModelDoc.h"
#include "document/QzModelDocOptions.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/QzKernelFileCallbacks.h"
#include "kernel/QzModeler.h"

#include "QzModel/PK.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// One kernel session with an engine object for the whole run, as the engine starts it.
bool StartSession() {
    const PK_SESSION_frustrum_t frustrum = MakeKernelFrustrum();
    PK_SESSION_register_frustrum(&frustrum);
    PK_ERROR_frustrum_t errors;
    errors.handler_fn = PkErrorHandler;
    PK_ERROR_register_callbacks(errors);
    PK_SESSION_start_o_t start;
    if (PK_SESSION_start(&start) != PK_ERROR_no_errors)
        return false;
    PK_PARTITION_t partition = 0;
    PK_PARTITION_create_empty(&partition);
    PK_PARTITION_set_current(partition);
    return QzModeler::CreateEngineObject();
}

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
    static const bool started = StartSession();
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
