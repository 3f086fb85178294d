// A private temporary folder per test: mkdtemp under the system temporary folder.
// Failures throw std::filesystem::filesystem_error.
#include "support/TempDirectory.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace vt {

// Ties a uniquely named folder to the object's lifetime: the constructor creates it, the
// destructor removes it, and file names are resolved below it.
TempDirectory::TempDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "varnholt-test-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable, terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::filesystem::filesystem_error("mkdtemp",
                                                std::error_code(errno, std::generic_category()));
    root_ = buffer.data();
}

TempDirectory::~TempDirectory() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path TempDirectory::writeFile(const std::string& name,
                                               const std::string& text) const {
    std::filesystem::path file = root_ / name;
    // Lets a name such as "a/b.txt" create its subfolder first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
    return file;
}

std::string TempDirectory::readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vt
