/*
 * Collects inputs, nodes and outputs in vectors and turns them into the bytes of one package.
 * Input and the node methods return the index of what they add, and callers hand those indices to
 * later nodes, parameters and outputs, so a thing is added before it is used. Bytes() then writes
 * header, inputs, nodes and outputs in that order, with numbers little-endian. The two functions
 * at the end build the fixed packages that tests share.
 */
#include "tests/support/Substance/SubstancePackageWriter.h"

#include <cstring>

namespace
{
void PutU8(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
}
void PutU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}
// Lowest byte first whatever the device's own order: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t((value >> shift) & 0xFF));
}
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}
bool IsIntegerType(int type)
{
    return type == 4 || (type >= 8 && type <= 10);
}
}

int SubstancePackageWriter::Input(uint32_t uid, int type, const std::string& name, std::vector<float> values)
{
    InputRecord record{uid, type, name, {}};
    // Every record has four words: missing values become 0 and values past the fourth are dropped.
    values.resize(4, 0.0f);
    // The step through int32_t keeps negative values defined, since converting -1.0f straight to
    // uint32_t is not. An integer type stores 6.0f as 6, a float type stores it as 0x40C00000.
    for (int k = 0; k < 4; ++k)
        record.words[k] = IsIntegerType(type) ? uint32_t(int32_t(values[k])) : FloatBits(values[k]);
    m_Inputs.push_back(record);
    return int(m_Inputs.size()) - 1;
}

int SubstancePackageWriter::AddNode(int kind, std::vector<int> sources, std::vector<KitParameter> parameters)
{
    m_Nodes.push_back({kind, std::move(sources), std::move(parameters)});
    return int(m_Nodes.size()) - 1;
}

int SubstancePackageWriter::Noise(KitParameter scale, KitParameter octaves, KitParameter seed)
{
    return AddNode(0, {}, {scale, octaves, seed});
}

int SubstancePackageWriter::Gradient(KitParameter angle, KitParameter from[3], KitParameter to[3])
{
    return AddNode(1, {}, {angle, from[0], from[1], from[2], to[0], to[1], to[2]});
}

int SubstancePackageWriter::Blend(int a, int b, int mask, KitParameter opacity)
{
    std::vector<int> sources = {a, b};
    // Without a mask the node has two sources instead of three, and the source count in the
    // package tells the two cases apart.
    if (mask >= 0)
        sources.push_back(mask);
    return AddNode(2, sources, {opacity});
}

int SubstancePackageWriter::Levels(int source, float inLow, float inHigh, float gamma, float outLow, float outHigh)
{
    return AddNode(3, {source},
                   {KitParameter::Of(inLow), KitParameter::Of(inHigh), KitParameter::Of(gamma),
                    KitParameter::Of(outLow), KitParameter::Of(outHigh)});
}

int SubstancePackageWriter::Normal(int height, KitParameter strength)
{
    return AddNode(4, {height}, {strength});
}

int SubstancePackageWriter::Image(int input)
{
    return AddNode(5, {}, {KitParameter::From(input)});
}

void SubstancePackageWriter::Output(uint32_t uid, int node, int sizeInput)
{
    m_OutputUIDs.push_back(uid);
    m_OutputNodes.push_back(node);
    m_OutputSizes.push_back(sizeInput);
}

