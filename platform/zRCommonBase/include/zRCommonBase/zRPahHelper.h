// zRPahHelper: folders of the running program and its library, existence tests and path
// splitting. Lookups answer an empty text or false; nothing throws.
#pragma once

#include <string>

// Paths are split at both "/" and "\\", so that names written on Windows work here too.
// Folders are answered with a trailing "/".
class zRPahHelper {
public:
    // The folder of the host executable (from /proc/self/exe).
    static std::string GetExeDirectory();
    // The folder of the loaded module whose file name is moduleName (for example
    // "libVarnholt.so"); a Windows name "X.dll" finds "libX.so" or "X.so", also with a version
    // suffix. An empty name means the host executable. Empty when no such module is loaded.
    static std::string GetExeDirectory(const std::string& moduleName);
    // The folder of the module that holds this library's code (the shared library when it is
    // linked into one, else the executable), found with dladdr.
    static std::string GetLibraryDirectory();

    static bool IsDirectoryExist(const std::string& path);
    static bool IsFileExist(const std::string& path);
    // Makes the folder and every missing folder above it; true when it exists afterwards.
    static bool CreateDirectoryPath(const std::string& path);

    // Replaces every "\\" by "/".
    static std::string NormalizeSeparators(const std::string& path);
    // The part up to and including the last separator; empty when there is none.
    static std::string GetDirectory(const std::string& path);
    // The part after the last separator.
    static std::string GetFileName(const std::string& path);
    // The file name without its last extension ("a/b.tar.gz" gives "b.tar").
    static std::string GetFileTitle(const std::string& path);
    // The last extension with its dot, or empty.
    static std::string GetExtension(const std::string& path);
    // folder and name with exactly one separator between them.
    static std::string JoinPath(const std::string& folder, const std::string& name);
};
