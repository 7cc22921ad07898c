// Sparse (partly resident) 2D textures on the OpenGL ES device: the storage
// is made with the tile size the driver reports, and each tile is committed
// when its pixels arrive and decommitted when a tile upload brings none.
// Without the extension (Mesa's software renderer has none) the tile size
// is 1 x 1 and nothing is made, so tile uploads find no texture.
#include <algorithm>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureFormatsGLES.h"

TextureGLES& GfxDeviceGLES::SparseTextureName(TextureID texture)
{
    TextureGLES& record = m_Textures[texture];
    if (!IsGLName(record.name))
    {
        GLuint name = 0;
        m_Layer.gl.glGenTextures(1, &name);
        record = TextureGLES();
        record.name = name;
        record.dimension = 2;
        TextureIdMapRegister(texture, static_cast<intptr_t>(name));
    }
    m_Layer.BindTextureOnUnit(0, record.name, 2);
    return record;
}

void GfxDeviceGLES::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                        int* tileWidth, int* tileHeight)
{
    ForgetSparseTexture(texture);
    int tileX = 1, tileY = 1;
    const int row = TextureFormatRowGLES(format, false);
    if (GetGraphicsCaps().hasSparseTextures != 0 && row > 0 && width > 0 && height > 0 && mipCount > 0)
    {
        TextureGLES& record = SparseTextureName(texture);
        int reportedX = 0, reportedY = 0, sparseLevels = 0;
        if (m_Layer.CreateSparseTexture(2, row, mipCount, width, height, reportedX, reportedY, sparseLevels))
        {
            record.row = row;
            record.width = width;
            record.height = height;
            record.levels = mipCount;
            tileX = reportedX;
            tileY = reportedY;
            m_SparseTextures[texture] = SparseTextureGLES{width, height, tileX, tileY, 1, format, mipCount};
        }
        else
            tileX = tileY = 1;
    }
    if (tileWidth != nullptr)
        *tileWidth = tileX;
    if (tileHeight != nullptr)
        *tileHeight = tileY;
}

void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                            size_t size, int)
{
    auto found = m_SparseTextures.find(texture);
    if (found == m_SparseTextures.end() || tileX < 0 || tileY < 0 || mip < 0)
        return;
    const SparseTextureGLES& sparse = found->second;
    const int levelWidth = std::max(1, sparse.width >> mip), levelHeight = std::max(1, sparse.height >> mip);
    const int x = tileX * sparse.tileWidth, y = tileY * sparse.tileHeight;
    const int width = std::min(sparse.tileWidth, levelWidth), height = std::min(sparse.tileHeight, levelHeight);
    const int row = TextureFormatRowGLES(sparse.format, false);
    const FormatRowGLES& r = m_Layer.FormatRow(row);
    // Pixels (or blocks) must cover the whole rectangle: a short block
    // changes nothing.
    const size_t bytes = LevelSizeGLES(row, r, width, height);
    if (data != nullptr && (bytes == 0 || bytes > size))
        return;
    const GLuint name = SparseTextureName(texture).name;
    if (mip < sparse.mipCount)
        m_Layer.CommitSparseRegion(2, mip, x, y, 0, sparse.tileWidth, sparse.tileHeight, 1, data != nullptr);
    if (data != nullptr)
        m_Layer.UploadTextureSubRegion(name, 2, row, mip, x, y, 0, width, height, 1, static_cast<GLsizei>(bytes), data);
}
