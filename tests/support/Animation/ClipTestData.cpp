/*
 * Fills an animation clip with fixed, recognisable values in its curves, events, bindings and
 * compiled muscle data, then carries it through the serializers. FillSampleClip prepares the clip,
 * WriteClip turns it into bytes, and ReadClip or SafeReadClip loads such bytes into a clip.
 * BuildClipTypeTree supplies the layout that SafeReadClip needs beside the bytes. The two readers
 * return the position at which reading ended, so a caller can compare it with the length of the
 * array.
 */
#include "tests/support/Animation/ClipTestData.h"

#include <cmath>

#include "Runtime/Animation/AnimationClipTransfer.h"
#include "Runtime/Animation/HumanoidCurveNames.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// The key type picks the branch at compile time, so the assignments in the other branches need not
// compile for it. Scalar keys take the last branch.
template <class Key>
Key MakeKey(float time, float base)
{
    Key key;
    key.time = time;
    if constexpr (std::is_same_v<Key, KeyframeTpl<Quaternionf>>)
    {
        // Dividing by the length gives a unit quaternion for whatever base is passed. With base 0
        // the squares add up to 0.875, so the length is about 0.935 and the last component about
        // 0.802.
        const float length = std::sqrt(base * base + 0.5f * 0.5f + 0.25f * 0.25f + 0.75f * 0.75f);
        key.value = Quaternionf(base / length, 0.5f / length, -0.25f / length, 0.75f / length);
        key.inSlope = Quaternionf(0.1f, 0.2f, 0.3f, 0.4f);
        // The last component follows base, so the out slope differs from key to key while the in
        // slope stays the same.
        key.outSlope = Quaternionf(0.1f, 0.2f, 0.3f, base);
    }
    else if constexpr (std::is_same_v<Key, KeyframeTpl<Vector3f>>)
    {
        key.value = Vector3f(base, base + 1, base + 2);
        key.inSlope = Vector3f(1, 2, 3);
        key.outSlope = Vector3f(4, 5, 6);
    }
    else
    {
        key.value = base;
        key.inSlope = 0.5f;
        key.outSlope = -0.5f;
    }
    return key;
}

// Gives a curve three unevenly spaced keys, at 0, 0.5 and 1.25. A float curve with base 3 gets the
// values 3, 3.1 and 3.2. The two infinity modes differ, so a mix-up between them would show after
// a round trip.
template <class Curve>
void FillKeys(Curve& curve, float base)
{
    typedef typename Curve::KeyframeType Key;
    const Key keys[] = {MakeKey<Key>(0.0f, base), MakeKey<Key>(0.5f, base + 0.1f), MakeKey<Key>(1.25f, base + 0.2f)};
    curve.Assign(keys, keys + 3);
    curve.SetPreInfinity(kInternalRepeat);
    curve.SetPostInfinity(kInternalPingPong);
}

