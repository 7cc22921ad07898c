/*
 * Builds the names and byte contents of one system's data files in memory, writing nothing to
 * disk. MakeGISystemFiles makes the points once, and positions, places and form-factor rows follow
 * that one order, so index i means the same patch in each. Framed puts the blocks of three files
 * behind a MakeGIHeader header; the other three are plain bytes.
 */
#include "tools/make-engine-data/GISystemFiles.h"

#include <cstring>

#include "Runtime/GI/Scene/GIDataFiles.h"
#include "Runtime/GI/Scene/GIFramedReaders.h"
#include "tools/make-engine-data/GIFileBytes.h"

namespace
{
// Signature, version, header, then blocks 1, 2, ... (flavour "neo").
std::vector<uint8_t> Framed(uint32_t version, const std::vector<uint8_t>& header,
                            const std::vector<std::vector<uint8_t>>& blocks)
{
    // Each block gets an 8-byte head with its number and length, even when empty, so an empty
    // entry holds its place and later blocks keep their numbers.
    GIFileBytes out;
    out.U32(kGIFileSignature).U32(version).Raw(header);
    for (size_t i = 0; i < blocks.size(); ++i)
        out.U16(uint16_t(i + 1)).U16(5).U32(uint32_t(blocks[i].size())).Raw(blocks[i]);
    return out.bytes;
}
} // namespace

std::vector<uint8_t> MakeGIHeader(const Hash128& identity, size_t size, int32_t width, int32_t height)
{
    // The size must be at least 16 to hold the identity. Below 24 the width and height are
    // dropped; bytes not filled stay zero.
    std::vector<uint8_t> header(size, 0);
    std::memcpy(header.data(), identity.hashData.bytes, 16);
    if (size >= 24)
    {
        std::memcpy(header.data() + 16, &width, 4);
        std::memcpy(header.data() + 20, &height, 4);
    }
    return header;
}

GIDataFileList MakeGISystemFiles(const GISystemDescription& system)
{
    const std::vector<GIPoint> points = MakeGIPoints(system.surfaces);
    GIFileBytes positions, places;
    for (const GIPoint& p : points)
    {
        positions.F32(p.position.x).F32(p.position.y).F32(p.position.z);
        positions.F32(p.normal.x).F32(p.normal.y).F32(p.normal.z);
        // Places are texel centres as fractions of the output: texel 3 of 8 becomes 3.5 / 8 =
        // 0.4375.
        places.F32((p.texelX + 0.5f) / float(system.outputWidth)).F32((p.texelY + 0.5f) / float(system.outputHeight));
    }
    const std::vector<uint8_t> formFactors = EncodeFormFactors(ComputeFormFactors(points, system.surfaces));
    GIFileBytes visibility, directionality, environment;
    visibility.U32(uint32_t(formFactors.size())).Raw(formFactors);
    directionality.U32(uint32_t(system.outputWidth)).U32(uint32_t(system.outputHeight));
    // Each texel of the output gets a word, even one that no patch covers.
    for (int texel = 0; texel < system.outputWidth * system.outputHeight; ++texel)
        directionality.U32(0xFF808080u); // straight out of the surface
    environment.U32(0).U32(0);

    const Hash128& name = system.radiosityHash;
    GIDataFileList files;
    files.push_back({MakeGIFileName(name, "iws.neo"),
                     Framed(16, MakeGIHeader(system.inputHash, 16), {positions.bytes, places.bytes, {}, {}, {}})});
    files.push_back({MakeGIFileName(name, "vis"), visibility.bytes});
    files.push_back({MakeGIFileName(name, "caw"), Framed(11, MakeGIHeader(system.inputHash, 16), {{}, {}, {}})});
    files.push_back(
        {MakeGIFileName(name, "rsc.neo"),
         Framed(36, MakeGIHeader(system.inputHash, 48, system.outputWidth, system.outputHeight), {{}, {}, {}, {}})});
    files.push_back({MakeGIFileName(name, "rgb"), directionality.bytes});
    files.push_back({MakeGIFileName(name, "ecm"), environment.bytes});
    return files;
}
