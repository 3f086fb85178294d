// Compound files for the document-file tests (system tests only): a stream of a saved file read
// whole, and a file written with the given "XML" and "Geometry" streams, so that a test can
// build a damaged file byte by byte. A file that cannot be written fails the test.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vt {

// The named stream (in the named storage, or the root for an empty name), or "" when it cannot
// be read.
std::string CompoundStreamBytes(const std::string& path, const std::u16string& storageName,
                                const std::u16string& streamName);

// Writes a compound file with the "XML" stream (none for an empty text) and the "Geometry"
// storage holding the streams.
void WriteCompoundFile(const std::string& path, const std::string& xml,
                       const std::vector<std::pair<std::u16string, std::string>>& geometry);

// The 5-byte header of an "XML" stream: the length big-endian, then a line feed.
std::string XmlStreamHeader(std::uint32_t length);

// Damaged copies of a saved file for a sweep: about `cuts` truncations spread over its length,
// then copies with one bit flipped, `flipsPerCut` of them in the span between two cuts.
std::vector<std::string> TruncatedAndFlippedCopies(const std::string& file, std::size_t cuts,
                                                   std::size_t flipsPerCut);

}  // namespace vt
