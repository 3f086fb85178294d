// Text as lines, for the checks that compare texts and name the first line that differs.
// Nothing here fails.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace vt {

// The lines of a text without their line ends; a last line without one counts.
inline std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The index of the first line that differs (the shorter list's size when one starts the other).
inline size_t FirstDifferingLine(const std::vector<std::string>& a,
                                 const std::vector<std::string>& b) {
    size_t line = 0;
    while (line < a.size() && line < b.size() && a[line] == b[line])
        ++line;
    return line;
}

}  // namespace vt
