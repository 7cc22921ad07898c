// Writes packages of the procedural texture kit for tests: inputs with
// their defaults, generator nodes whose parameters are constants or
// inputs, and outputs, encoded byte by byte as the format describes, so
// that the kit's reader is checked against a writer of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A node parameter: a constant, or one component of an input.
struct KitParameter
{
    bool fromInput = false;
    int input = 0;
    int component = 0;
    float constant = 0;

    static KitParameter Of(float value) { return {false, 0, 0, value}; }
    static KitParameter From(int input, int component = 0) { return {true, input, component, 0}; }
};

class SubstancePackageWriter
{
public:
    SubstancePackageWriter(int log2Width = 6, int log2Height = 6) : m_Log2Width(log2Width), m_Log2Height(log2Height) {}

    // Index of the new input; float types take the values as floats,
    // integer types truncate them.
    int Input(uint32_t uid, int type, const std::string& name, std::vector<float> values = {});
    int Noise(KitParameter scale, KitParameter octaves, KitParameter seed);
    int Gradient(KitParameter angle, KitParameter from[3], KitParameter to[3]);
    int Blend(int a, int b, int mask, KitParameter opacity); // mask -1 for none
    int Levels(int source, float inLow, float inHigh, float gamma, float outLow, float outHigh);
    int Normal(int height, KitParameter strength);
    // The picture of image input `input` (an input of type 5).
    int Image(int input);
    // sizeInput -1 for the package's default size.
    void Output(uint32_t uid, int node, int sizeInput = -1);

    std::vector<uint8_t> Bytes() const;

private:
    struct Node
    {
        int kind;
        std::vector<int> sources;
        std::vector<KitParameter> parameters;
    };
    struct InputRecord
    {
        uint32_t uid;
        int type;
        std::string name;
        uint32_t words[4];
    };
    int AddNode(int kind, std::vector<int> sources, std::vector<KitParameter> parameters);

    int m_Log2Width, m_Log2Height;
    std::vector<InputRecord> m_Inputs;
    std::vector<Node> m_Nodes;
    std::vector<uint32_t> m_OutputUIDs;
    std::vector<int> m_OutputNodes, m_OutputSizes;
};

// The tests' package: inputs "$outputsize" (integer pair, log2 of the
// size, default 6 x 6), "$randomseed", "tint" (float3) and "bumpiness";
// outputs 100 diffuse (a tinted gradient blended over levelled noise: the
// tint changes only it), 101 normal (from the noise, scaled by bumpiness:
// only it changes with bumpiness) and 102 height (the levelled noise).
// Input UIDs 1-4, their indices 0-3.
std::vector<uint8_t> WriteTestSubstancePackage();

// A package with an image input: inputs "$outputsize" (default 2 x 2, log2
// 1 x 1) and "pattern" (type 5); output 200 the pattern as given, 201 the
// pattern blended half way over black. Input UIDs 11 and 12.
std::vector<uint8_t> WriteImageSubstancePackage();
