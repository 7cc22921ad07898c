/*
 * Unpacks a zip in two stages: unzipInto writes its entries into a hidden sibling folder, and
 * installZipInto then moves the top-level results into the target. For each entry, the name and
 * link checks come before any folder or file is made for it, and writeEntry then copies the bytes
 * while drawing on one budget shared by the whole zip. Failures travel back as false, with fail()
 * filling in the reason when the caller gave a place for it.
 */
#include "app/download/ZipArchive.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Deflate gives at most about 1032 bytes per byte of input; a stored entry
// one. Whatever a zip claims, it cannot unpack to more than this.
constexpr std::uintmax_t kMostBytesPerZipByte = 1100;
// One MiB on top of the ratio. A 1000-byte zip may thus write 1000 * 1100 + 1048576 = 2148576
// bytes in total.
constexpr std::uintmax_t kSlack = 1 << 20;
constexpr unsigned kMadeByUnix = 3;

bool fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

// The high byte of version tells which system made the entry. The upper half of external_fa holds
// a Unix mode just for Unix-made entries, so other hosts are answered before the mode is read.
bool isLink(const unz_file_info64& info) {
    if ((info.version >> 8) != kMadeByUnix) return false;
    const unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
    return S_ISLNK(mode);
}

struct ZipCloser {
    unzFile zip;
    ~ZipCloser() {
        if (zip) unzClose(zip);
    }
};

// Writes the current entry to path; false on a broken entry or a write
// error. budget is what may still be written.
bool writeEntry(unzFile zip, const fs::path& path, std::uintmax_t& budget, std::string* error) {
    // Once this open succeeds, the paths below leave the loop by break rather than return, so that
    // the entry is closed before the function ends.
    if (unzOpenCurrentFile(zip) != UNZ_OK) return fail(error, "cannot open an entry");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(64 * 1024);
    bool ok = static_cast<bool>(out);
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            ok = fail(error, "a broken entry: " + path.filename().string());
            break;
        }
        if (n == 0) break;
        // Checked before the write and before the subtraction: budget is unsigned and would wrap
        // round to a huge allowance if n were larger.
        if (static_cast<std::uintmax_t>(n) > budget) {
            ok = fail(error, "the zip unpacks to more than its size can hold");
            break;
        }
        budget -= static_cast<std::uintmax_t>(n);
        out.write(buffer.data(), n);
        if (!out) {
            ok = fail(error, "cannot write " + path.string());
            break;
        }
    }
    // Closing checks the CRC once the whole entry was read.
    const int closed = unzCloseCurrentFile(zip);
    // The close result counts just when the copy went well; after an earlier failure, the first
    // reason is kept.
    if (ok && closed != UNZ_OK) ok = fail(error, "an entry fails its check: " + path.filename().string());
    return ok;
}

bool unzipInto(const std::string& zipPath, const fs::path& folder, std::string* error) {
    std::error_code ec;
    const std::uintmax_t zipSize = fs::file_size(zipPath, ec);
    if (ec) return fail(error, "no zip at " + zipPath);
    // Closes the zip on each return below; the null check in the destructor covers a failed open.
    ZipCloser closer{unzOpen64(zipPath.c_str())};
    if (!closer.zip) return fail(error, "not a readable zip: " + zipPath);
    std::uintmax_t budget = zipSize * kMostBytesPerZipByte + kSlack;
    int step = unzGoToFirstFile(closer.zip);
    if (step != UNZ_OK) return fail(error, "a zip without entries");
    for (; step == UNZ_OK; step = unzGoToNextFile(closer.zip)) {
        unz_file_info64 info{};
        char name[1024];
        // A name that fills the buffer is refused, because minizip would have cut it short and the
        // checks would see a different name from the stored one.
        if (unzGetCurrentFileInfo64(closer.zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name)
            return fail(error, "an unreadable entry");
        // Built with the stored length, not up to the first NUL, so that checkedEntryName can see
        // and refuse a NUL inside the name.
        const std::string entry(name, info.size_filename);
        if (ZipArchive::checkedEntryName(entry).empty()) return fail(error, "refused entry name: " + entry);
        if (isLink(info)) return fail(error, "refused link: " + entry);
        const fs::path path = folder / entry;
        // A trailing slash marks a folder entry, which has no bytes to write. back() is valid here
        // because an empty name was refused above.
        if (entry.back() == '/') {
            fs::create_directories(path, ec);
            if (ec) return fail(error, "cannot make " + path.string());
            continue;
        }
        fs::create_directories(path.parent_path(), ec);
        if (ec) return fail(error, "cannot make " + path.parent_path().string());
        if (!writeEntry(closer.zip, path, budget, error)) return false;
    }
    // The loop also stops on a damaged directory; just the end-of-list code means that every entry
    // was visited.
    if (step != UNZ_END_OF_LIST_OF_FILE) return fail(error, "a broken zip directory");
    return true;
}

}  // namespace

namespace ZipArchive {

// Walks the name part by part and returns the first one: "a/b.jpg" gives "a", and so does "a/",
// whose last slash ends the walk. "a//b" is refused for its empty part and "a/../b" for its "..".
// The test of name[1] refuses drive forms such as "C:x".
std::string checkedEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || (name.size() > 1 && name[1] == ':'))
        return {};
    std::string first;
    std::size_t start = 0;
    while (start < name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part == ".." || part == "." || (part.empty() && end < name.size())) return {};
        if (first.empty()) first = part;
        start = end + 1;
    }
    return first;
}

bool installZipInto(const std::string& zipPath, const std::string& target, std::string* error) {
    std::error_code ec;
    const fs::path folder(target);
    // For a target "docs/pack" this is "docs/.pack.incoming". Being in the same parent folder, its
    // entries can be put in place by a rename instead of a copy.
    const fs::path incoming = folder.parent_path() / ("." + folder.filename().string() + ".incoming");
    // Clears what an interrupted run may have left, which would otherwise be moved into the target
    // along with the new entries.
    fs::remove_all(incoming, ec);
    fs::create_directories(incoming, ec);
    if (ec) return fail(error, "cannot make " + incoming.string());
    if (!unzipInto(zipPath, incoming, error)) {
        fs::remove_all(incoming, ec);
        return false;
    }
    fs::create_directories(folder, ec);
    bool ok = true;
    for (const auto& entry : fs::directory_iterator(incoming, ec)) {
        const fs::path destination = folder / entry.path().filename();
        // The old entry goes first because a rename cannot replace a folder that has content.
        // Names in the target that the zip does not hold are left alone.
        fs::remove_all(destination, ec);
        fs::rename(entry.path(), destination, ec);
        if (ec) ok = fail(error, "cannot move " + destination.string() + " into place");
    }
    fs::remove_all(incoming, ec);
    return ok;
}

}  // namespace ZipArchive
