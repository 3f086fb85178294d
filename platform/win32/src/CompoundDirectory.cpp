// The directory check of a compound file, done before libgsf reads the file: one pass over the
// header, the directory's sector chain and its entries. Every sector and entry read is bounded
// by the file's size; a fault anywhere answers false, a failed read included.
#include "CompoundDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace win32detail {
namespace {

constexpr unsigned char kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint64_t kHeaderBytes = 512;
constexpr std::uint32_t kHeaderFatSlots = 109;
constexpr std::uint64_t kEntryBytes = 128;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
// The sector sizes libgsf accepts, as powers of two.
constexpr unsigned kSmallestSectorShift = 6;
constexpr unsigned kLargestSectorShift = 30;

enum EntryType : unsigned char {
    kStorageEntry = 1,
    kStreamEntry = 2,
    kRootEntry = 5
};

std::uint32_t Le32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool ReadAt(int descriptor, std::uint64_t offset, unsigned char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t got = ::pread(descriptor, bytes, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        bytes += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

// The links of one directory entry; the name and times are of no interest to the check.
struct EntryLinks {
    unsigned char type;
    std::uint32_t left;
    std::uint32_t right;
    std::uint32_t child;
};

// The file as libgsf sees it: a header sector, then whole sectors, the first at the larger of
// 512 bytes and one sector, located through the allocation table the header lists.
class SectorFile {
public:
    SectorFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}

    bool ReadHeader() {
        if (size_ < kHeaderBytes || !ReadAt(descriptor_, 0, header_, kHeaderBytes) ||
            std::memcmp(header_, kSignature, sizeof kSignature) != 0) {
            return false;
        }
        shift_ = static_cast<unsigned>(header_[0x1E]) | static_cast<unsigned>(header_[0x1F]) << 8;
        if (shift_ < kSmallestSectorShift || shift_ > kLargestSectorShift) {
            return false;
        }
        sectorBytes_ = std::uint64_t{1} << shift_;
        firstSector_ = std::max(kHeaderBytes, sectorBytes_);
        sectors_ = size_ > firstSector_ ? (size_ - firstSector_) / sectorBytes_ : 0;
        fatSectors_ = Le32(header_ + 0x2C);
        return fatSectors_ <= sectors_;
    }

    std::uint32_t DirectoryStart() const { return Le32(header_ + 0x30); }
    std::uint64_t Sectors() const { return sectors_; }
    std::uint64_t SectorBytes() const { return sectorBytes_; }

    bool ReadSector(std::uint32_t sector, std::vector<unsigned char>& bytes) const {
        if (sector >= sectors_) {
            return false;
        }
        bytes.resize(sectorBytes_);
        return ReadAt(descriptor_, firstSector_ + sector * sectorBytes_, bytes.data(),
                      bytes.size());
    }

    // The allocation-table entry of `sector`: the next sector of its chain.
    bool NextSector(std::uint32_t sector, std::uint32_t& next) {
        const std::uint64_t perSector = sectorBytes_ / 4;
        const std::uint64_t tableIndex = sector / perSector;
        std::uint32_t tableSector = 0;
        if (tableIndex >= fatSectors_ || !TableSector(tableIndex, tableSector) ||
            tableSector >= sectors_) {
            return false;
        }
        unsigned char word[4];
        if (!ReadAt(descriptor_, firstSector_ + tableSector * sectorBytes_ + sector % perSector * 4,
                    word, sizeof word)) {
            return false;
        }
        next = Le32(word);
        return true;
    }

private:
    // Where the allocation table's sector `index` lies: in the header's list for the first 109,
    // then in the chain of extension sectors, read once when first needed.
    bool TableSector(std::uint64_t index, std::uint32_t& sector) {
        if (index < kHeaderFatSlots) {
            sector = Le32(header_ + 0x4C + index * 4);
            return true;
        }
        if (extension_.empty() && !ReadExtension()) {
            return false;
        }
        sector = extension_[index - kHeaderFatSlots];
        return true;
    }

    bool ReadExtension() {
        const std::uint64_t wanted = fatSectors_ - kHeaderFatSlots;
        const std::uint64_t slotsPerSector = sectorBytes_ / 4 - 1;
        std::uint32_t sector = Le32(header_ + 0x44);
        std::uint32_t left = Le32(header_ + 0x48);
        std::vector<unsigned char> bytes;
        // Each extension sector is a distinct sector of the file, so their count bounds the walk.
        if (left > sectors_) {
            return false;
        }
        while (extension_.size() < wanted) {
            if (left-- == 0 || !ReadSector(sector, bytes)) {
                return false;
            }
            for (std::uint64_t slot = 0; slot < slotsPerSector && extension_.size() < wanted;
                 ++slot) {
                extension_.push_back(Le32(bytes.data() + slot * 4));
            }
            sector = Le32(bytes.data() + slotsPerSector * 4);
        }
        return true;
    }

    int descriptor_;
    std::uint64_t size_;
    unsigned char header_[kHeaderBytes] = {};
    unsigned shift_ = 0;
    std::uint64_t sectorBytes_ = 0;
    std::uint64_t firstSector_ = 0;
    std::uint64_t sectors_ = 0;
    std::uint32_t fatSectors_ = 0;
    std::vector<std::uint32_t> extension_;
};

// Reads the entries of the directory chain; a chain longer than the file has sectors loops.
bool ReadDirectory(SectorFile& file, std::vector<EntryLinks>& entries) {
    std::vector<unsigned char> bytes;
    std::uint64_t visited = 0;
    for (std::uint32_t sector = file.DirectoryStart(); sector != kEndOfChain;) {
        if (++visited > file.Sectors() || !file.ReadSector(sector, bytes)) {
            return false;
        }
        for (std::uint64_t at = 0; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
            const unsigned char* entry = bytes.data() + at;
            entries.push_back(
                {entry[0x42], Le32(entry + 0x44), Le32(entry + 0x48), Le32(entry + 0x4C)});
        }
        if (!file.NextSector(sector, sector)) {
            return false;
        }
    }
    return !entries.empty();
}

// Walks the tree from the root entry the way libgsf does: siblings of every entry it knows,
// children of storages only. A link out of range or to an entry already reached fails.
bool TreeIsSound(const std::vector<EntryLinks>& entries) {
    std::vector<bool> reached(entries.size(), false);
    std::vector<std::uint32_t> pending{0};
    while (!pending.empty()) {
        const std::uint32_t index = pending.back();
        pending.pop_back();
        if (index >= entries.size() || reached[index]) {
            return false;
        }
        reached[index] = true;
        const EntryLinks& entry = entries[index];
        const bool storage = entry.type == kStorageEntry || entry.type == kRootEntry;
        if (!storage && entry.type != kStreamEntry) {
            continue;
        }
        for (const std::uint32_t link :
             {entry.left, entry.right, storage ? entry.child : kNoEntry}) {
            if (link != kNoEntry) {
                pending.push_back(link);
            }
        }
    }
    return true;
}

}  // namespace

bool CompoundDirectoryIsSound(int descriptor) {
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || status.st_size < 0) {
        return false;
    }
    SectorFile file(descriptor, static_cast<std::uint64_t>(status.st_size));
    std::vector<EntryLinks> entries;
    return file.ReadHeader() && ReadDirectory(file, entries) && TreeIsSound(entries);
}

}  // namespace win32detail
