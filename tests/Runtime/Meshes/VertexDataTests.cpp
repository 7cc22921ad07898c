#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Meshes/VertexDataTransfer.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
constexpr uint32_t kPosColorUv = 0x01 | 0x04 | 0x08;

TEST(VertexDataLayout, StreamsPackChannelsAndAlignStreamStarts)
{
    struct Case
    {
        const uint32_t* streams;
        uint32_t stride0, stride1, offset1, dataSize;
        uint8_t colorOffset, uvOffset;
    } cases[] = {
        {SingleStreamLayout, 24, 0, 0, 240, 12, 16},
        {SplitStreamLayout, 12, 12, 128, 248, 0, 4},
    };
    for (const Case& c : cases)
    {
        VertexData data;
        data.UpdateStreams(10, kPosColorUv, 0, c.streams, DefaultChannelFormats);
        EXPECT_EQ(data.GetStream(0).stride, c.stride0);
        EXPECT_EQ(data.GetStream(1).stride, c.stride1);
        EXPECT_EQ(data.GetStream(1).offset, c.offset1);
        EXPECT_EQ(data.GetDataSize(), c.dataSize);
        EXPECT_EQ(data.GetChannel(kShaderChannelColor).offset, c.colorOffset);
        EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).offset, c.uvOffset);
        EXPECT_EQ(data.GetChannelMask(), kPosColorUv);
    }
}

TEST(VertexDataLayout, AChannelInNoStreamIsNotCreated)
{
    VertexData data;
    const uint32_t streams[4] = {0x01, 0, 0, 0};
    data.UpdateStreams(4, 0x03, 0, streams, DefaultChannelFormats);
    EXPECT_EQ(data.GetChannelMask(), 0x01u);
    EXPECT_EQ(data.GetChannel(kShaderChannelNormal).dimension, 0);
}

TEST(VertexDataLayout, ResizingToNoVerticesKeepsTheLayoutAndGrowingZeroFills)
{
    VertexData data;
    data.Resize(3, kPosColorUv, 0, SingleStreamLayout, DefaultChannelFormats);
    std::memset(data.GetDataPtr(), 0xAB, data.GetDataSize());
    data.Resize(0, 0, 0, SingleStreamLayout, DefaultChannelFormats);
    EXPECT_EQ(data.GetDataPtr(), nullptr);
    EXPECT_EQ(data.GetChannelMask(), kPosColorUv);
    data.Resize(5, 0, 0, SingleStreamLayout, DefaultChannelFormats);
    ASSERT_NE(data.GetDataPtr(), nullptr);
    for (uint32_t i = 0; i < data.GetDataSize(); ++i)
        ASSERT_EQ(data.GetDataPtr()[i], 0) << i;
}

