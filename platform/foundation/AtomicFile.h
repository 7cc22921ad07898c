// The one way files of the application are replaced: the new content goes to
// a temporary file in the same folder, is flushed to the disk, and only then
// renamed over the old file. A reader (or a crash) sees either the old file
// whole or the new one whole, never a mix.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Who may read a written file: the usual permissions (0666 less the umask,
// or those of the file replaced), or its owner alone (OwnerOnlyFile.h).
enum class FileAccess { Usual, OwnerOnly };

// Replaces the file at path with bytes. False, with the reason in *error
// when given, when anything failed; the old file is then untouched and no
// temporary file is left behind. A write that succeeds also removes the
// temporaries that writes cut off by a crash left in the same folder.
// An owner-only write makes the file 0600, from its temporary on, and first
// takes group and other permissions from its folder where it may, so that
// the content is never readable by others, not even while it is written.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                         FileAccess access = FileAccess::Usual);

// Writes bytes over the file in place (what "not atomically" meant on the
// device): quicker, but a failure can leave the file cut short.
bool writeFileInPlace(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Test hook, run after the temporary file is written and flushed and before
// the rename; answering false makes the write fail at that point, as an
// interrupted write would. An empty hook removes it.
using AtomicWriteHook = std::function<bool(const std::string& temporaryPath)>;
void setAtomicWriteHookForTesting(AtomicWriteHook hook);
