// Program folders, existence tests and path splitting. Lookups answer empty or false.
#include "zRCommonBase/zRPahHelper.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <system_error>

namespace {

// Paths are split at the last slash or backslash, so Windows and Linux spellings both work, and
// folders come back with their closing separator. Module folders are found by asking the dynamic
// loader for a file name, resolving it to its real location and cutting off the last part.
// Existence tests and folder creation turn backslashes into slashes before touching the file
// system, and use error codes so that its failures become empty or false answers.
std::size_t LastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

// Carries the request and the answer through the loader callback's void pointer. The name is
// borrowed and must outlive the search; path stays empty until a module matches.
struct ModuleSearch {
    const std::string* name;
    std::string path;
};

// Changes A to Z only, independent of the locale, so the bytes of UTF-8 characters beyond ASCII
// survive.
std::string AsciiLower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// A file name matches the name itself; a Windows name "X.dll" also matches "libX.so" and
// "X.so", with or without a version suffix ("libX.so.6"), ignoring ASCII case as Windows does.
bool NameMatches(const std::string& fileName, const std::string& wanted) {
    if (fileName == wanted)
        return true;
    const std::string lowerWanted = AsciiLower(wanted);
    // The length test comes first to keep size() - 4 from wrapping, and it also refuses a bare
    // ".dll", whose title would be empty.
    if (lowerWanted.size() <= 4 || lowerWanted.compare(lowerWanted.size() - 4, 4, ".dll") != 0)
        return false;
    const std::string title = lowerWanted.substr(0, lowerWanted.size() - 4);
    const std::string lowerFile = AsciiLower(fileName);
    // "Foo.dll" yields the stems "libfoo.so" and "foo.so". The dot appended for versions admits
    // "libFoo.so.6" but not "libfoo.so2".
    for (const std::string& stem : {"lib" + title + ".so", title + ".so"}) {
        if (lowerFile == stem || lowerFile.compare(0, stem.size() + 1, stem + ".") == 0)
            return true;
    }
    return false;
}

// Returning 1 ends the iteration, so the first match in load order wins. Entries without a name,
// as the main program has under glibc, are skipped.
int MatchModule(dl_phdr_info* info, std::size_t, void* data) {
    auto* search = static_cast<ModuleSearch*>(data);
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0')
        return 0;
    const std::string path = info->dlpi_name;
    if (!NameMatches(zRPahHelper::GetFileName(path), *search->name))
        return 0;
    search->path = path;
    return 1;
}

// Symbolic links are resolved, so a link /opt/a/libx.so to /usr/lib/libx.so.1 gives "/usr/lib/".
// If resolving fails, the path is split as given.
std::string FolderOf(const std::string& file) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(file, error);
    return zRPahHelper::GetDirectory(error ? file : absolute.string());
}

}  // namespace

std::string zRPahHelper::GetExeDirectory() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : GetDirectory(exe.string());
}

std::string zRPahHelper::GetExeDirectory(const std::string& moduleName) {
    if (moduleName.empty())
        return GetExeDirectory();
    ModuleSearch search{&moduleName, {}};
    // Only modules already loaded are visited; nothing is loaded by asking. The call returns after
    // the search ends, so pointing it at a local is sound.
    dl_iterate_phdr(MatchModule, &search);
    return search.path.empty() ? std::string() : FolderOf(search.path);
}

std::string zRPahHelper::GetLibraryDirectory() {
    Dl_info info{};
    // The function's own address identifies the loaded object containing this code; when the
    // loader cannot name it, the executable's folder is used.
    if (dladdr(reinterpret_cast<void*>(&zRPahHelper::GetLibraryDirectory), &info) == 0 ||
        info.dli_fname == nullptr || info.dli_fname[0] == '\0')
        return GetExeDirectory();
    return FolderOf(info.dli_fname);
}

bool zRPahHelper::IsDirectoryExist(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(NormalizeSeparators(path), error);
}

bool zRPahHelper::IsFileExist(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(NormalizeSeparators(path), error);
}

bool zRPahHelper::CreateDirectoryPath(const std::string& path) {
    if (path.empty())
        return false;
    const std::string folder = NormalizeSeparators(path);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // create_directories returns false for a folder that already exists, so the outcome is judged
    // by whether the folder is there now. A regular file of that name gives false.
    return IsDirectoryExist(folder);
}

std::string zRPahHelper::NormalizeSeparators(const std::string& path) {
    std::string normalized = path;
    for (char& c : normalized)
        if (c == '\\')
            c = '/';
    return normalized;
}

// The separator is kept, so GetDirectory plus GetFileName restores the path: "a/b/c.txt" splits
// into "a/b/" and "c.txt".
std::string zRPahHelper::GetDirectory(const std::string& path) {
    const std::size_t last = LastSeparator(path);
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string zRPahHelper::GetFileName(const std::string& path) {
    const std::size_t last = LastSeparator(path);
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string zRPahHelper::GetFileTitle(const std::string& path) {
    const std::string name = GetFileName(path);
    const std::size_t dot = name.find_last_of('.');
    // A leading dot marks a hidden file, not an extension: ".profile" is all title. "a.tar.gz" has
    // title "a.tar" and extension ".gz".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string zRPahHelper::GetExtension(const std::string& path) {
    const std::string name = GetFileName(path);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

// Leading separators of name are dropped, so "/opt" and "/x" give "/opt/x", where std::filesystem
// would let the absolute name replace the folder. An empty folder returns name unchanged.
std::string zRPahHelper::JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    std::string joined = folder;
    const bool folderEnds = joined.back() == '/' || joined.back() == '\\';
    std::size_t skip = 0;
    while (skip < name.size() && (name[skip] == '/' || name[skip] == '\\'))
        ++skip;
    if (!folderEnds)
        joined += '/';
    return joined + name.substr(skip);
}
