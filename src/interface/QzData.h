// QzData, one record of the data channel and of recorded requests: a channel number, the
// target and source windows and the data bytes, with its hexadecimal text form. FromString
// answers null for text that is not an even run of hexadecimal digits.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <cstdint>
#include <string>
#include <vector>

class VARNHOLT_API QzData {
public:
    QzData() = default;
    QzData(int channel, std::vector<std::uint8_t> bytes)
        : channel_(channel), bytes_(std::move(bytes)) {}
    virtual ~QzData() = default;

    // The data bytes (not the channel, window or size fields) as two upper-case hexadecimal
    // digits per byte, high digit first; empty text for an empty record.
    std::string DataString() const;
    // A new record of channel 0 with no windows holding the decoded bytes; null when the text
    // is shorter than 2, of odd length or holds any character that is not a hexadecimal digit.
    static QzData* FromString(const std::string& text);

    int Channel() const { return channel_; }
    std::int64_t TargetWindow() const { return targetWindow_; }
    std::int64_t SourceWindow() const { return sourceWindow_; }
    std::size_t Size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    int channel_ = 0;
    std::int64_t targetWindow_ = 0;
    std::int64_t sourceWindow_ = 0;
    std::vector<std::uint8_t> bytes_;
};
