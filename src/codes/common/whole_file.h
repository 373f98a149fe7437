#pragma once
// Files are read whole, up to a size the caller expects, and replaced whole or not at all:
// the bytes go to a fresh temporary file beside the target, every step is checked (each
// write, the sync, the size on disk, the close), and only then is it renamed over the
// target. Library calls that report success are not trusted for this: Qt 5.15's QSaveFile
// commits a short file after a failed flush on a full disk, emptying the target.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace wholefile {

// Outcome of a read or a replace. `message` is for the user, in Chinese, with the system's
// own reason once in brackets, e.g. "磁盘已满（No space left on device）".
struct Outcome {
    bool ok = true;
    bool diskFull = false; // the file system had no room (ENOSPC, ERROR_DISK_FULL)
    bool missing = false;  // a read found no file there
    std::string message;
    explicit operator bool() const { return ok; }
};

struct Contents {
    Outcome outcome;
    std::string bytes; // the whole file when outcome.ok
};

// Whether a replace waits until the bytes are on the disk: a file the user's work lives in
// does; a scratch file rewritten every pass only has to be whole for the next reader.
enum class Sync { ToDisk, None };

// The whole file; refused with a message when it is bigger than `maxBytes`.
Contents read(const std::filesystem::path &path, std::uint64_t maxBytes);

// What a replace does when the target's folder does not exist.
enum class MissingFolder { Fail, Create };

// Replaces `path` with `bytes`, creating it when missing. On any failure the
// temporary file is removed and the target keeps its bytes. A target marked read-only is
// refused. A rename that another program's open handle blocks (a scanner, Wine renaming over
// any open file) is tried again for up to a second.
Outcome replace(const std::filesystem::path &path, std::string_view bytes, Sync sync,
                MissingFolder folder = MissingFolder::Fail);

} // namespace wholefile
