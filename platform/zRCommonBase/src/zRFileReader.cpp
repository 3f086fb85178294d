// Line reading of text files, regular files within the size cap only; failures are answered
// with false.
#include "zRCommonBase/zRFileReader.h"

#include "zRCommonBase/zRSafeFiles.h"

#include <unistd.h>

bool zRFileReader::Open(const std::string& path) {
    Close();
    // Only a regular file within the size cap is read (a FIFO would block, a device never end);
    // the stream opens the very file checked, through its descriptor.
    const int fd = zRSafeFiles::OpenRegularFileForReading(path);
    if (fd < 0)
        return false;
    stream_.open("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
    ::close(fd);
    atStart_ = stream_.is_open();
    return atStart_;
}

void zRFileReader::Close() {
    if (stream_.is_open())
        stream_.close();
    stream_.clear();
    atStart_ = false;
}

bool zRFileReader::ReadLine(std::string& line) {
    line.clear();
    if (!stream_.is_open() || !std::getline(stream_, line))
        return false;
    if (atStart_) {
        atStart_ = false;
        if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool zRFileReader::ReadAllLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    zRFileReader reader;
    if (!reader.Open(path))
        return false;
    std::string line;
    while (reader.ReadLine(line))
        lines.push_back(line);
    return true;
}
