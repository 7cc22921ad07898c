// Cuts the blocks of one stage ("#ifdef VERTEX" ... "#endif", nested #if
// pairs kept inside) out of a program text that holds every stage.
#pragma once

#include <string>
#include <string_view>

// The concatenated contents of every top-level block opened by "#ifdef " and
// the define name followed by white space. remaining, when given, gets the
// source without those blocks (each takes the one character after its
// "#endif" with it); with no block it is the whole source. Work is linear in
// the length of the source.
std::string ExtractDefineBlock(std::string_view defineName, std::string_view source, std::string* remaining);
