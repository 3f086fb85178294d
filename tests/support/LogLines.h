// Reading the process log back in tests: its lines without the logger's entry headers, and a
// cursor that answers only the lines written after it was made. A log that is not open reads
// as empty.
#pragma once

#include "support/TempDirectory.h"
#include "support/TextLines.h"

#include "zRCommonBase/zRLogger.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>
#include <string>
#include <vector>

namespace vt {

// The lines of a log text; "[YYYY-MM-DD hh:mm:ss.mmm] " entry headers (26 characters) removed.
inline std::vector<std::string> LogLinesOf(const std::string& text) {
    std::vector<std::string> lines = LinesOf(text);
    for (std::string& line : lines)
        if (line.size() >= 26 && line[0] == '[' && line.compare(24, 2, "] ") == 0)
            line.erase(0, 26);
    return lines;
}

// The log text's lines without their entry headers, each occurrence of a replacement's text
// (a folder, the process id) written as its stand-in; longer texts are replaced first.
inline std::string NormalisedLogText(
    const std::string& text, std::vector<std::pair<std::string, std::string>> replacements) {
    std::sort(replacements.begin(), replacements.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    std::string normalised;
    for (std::string line : LogLinesOf(text)) {
        for (const auto& [from, to] : replacements)
            for (size_t at = 0; !from.empty() && (at = line.find(from, at)) != std::string::npos;
                 at += to.size())
                line.replace(at, from.size(), to);
        normalised += line + "\n";
    }
    return normalised;
}

inline std::string ProcessLogText() {
    const std::string path = zRLogger::ProcessLog().GetPath();
    return path.empty() ? std::string() : TempDirectory::readFile(path);
}

// Remembers how much of the process log exists now.
class LogCursor {
public:
    LogCursor() : start_(ProcessLogText().size()) {}

    std::vector<std::string> NewLines() const {
        const std::string text = ProcessLogText();
        return LogLinesOf(start_ < text.size() ? text.substr(start_) : std::string());
    }
    bool Saw(const std::string& line) const {
        const std::vector<std::string> lines = NewLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // How often the line was written since the cursor was made.
    long Count(const std::string& line) const {
        const std::vector<std::string> lines = NewLines();
        return std::count(lines.begin(), lines.end(), line);
    }

private:
    std::size_t start_;
};

// The lines since the cursor, one a line, for a failure message.
inline std::string Joined(const LogCursor& cursor) {
    std::string text;
    for (const std::string& line : cursor.NewLines())
        text += line + "\n";
    return text;
}

// Whether `expected` occurs in `lines` in this order, other lines allowed between them.
inline bool InOrder(const std::vector<std::string>& lines,
                    const std::vector<std::string>& expected) {
    auto next = lines.begin();
    for (const std::string& line : expected) {
        next = std::find(next, lines.end(), line);
        if (next == lines.end())
            return false;
        ++next;
    }
    return true;
}

// Waits until the condition holds; false when it still fails after `limit`, so that a test of
// threads fails instead of hanging. The limit bounds a hang, it does not measure speed.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace vt
