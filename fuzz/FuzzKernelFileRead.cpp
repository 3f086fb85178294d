// libFuzzer target: the kernel file callbacks' reads (open with the header skipped, reads to the
// end, close) of a part file holding the input, in the form its first byte picks.
#include "kernel/QzKernelFileCallbacks.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/dev/shm/varnholt-fuzz-read-" + std::to_string(getpid());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    int ifail = 0;
    FrustrumStart(&ifail);
    const int guise = 4;  // part
    const int format = size > 0 && (data[0] & 1) ? 1 : 2;
    const int length = static_cast<int>(path.size());
    const int skipHeader = 1;
    int stream = 0;
    FileOpenRead(&guise, &format, path.c_str(), &length, &skipHeader, &stream, &ifail);
    if (ifail == 0) {
        std::vector<char> buffer(4096);
        const int maximum = static_cast<int>(buffer.size());
        for (int actual = 0; ifail == 0;)
            FileRead(&guise, &stream, &maximum, buffer.data(), &actual, &ifail);
        const int action = 1;
        FileClose(&guise, &stream, &action, &ifail);
    }
    FrustrumStop(&ifail);
    return 0;
}
