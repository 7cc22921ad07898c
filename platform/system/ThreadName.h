// Operating-system names of threads. Linux keeps at most 15 bytes plus the
// terminator and refuses longer names outright, so names are cut first.
#pragma once

#include <cstddef>
#include <string>

// Longest name the system keeps, in bytes, without the terminator.
constexpr size_t kMaxThreadNameBytes = 15;

// The name as the system will hold it: the first 15 bytes, shortened further
// so that a multi-byte UTF-8 character is never split.
std::string CutThreadName(const char* name);

// Names the calling thread; true when the system accepted the name.
bool SetCurrentThreadName(const char* name);

// The calling thread's name as the system holds it.
std::string GetCurrentThreadName();
