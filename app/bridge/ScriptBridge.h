// The plain C functions the engine's generated script code calls by name.
// Text arguments are NUL-terminated UTF-16 that the caller frees after the
// call; text results are malloc'd UTF-8 that the caller frees with free.
#pragma once

#include <cstdint>

extern "C" {
void HideKovexWindow();
int32_t PassThroughInt(int32_t value);
char* ReturnEmptyString();
// True when the file loaded as an image and went to the album's saver;
// false for no path or a file that is not a picture.
bool SaveImageToAlbum(const char16_t* path);
char* GetArResourceFileUrl(const char16_t* name);
}
