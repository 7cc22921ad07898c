/*
 * Gives the component count and integer test for an internal type, and packs two instance IDs into
 * an image description whose byte layout Describe, TextureOf and MaterialOf must agree on.
 */
#include "Runtime/Substance/SubstanceTypes.h"

#include <cstring>

int SubstanceInternalTypeComponents(int internalType)
{
    static const int kComponents[11] = {1, 2, 3, 4, 1, -1, -1, -1, 2, 3, 4};
    return internalType >= 0 && internalType <= 10 ? kComponents[internalType] : -1;
}

bool IsSubstanceInternalTypeInteger(int internalType)
{
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}

void SubstanceInputImage::Describe(int32_t textureID, int32_t materialID)
{
    textureInstanceID = textureID;
    // Bytes 8 to 31 are zeroed, so equal ID pairs give identical descriptions.
    std::memset(description, 0, sizeof description);
    std::memcpy(description, &textureID, 4);
    std::memcpy(description + 4, &materialID, 4);
}

int32_t SubstanceInputImage::TextureOf(const uint8_t* description)
{
    int32_t id;
    std::memcpy(&id, description, 4);
    return id;
}

int32_t SubstanceInputImage::MaterialOf(const uint8_t* description)
{
    int32_t id;
    std::memcpy(&id, description + 4, 4);
    return id;
}
