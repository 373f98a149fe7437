#include "xlsx/detail/zip_package.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <memory>

namespace xlsx {

namespace {

// Fast deflate: a save runs on every edit, and level 1 costs a fraction of the default's time
// for a file a third bigger.
constexpr int kDeflateLevel = 1;

std::uint32_t u16(const std::string &b, std::uint64_t at)
{
    return std::uint8_t(b[at]) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}

std::uint32_t u32(const std::string &b, std::uint64_t at)
{
    return u16(b, at) | u16(b, at + 2) << 16;
}

std::uint64_t u64(const std::string &b, std::uint64_t at)
{
    return u32(b, at) | std::uint64_t(u32(b, at + 4)) << 32;
}

[[noreturn]] void damaged(const std::string &why)
{
    throw PackageError("not a readable xlsx (zip) file: " + why);
}

bool unsafeName(const std::string &name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find('\\') != std::string::npos ||
        (name.size() > 1 && name[1] == ':'))
        return true;
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto slash = std::min(name.find('/', start), name.size());
        if (name.compare(start, slash - start, "..") == 0 && slash - start == 2)
            return true;
        start = slash + 1;
    }
    return false;
}

// The zip64 extra field in the extra fields [begin, end): the 64-bit values of the fields that
// hold all ones, in order. A record's own size is not trusted beyond `end`.
void readZip64Extra(const std::string &b, std::uint64_t begin, std::uint64_t end,
                    std::initializer_list<std::uint64_t *> fields)
{
    for (std::uint64_t x = begin; x + 4 <= end;) {
        const std::uint32_t id = u16(b, x);
        const std::uint64_t recordEnd = std::min<std::uint64_t>(x + 4 + u16(b, x + 2), end);
        std::uint64_t v = x + 4;
        for (std::uint64_t *field : fields) {
            if (id == 0x0001 && *field == 0xFFFFFFFF && v + 8 <= recordEnd) {
                *field = u64(b, v);
                v += 8;
            }
        }
        x = recordEnd;
    }
}

struct EntryRange {
    std::uint64_t begin, end;
    std::string name;
};

// Walks the central directory (the zip64 records too) and checks that every entry's name is
// a plain relative name and that no two entries share bytes: overlapping entries are how
// small archives claim huge contents.
std::vector<std::string> checkCentralDirectory(const std::string &b)
{
    if (b.size() < 22)
        damaged("the file is too short");
    const std::uint64_t searchFrom = b.size() - 22;
    const std::uint64_t searchTo = b.size() > 22 + 65535 ? b.size() - 22 - 65535 : 0;
    std::uint64_t eocd = UINT64_MAX;
    for (std::uint64_t at = searchFrom + 1; at-- > searchTo;) {
        if (u32(b, at) == 0x06054b50) {
            eocd = at;
            break;
        }
    }
    if (eocd == UINT64_MAX)
        damaged("no zip directory at its end (truncated, or not a zip file)");
    std::uint64_t count = u16(b, eocd + 10), cdSize = u32(b, eocd + 12),
                  cdOffset = u32(b, eocd + 16);
    if ((count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) && eocd >= 20 &&
        u32(b, eocd - 20) == 0x07064b50) {
        // The zip64 record (56 bytes) must lie wholly before its locator.
        const std::uint64_t z64 = u64(b, eocd - 12);
        if (eocd < 20 + 56 || z64 > eocd - 20 - 56 || u32(b, z64) != 0x06064b50)
            damaged("a broken zip64 directory");
        count = u64(b, z64 + 32);
        cdSize = u64(b, z64 + 40);
        cdOffset = u64(b, z64 + 48);
    }
    if (cdOffset > b.size() || cdSize > b.size() - cdOffset)
        damaged("the directory lies outside the file (truncated?)");
    std::vector<EntryRange> ranges;
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::uint64_t at = cdOffset;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at + 46 > cdOffset + cdSize || u32(b, at) != 0x02014b50)
            damaged("a broken directory entry");
        const std::uint32_t nameLength = u16(b, at + 28), extraLength = u16(b, at + 30);
        const std::uint32_t commentLength = u16(b, at + 32);
        if (at + 46 + nameLength + extraLength + commentLength > cdOffset + cdSize)
            damaged("a broken directory entry");
        std::string name = b.substr(at + 46, nameLength);
        std::uint64_t compressed = u32(b, at + 20), original = u32(b, at + 24);
        std::uint64_t offset = u32(b, at + 42);
        readZip64Extra(b, at + 46 + nameLength, at + 46 + nameLength + extraLength,
                       {&original, &compressed, &offset});
        if (unsafeName(name))
            throw PackageError("the file holds an entry with an unsafe name: " + name);
        if (!seen.insert(name).second)
            throw PackageError("the file holds the entry " + name + " twice");
        if (offset > cdOffset || cdOffset - offset < 30 || u32(b, offset) != 0x04034b50)
            damaged("the entry " + name + " points outside the file");
        const std::uint64_t dataBegin = offset + 30 + u16(b, offset + 26) + u16(b, offset + 28);
        if (dataBegin > cdOffset || compressed > cdOffset - dataBegin)
            damaged("the entry " + name + " runs past the end of the data");
        ranges.push_back({offset, dataBegin + compressed, name});
        names.push_back(std::move(name));
        at += 46 + nameLength + extraLength + commentLength;
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const EntryRange &l, const EntryRange &r) { return l.begin < r.begin; });
    for (std::size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].begin < ranges[i - 1].end)
            throw PackageError("the entries " + ranges[i - 1].name + " and " + ranges[i].name +
                               " overlap (a malformed or hostile zip file)");
    return names;
}

