// The part-receive harness: a session started once, one receive per input through a file in
// /dev/shm, and a second transmit and receive of every accepted part, which must succeed.
#include "PartReceiveHarness.h"

#include "QzModel/PK.h"
#include "RecordCodec.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/dev/shm/varnholt-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return folder;
}

void StartSession() {
    static bool started = false;
    if (started)
        return;
    PK_SESSION_start_o_t options;
    PK_SESSION_start(&options);
    started = true;
}

void DeleteParts(int n, PK_PART_t* parts) {
    for (int i = 0; i < n; ++i)
        PK_ENTITY_delete(1, &parts[i]);
    PK_MEMORY_free(parts);
}

}  // namespace

int FuzzPartReceive(const std::uint8_t* data, std::size_t size, bool text) {
    StartSession();
    const std::string key = Folder() + (text ? "/input.x_t" : "/input.x_b");
    const std::string bytes =
        qzmodel::FramePartFile(std::string(reinterpret_cast<const char*>(data), size), text);
    std::FILE* file = std::fopen(key.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    PK_PART_receive_o_t options;
    options.transmit_format = text ? PK_transmit_format_text_c : PK_transmit_format_binary_c;
    int n = 0;
    PK_PART_t* parts = nullptr;
    if (PK_PART_receive(key.c_str(), &options, &n, &parts) != PK_ERROR_no_errors)
        return 0;
    // What was accepted must save and open again: a document made from it is never lost.
    PK_PART_transmit_o_t transmit;
    transmit.transmit_format = options.transmit_format;
    const std::string again = Folder() + "/again";
    if (n > 0 && PK_PART_transmit(n, parts, again.c_str(), &transmit) != PK_ERROR_no_errors)
        std::abort();
    int m = 0;
    PK_PART_t* received = nullptr;
    const std::string againFile = again + (text ? ".x_t" : ".x_b");
    if (n > 0 && PK_PART_receive(againFile.c_str(), &options, &m, &received) != PK_ERROR_no_errors)
        std::abort();
    if (m != n)
        std::abort();
    DeleteParts(n, parts);
    if (received != nullptr)
        DeleteParts(m, received);
    return 0;
}
