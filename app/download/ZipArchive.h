// Unpacking downloaded zips. A zip is outside data: every entry name is
// checked before anything is written (no absolute path, no "..", no
// backslash, no link), every entry's bytes are checked against its CRC,
// and the bytes written are bounded by what the zip's size can hold. The
// zip is unpacked into a fresh folder beside the target first; only a zip
// that unpacked whole replaces what the target holds, entry by entry at
// its top level, so a refused or broken zip leaves the old content whole.
#pragma once

#include <string>

namespace ZipArchive {

// Unzips into target (made when missing). False, with the reason, when the
// zip cannot be opened, holds an entry that is refused or broken, or the
// replacing fails; the target then holds what it held before.
bool installZipInto(const std::string& zipPath, const std::string& target, std::string* error = nullptr);

// The top-level name an entry would be written under, or empty when the
// name is refused.
std::string checkedEntryName(const std::string& name);

}  // namespace ZipArchive