std::string libzipMessage(zip_error_t *error)
{
    return zip_error_strerror(error);
}

// Reads the whole contents of a libzip source.
std::string drain(zip_source_t *source)
{
    std::string out;
    if (zip_source_open(source) < 0)
        throw PackageError("could not read the written archive: " +
                           libzipMessage(zip_source_error(source)));
    char chunk[1 << 16];
    zip_int64_t n;
    while ((n = zip_source_read(source, chunk, sizeof chunk)) > 0)
        out.append(chunk, std::size_t(n));
    zip_source_close(source);
    if (n < 0)
        throw PackageError("could not read the written archive");
    return out;
}

struct SourceDeleter {
    void operator()(zip_source_t *s) const { zip_source_free(s); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceDeleter>;

// Opens an archive for writing over a buffer source (empty for a new archive); the source
// keeps the written archive after zip_close.
zip_t *openForWriting(const std::string *base, SourcePtr &target)
{
    zip_error_t error;
    zip_error_init(&error);
    // libzip's buffer source may free the buffer it was given once it has been written over,
    // so it gets a copy of its own.
    void *copy = nullptr;
    if (base && !base->empty()) {
        copy = std::malloc(base->size());
        if (!copy)
            throw PackageError("out of memory");
        std::memcpy(copy, base->data(), base->size());
    }
    target.reset(zip_source_buffer_create(copy, copy ? base->size() : 0, 1, &error));
    if (!target)
        std::free(copy);
    if (!target)
        throw PackageError("could not prepare the archive: " + libzipMessage(&error));
    zip_source_keep(target.get());
    zip_t *za = zip_open_from_source(target.get(), base ? 0 : ZIP_TRUNCATE, &error);
    if (!za) {
        const std::string why = libzipMessage(&error);
        zip_error_fini(&error);
        throw PackageError("could not prepare the archive: " + why);
    }
    return za;
}

// An entry's contents deflated here, so the level is ours (libzip falls back to its slowest
// level for entries that replace deflated ones) and libzip copies the bytes as they are.
struct Deflated {
    std::string data;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    std::size_t position = 0;
    zip_error_t error;
};

std::unique_ptr<Deflated> deflatePieces(const std::string &name, const PartContents &contents)
{
    auto out = std::make_unique<Deflated>();
    zip_error_init(&out->error);
    z_stream z{};
    if (deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw PackageError("could not compress " + name);
    out->crc = std::uint32_t(crc32(0, nullptr, 0));
    // Workbook XML deflates to a fifth or less; grow when it does not.
    out->data.resize(std::size_t(contents.size() / 4) + 4096);
    z.next_out = reinterpret_cast<Bytef *>(out->data.data());
    z.avail_out = uInt(out->data.size());
    auto grow = [&] {
        const std::size_t used = out->data.size() - z.avail_out;
        out->data.resize(out->data.size() + out->data.size() / 2 + 4096);
        z.next_out = reinterpret_cast<Bytef *>(out->data.data() + used);
        z.avail_out = uInt(out->data.size() - used);
    };
    const auto last = contents.pieces.size();
    for (std::size_t i = 0; i <= last; ++i) {
        const std::string_view piece = i < last ? contents.pieces[i] : std::string_view();
        for (std::size_t done = 0; done < piece.size();) {
            const uInt chunk = uInt(std::min<std::size_t>(piece.size() - done, 1u << 30));
            out->crc = std::uint32_t(
                crc32(out->crc, reinterpret_cast<const Bytef *>(piece.data() + done), chunk));
            done += chunk;
        }
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data()));
        z.avail_in = uInt(piece.size());
        const int flush = i < last ? Z_NO_FLUSH : Z_FINISH;
        for (;;) {
            if (z.avail_out == 0)
                grow();
            const int rc = deflate(&z, flush);
            if (rc == Z_STREAM_END || (flush == Z_NO_FLUSH && z.avail_in == 0 && z.avail_out > 0))
                break;
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                deflateEnd(&z);
                throw PackageError("could not compress " + name);
            }
        }
        out->size += piece.size();
    }
    out->data.resize(out->data.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

zip_int64_t deflatedSource(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *d = static_cast<Deflated *>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        d->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const std::size_t n =
            std::size_t(std::min<zip_uint64_t>(length, d->data.size() - d->position));
        std::memcpy(data, d->data.data() + d->position, n);
        d->position += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = d->size;
        st->comp_size = d->data.size();
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = d->crc;
        st->mtime = std::time(nullptr);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                    ZIP_STAT_MTIME;
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&d->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&d->error);
        delete d;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        zip_error_set(&d->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

void putEntry(zip_t *za, const std::string &name, const PartContents &contents)
{
    auto deflated = deflatePieces(name, contents);
    zip_source_t *source = zip_source_function(za, deflatedSource, deflated.get());
    if (!source)
        throw PackageError("could not add " + name + ": " + zip_strerror(za));
    deflated.release(); // the source owns it now
    if (zip_file_add(za, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        throw PackageError("could not add " + name + ": " + zip_strerror(za));
    }
}

std::string finish(zip_t *za, SourcePtr &target)
{
    if (zip_close(za) < 0) {
        const std::string why = zip_strerror(za);
        zip_discard(za);
        throw PackageError("could not write the archive: " + why);
    }
    return drain(target.get());
}

} // namespace

ZipReader::ZipReader(std::string bytes, InflateLimits limits)
    : bytes_(std::move(bytes)), limits_(limits)
{
    names_ = checkCentralDirectory(bytes_);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
    if (source)
        archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive_) {
        const std::string why = libzipMessage(&error);
        zip_error_fini(&error);
        if (source)
            zip_source_free(source);
        damaged(why);
    }
    for (std::size_t i = 0; i < names_.size(); ++i)
        index_[names_[i]] = zip_name_locate(archive_, names_[i].c_str(), ZIP_FL_ENC_RAW);
}

ZipReader::~ZipReader()
{
    if (archive_)
        zip_discard(archive_);
}

bool ZipReader::has(const std::string &name) const
{
    return index_.count(name) != 0;
}

std::string ZipReader::read(const std::string &name)
{
    return inflate(name, UINT64_MAX);
}

std::string ZipReader::readTreePart(const std::string &name)
{
    return inflate(name, limits_.maxTreePartBytes);
}

std::string ZipReader::inflate(const std::string &name, std::uint64_t maxBytes)
{
    const auto found = index_.find(name);
    if (found == index_.end() || found->second < 0)
        throw PackageError("the workbook lacks its part " + name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, zip_uint64_t(found->second), 0, &st) < 0)
        throw PackageError(name + ": " + zip_strerror(archive_));
    if (st.valid & ZIP_STAT_ENCRYPTION_METHOD && st.encryption_method != ZIP_EM_NONE)
        throw PackageError(name + " is encrypted");
    zip_file_t *file = zip_fopen_index(archive_, zip_uint64_t(found->second), 0);
    if (!file)
        throw PackageError(name + ": " + zip_strerror(archive_));
    std::string out;
    out.reserve(std::size_t(std::min<std::uint64_t>(st.size, std::uint64_t(64) << 20)));
    const std::uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    char chunk[1 << 16];
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) {
            const std::string why = zip_error_strerror(zip_file_get_error(file));
            zip_fclose(file);
            throw PackageError(name + " is damaged: " + why);
        }
        if (n == 0)
            break;
        out.append(chunk, std::size_t(n));
        inflated_ += std::uint64_t(n);
        const bool tooDense =
            out.size() > limits_.ratioFloor &&
            out.size() / std::max<std::uint64_t>(compressed, 1) > limits_.maxRatio;
        if (inflated_ > limits_.maxTotalBytes || tooDense || out.size() > maxBytes) {
            zip_fclose(file);
            throw PackageError(name + " inflates to far more than a workbook holds (a zip bomb?)");
        }
    }
    zip_fclose(file);
    return out;
}

std::uint64_t PartContents::size() const
{
    std::uint64_t total = 0;
    for (const auto &piece : pieces)
        total += piece.size();
    return total;
}

std::string rewritePackage(const std::string &base, const PackageChanges &changes)
{
    SourcePtr target;
    zip_t *za = openForWriting(&base, target);
    try {
        for (const auto &name : changes.remove) {
            const zip_int64_t index = zip_name_locate(za, name.c_str(), ZIP_FL_ENC_RAW);
            if (index >= 0)
                zip_delete(za, zip_uint64_t(index));
        }
        for (const auto &[name, contents] : changes.put)
            putEntry(za, name, contents);
    } catch (...) {
        zip_discard(za);
        throw;
    }
    return finish(za, target);
}

std::string buildPackage(const std::vector<std::pair<std::string, std::string>> &parts)
{
    SourcePtr target;
    zip_t *za = openForWriting(nullptr, target);
    try {
        for (const auto &[name, text] : parts)
            putEntry(za, name, PartContents{{std::string_view(text)}});
    } catch (...) {
        zip_discard(za);
        throw;
    }
    return finish(za, target);
}

} // namespace xlsx