void FillMuscleClip(AnimationClip& clip)
{
    clip.SetMuscleClipSize(8192);
    kinetra::ClipMuscleConstant* muscle = clip.GetOrCreateMuscleClip();
    // The records and arrays made below name no allocator themselves; this scope supplies the
    // clip's own one until the function returns, so it has to stand before the first of them.
    BlobAllocatorScope scope(&clip.GetClipAllocator());
    muscle->m_StartTime = 0.25f;
    muscle->m_StopTime = 1.75f;
    muscle->m_AverageSpeed = kinetra::float4{1, 2, 2, 0};
    muscle->m_AverageAngularSpeed = 0.5f;
    muscle->m_LoopTime = true;
    muscle->m_IndexArray[20] = 7;
    muscle->m_DeltaPose.m_DoFArray[3] = 0.125f;
    muscle->m_DeltaPose.m_GoalArray[2].m_WeightT = 0.5f;
    muscle->m_DeltaPose.m_RightHandPose.m_DoFArray[19] = -1.5f;
    // The record must be attached before the next line, which fetches it back to fill it in place.
    muscle->m_Clip.Set(NewBlobRecord<kinetra::Clip>());
    kinetra::Clip& compiled = *muscle->m_Clip.Get();
    compiled.m_StreamedClip.curveCount = 2;
    BlobVectorView<uint32_t> words{compiled.m_StreamedClip.data};
    // Resizing works through a view laid over the blob array, and the elements are then written
    // through the array itself. The resize has to come first, as it makes room for indices 0 to 2.
    SerializeContainer<BlobVectorView<uint32_t>>::Resize(words, 3, MemLabel::Animation);
    for (uint32_t i = 0; i < 3; ++i)
        compiled.m_StreamedClip.data[i] = 0xA0B0C0D0u + i;
    compiled.m_DenseClip.m_FrameCount = 2;
    compiled.m_DenseClip.m_CurveCount = 1;
    compiled.m_DenseClip.m_SampleRate = 30;
    BlobVectorView<float> samples{compiled.m_DenseClip.m_SampleArray};
    // Two frames of one curve need 2 * 1 = 2 samples, so this size must follow the frame and curve
    // counts set above.
    SerializeContainer<BlobVectorView<float>>::Resize(samples, 2, MemLabel::Animation);
    compiled.m_DenseClip.m_SampleArray[0] = 1.5f;
    compiled.m_DenseClip.m_SampleArray[1] = 2.5f;
    BlobVectorView<float> constants{compiled.m_ConstantClip.data};
    SerializeContainer<BlobVectorView<float>>::Resize(constants, 1, MemLabel::Animation);
    compiled.m_ConstantClip.data[0] = 9.0f;
    compiled.m_Binding.Set(NewBlobRecord<kinetra::ValueArrayConstant>());
    kinetra::ValueArrayConstant& values = *compiled.m_Binding.Get();
    BlobVectorView<kinetra::ValueConstant> entries{values.m_ValueArray};
    // Eight entries: three position components and four quaternion components of one node, then a
    // single float in the last slot.
    SerializeContainer<BlobVectorView<kinetra::ValueConstant>>::Resize(entries, 8, MemLabel::Animation);
    const char* const ports[] = {"PositionX",   "PositionY",   "PositionZ",  "QuaternionX",
                                 "QuaternionY", "QuaternionZ", "QuaternionW"};
    for (int i = 0; i < 7; ++i)
        values.m_ValueArray[size_t(i)] = kinetra::ValueConstant{HashName("Hips"), HashName(ports[i]), 6, 0};
    values.m_ValueArray[7] = kinetra::ValueConstant{HashName("Speed"), 0, 1, 0};
    BlobVectorView<kinetra::ValueDelta> deltas{muscle->m_ValueArrayDelta};
    SerializeContainer<BlobVectorView<kinetra::ValueDelta>>::Resize(deltas, 1, MemLabel::Animation);
    muscle->m_ValueArrayDelta[0] = kinetra::ValueDelta{0.5f, 0.75f};
}
}

// Curves, events and bindings are appended, so a second call on the same clip adds another set.
// Each reference gets an instance ID of its own: with the default options the scripts use 2001,
// 2011 and 2021, and the objects 2002, 2003 and 2004. A reference restored into the wrong field
// can therefore be noticed.
void FillSampleClip(AnimationClip& clip, const SampleClipOptions& options)
{
    clip.SetName("Walk");
    clip.SetLegacy(options.legacy);
    clip.SetCompressed(options.compressed);
    clip.SetSampleRate(30);
    clip.SetWrapMode(2);
    clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));

    QuaternionCurve rotation;
    rotation.path = "Hips/Spine";
    FillKeys(rotation.curve, 0.0f);
    clip.GetRotationCurves().push_back(rotation);
    for (auto* curves : {&clip.GetEulerCurves(), &clip.GetPositionCurves(), &clip.GetScaleCurves()})
    {
        Vector3Curve curve;
        curve.path = "Hips";
        // The base is one more than the number of curves already in the list. An empty list gives
        // 1, so its first key holds (1, 2, 3).
        FillKeys(curve.curve, float(curves->size() + 1));
        curves->push_back(curve);
    }
    FloatCurve floatCurve;
    floatCurve.path = "Hips/Light";
    floatCurve.attribute = "m_Intensity";
    floatCurve.classID = 108;
    floatCurve.script.SetInstanceID(options.scriptInstanceID);
    FillKeys(floatCurve.curve, 3.0f);
    clip.GetFloatCurves().push_back(floatCurve);

    PPtrCurve pptrCurve;
    pptrCurve.path = "Hips/Sprite";
    pptrCurve.attribute = "m_Sprite";
    pptrCurve.classID = 212;
    pptrCurve.script.SetInstanceID(options.scriptInstanceID + 10);
    PPtrKeyframe key;
    key.time = 0.75f;
    key.value.SetInstanceID(options.objectInstanceID);
    pptrCurve.curve.push_back(key);
    clip.GetPPtrCurves().push_back(pptrCurve);

    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "OnStep";
    event.data = "left";
    event.objectReferenceParameter.SetInstanceID(options.objectInstanceID + 1);
    event.floatParameter = 1.5f;
    event.intParameter = 7;
    event.messageOptions = 1;
    clip.GetEvents().push_back(event);

    if (options.withMuscleClip)
        FillMuscleClip(clip);
    // This binding is added with or without the muscle clip. It hashes the same path and uses the
    // same class ID as the object curve above, and is marked as an object curve to go with the one
    // mapped object pushed after it.
    GenericBinding binding;
    binding.path = HashName("Hips/Sprite");
    binding.attribute = 0;
    binding.script.SetInstanceID(options.scriptInstanceID + 20);
    binding.classID = 212;
    binding.customType = 23;
    binding.isPPtrCurve = 1;
    clip.GetBindingConstant().genericBindings.push_back(binding);
    PPtr<Object> mapped;
    mapped.SetInstanceID(options.objectInstanceID + 2);
    clip.GetBindingConstant().pptrCurveMapping.push_back(mapped);
}

