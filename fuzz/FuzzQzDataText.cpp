// libFuzzer target: the hexadecimal text form of QzData; what it accepts must give the same
// bytes back through its text form.
#include "interface/QzData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<QzData> record(QzData::FromString(text));
    if (!record)
        return 0;
    std::unique_ptr<QzData> again(QzData::FromString(record->DataString()));
    if (!again || again->Bytes() != record->Bytes())
        std::abort();
    return 0;
}
