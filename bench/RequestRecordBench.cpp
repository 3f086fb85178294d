// Cost of packing and parsing an Extrude_params record with 100 face ids through the record
// codecs, beside the same bytes appended and read back by hand into plain vectors.
#include "interface/QzDataProcessor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Holds the 100 ids "B1/F0" to "B1/F99" twice: as owning strings and as the C string pointers the
// record takes. The pointers stay valid only while texts is neither changed nor destroyed.
struct FaceIds {
    FaceIds() {
        for (int i = 0; i < 100; ++i) {
            texts.push_back("B1/F" + std::to_string(i));
        }
        // A second pass, because growing texts moves its strings, and a short string keeps its
        // characters inside the object, so a pointer taken during the first loop could dangle.
        for (const std::string& text : texts) {
            pointers.push_back(text.c_str());
        }
    }
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
};

// Built once on the first call and kept until the program ends, so both benchmarks use the same
// ids and the pointers outlive every record.
const FaceIds& Faces() {
    static const FaceIds faces;
    return faces;
}

void BM_ExtrudeParamsPackAndParse(benchmark::State& state) {
    QzDataProcessor::Extrude_params record;
    record.bodyId = "B1";
    record.profileCount = 100;
    // The cast only fits the field's type; profileCount above must match the length of this array.
    record.profileIds = const_cast<const char**>(Faces().pointers.data());
    record.pathVector[2] = 25;
    record.viewDataDirectory = "/tmp/view";
    for (auto _ : state) {
        QzDataReader reader(QzDataProcessor::Extrude_params::Package(0, record), true);
        QzDataProcessor::Extrude_params parsed;
        benchmark::DoNotOptimize(QzDataProcessor::Extrude_params::Parse(reader, parsed));
        benchmark::DoNotOptimize(parsed.profileIds);
    }
}
BENCHMARK(BM_ExtrudeParamsPackAndParse);

void Append(std::vector<std::uint8_t>& bytes, const void* data, std::size_t size) {
    const auto* in = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), in, in + size);
}

// Writes a 4-byte length, then the characters without a terminator, so "B1" takes 6 bytes.
void AppendText(std::vector<std::uint8_t>& bytes, const char* text) {
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(text));
    Append(bytes, &length, 4);
    Append(bytes, text, length);
}

// The same bytes by hand: no bounds checks, strings copied into std::string.
void BM_ExtrudeBytesByHand(benchmark::State& state) {
    const double path[3] = {0, 0, 25};
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes;
        const std::uint32_t head[3] = {22, 0, 0};
        Append(bytes, head, sizeof head);
        AppendText(bytes, "B1");
        const std::uint32_t count = 100;
        Append(bytes, &count, 4);
        for (const char* face : Faces().pointers) {
            AppendText(bytes, face);
        }
        Append(bytes, path, sizeof path);
        AppendText(bytes, "/tmp/view");

        // Skips the three 4-byte head words.
        std::size_t at = 12;
        // Each call moves the shared offset past one text, so calls must follow the order of
        // writing: "B1" takes it from 12 to 18. The count then starts at 18, not a multiple of 4,
        // hence memcpy rather than a pointer cast.
        auto readText = [&]() {
            std::uint32_t length = 0;
            std::memcpy(&length, bytes.data() + at, 4);
            std::string text(reinterpret_cast<const char*>(bytes.data() + at + 4), length);
            at += 4 + length;
            return text;
        };
        std::string body = readText();
        std::uint32_t faces = 0;
        std::memcpy(&faces, bytes.data() + at, 4);
        at += 4;
        std::vector<std::string> ids;
        for (std::uint32_t i = 0; i < faces; ++i) {
            ids.push_back(readText());
        }
        benchmark::DoNotOptimize(ids.data());
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_ExtrudeBytesByHand);

}  // namespace
