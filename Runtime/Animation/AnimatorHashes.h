// The names the Animator knows things by (parameters, states, skeleton
// nodes, transform paths) are the CRC-32 of their UTF-8 text.
#pragma once

#include <cstdint>

// 0 for null; the text up to its first NUL otherwise (the empty text is 0).
int32_t StringToHash(const char* utf8);
// A path's running state extended by one name: a state of 0xFFFFFFFF (the
// empty path) takes the name alone, any other "/" and then the name. The
// path hash is the inverted state.
uint32_t ContinuePathHash(uint32_t state, const char* name);
