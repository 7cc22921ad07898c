// What loading asks of the textures, which sit above it: the upload a 2D
// texture (or a class derived from it) queued with the device's upload
// manager when the loading thread read it. The texture library fills the
// entry when it starts; an empty entry means no texture ever uploads
// asynchronously.
#pragma once

#include <cstdint>

class AsyncUploadRequest;
class Object;

struct TextureUploadLoadingHooks
{
    // True, with the queued request and the completion count it has to move
    // past, when the texture just read waits for an upload.
    bool (*pendingUpload)(Object& texture, AsyncUploadRequest*& request, uint64_t& fence) = nullptr;
};

TextureUploadLoadingHooks& GetTextureUploadLoadingHooks();
