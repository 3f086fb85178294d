// Example host: built against libVarnholt and its public header only. It starts the engine for
// two users, writes user 1's part as view files into "view-user1" below the folder it runs in,
// makes a sphere, a box and a cylinder in user 2's part and writes them into "view-user2",
// shows where the log and the configuration are, stops, starts again and stops. Then it makes a
// new part, sets millimetres, saves it as "example-part.qzdoc" in the folder it runs in and
// opens that file again in a restarted engine. Exits with 1 when a request answers false or 0.
#include <Varnholt/QzWeb.h>
#include <Varnholt/VarnholtVersion.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The folder of a file path, with its trailing "/".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The library writes its configuration beside itself: find the loaded library's file.
std::string LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&QzWeb_StartModeler), &info) == 0 ||
        info.dli_fname == nullptr)
        return "";
    char resolved[PATH_MAX];
    return FolderOf(realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname);
}

// The log is opened under "Quillon_" and the process id in the current directory.
std::string LogPath() {
    char folder[PATH_MAX];
    const std::string current = getcwd(folder, sizeof folder) != nullptr ? folder : ".";
    return current + "/Quillon_" + std::to_string(static_cast<long>(getpid())) + ".log";
}

// The engine's first line of its own: the version line.
std::string VersionLineOf(const std::string& path) {
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (line.find("Brannock Version:") != std::string::npos)
            return line;
    }
    return "(not found)";
}

bool Report(const char* step, bool answer) {
    std::printf("%-40s %s\n", step, answer ? "true" : "FALSE");
    return answer;
}

// A UTF-16 name, as the library writes it, in UTF-8 for the console.
std::string Utf8Of(const char16_t* text) {
    std::string utf8;
    for (; *text != 0; ++text) {
        char32_t code = *text;
        if (code >= 0xD800 && code < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (*++text - 0xDC00);
        }
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (code >> 18));
            utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

// A new part saved into the run folder and opened again in a restarted engine.
bool DocumentRound(const std::string& folder) {
    bool ok = Report("QzWeb_StartModeler (user 1)", QzWeb_StartModeler(1, nullptr));
    char16_t name[128] = {};
    const int64_t id = QzWeb_MakeNewDocument(1, nullptr, 1, name, nullptr);
    ok &= Report("QzWeb_MakeNewDocument (part)", id != 0);
    std::printf("  new part:      \"%s\", id %lld\n", Utf8Of(name).c_str(),
                static_cast<long long>(id));
    ok &= Report("QzWeb_SetDocumentLengthUnit (\"mm\")",
                 QzWeb_SetDocumentLengthUnit(1, nullptr, "mm"));
    const std::string file = folder + "example-part.qzdoc";
    ok &= Report("QzWeb_SaveFile", QzWeb_SaveFile(1, nullptr, file.c_str()));
    std::printf("  saved:         %s\n", file.c_str());
    ok &= Report("QzWeb_StopModeler", QzWeb_StopModeler(1, nullptr));
    ok &= Report("QzWeb_StartModeler again (user 1)", QzWeb_StartModeler(1, nullptr));
    const int type = QzWeb_OpenFile(1, nullptr, file.c_str(), nullptr, nullptr);
    std::printf("%-40s %d\n", "QzWeb_OpenFile (1: part)", type);
    ok &= type != 0;
    ok &= Report("QzWeb_StopModeler again", QzWeb_StopModeler(1, nullptr));
    return ok;
}

}  // namespace

int main() {
    std::printf("Varnholt solid-modelling kernel, version %s\n", VARNHOLT_VERSION_TEXT);
    std::printf("  build type:   %s\n", VARNHOLT_BUILD_TYPE);
    std::printf("  compiler:     %s\n", VARNHOLT_COMPILER);
    std::printf("  OpenCASCADE:  %s\n\n", VARNHOLT_OCCT_VERSION);

    bool ok = true;
    ok &= Report("QzWeb_StartModeler (user 1)", QzWeb_StartModeler(1, nullptr));
    ok &= Report("QzWeb_StartModeler (user 2)", QzWeb_StartModeler(2, nullptr));

    // A cooperating channel: requests of other users work on the channel user's document.
    const int channelBefore = QzWeb_GetChannelNo();
    QzWeb_SetChannelNo(2);
    ok &= Report("QzWeb_SetChannelNo(2), QzWeb_GetChannelNo", QzWeb_GetChannelNo() == 2);
    QzWeb_SetChannelNo(static_cast<uint32_t>(channelBefore));

    // A relative view-data directory lands below the folder the engine started in.
    ok &=
        Report("QzWeb_Update3DViewData (user 1)", QzWeb_Update3DViewData(1, nullptr, "view-user1"));

    // Three solids side by side in user 2's part: sizes in millimetres (the default unit),
    // the points passed to the kernel as they stand, in metres.
    const double centre[3] = {0, 0, 0};
    const double boxOrigin[3] = {0.03, 0, 0};
    const double cylinderBase[3] = {-0.03, 0, 0};
    const double up[3] = {0, 0, 1};
    const double alongX[3] = {1, 0, 0};
    const double sizes[3] = {10, 20, 5};
    ok &= Report("QzWeb_CreateSolidSphere (user 2)",
                 QzWeb_CreateSolidSphere(2, nullptr, centre, 10) != 0);
    ok &= Report("QzWeb_CreateSolidBox (user 2)",
                 QzWeb_CreateSolidBox(2, nullptr, boxOrigin, up, alongX, sizes) != 0);
    ok &= Report("QzWeb_CreateSolidCylinder (user 2)",
                 QzWeb_CreateSolidCylinder(2, nullptr, cylinderBase, up, 5, 15) != 0);
    ok &=
        Report("QzWeb_Update3DViewData (user 2)", QzWeb_Update3DViewData(2, nullptr, "view-user2"));

    const std::string log = LogPath();
    std::printf("\n  log:           %s\n", log.c_str());
    std::printf("  version line:  %s\n", VersionLineOf(log).c_str());
    std::printf("  configuration: %sVarnholt.ini\n", LibraryFolder().c_str());
    std::printf(
        "  view files:    view-user1/0/model.js, view-user1/0/geom.bin and\n"
        "                 view-user1/Configurations.json in this folder (view-user2 the same\n"
        "                 for user 2's three solids)\n");
    std::printf("  kernel journals in the folder QzModelJournals beside this program\n\n");

    ok &= Report("QzWeb_StopModeler", QzWeb_StopModeler(1, nullptr));
    ok &= Report("QzWeb_StartModeler again (user 1)", QzWeb_StartModeler(1, nullptr));
    ok &= Report("QzWeb_StopModeler again", QzWeb_StopModeler(1, nullptr));

    std::printf("\n");
    ok &= DocumentRound(FolderOf(log));

    std::printf(
        "\nThe engine starts and stops, makes solid primitives, writes view files and makes,\n"
        "saves and opens part documents; further requests come to the library's interface as\n"
        "they are built.\n");
    return ok ? 0 : 1;
}
