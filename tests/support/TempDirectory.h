// A private temporary folder for one test, removed with everything in it when the test ends.
// Creation failure throws std::filesystem::filesystem_error, which fails the test that asked.
#pragma once

#include <filesystem>
#include <string>

namespace vt {

class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return root_; }
    std::filesystem::path operator/(const std::string& name) const { return root_ / name; }

    // Writes text to a file below the folder and answers its path.
    std::filesystem::path writeFile(const std::string& name, const std::string& text) const;
    static std::string readFile(const std::filesystem::path& file);

private:
    std::filesystem::path root_;
};

}  // namespace vt
