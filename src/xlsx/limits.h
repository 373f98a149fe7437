#pragma once
// What reading a workbook may take; beyond it the file is refused as damaged or hostile.

#include <cstddef>
#include <cstdint>

namespace xlsx {

// A part parsed into a document tree costs many times its size; workbook, styles and
// relationship parts stay far below this.
constexpr std::uint64_t kMaxTreePartBytes = std::uint64_t(64) << 20;
// Each row, cell and shared text read is held for the program's life in a few dozen bytes,
// while its XML may be four; a customer workbook has a million or so.
constexpr std::size_t kMaxSheetItems = std::size_t(16) << 20;

struct InflateLimits {
    std::uint64_t maxTotalBytes = std::uint64_t(1) << 30; // all parts read, together
    std::uint64_t maxRatio = 500;                         // inflated : compressed, per entry
    std::uint64_t ratioFloor = std::uint64_t(1) << 20;    // entries below this are not judged
    std::uint64_t maxTreePartBytes = kMaxTreePartBytes;   // each part read by readTreePart
};

struct ReadLimits {
    InflateLimits inflate;
    std::size_t maxItems = kMaxSheetItems; // rows and cells of the sheet; shared texts
};

} // namespace xlsx
