// The mesh's records of fixed-size fields are read from a stream as one
// block each; whatever the bytes, that read must give what reading them
// field by field gives.
#include <gtest/gtest.h>

#include "Runtime/Meshes/MeshTransfer.h"
#include "tests/support/Serialize/FixedLayoutComparison.h"

namespace
{
using fixed_layout_test::EngineTwin;
using fixed_layout_test::ExpectSameAsFieldByField;

static_assert(kFixedStreamLayout<SubMesh> && kFixedStreamLayout<BoneInfluence> &&
              kFixedStreamLayout<BlendShapeVertex> && kFixedStreamLayout<MeshBlendShape>);
} // namespace

TEST(MeshRecordsStreamLayout, EachRecordReadsAsFieldByField)
{
    ExpectSameAsFieldByField<EngineTwin<SubMesh>::Type, StreamReadTransfer>("SubMesh");
    ExpectSameAsFieldByField<EngineTwin<BoneInfluence>::Type, StreamReadTransfer>("BoneInfluence");
    ExpectSameAsFieldByField<EngineTwin<BlendShapeVertex>::Type, StreamReadTransfer>("BlendShapeVertex");
    ExpectSameAsFieldByField<EngineTwin<MeshBlendShape>::Type, StreamReadTransfer>("MeshBlendShape");
}

TEST(MeshRecordsStreamLayout, EachRecordReadsSwappedAsFieldByField)
{
    ExpectSameAsFieldByField<EngineTwin<SubMesh>::Type, StreamReadSwappedTransfer>("SubMesh");
    ExpectSameAsFieldByField<EngineTwin<BoneInfluence>::Type, StreamReadSwappedTransfer>("BoneInfluence");
    ExpectSameAsFieldByField<EngineTwin<BlendShapeVertex>::Type, StreamReadSwappedTransfer>("BlendShapeVertex");
    ExpectSameAsFieldByField<EngineTwin<MeshBlendShape>::Type, StreamReadSwappedTransfer>("MeshBlendShape");
}

// What each record takes in a stream, worked by hand from its fields: five
// words and a box of six floats; four weights and four indices; three
// vectors and a word; two words, two bools and the alignment after them.
TEST(MeshRecordsStreamLayout, EachRecordTakesItsFieldsBytes)
{
    struct Case
    {
        const char* name;
        size_t size;
        bool aligns;
        size_t measuredSize;
        bool measuredAligns;
    };
    auto measured = [](auto object, const char* name, size_t size, bool aligns)
    {
        FixedStreamLayoutMeasure measure(kNoTransferInstructionFlags, MemLabel::Default);
        SerializeTraits<decltype(object)>::Transfer(object, measure);
        return Case{name, size, aligns, measure.Size(), measure.Aligns()};
    };
    for (const Case& c :
         {measured(SubMesh{}, "SubMesh", 44, false), measured(BoneInfluence{}, "BoneInfluence", 32, false),
          measured(BlendShapeVertex{}, "BlendShapeVertex", 40, false),
          measured(MeshBlendShape{}, "MeshBlendShape", 12, true)})
    {
        EXPECT_EQ(c.measuredSize, c.size) << c.name;
        EXPECT_EQ(c.measuredAligns, c.aligns) << c.name;
    }
}
