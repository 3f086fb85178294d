// Compound files for the document-file tests, read and written through the structured-storage
// layer; a failed write is a fatal test failure.
#include "support/CompoundFile.h"

#include "win32/StructuredStorage.h"

#include <gtest/gtest.h>

namespace vt {

// Gives back an empty string when the file, the storage or the stream can't be opened, so a caller
// can't tell a missing stream from an empty one. An empty storageName looks for the stream in the
// root itself.
std::string CompoundStreamBytes(const std::string& path, const std::u16string& storageName,
                                const std::u16string& streamName) {
    IStorage* root = nullptr;
    // Each byte becomes one UTF-16 unit, which holds for ASCII paths only.
    const std::u16string wide(path.begin(), path.end());
    if (FAILED(StgOpenStorage(wide.c_str(), nullptr, 0x10, nullptr, 0, &root)))
        return {};
    // Borrows root without a reference of its own, hence the test before parent is released below.
    IStorage* parent = root;
    if (!storageName.empty() &&
        FAILED(root->OpenStorage(storageName.c_str(), nullptr, 0x10, nullptr, 0, &parent))) {
        root->Release();
        return {};
    }
    std::string bytes;
    IStream* stream = nullptr;
    if (SUCCEEDED(parent->OpenStream(streamName.c_str(), nullptr, 0x10, 0, &stream))) {
        char chunk[4096];
        ULONG read = 0;
        // The end shows as a successful read of no bytes: a stream of 5000 bytes comes as 4096,
        // 904 and then 0.
        while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &read)) && read > 0)
            bytes.append(chunk, read);
        stream->Release();
    }
    if (parent != root)
        parent->Release();
    root->Release();
    return bytes;
}

// Each geometry pair is a stream's name and its bytes, and an empty xml leaves the XML stream out
// altogether. A failed assertion only returns from here, so the caller still runs on.
void WriteCompoundFile(const std::string& path, const std::string& xml,
                       const std::vector<std::pair<std::u16string, std::string>>& geometry) {
    IStorage* root = nullptr;
    const std::u16string wide(path.begin(), path.end());
    ASSERT_EQ(StgCreateDocfile(wide.c_str(), 0x1011, 0, &root), S_OK);
    IStream* stream = nullptr;
    if (!xml.empty()) {
        ASSERT_EQ(root->CreateStream(u"XML", 0x1011, 0, 0, &stream), S_OK);
        stream->Write(xml.data(), static_cast<ULONG>(xml.size()), nullptr);
        stream->Release();
    }
    IStorage* storage = nullptr;
    ASSERT_EQ(root->CreateStorage(u"Geometry", 0x1011, 0, 0, &storage), S_OK);
    for (const auto& [name, bytes] : geometry) {
        ASSERT_EQ(storage->CreateStream(name.c_str(), 0x1011, 0, 0, &stream), S_OK);
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
        stream->Release();
    }
    storage->Release();
    ASSERT_EQ(root->Commit(0), S_OK);
    root->Release();
}

// Four length bytes, highest first, then a line feed: 300 gives 00 00 01 2C 0A.
std::string XmlStreamHeader(std::uint32_t length) {
    return {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
            static_cast<char>(length >> 8), static_cast<char>(length), '\n'};
}

// Both counts must be above zero, since they divide. An empty file gives no copies.
std::vector<std::string> TruncatedAndFlippedCopies(const std::string& file, std::size_t cuts,
                                                   std::size_t flipsPerCut) {
    std::vector<std::string> copies;
    // The added 1 keeps the loop moving when the file is shorter than cuts. With 1000 bytes and 10
    // cuts the step is 101, giving the lengths 0, 101 and so on up to 909.
    const std::size_t step = file.size() / cuts + 1;
    for (std::size_t length = 0; length < file.size(); length += step)
        copies.push_back(file.substr(0, length));
    for (std::size_t at = 0; at < file.size(); at += step / flipsPerCut + 1) {
        std::string flipped = file;
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (at % 8)));
        copies.push_back(flipped);
    }
    return copies;
}

}  // namespace vt