TEST(VertexDataLayout, ResizeKeepsTheCommonVerticesOfKeptChannels)
{
    VertexData data;
    data.Resize(2, 0x01, 0, SingleStreamLayout, DefaultChannelFormats);
    const float positions[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(data.GetDataPtr(), positions, sizeof(positions));
    data.Resize(3, 0x02, 0, SingleStreamLayout, DefaultChannelFormats);
    uint32_t stride;
    const uint8_t* p = data.GetChannelIterator(kShaderChannelVertex, 1, stride);
    float second[3];
    std::memcpy(second, p, 12);
    EXPECT_EQ(stride, 24u);
    EXPECT_EQ(second[0], 4);
    EXPECT_EQ(second[2], 6);
}

// One channel converted from a source format to a destination format.
std::vector<uint8_t> Convert(int fromFormat, int fromDimension, const void* source, int toFormat, int toDimension)
{
    VertexData from, to;
    std::vector<uint8_t> input(static_cast<const uint8_t*>(source),
                               static_cast<const uint8_t*>(source) + fromDimension * GetVertexFormatSize(fromFormat));
    std::vector<uint8_t> output(size_t(toDimension) * GetVertexFormatSize(toFormat), 0x5A);
    from.SetSingleChannelView(kShaderChannelTexCoord0, fromFormat, fromDimension, 1, input.data());
    to.SetSingleChannelView(kShaderChannelTexCoord0, toFormat, toDimension, 1, output.data());
    CopyChannels(1, 1u << kShaderChannelTexCoord0, from, to);
    return output;
}

TEST(VertexDataConversion, FloatToBytesClampsAndRounds)
{
    struct Case
    {
        float value;
        int format;
        uint8_t expected;
    } cases[] = {
        {1.5f, kChannelFormatColor, 255},  {-0.2f, kChannelFormatColor, 0}, {0.5f, kChannelFormatColor, 128},
        {-1.0f, kChannelFormatByte, 0x81}, {0.0f, kChannelFormatByte, 0},   {1.0f, kChannelFormatByte, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(kChannelFormatFloat, 1, &c.value, c.format, 1)[0], c.expected) << c.value;
}

TEST(VertexDataConversion, HalvesConvertExactly)
{
    struct Case
    {
        uint16_t half;
        float expected;
    } cases[] = {
        {0x3C00, 1.0f},
        {0x7C00, std::numeric_limits<float>::infinity()},
        {0x0001, std::ldexp(1.0f, -24)},
        {0x8000, -0.0f},
        {0xC000, -2.0f},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> out = Convert(kChannelFormatFloat16, 1, &c.half, kChannelFormatFloat, 1);
        float value;
        std::memcpy(&value, out.data(), 4);
        EXPECT_EQ(value, c.expected) << std::hex << c.half;
        EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
    }
}

TEST(VertexDataConversion, DimensionsAreCutOrZeroFilled)
{
    const float two[2] = {1.5f, 2.5f};
    const std::vector<uint8_t> wider = Convert(kChannelFormatFloat, 2, two, kChannelFormatFloat, 4);
    float out[4];
    std::memcpy(out, wider.data(), 16);
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], 2.5f);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0);
    const std::vector<uint8_t> narrower = Convert(kChannelFormatFloat, 2, two, kChannelFormatFloat, 1);
    std::memcpy(out, narrower.data(), 4);
    EXPECT_EQ(out[0], 1.5f);
}

TEST(VertexDataConversion, MissingConversionsAreReportedAndLeaveTheDestination)
{
    LogCapture log;
    const float value = 0.5f;
    const std::vector<uint8_t> out = Convert(kChannelFormatFloat, 1, &value, kChannelFormatFloat16, 1);
    EXPECT_EQ(out[0], 0x5A);
    EXPECT_EQ(log.Count("Unsupported conversion of vertex formats"), 1u);
}

