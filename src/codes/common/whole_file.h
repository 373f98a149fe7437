#pragma once
// Files are read whole, up to a size the caller expects, and replaced whole or not at all:
// the bytes go to a fresh temporary file beside the target, every step is checked (each
// write, the sync, the size on disk, the close), and only then is it renamed over the
// target. Library calls that report success are not trusted for this: Qt 5.15's QSaveFile
// commits a short file after a failed flush on a full disk, emptying the target.

#include "status/status.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace wholefile {

// A failed read or replace says, for the user and the printed line alike, in Chinese, what
// failed with the system's own reason once in brackets, e.g. "磁盘已满（No space left on
// device）". Its code is one of these when a caller may act on it:
inline constexpr char kDiskFull[] = "disk-full"; // no room (ENOSPC, ERROR_DISK_FULL)
inline constexpr char kMissing[] = "missing";    // a read found no file there

// Whether a replace waits until the bytes are on the disk: a file the user's work lives in
// does; a scratch file rewritten every pass only has to be whole for the next reader.
enum class Sync { ToDisk, None };

// The whole file; refused when it is bigger than `maxBytes`.
cn::Result<std::string> read(const std::filesystem::path &path, std::uint64_t maxBytes);

// What a replace does when the target's folder does not exist.
enum class MissingFolder { Fail, Create };

// Replaces `path` with `bytes`, creating it when missing. On any failure the
// temporary file is removed and the target keeps its bytes. A target marked read-only is
// refused. A rename that another program's open handle blocks (a scanner, Wine renaming over
// any open file) is tried again for up to a second.
cn::Status replace(const std::filesystem::path &path, std::string_view bytes, Sync sync,
                   MissingFolder folder = MissingFolder::Fail);

} // namespace wholefile
