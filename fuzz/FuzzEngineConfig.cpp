// libFuzzer target: the configuration reader, the input taken as the lines of "Varnholt.ini"
// with its channel lists read for a few channels.
#include "kernel/QzEngineConfig.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    for (int channel : {0, 3, 7})
        QzEngineConfig::ReadSettings(lines, channel);
    return 0;
}