std::vector<uint8_t> SubstancePackageWriter::Bytes() const
{
    std::vector<uint8_t> out;
    // std::string leaves out the literal's terminating zero, which a loop over the literal itself
    // would write as a fifth byte.
    for (char c : std::string("KPKG"))
        out.push_back(uint8_t(c));
    PutU16(out, 1);
    PutU8(out, uint32_t(m_Log2Width));
    PutU8(out, uint32_t(m_Log2Height));
    // Holds the place of the total size, which is known only at the end.
    PutU32(out, 0);
    PutU16(out, uint32_t(m_Inputs.size()));
    PutU16(out, uint32_t(m_Nodes.size()));
    PutU16(out, uint32_t(m_OutputUIDs.size()));
    for (const InputRecord& input : m_Inputs)
    {
        PutU32(out, input.uid);
        PutU8(out, uint32_t(input.type));
        PutU8(out, 0);
        // The length takes one byte, so a name can have at most 255. The record of "tint" comes to
        // 7 + 4 + 16 = 27 bytes.
        PutU8(out, uint32_t(input.name.size()));
        out.insert(out.end(), input.name.begin(), input.name.end());
        for (uint32_t word : input.words)
            PutU32(out, word);
    }
    for (const Node& node : m_Nodes)
    {
        PutU8(out, uint32_t(node.kind));
        PutU8(out, uint32_t(node.sources.size()));
        PutU8(out, uint32_t(node.parameters.size()));
        for (int source : node.sources)
            PutU16(out, uint32_t(source));
        for (const KitParameter& parameter : node.parameters)
        {
            // A parameter takes eight bytes whichever kind it is, so a noise node, with no sources
            // and three parameters, takes 3 + 3 * 8 = 27 bytes.
            PutU8(out, parameter.fromInput ? 1 : 0);
            PutU8(out, uint32_t(parameter.component));
            PutU16(out, uint32_t(parameter.input));
            PutU32(out, FloatBits(parameter.constant));
        }
    }
    for (size_t k = 0; k < m_OutputUIDs.size(); ++k)
    {
        PutU32(out, m_OutputUIDs[k]);
        PutU16(out, uint32_t(m_OutputNodes[k]));
        // Any negative sizeInput becomes 0xFFFF, the mark for the package's default size.
        PutU16(out, m_OutputSizes[k] < 0 ? 0xFFFFu : uint32_t(m_OutputSizes[k]));
    }
    const uint32_t size = uint32_t(out.size());
    // The size field starts at byte 8, after four magic bytes, a 16-bit number and two single
    // bytes. It counts the whole package, itself included.
    for (int k = 0; k < 4; ++k)
        out[8 + k] = uint8_t((size >> (8 * k)) & 0xFF);
    return out;
}

std::vector<uint8_t> WriteTestSubstancePackage()
{
    SubstancePackageWriter package(6, 6);
    const int size = package.Input(1, 8, "$outputsize", {6, 6});
    const int seed = package.Input(2, 4, "$randomseed", {0});
    const int tint = package.Input(3, 2, "tint", {0.9f, 0.4f, 0.2f});
    const int bumpiness = package.Input(4, 0, "bumpiness", {1.0f});
    const int noise = package.Noise(KitParameter::Of(4), KitParameter::Of(4), KitParameter::From(seed));
    const int height = package.Levels(noise, 0.2f, 0.8f, 1.0f, 0.0f, 1.0f);
    KitParameter from[3] = {KitParameter::Of(0.1f), KitParameter::Of(0.1f), KitParameter::Of(0.3f)};
    // Only this end of the gradient reads tint, one component per parameter; the other end stays
    // constant.
    KitParameter to[3] = {KitParameter::From(tint, 0), KitParameter::From(tint, 1), KitParameter::From(tint, 2)};
    const int gradient = package.Gradient(KitParameter::Of(45), from, to);
    const int diffuse = package.Blend(height, gradient, -1, KitParameter::Of(0.7f));
    const int normal = package.Normal(height, KitParameter::From(bumpiness));
    package.Output(100, diffuse, size);
    package.Output(101, normal, size);
    package.Output(102, height, size);
    return package.Bytes();
}

std::vector<uint8_t> WriteImageSubstancePackage()
{
    SubstancePackageWriter package(1, 1);
    const int size = package.Input(11, 8, "$outputsize", {1, 1});
    // No values are given, so the record's four words are 0.
    const int pattern = package.Input(12, 5, "pattern");
    const int image = package.Image(pattern);
    KitParameter black[3] = {KitParameter::Of(0), KitParameter::Of(0), KitParameter::Of(0)};
    const int dark = package.Gradient(KitParameter::Of(0), black, black);
    const int half = package.Blend(image, dark, -1, KitParameter::Of(0.5f));
    package.Output(200, image, size);
    package.Output(201, half, size);
    return package.Bytes();
}
