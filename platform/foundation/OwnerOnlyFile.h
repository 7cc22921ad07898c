// Files that hold a secret (the signed-in user's session token, signed
// download addresses, a deployment's signing key) are for the user who owns
// the sandbox alone: the file is mode 0600 and its folder 0700, so that other
// users of the machine can read neither the file nor the names beside it.
//
// Writers of such files pass FileAccess::OwnerOnly to writeFileAtomically;
// readers call tightenToOwnerOnly first, so that a file written before (or
// installed by hand) with wider permissions is mended on its next use.
#pragma once

#include <string>

inline constexpr unsigned kOwnerOnlyFileMode = 0600;
inline constexpr unsigned kOwnerOnlyFolderMode = 0700;

// Takes group and other permissions from the folder holding path. False,
// with the reason in *error when given, when the folder cannot be changed.
bool tightenFolderToOwnerOnly(const std::string& path, std::string* error = nullptr);

// Takes group and other permissions from the regular file at path (never
// following a symbolic link) and from its folder. A missing file is no
// error; a file or folder that cannot be changed is.
bool tightenToOwnerOnly(const std::string& path, std::string* error = nullptr);