// The writer type alone decides the byte order. The data reaches the array through a cached
// writer, so CompleteWriting has to run before the array is returned.
template <class Writer>
dynamic_array<uint8_t> WriteClipWith(AnimationClip& clip, uint32_t flags)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    Writer writer(flags);
    writer.GetCachedWriter().InitWrite(sink);
    writer.TransferWithTypeString(clip, "Base", "AnimationClip");
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

dynamic_array<uint8_t> WriteClip(AnimationClip& clip, bool otherByteOrder, uint32_t flags)
{
    return otherByteOrder ? WriteClipWith<StreamWriteSwappedTransfer>(clip, flags)
                          : WriteClipWith<StreamWriteTransfer>(clip, flags);
}

// Flags and byte order have to match those of the write, because a stream read follows the clip's
// own field order and has no stored layout to check against.
template <class Reader>
size_t ReadClipWith(AnimationClip& clip, const dynamic_array<uint8_t>& bytes, uint32_t flags)
{
    MemoryCacheReader source(bytes);
    Reader reader(flags, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, 0, bytes.size());
    clip.VirtualRedirectTransfer(reader);
    return reader.GetCachedReader().End();
}

size_t ReadClip(AnimationClip& clip, const dynamic_array<uint8_t>& bytes, bool otherByteOrder, uint32_t flags)
{
    return otherByteOrder ? ReadClipWith<StreamReadSwappedTransfer>(clip, bytes, flags)
                          : ReadClipWith<StreamReadTransfer>(clip, bytes, flags);
}

void BuildClipTypeTree(AnimationClip& clip, TypeTree& tree, uint32_t flags)
{
    // Resetting first lets a caller reuse a tree without keeping nodes of an earlier build.
    tree.Reset();
    TypeTreeTransfer transfer(tree, flags);
    clip.VirtualRedirectTransfer(transfer);
}

// The stored tree must describe the given bytes, since it tells the reader how they are laid out.
// Here the byte order is a run-time flag, while the stream readers have it in their type. Both the
// tree and the byte source must be set up before the transfer starts.
size_t SafeReadClip(AnimationClip& clip, const TypeTree& stored, const dynamic_array<uint8_t>& bytes,
                    bool otherByteOrder)
{
    MemoryCacheReader source(bytes);
    SafeReadTransfer reader;
    reader.SetupRead(stored.Root(), 0, bytes.size(), otherByteOrder ? uint32_t(kTransferSwapEndian) : 0u,
                     MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, 0, bytes.size());
    clip.VirtualRedirectTransfer(reader);
    return reader.GetCachedReader().End();
}

AnimationClip* NewClip()
{
    // The cast yields null if the produced object is not an animation clip. The caller owns the
    // result and gives it back through DeleteClip, which accepts null.
    return dynamic_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, 0, MemLabel::BaseObject, kCreateObjectDefault));
}

void DeleteClip(AnimationClip* clip)
{
    if (clip != nullptr)
        DestroySingleObject(clip);
}
