// System.Text.Encoding with its two encodings of the class library that
// scripts use: ASCII (code page 20127, header name "us-ascii") and UTF-8
// (code page 65001, header name "utf-8"). GetBytes and GetString are virtual
// as in the class library; the functions below dispatch through the
// object's class, as managed code calls them.
//
// ASCII writes "?" for every character outside 0 to 127 (one for a whole
// surrogate pair) and reads every byte above 127 as "?". UTF-8 writes a lone
// surrogate as U+FFFD and reads a malformed sequence as U+FFFD; nothing
// raises but a null argument (ArgumentNullException).
//
// The classes join the core library on first use (text_classes()), so a
// program that never asks for an encoding registers none of them.
#pragma once

#include "platform/zarvik/Metadata.h"

#include <cstdint>
#include <string>

namespace zarvik {

struct Encoding : ZarvikObject {
    static inline ZarvikClass* zarvik_class;
};

struct TextClasses {
    ZarvikClass* encoding;
    ZarvikClass* ascii;
    ZarvikClass* utf8;
};
const TextClasses& text_classes();

Encoding* Encoding_get_ASCII(ZarvikObject*, const ZarvikMethod*);
Encoding* Encoding_get_UTF8(ZarvikObject*, const ZarvikMethod*);
// Virtual calls on the encoding (NullReferenceException for a null one).
ZarvikArray* Encoding_GetBytes(Encoding* self, ZarvikString* text, const ZarvikMethod* = nullptr);
ZarvikString* Encoding_GetString(Encoding* self, ZarvikArray* bytes, const ZarvikMethod* = nullptr);
int32_t Encoding_get_CodePage(Encoding* self, const ZarvikMethod* = nullptr);
ZarvikString* Encoding_get_HeaderName(Encoding* self, const ZarvikMethod* = nullptr);

// A new byte[] holding the bytes.
ZarvikArray* new_byte_array(const void* bytes, size_t count);

}  // namespace zarvik
