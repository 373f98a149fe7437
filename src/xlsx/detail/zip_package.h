#pragma once
// The zip container of a workbook, held in memory. Reading checks the archive before libzip
// sees it (entry names, overlapping entries) and bounds what inflating may produce, so a
// damaged or hostile file gives a clear message instead of a crash or an exhausted memory.
// Writing copies every entry that is not replaced exactly as it was (compressed bytes and
// all) and deflates only the new ones.

#include "xlsx/limits.h"

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace xlsx {

class PackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ZipReader {
public:
    // Takes the archive's bytes; throws PackageError when they are not a sound zip archive.
    explicit ZipReader(std::string bytes, InflateLimits limits = {});
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    bool has(const std::string &name) const;
    // The entry's contents; throws PackageError when it is missing, damaged or too big.
    std::string read(const std::string &name);
    // The same for a part to be parsed into a document tree, held to maxTreePartBytes.
    std::string readTreePart(const std::string &name);
    // Entry names in archive order.
    const std::vector<std::string> &names() const { return names_; }
    const std::string &bytes() const { return bytes_; }
    // Starts counting inflated bytes afresh (each save reads a few small parts again).
    void resetInflateBudget() { inflated_ = 0; }

private:
    std::string inflate(const std::string &name, std::uint64_t maxBytes);

    std::string bytes_;
    InflateLimits limits_;
    std::uint64_t inflated_ = 0;
    std::vector<std::string> names_;
    std::map<std::string, std::int64_t> index_;
    ::zip *archive_ = nullptr;
};

// New contents for an entry: pieces written one after another, so big unchanged runs of a
// part need not be copied together first.
struct PartContents {
    std::vector<std::string_view> pieces;
    std::uint64_t size() const;
};

struct PackageChanges {
    std::map<std::string, PartContents> put; // replaced, or added at the end
    std::set<std::string> remove;
};

// The archive `base` with the changes applied; entries keep their order.
std::string rewritePackage(const std::string &base, const PackageChanges &changes);

// A new archive holding these parts, in this order.
std::string buildPackage(const std::vector<std::pair<std::string, std::string>> &parts);

} // namespace xlsx
