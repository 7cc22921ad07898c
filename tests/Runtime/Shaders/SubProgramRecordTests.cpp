/*
 * Takes compiled sub-program records there and back: a builder writes the bytes,
 * ReadSubProgramRecord turns them into a parser sub-program, and its fields are compared with what
 * went in. One full record also serves as the good original that the malformed cases damage. The
 * reader gets a begin and an end pointer and answers null for bytes it refuses; a record it does
 * return is the caller's to delete.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Shaders/CompiledSubProgramRecord.h"
#include "Runtime/Shaders/Runtime/SubProgramRecordBuilder.h"

namespace
{
SubProgramRecordBuilder FullRecord()
{
    SubProgramRecordBuilder record;
    record.programType = 5;
    record.keywords = {EngineString("DIRECTIONAL"), EngineString("RECORD_KEYWORD")};
    record.Code("abcde");
    record.flags = 3;
    // Each pair is a source channel and its target; -1 gives the source no target.
    record.bindings = {{0, 0}, {3, 4}, {7, -1}};
    // Parameters of block 0 belong to no named buffer: they come back in the record's own vector
    // and matrix lists, while those of Lights stay with their buffer.
    record.blocks[0].parameters.push_back({EngineString("_Color"), 0, 1, 4, 0, 0});
    record.blocks[0].parameters.push_back({EngineString("glstate_matrix_mvp"), 16, 4, 4, 1, 0});
    record.blocks.push_back({EngineString("Lights"), 20, {{EngineString("_LightPos"), 0, 1, 3, 0, 3}}});
    record.Texture("_MainTex", 0, 2, 1).Texture("_Ramp", 1, 2, -1);
    record.resources.push_back({EngineString("Lights"), kSubProgramResourceConstantBufferBinding, 2, 0});
    record.resources.push_back({EngineString("_Data"), kSubProgramResourceBuffer, 3, 0});
    // A resource of kind 9 must not make the reader refuse the record.
    record.resources.push_back({EngineString("_Future"), 9, 0, 0});
    return record;
}

TEST(CompiledSubProgramRecord, ReadsWhatTheBuilderWrites)
{
    SubProgramRecordBuilder builder = FullRecord();
    const dynamic_array<uint8_t> bytes = builder.Write();
    EXPECT_EQ(ReadSubProgramType(bytes.begin(), bytes.end()), 5u);
    Prismel::ParserSubProgram* record = ReadSubProgramRecord(bytes.begin(), bytes.end());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->programType, 5);
    EXPECT_TRUE(record->keywords.IsEnabled(1));
    EXPECT_TRUE(record->keywords.IsEnabled(ShaderKeywordMap::Create("RECORD_KEYWORD")));
    EXPECT_EQ(record->source.size(), 5u);
    EXPECT_EQ(memcmp(record->source.data(), "abcde", 5), 0);
    EXPECT_EQ(record->programFlags, 3u);
    EXPECT_EQ(record->channels.channels[4], 3);
    // Targets 0 and 4 give 0x11. Sources 0, 3 and 7 give 1 + 8 + 128 = 0x89, so a source without a
    // target is still counted here.
    EXPECT_EQ(record->channels.targetMap, 0x11u);
    EXPECT_EQ(record->channels.sourceMap, 0x89u);
    ASSERT_EQ(record->vectorParams.size(), 1u);
    EXPECT_EQ(record->vectorParams[0].dimension, 4);
    ASSERT_EQ(record->matrixParams.size(), 1u);
    EXPECT_EQ(record->matrixParams[0].rows, 4);
    EXPECT_EQ(record->matrixParams[0].index, 16);
    ASSERT_EQ(record->constantBuffers.size(), 1u);
    EXPECT_EQ(record->constantBuffers[0].name, "Lights");
    EXPECT_EQ(record->constantBuffers[0].size, 20);
    EXPECT_EQ(record->constantBuffers[0].vectorParams[0].type, 3);
    ASSERT_EQ(record->textureParams.size(), 2u);
    EXPECT_EQ(record->textureParams[0].samplerIndex, 1);
    EXPECT_EQ(record->textureParams[1].dimension, 2);
    EXPECT_EQ(record->textureParams[1].samplerIndex, -1);
    EXPECT_EQ(record->constantBufferBindings[0].bindIndex, 2);
    EXPECT_EQ(record->bufferParams[0].index, 3);
    KOVEX_DELETE(record, MemLabel::Shader);
}

TEST(CompiledSubProgramRecord, CodeIsPaddedAndAGlobalOnlyRecordHasNoBuffers)
{
    SubProgramRecordBuilder builder;
    // Five code bytes take up eight in the record, which makes 28 + 8 + 28 = 64 bytes in all. The
    // size read back is still 5, so the padding does not reach source.
    builder.Code("12345");
    const dynamic_array<uint8_t> bytes = builder.Write();
    // magic, type, 3 skipped, keyword count, code size, 8 code bytes, flags, bindings,
    // block count, block name, size, parameter count, resource count.
    EXPECT_EQ(bytes.size(), 4u * 7 + 8 + 4 * 7);
    Prismel::ParserSubProgram* record = ReadSubProgramRecord(bytes.begin(), bytes.end());
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->constantBuffers.empty());
    EXPECT_EQ(record->source.size(), 5u);
    KOVEX_DELETE(record, MemLabel::Shader);
}

TEST(CompiledSubProgramRecord, MalformedRecordsGiveNothing)
{
    SubProgramRecordBuilder builder = FullRecord();
    const dynamic_array<uint8_t> bytes = builder.Write();
    // Every truncation is refused.
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_EQ(ReadSubProgramRecord(bytes.begin(), bytes.begin() + size), nullptr) << size;

    dynamic_array<uint8_t> wrongMagic = bytes;
    wrongMagic[0] ^= 1;
    EXPECT_EQ(ReadSubProgramType(wrongMagic.begin(), wrongMagic.end()), 0u);
    EXPECT_EQ(ReadSubProgramRecord(wrongMagic.begin(), wrongMagic.end()), nullptr);

    // A keyword whose padded length runs past the end.
    dynamic_array<uint8_t> longName = bytes;
    const uint32_t huge = 0xFFFFFFF0u;
    // Byte 24 is the first keyword's length: magic, type, three skipped words and the keyword
    // count take 6 * 4 bytes before it. The value is already a multiple of four, so padding does
    // not wrap it round to something small.
    memcpy(longName.data() + 24, &huge, 4);
    EXPECT_EQ(ReadSubProgramRecord(longName.begin(), longName.end()), nullptr);

    const uint8_t* cursor = longName.data() + 24;
    EngineString text;
    EXPECT_FALSE(ReadRecordString(cursor, longName.end(), text));
    // A refused string leaves the cursor where it was.
    EXPECT_EQ(cursor, longName.data() + 24);
}
}
