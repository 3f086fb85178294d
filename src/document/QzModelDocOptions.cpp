// The file names one save gives the documents it writes as files of their own, made from
// document names that users and files supply. Every name gives a usable file name.
#include "document/QzModelDocOptions.h"

#include "zRCommonBase/zRStringConverter.h"

namespace {

// Room for the ending and a counter within the 255 bytes a file name may have.
constexpr std::size_t kStemBytes = 200;
constexpr const char* kEnding = ".qzdoc";
constexpr const char* kEmptyName = "document";

std::string SafeStem(const std::string& name) {
    std::string stem = zRStringConverter::CutUtf8(zRStringConverter::toUtf8(name), kStemBytes);
    for (char& byte : stem) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '/' || byte == '\\' || code < 0x20 || code == 0x7F) {
            byte = '_';
        }
    }
    // A leading dot would hide the file, and "." and ".." name folders.
    if (!stem.empty() && stem.front() == '.') {
        stem.front() = '_';
    }
    return stem.empty() ? kEmptyName : stem;
}

std::string LowerAscii(std::string text) {
    for (char& byte : text) {
        if (byte >= 'A' && byte <= 'Z') {
            byte = static_cast<char>(byte - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

std::string QzModelDocSaveOptions::DocumentFileName(const std::string& name) {
    const std::string stem = SafeStem(name);
    std::string fileName = stem + kEnding;
    for (int number = 2; !givenFileNames_.insert(LowerAscii(fileName)).second; ++number) {
        fileName = stem + "_" + std::to_string(number) + kEnding;
    }
    return fileName;
}