TEST(VertexDataEndianness, FloatsAndHalvesAreReversedBytesAreNot)
{
    VertexData data;
    ChannelFormats formats;
    std::memcpy(formats, DefaultChannelFormats, sizeof(formats));
    formats[kShaderChannelTexCoord0] = {kChannelFormatFloat16, 2};
    data.Resize(1, 0x01 | 0x04 | 0x08, 0, SingleStreamLayout, formats);
    const uint8_t vertex[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    std::memcpy(data.GetDataPtr(), vertex, 20);
    data.SwapEndianness();
    const uint8_t expected[20] = {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9, 13, 14, 15, 16, 18, 17, 20, 19};
    EXPECT_EQ(0, std::memcmp(data.GetDataPtr(), expected, 20));
}

// The stream form of a vertex block with a given list of channel records.
dynamic_array<uint8_t> StoredVertexData(uint32_t channels, uint32_t vertexCount,
                                        const std::vector<ChannelInfo>& records, uint32_t byteCount)
{
    dynamic_array<uint8_t> bytes;
    auto put = [&bytes](uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    };
    put(channels);
    put(vertexCount);
    put(uint32_t(records.size()));
    for (const ChannelInfo& info : records)
        for (uint8_t b : {info.stream, info.offset, info.format, info.dimension})
            bytes.push_back(b);
    put(byteCount);
    for (uint32_t i = 0; i < byteCount; ++i)
        bytes.push_back(uint8_t(i));
    while (bytes.size() % 4)
        bytes.push_back(0);
    return bytes;
}

TEST(VertexDataReading, StoredChannelCountsAreMappedOrRefused)
{
    {
        LogCapture log;
        VertexData data;
        ReadStream(data, StoredVertexData(0x01, 1, std::vector<ChannelInfo>(7), 12));
        EXPECT_TRUE(log.Contains("Unknown shader channel count"));
        EXPECT_EQ(data.GetChannelMask(), 0u);
    }
    {
        std::vector<ChannelInfo> six(6);
        six[0] = {0, 0, kChannelFormatFloat, 3};
        six[2] = {0, 24, kChannelFormatColor, 1};
        VertexData data;
        ReadStream(data, StoredVertexData(0x05, 2, six, 32));
        EXPECT_EQ(data.GetChannel(kShaderChannelColor).dimension, 4);
        EXPECT_EQ(data.GetChannel(kShaderChannelColor).offset, 12);
        EXPECT_EQ(data.GetStream(0).stride, 16);
    }
    {
        VertexData data;
        ReadStream(data, StoredVertexData(0x21, 1, {}, 28));
        EXPECT_EQ(data.GetChannelMask(), 0x81u);
        EXPECT_EQ(data.GetStream(0).stride, 28);
    }
}

TEST(VertexDataReading, ALayoutLongerThanItsBytesIsRefused)
{
    LogCapture log;
    std::vector<ChannelInfo> eight(8);
    eight[0] = {0, 0, kChannelFormatFloat, 3};
    VertexData data;
    ReadStream(data, StoredVertexData(0x01, 1000, eight, 12));
    EXPECT_EQ(data.GetVertexCount(), 0u);
    EXPECT_EQ(data.GetChannelMask(), 0u);
    EXPECT_TRUE(log.Contains("Vertex data is shorter than its layout"));
}

// Records a device cannot draw from: more components than a vertex
// attribute has, a format with no name, and a stream wider than its 8-bit
// stride (63 floats and a normal make 264 bytes, which would wrap to 8 and
// put the normal past the end of every vertex). The bytes are enough for
// the true layout, so only the records themselves can refuse it.
TEST(VertexDataReading, ChannelsOfUnknownFormatOrDimensionAreRefused)
{
    struct Case
    {
        const char* name;
        ChannelInfo vertex;
        ChannelInfo normal;
    };
    const Case cases[] = {
        {"stream wider than its stride", {0, 0, kChannelFormatFloat, 63}, {0, 252, kChannelFormatFloat, 3}},
        {"unknown format", {0, 0, kChannelFormatFloat, 3}, {0, 12, 4, 3}},
        {"five components", {0, 0, kChannelFormatFloat, 3}, {0, 12, kChannelFormatColor, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::vector<ChannelInfo> eight(8);
        eight[kShaderChannelVertex] = c.vertex;
        eight[kShaderChannelNormal] = c.normal;
        VertexData data;
        ReadStream(data, StoredVertexData(0x03, 2, eight, 2 * 264));
        EXPECT_EQ(data.GetChannelMask(), 0u);
        EXPECT_EQ(data.GetVertexCount(), 0u);
        EXPECT_EQ(data.GetStream(0).stride, 0);
        EXPECT_TRUE(log.Contains("Vertex data has a channel of unknown format or dimension"));
    }
}

TEST(VertexDataReading, WrittenBlocksReadBackInBothByteOrders)
{
    VertexData data;
    data.Resize(3, kPosColorUv, 0, SplitStreamLayout, DefaultChannelFormats);
    for (uint32_t i = 0; i < data.GetDataSize(); ++i)
        data.GetDataPtr()[i] = uint8_t(i * 7);
    VertexData plain, swapped;
    ReadStream(plain, WriteStream(data));
    ReadStreamSwapped(swapped, WriteStreamSwapped(data));
    swapped.SwapEndianness();
    for (const VertexData* read : {&plain, &swapped})
    {
        ASSERT_EQ(read->GetDataSize(), data.GetDataSize());
        EXPECT_EQ(read->GetChannelMask(), data.GetChannelMask());
        EXPECT_EQ(0, std::memcmp(read->GetDataPtr(), data.GetDataPtr(), data.GetDataSize()));
        EXPECT_EQ(read->GetStream(1).offset, data.GetStream(1).offset);
    }
}
}
