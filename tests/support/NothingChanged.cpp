// Comparing two canonical images entry by entry: new, gone and changed entries, each changed one
// shown by its first differing line. Images of any size compare in linear time.
#include "support/NothingChanged.h"

#include "support/TextLines.h"

#include <map>
#include <sstream>

namespace vt {

namespace {

// Keeps failure messages readable: a line of 161 characters shows its first 160 and " ...", one of
// 160 is shown whole.
std::string Shortened(const std::string& line) {
    constexpr size_t kShown = 160;
    return line.size() <= kShown ? line : line.substr(0, kShown) + " ...";
}

// Without a line feed, find gives npos and substr takes the whole text.
std::string FirstLine(const std::string& text) {
    return Shortened(text.substr(0, text.find('\n')));
}

// "line 3: `before` -> `after`" for the first line where the texts differ.
std::string LineDifference(const std::string& before, const std::string& after) {
    const std::vector<std::string> old = LinesOf(before), now = LinesOf(after);
    const size_t line = FirstDifferingLine(old, now);
    std::ostringstream out;
    out << "line " << line + 1 << ": ";
    // One text may end before the differing line; its side then reads "(no line)" instead of
    // indexing past the end.
    const auto quoted = [&](const std::vector<std::string>& lines) {
        if (line < lines.size())
            out << '`' << Shortened(lines[line]) << '`';
        else
            out << "(no line)";
    };
    quoted(old);
    out << " -> ";
    quoted(now);
    if (old.size() != now.size())
        out << " (" << old.size() << " lines before, " << now.size() << " after)";
    return out.str();
}

}  // namespace

// Joins names and texts in entry order, so images with equal entries in a different order give
// different bytes. DescribeDifference relies on that.
std::string Image::Bytes() const {
    std::string bytes;
    for (const ImageEntry& entry : entries) {
        bytes.append("== ").append(entry.name).append("\n");
        bytes.append(entry.text).append("\n");
    }
    return bytes;
}

// The pointer leads into `entries` and is valid only while that list is unchanged.
const ImageEntry* Image::Find(const std::string& name) const {
    for (const ImageEntry& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// Indexes the later entries by name and strikes out each one matched, so what remains in the index
// is new. Names must be unique within an image, since a struck-out name cannot match again. An
// empty result means the images are the same.
std::string DescribeDifference(const Image& before, const Image& after, int limit) {
    std::map<std::string, const ImageEntry*> later;
    for (const ImageEntry& entry : after.entries)
        later.emplace(entry.name, &entry);
    std::vector<std::string> differences;
    for (const ImageEntry& entry : before.entries) {
        auto found = later.find(entry.name);
        if (found == later.end())
            differences.push_back(entry.name + " is gone: " + FirstLine(entry.text));
        else if (found->second->text != entry.text)
            differences.push_back(entry.name + " changed, " +
                                  LineDifference(entry.text, found->second->text));
        if (found != later.end())
            later.erase(found);
    }
    // Walks the entries rather than the index, so that new ones are listed in image order, not
    // sorted by name.
    for (const ImageEntry& entry : after.entries)
        if (later.count(entry.name))
            differences.push_back(entry.name + " is new: " + FirstLine(entry.text));
    // Reached with no differences for A, B against B, A: each entry matches by name and text, and
    // only the joined bytes tell the order apart.
    if (differences.empty() && before.Bytes() != after.Bytes())
        differences.push_back("the entries are the same but in another order");
    std::ostringstream out;
    for (int i = 0; i < static_cast<int>(differences.size()); ++i) {
        // With 25 differences and a limit of 20, indexes 0 to 19 are printed, then "... and 5
        // more".
        if (i == limit) {
            out << "  ... and " << differences.size() - limit << " more\n";
            break;
        }
        out << "  " << differences[i] << "\n";
    }
    return out.str();
}

::testing::AssertionResult SameImage(const Image& before, const Image& after,
                                     const std::string& subject) {
    // The empty description is the only sign of equality, so every kind of difference must add a
    // line there.
    const std::string difference = DescribeDifference(before, after);
    if (difference.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << subject << " changed:\n" << difference;
}

}  // namespace vt
