// zRFileReader: reads a text file line by line. Open answers false when the file cannot be
// opened; ReadLine answers false at the end of the file or on a read error.
#pragma once

#include <fstream>
#include <string>
#include <vector>

class zRFileReader {
public:
    zRFileReader() = default;
    explicit zRFileReader(const std::string& path) { Open(path); }

    bool Open(const std::string& path);
    bool IsOpen() const { return stream_.is_open(); }
    void Close();
    // The next line without its line end ("\n", "\r\n" or a lone "\r" before "\n"). A UTF-8
    // byte-order mark at the start of the file is skipped.
    bool ReadLine(std::string& line);

    // Every line of a file; false when it cannot be opened.
    static bool ReadAllLines(const std::string& path, std::vector<std::string>& lines);

private:
    std::ifstream stream_;
    bool atStart_ = false;
};
