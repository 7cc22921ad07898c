// Script fields of the managed wrappers of native records (AnimationCurve,
// Gradient, RectOffset, GUIStyle): stored as the native records, in their
// own layouts; plus the GUI style records' layout by itself.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SerializeTraitsCurves.h"
#include "Runtime/IMGUI/SerializeTraitsGUIStyle.h"
#include "platform/zarvik/ClassDef.h"
#include "tests/Runtime/Scripting/ScriptFieldTestSupport.h"
#include "tests/support/Serialize/TypeTreeTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
using script_field_test::ArrayOf;
using script_field_test::Managed;
using script_field_test::RecordingFunctor;
using script_field_test::Retype;

// The native records made by the wrappers' constructors; kept here so that
// they live as long as the process, like the managed objects that own them.
template <class V>
V* NewNativeRecord()
{
    // One deque per record type V. The unique_ptr keeps a record's address fixed however many are
    // added later, so the raw pointer a wrapper holds stays good until static destruction at exit.
    static std::deque<std::unique_ptr<V>> records;
    return records.emplace_back(std::make_unique<V>()).get();
}

// Layout of a managed wrapper as C++ sees it: the object header from ZarvikObject, then one
// pointer to the native record. Objects from zarvik_object_new are cast to this type, so a member
// added here has to be registered as a field as well.
template <class V>
struct WtWrapper : ZarvikObject
{
    // Set by WtConstruct. It is registered under the name "m_Ptr" for each wrapper class, and
    // Native() reads the same slot, so until the constructor has run there is no record behind it
    // to dereference.
    void* m_Ptr; // the native record
    V* Native() const { return static_cast<V*>(m_Ptr); }
    // A separate slot for each V. NewWrapper, NewWrapperArray and WtIMGUI read it, so the classes
    // have to be registered through WtImageOf before these are used; the fixture's SetUp takes
    // care of that.
    static inline ZarvikClass* zarvik_class;
};
using WtCurve = WtWrapper<AnimationCurve>;
using WtGradient = WtWrapper<Gradient>;
using WtOffset = WtWrapper<RectOffset>;
using WtStyle = WtWrapper<GUIStyle>;

// Body of the managed ".ctor". It runs through zarvik_runtime_object_init and gives each new
// wrapper its own default-valued record, so two wrappers do not share state.
template <class V>
void WtConstruct(WtWrapper<V>* self, const ZarvikMethod*)
{
    self->m_Ptr = NewNativeRecord<V>();
}

// Counts runs of the managed method InternalOnAfterDeserialize over all styles. It is global
// because the registered method is a free function; SetUp zeroes it so that tests can expect exact
// numbers.
int g_AfterDeserializeCalls = 0;
void WtStyleAfterDeserialize(WtStyle*, const ZarvikMethod*)
{
    ++g_AfterDeserializeCalls;
}

struct WtEngineObject : ZarvikObject
{
    int32_t m_InstanceID;
    static inline ZarvikClass* zarvik_class;
};
// The managed class whose script fields are under test. Its base has to match the parent class
// passed on registration, because the field offsets follow the instance ID of WtEngineObject.
struct WtHolder : WtEngineObject
{
    WtCurve* curve;
    WtGradient* gradient;
    WtOffset* offset;
    WtStyle* style;
    // A ZarvikArray pointer says nothing about its elements, so these three fields get their real
    // array types from Retype in WtImageOf.
    ZarvikArray* curves;
    ZarvikArray* offsets;
    ZarvikArray* styles;
    static inline ZarvikClass* zarvik_class;
};

// The style class reaches the serializer by this route, unlike the curve, gradient and offset
// classes, which WtImageOf puts into CoreScriptingClasses.
class WtIMGUI : public IIMGUI
{
public:
    ScriptingClassPtr GetGUIStyleClass() override { return WtStyle::zarvik_class; }
};

template <class V>
ZarvikClass* RegisterWrapper(ZarvikImage* image, const char* name)
{
    // The "template" keyword before method is required because the ClassDef type depends on V.
    // GUIStyle is registered by hand in WtImageOf instead, since it needs a second method besides
    // the constructor.
    return zarvik::ClassDef<WtWrapper<V>>(image, "KovexEngine", name)
        .field("m_Ptr", &WtWrapper<V>::m_Ptr, kZarvikFieldPrivate)
        .template method<&WtConstruct<V>>(".ctor")
        .done();
}

struct WtImage
{
    ZarvikClass *engineObject, *curve, *gradient, *offset, *style, *holder;
    CoreScriptingClasses core;
};

// Builds the domain, image and classes on first use and returns the same records afterwards. The
// function-local static makes the lambda run once per process, so a second test does not register
// the classes again.
const WtImage& WtImageOf()
{
    static WtImage image = []
    {
        // The domain has to exist before an image can be registered in it, and the image before
        // its classes.
        zarvik_init("Wrapped Field Test Domain");
        ZarvikImage* engine = zarvik::register_image("WtKovexEngine.dll");
        WtImage made{};
        made.engineObject = zarvik::ClassDef<WtEngineObject>(engine, "KovexEngine", "Object")
                                .field("m_InstanceID", &WtEngineObject::m_InstanceID, 1)
                                .done();
        made.curve = RegisterWrapper<AnimationCurve>(engine, "AnimationCurve");
        made.gradient = RegisterWrapper<Gradient>(engine, "Gradient");
        made.offset = RegisterWrapper<RectOffset>(engine, "RectOffset");
        made.style = zarvik::ClassDef<WtStyle>(engine, "KovexEngine", "GUIStyle")
                         .field("m_Ptr", &WtStyle::m_Ptr, kZarvikFieldPrivate)
                         .method<&WtConstruct<GUIStyle>>(".ctor")
                         .method<&WtStyleAfterDeserialize>("InternalOnAfterDeserialize")
                         .done();
        // The order of these fields is the order in which they are stored. WtNativeMirror repeats
        // it, and the round-trip test compares the two byte for byte, so change both together. The
        // parent class must already be registered here.
        made.holder = zarvik::ClassDef<WtHolder>(engine, "Game", "Holder", made.engineObject)
                          .field("curve", &WtHolder::curve)
                          .field("gradient", &WtHolder::gradient)
                          .field("offset", &WtHolder::offset)
                          .field("style", &WtHolder::style)
                          .field("curves", &WtHolder::curves)
                          .field("offsets", &WtHolder::offsets)
                          .field("styles", &WtHolder::styles)
                          .done();
        // Done after the holder is finished, because Retype looks the field up by name in the
        // completed class, and after the wrappers, because the array types are made from their
        // classes.
        Retype(made.holder, "curves", ArrayOf(made.curve));
        Retype(made.holder, "offsets", ArrayOf(made.offset));
        Retype(made.holder, "styles", ArrayOf(made.style));
        // The serializer recognises the wrapped types by these class pointers. There is no entry
        // for the style here; WtIMGUI answers for it.
        made.core.engineObject = made.engineObject;
        made.core.animationCurve = made.curve;
        made.core.gradient = made.gradient;
        made.core.rectOffset = made.offset;
        return made;
    }();
    return image;
}

// Installs this file's engine classes and GUI module for one test.
class ScriptFieldWrappedTypes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken by value before the replacement, so TearDown can put back the classes that other
        // tests of the same process rely on.
        m_SavedClasses = GetCoreScriptingClasses();
        // On the first test this call also registers the image, which fills the zarvik_class slots
        // that the helpers below read.
        SetCoreScriptingClasses(WtImageOf().core);
        SetIIMGUI(&m_IMGUI);
        g_AfterDeserializeCalls = 0;
    }
    void TearDown() override
    {
        // m_IMGUI is a member of the fixture and dies with it, so the global pointer to it has to
        // be cleared first.
        SetIIMGUI(nullptr);
        SetCoreScriptingClasses(m_SavedClasses);
    }

    CoreScriptingClasses m_SavedClasses;
    WtIMGUI m_IMGUI;
};

// Allocates without running a constructor, so every reference field starts null. The tests for
// null fields depend on this.
WtHolder* NewHolder()
{
    return reinterpret_cast<WtHolder*>(zarvik_object_new(WtImageOf().holder));
}

// Makes a managed wrapper holding a copy of the value. Later changes to the argument do not reach
// the wrapper, and the same sample can fill several of them.
template <class V>
WtWrapper<V>* NewWrapper(const V& value)
{
    auto* wrapper = reinterpret_cast<WtWrapper<V>*>(zarvik_object_new(WtWrapper<V>::zarvik_class));
    // Runs WtConstruct, which sets m_Ptr. Without this step the assignment below would write
    // through a null pointer.
    zarvik_runtime_object_init(wrapper);
    *wrapper->Native() = value;
    return wrapper;
}

// Builds a managed array of wrapper references. An element may be nullptr and then stays a null
// slot. Callers name V explicitly because it cannot be deduced from a braced list.
template <class V>
ZarvikArray* NewWrapperArray(std::vector<WtWrapper<V>*> elements)
{
    ZarvikArray* array =
        scripting_array_new(WtWrapper<V>::zarvik_class, sizeof(void*), static_cast<uint32_t>(elements.size()));
    // Elements go in through the scripting API one at a time; the index is cast because that call
    // takes a signed 32-bit position while the vector counts in size_t.
    for (size_t i = 0; i < elements.size(); ++i)
        scripting_array_set_element(array, static_cast<int32_t>(i), elements[i]);
    return array;
}

// Returns the wrapper at the index, or null for an empty slot. V is not checked against the
// array's element class, so the caller has to name the right one.
template <class V>
WtWrapper<V>* ElementOf(ZarvikArray* array, int32_t index)
{
    return reinterpret_cast<WtWrapper<V>*>(scripting_array_get_element(array, index));
}

// Each key's value is twice its time, so time 2.5 gives value 5, which the round-trip test looks
// for. An empty list gives a curve without keys.
AnimationCurve CurveWithKeys(std::vector<float> times)
{
    AnimationCurve curve;
    for (float time : times)
        curve.AddKey(Keyframe(time, time * 2.0f));
    // Set even for an empty list, so a read that skipped this item after the keys would show up in
    // the round-trip test.
    curve.SetPostInfinity(1);
    return curve;
}

// A style whose references can be told apart: backgrounds 100 to 107 in state order and font 200.
// The remap tests read the visiting order from these numbers. Margin, overflow and a few other
// items keep their defaults.
GUIStyle SampleStyle()
{
    GUIStyle style;
    style.name = "label";
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        style.states[i].background = 100 + i;
        style.states[i].textColor = ColorRGBAf(0.1f * i, 0.5f, 1.0f, 1.0f);
    }
    style.border = RectOffset{1, 2, 3, 4};
    // The negative left value checks that offsets are stored signed.
    style.padding = RectOffset{-5, 6, 7, 8};
    style.font = 200;
    style.fontSize = 14;
    style.alignment = 4;
    style.wordWrap = true;
    style.contentOffset = Vector2f(1.5f, -2.5f);
    style.fixedHeight = 20.0f;
    style.stretchHeight = true;
    return style;
}

// Puts a style one level below the root, so that a safe read has to find it by the name "style".
// WtOlderStyleHolder uses the same root type and field name, which leaves the types inside the
// style as the difference.
struct WtStyleHolder
{
    GUIStyle style;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(style, "style");
    }
};

// A style stored by an older layout: the same items, but the records among
// them (states, their background and colour, offsets, font, content
// offset) under other type names.
struct WtOlderTextureTag
{
    static constexpr const char* kTypeString = "PPtr<$Texture>";
};
struct WtOlderFontTag
{
    static constexpr const char* kTypeString = "PPtr<$Font>";
};
// A view over one state of an existing style. The reference member means a write reads from that
// style and a read would store into it; the view must not outlive the style. The item names match
// the current layout, but the types read "StyleState" and "Color" in place of "GUIStyleState" and
// "ColorRGBA".
struct WtOlderState
{
    GUIStyleState& state;
    static const char* GetTypeString() { return "StyleState"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferGUIStyleReference<WtOlderTextureTag>(state.background, "m_Background", transfer);
        transfer.TransferWithTypeString(state.textColor, "m_TextColor", "Color");
    }
};
// Spells out a whole style in the order of the current layout. Names, order and both kinds of
// padding have to match it, since the safe-read test first asserts that the two forms have the
// same size.
struct WtOlderStyle
{
    GUIStyle& style;
    static const char* GetTypeString() { return "GUIStyle"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kStates[] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                              "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        transfer.Transfer(style.name, "m_Name");
        // Pads the name to four bytes: "label" takes 4 + 5 bytes and 3 of padding, so the states
        // begin at offset 12.
        transfer.Align();
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
        {
            // The view needs a name of its own because Transfer takes its argument by non-const
            // reference.
            WtOlderState state{style.states[i]};
            transfer.Transfer(state, kStates[i]);
        }
        transfer.TransferWithTypeString(style.border, "m_Border", "Offsets");
        transfer.TransferWithTypeString(style.margin, "m_Margin", "Offsets");
        transfer.TransferWithTypeString(style.padding, "m_Padding", "Offsets");
        transfer.TransferWithTypeString(style.overflow, "m_Overflow", "Offsets");
        TransferGUIStyleReference<WtOlderFontTag>(style.font, "m_Font", transfer);
        transfer.Transfer(style.fontSize, "m_FontSize");
        transfer.Transfer(style.fontStyle, "m_FontStyle");
        transfer.Transfer(style.alignment, "m_Alignment");
        transfer.Transfer(style.wordWrap, "m_WordWrap");
        transfer.Transfer(style.richText, "m_RichText");
        // The two flags before this take one byte each, so two bytes of padding bring the next int
        // back to a multiple of four. The stretch flags at the end are padded in the same way.
        transfer.Align();
        transfer.Transfer(style.textClipping, "m_TextClipping");
        transfer.Transfer(style.imagePosition, "m_ImagePosition");
        transfer.TransferWithTypeString(style.contentOffset, "m_ContentOffset", "Vector2");
        transfer.Transfer(style.fixedWidth, "m_FixedWidth");
        transfer.Transfer(style.fixedHeight, "m_FixedHeight");
        transfer.Transfer(style.stretchWidth, "m_StretchWidth");
        transfer.Transfer(style.stretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};
struct WtOlderStyleHolder
{
    GUIStyle style;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The holder owns the style and the view is made afresh for each transfer, so the test can
        // still compare older.style directly with what was read back.
        WtOlderStyle older{style};
        transfer.Transfer(older, "style");
    }
};

// Offsets stored by an older layout: the field and the array's elements
// under another type name.
struct WtOlderOffset
{
    RectOffset offset;
    static const char* GetTypeString() { return "Offsets"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset.left, "m_Left");
        transfer.Transfer(offset.right, "m_Right");
        transfer.Transfer(offset.top, "m_Top");
        transfer.Transfer(offset.bottom, "m_Bottom");
    }
};
// Only the two offset fields of WtHolder appear here. Reading this data into a holder therefore
// also shows what happens to fields that the stored tree lacks.
struct WtOlderOffsets
{
    WtOlderOffset offset;
    dynamic_array<WtOlderOffset> offsets;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        // The array node itself is renamed too. Arrays of this kind otherwise carry the type
        // "vector", as TypeTreeOfWrappedFieldsAndArrays shows for the styles.
        transfer.TransferWithTypeString(offsets, "offsets", "Offsets");
    }
};

// The holder's fields as native records, in the same order.
struct WtNativeMirror
{
    AnimationCurve curve;
    Gradient gradient;
    RectOffset offset;
    GUIStyle style;
    dynamic_array<AnimationCurve> curves;
    dynamic_array<RectOffset> offsets;
    dynamic_array<GUIStyle> styles;
    static const char* GetTypeString() { return "Mirror"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(style, "style");
        transfer.Transfer(curves, "curves");
        transfer.Transfer(offsets, "offsets");
        transfer.Transfer(styles, "styles");
    }
};

} // namespace

TEST(GUIStyleLayout, StreamBytesAndReadBack)
{
    GUIStyle empty;
    // 348 bytes add up as 4 for the empty name's length, 8 states of 28, 4 offsets of 16, 12 for
    // the font, 12 for three ints, 4 for two padded flags, 8 for two ints, 8 for the content
    // offset, 8 for two fixed sizes and 4 for the stretch flags.
    EXPECT_EQ(WriteStream(empty).size(), 348u);

    GUIStyle style = SampleStyle();
    style.name = "hello";
    // The name "hello" has five letters, so the stream grows by 5 bytes of text and 3 of padding
    // over the empty style.
    const dynamic_array<uint8_t> bytes = WriteStream(style);
    // 4 + 5 + 3 for the name; the states start aligned.
    ASSERT_EQ(bytes.size(), 348u + 8u);
    int32_t nameLength, firstBackground;
    // Copied out with memcpy because the byte buffer carries no promise about alignment or type.
    // Offset 12 is the first state, whose background comes before its colour.
    std::memcpy(&nameLength, bytes.data(), 4);
    std::memcpy(&firstBackground, bytes.data() + 12, 4);
    EXPECT_EQ(nameLength, 5);
    EXPECT_EQ(firstBackground, 100);
    // Without persistent references each reference is its ID and an int64 0.
    int64_t pathHalf;
    // The ID fills bytes 12 to 15, so the 64-bit half of the reference begins at 16.
    std::memcpy(&pathHalf, bytes.data() + 16, 8);
    EXPECT_EQ(pathHalf, 0);

    GUIStyle back;
    // SampleStyle leaves richText at its default. Forcing it to false here means that, if the
    // default is true, a read that skipped the flag would fail the comparison below.
    back.richText = false;
    // The returned count must equal the whole buffer, so a read that stopped short of the closing
    // padding would fail even if the values matched.
    EXPECT_EQ(ReadStream(back, bytes), bytes.size());
    EXPECT_EQ(back, style);

    RectOffset offset{1, -2, 3, -4};
    EXPECT_EQ(WriteStream(offset).size(), 16u);
}

TEST(GUIStyleLayout, TypeTreeNodes)
{
    GUIStyle style;
    TypeTree tree;
    // The style is the root itself here, so its items are the root's direct children, listed in
    // stream order.
    GenerateTypeTree(style, "GUIStyle", tree, 0);
    std::vector<std::string> children;
    for (TypeTreeIterator node = tree.Root().Children(); !node.IsNull(); node = node.Next())
        children.push_back(std::string(node.Name()) + ":" + node.Type());
    const std::vector<std::string> expected = {"m_Name:string",
                                               "m_Normal:GUIStyleState",
                                               "m_Hover:GUIStyleState",
                                               "m_Active:GUIStyleState",
                                               "m_Focused:GUIStyleState",
                                               "m_OnNormal:GUIStyleState",
                                               "m_OnHover:GUIStyleState",
                                               "m_OnActive:GUIStyleState",
                                               "m_OnFocused:GUIStyleState",
                                               "m_Border:RectOffset",
                                               "m_Margin:RectOffset",
                                               "m_Padding:RectOffset",
                                               "m_Overflow:RectOffset",
                                               "m_Font:PPtr<Font>",
                                               "m_FontSize:int",
                                               "m_FontStyle:int",
                                               "m_Alignment:int",
                                               "m_WordWrap:bool",
                                               "m_RichText:bool",
                                               "m_TextClipping:int",
                                               "m_ImagePosition:int",
                                               "m_ContentOffset:Vector2f",
                                               "m_FixedWidth:float",
                                               "m_FixedHeight:float",
                                               "m_StretchWidth:bool",
                                               "m_StretchHeight:bool"};
    EXPECT_EQ(children, expected);
    // The same style stored and read under unchanged type names, as the plain case beside the
    // older-layout test further down.
    WtStyleHolder sample{SampleStyle()};
    const dynamic_array<uint8_t> bytes = WriteStream(sample);
    TypeTree holderTree;
    BuildTypeTree(sample, holderTree);
    WtStyleHolder back;
    SafeRead(back, holderTree, bytes);
    EXPECT_EQ(back.style, sample.style);

    // The first child is the name, so one step on is m_Normal. Its size of 28 is the 12-byte
    // reference (4 + 8) plus four floats of 4 bytes each.
    TypeTreeIterator state = tree.Root().Children().Next();
    EXPECT_EQ(DescribeSubtree(state), (std::vector<TypeTreeRow>{{0, "GUIStyleState", "m_Normal", 28, 0},
                                                                {1, "PPtr<Texture2D>", "m_Background", 12, 0},
                                                                {2, "int", "m_FileID", 4, 1},
                                                                {2, "SInt64", "m_PathID", 8, 1},
                                                                // The engine's colour layout is flow style.
                                                                {1, "ColorRGBA", "m_TextColor", 16, kMetaFlowStyle},
                                                                {2, "float", "r", 4, kMetaFlowStyle},
                                                                {2, "float", "g", 4, kMetaFlowStyle},
                                                                {2, "float", "b", 4, kMetaFlowStyle},
                                                                {2, "float", "a", 4, kMetaFlowStyle}}));
}

// A safe read of a style takes its records whatever type their stored nodes
// name, so a style of an older layout reads back whole.
TEST(GUIStyleLayout, SafeReadTakesTheRecordsOfAStyleStoredUnderOtherTypeNames)
{
    WtOlderStyleHolder older{SampleStyle()};
    const dynamic_array<uint8_t> bytes = WriteStream(older);
    // Equal sizes confirm that the older form stores the same items with the same padding, so a
    // failure after this point comes from how the type names are treated.
    ASSERT_EQ(bytes.size(), WriteStream(older.style).size());
    TypeTree tree;
    BuildTypeTree(older, tree);
    WtStyleHolder back;
    SafeRead(back, tree, bytes);
    EXPECT_EQ(back.style, older.style);
}

// A safe read takes a RectOffset field, an array of them and its elements
// whatever type their stored nodes name.
TEST_F(ScriptFieldWrappedTypes, SafeReadTakesOffsetsStoredUnderAnotherTypeName)
{
    const WtImage& image = WtImageOf();
    WtOlderOffsets older;
    older.offset.offset = RectOffset{9, 8, 7, 6};
    // Two elements with different values and signs, so that a swapped or repeated element would be
    // noticed.
    older.offsets.push_back(WtOlderOffset{RectOffset{1, 2, 3, 4}});
    older.offsets.push_back(WtOlderOffset{RectOffset{-1, -2, -3, -4}});
    const dynamic_array<uint8_t> bytes = WriteStream(older);
    TypeTree tree;
    BuildTypeTree(older, tree);

    WtHolder* read = NewHolder();
    Managed into{read, image.holder};
    SafeRead(into, tree, bytes);
    // The holder began with null fields, so the read itself must have made the wrapper, the array
    // and its elements.
    ASSERT_NE(read->offset, nullptr);
    EXPECT_EQ(*read->offset->Native(), (RectOffset{9, 8, 7, 6}));
    ASSERT_NE(read->offsets, nullptr);
    ASSERT_EQ(scripting_array_length(read->offsets), 2u);
    EXPECT_EQ(*ElementOf<RectOffset>(read->offsets, 0)->Native(), (RectOffset{1, 2, 3, 4}));
    EXPECT_EQ(*ElementOf<RectOffset>(read->offsets, 1)->Native(), (RectOffset{-1, -2, -3, -4}));
    // Not stored: left as they were.
    EXPECT_EQ(read->curve, nullptr);
    EXPECT_EQ(read->styles, nullptr);
}

TEST_F(ScriptFieldWrappedTypes, NullFieldsWriteDefaultRecordsAndReadIntoNewWrappers)
{
    const WtImage& image = WtImageOf();
    WtHolder* written = NewHolder();
    Managed source{written, image.holder};
    const dynamic_array<uint8_t> bytes = WriteStream(source);
    // The write used default records and left every field null.
    EXPECT_EQ(written->curve, nullptr);
    EXPECT_EQ(written->style, nullptr);

    WtHolder* read = NewHolder();
    Managed into{read, image.holder};
    // Every field is present in the stream even though the source was all null, so the reader
    // consumes it to the end and creates a wrapper for each single field.
    EXPECT_EQ(ReadStream(into, bytes), bytes.size());
    ASSERT_NE(read->curve, nullptr);
    ASSERT_NE(read->style, nullptr);
    EXPECT_EQ(read->curve->Native()->GetKeyCount(), 0);
    EXPECT_EQ(*read->style->Native(), GUIStyle());
    EXPECT_EQ(*read->offset->Native(), RectOffset());
    // Null arrays are written empty and read as empty arrays.
    ASSERT_NE(read->styles, nullptr);
    EXPECT_EQ(scripting_array_length(read->styles), 0u);
    // One call, for the single style field. The styles array came back empty and so adds none.
    EXPECT_EQ(g_AfterDeserializeCalls, 1);
}

TEST_F(ScriptFieldWrappedTypes, EveryWrappedRoleRoundTripsThroughStreamAndSafeReads)
{
    const WtImage& image = WtImageOf();
    WtHolder* written = NewHolder();
    written->curve = NewWrapper(CurveWithKeys({0.0f, 1.0f, 2.5f}));
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
    gradient.m_ColorTime[1] = 30000;
    written->gradient = NewWrapper(gradient);
    written->offset = NewWrapper(RectOffset{9, 8, 7, 6});
    written->style = NewWrapper(SampleStyle());
    // Null sits last in this array and in the styles, but first in the offsets, so a null element
    // is tried both before and after a real one.
    written->curves = NewWrapperArray<AnimationCurve>({NewWrapper(CurveWithKeys({1.0f})), nullptr});
    // A null RectOffset element is written as a zero offset.
    written->offsets = NewWrapperArray<RectOffset>({nullptr, NewWrapper(RectOffset{1, 1, 1, 1})});
    written->styles = NewWrapperArray<GUIStyle>({NewWrapper(SampleStyle()), nullptr});
    // The cache is passed for the first write and the first read. The swapped and safe reads
    // further down leave it null, so both ways of walking the fields have to give the same result.
    MonoScriptCache cache(image.holder);
    Managed source{written, image.holder, &cache};
    const dynamic_array<uint8_t> bytes = WriteStream(source);
    // Writing a null element stores a default record but must not put a new wrapper into the
    // source array.
    EXPECT_EQ(ElementOf<RectOffset>(written->offsets, 0), nullptr);

    // Shared by the three kinds of read. An ASSERT that fails inside the lambda leaves just the
    // lambda, and the test carries on with the next read. Elements that were null when written are
    // expected back as wrappers holding default records.
    auto expectRoundTrip = [&](WtHolder* read)
    {
        EXPECT_EQ(read->curve->Native()->GetKeyCount(), 3);
        EXPECT_EQ(read->curve->Native()->GetKey(2).value, 5.0f);
        EXPECT_EQ(read->curve->Native()->GetPostInfinity(), 1);
        EXPECT_EQ(read->gradient->Native()->m_Keys[0], ColorRGBA32(10, 20, 30, 40));
        EXPECT_EQ(read->gradient->Native()->m_ColorTime[1], 30000);
        EXPECT_EQ(*read->offset->Native(), (RectOffset{9, 8, 7, 6}));
        EXPECT_EQ(*read->style->Native(), SampleStyle());
        ASSERT_EQ(scripting_array_length(read->curves), 2u);
        EXPECT_EQ(ElementOf<AnimationCurve>(read->curves, 0)->Native()->GetKeyCount(), 1);
        EXPECT_EQ(ElementOf<AnimationCurve>(read->curves, 1)->Native()->GetKeyCount(), 0);
        ASSERT_EQ(scripting_array_length(read->offsets), 2u);
        EXPECT_EQ(*ElementOf<RectOffset>(read->offsets, 0)->Native(), RectOffset());
        EXPECT_EQ(*ElementOf<RectOffset>(read->offsets, 1)->Native(), (RectOffset{1, 1, 1, 1}));
        ASSERT_EQ(scripting_array_length(read->styles), 2u);
        EXPECT_EQ(*ElementOf<GUIStyle>(read->styles, 0)->Native(), SampleStyle());
        EXPECT_EQ(*ElementOf<GUIStyle>(read->styles, 1)->Native(), GUIStyle());
    };

    WtHolder* streamed = NewHolder();
    Managed into{streamed, image.holder, &cache};
    EXPECT_EQ(ReadStream(into, bytes), bytes.size());
    expectRoundTrip(streamed);
    // The field's style and both elements ran their after-read step.
    EXPECT_EQ(g_AfterDeserializeCalls, 3);

    // Script fields store exactly what the native records store.
    WtNativeMirror mirror;
    mirror.curve = CurveWithKeys({0.0f, 1.0f, 2.5f});
    mirror.gradient = gradient;
    mirror.offset = RectOffset{9, 8, 7, 6};
    mirror.style = SampleStyle();
    mirror.curves.push_back(CurveWithKeys({1.0f}));
    // A default record takes the place of each null element of the source, here and in the two
    // arrays below; otherwise the bytes could not match.
    mirror.curves.push_back(AnimationCurve());
    mirror.offsets.push_back(RectOffset());
    mirror.offsets.push_back(RectOffset{1, 1, 1, 1});
    mirror.styles.push_back(SampleStyle());
    mirror.styles.push_back(GUIStyle());
    // Turned into vectors first so that the two buffers are compared by content.
    EXPECT_EQ(ToVector(WriteStream(mirror)), ToVector(bytes));

    // The swapped bytes come from the mirror, not from the holder. That is enough here because the
    // line above has shown the two layouts to be equal.
    const dynamic_array<uint8_t> bigEndian = WriteStreamSwapped(mirror);
    WtHolder* swapped = NewHolder();
    Managed swappedInto{swapped, image.holder};
    EXPECT_EQ(ReadStreamSwapped(swappedInto, bigEndian), bigEndian.size());
    expectRoundTrip(swapped);

    TypeTree tree;
    // The tree is built from the filled source, whereas the bytes were written earlier by a stream
    // write, so the tree has to describe that very layout.
    BuildTypeTree(source, tree);
    WtHolder* safe = NewHolder();
    Managed safeInto{safe, image.holder};
    // (The safe read's reader stops before the last style's closing pad.)
    SafeRead(safeInto, tree, bytes);
    expectRoundTrip(safe);
}

TEST_F(ScriptFieldWrappedTypes, ArraysOfTheStoredLengthAreKeptOthersReplaced)
{
    const WtImage& image = WtImageOf();
    WtHolder* three = NewHolder();
    // Key counts 1, 2 and 0 differ, so the check on element 1 also proves which stored element it
    // received.
    three->curves = NewWrapperArray<AnimationCurve>(
        {NewWrapper(CurveWithKeys({1.0f})), NewWrapper(CurveWithKeys({1.0f, 2.0f})), NewWrapper(CurveWithKeys({}))});
    Managed threeSource{three, image.holder};
    const dynamic_array<uint8_t> threeBytes = WriteStream(threeSource);
    WtHolder* two = NewHolder();
    two->curves = NewWrapperArray<AnimationCurve>({NewWrapper(CurveWithKeys({4.0f})), NewWrapper(CurveWithKeys({}))});
    Managed twoSource{two, image.holder};
    const dynamic_array<uint8_t> twoBytes = WriteStream(twoSource);

    WtHolder* target = NewHolder();
    target->curves = NewWrapperArray<AnimationCurve>(
        {NewWrapper(CurveWithKeys({})), NewWrapper(CurveWithKeys({})), NewWrapper(CurveWithKeys({}))});
    // Both the array and one of its wrappers are remembered, because keeping the array while
    // replacing its elements would still break scripts that hold a reference to a wrapper.
    ZarvikArray* kept = target->curves;
    WtCurve* keptWrapper = ElementOf<AnimationCurve>(kept, 1);
    Managed into{target, image.holder};
    // Three elements stored and three present: the array and the wrapper are reused, and the
    // wrapper's record goes from no keys to two.
    ReadStream(into, threeBytes);
    EXPECT_EQ(target->curves, kept);
    EXPECT_EQ(ElementOf<AnimationCurve>(kept, 1), keptWrapper);
    EXPECT_EQ(keptWrapper->Native()->GetKeyCount(), 2);

    // Two elements stored against three present, so a new array of length two replaces the old
    // one. Element 0 then has the key at time 4 from the second source.
    ReadStream(into, twoBytes);
    EXPECT_NE(target->curves, kept);
    ASSERT_EQ(scripting_array_length(target->curves), 2u);
    EXPECT_EQ(ElementOf<AnimationCurve>(target->curves, 0)->Native()->GetKey(0).time, 4.0f);
}

TEST_F(ScriptFieldWrappedTypes, TypeTreeOfWrappedFieldsAndArrays)
{
    const WtImage& image = WtImageOf();
    TypeTree tree;
    // Every field of this holder is null, so the tree must come from the field types and not from
    // the values.
    Managed describe{NewHolder(), image.holder};
    BuildTypeTree(describe, tree);
    struct Case
    {
        const char* field;
        std::vector<TypeTreeRow> head; // the first rows of the field's subtree
    };
    // Each case lists just the start of a subtree. A size of -1 marks a node whose length depends
    // on its contents, such as a string, a vector or a style with its name, while an offset is a
    // fixed 16 bytes.
    const Case cases[] = {
        {"curve", {{0, "AnimationCurve", "curve", -1, 0x800, 0, 2}, {1, "vector", "m_Curve", -1, 0x801}}},
        {"gradient", {{0, "GradientNEW", "gradient", 66, 0x8800}}},
        {"offset", {{0, "RectOffset", "offset", 16, 0x800}, {1, "int", "m_Left", 4, 0x800}}},
        {"style", {{0, "GUIStyle", "style", -1, 0x8800}, {1, "string", "m_Name", -1, 0xC800}}},
        {"styles",
         {{0, "vector", "styles", -1, 0x8800},
          {1, "Array", "Array", -1, 0x8800, 1},
          {2, "int", "size", 4, 0x800},
          {2, "GUIStyle", "data", -1, 0x8800},
          {3, "string", "m_Name", -1, 0xC800}}},
    };
    for (const Case& c : cases)
    {
        TypeTreeIterator node = tree.Root().Children();
        while (!node.IsNull() && std::string(node.Name()) != c.field)
            node = node.Next();
        // Ends the test when a field is not found, before the null node could be described.
        ASSERT_FALSE(node.IsNull()) << c.field;
        std::vector<TypeTreeRow> rows = DescribeSubtree(node);
        // Cuts the described rows to the length of the expected head. The min keeps resize from
        // padding a subtree that is too short with empty rows; such a subtree fails by its length
        // instead.
        rows.resize(std::min(rows.size(), c.head.size()));
        EXPECT_EQ(rows, c.head) << c.field;
    }
}

TEST_F(ScriptFieldWrappedTypes, RemapVisitsOnlyStyleReferencesAndFillsNullStyles)
{
    const WtImage& image = WtImageOf();
    WtHolder* holder = NewHolder();
    // The curve has a key but holds no references, so it must add nothing to the list of IDs seen.
    holder->curve = NewWrapper(CurveWithKeys({1.0f}));
    holder->style = NewWrapper(SampleStyle());
    holder->styles = NewWrapperArray<GUIStyle>({nullptr});
    RecordingFunctor functor(1000);
    // The last argument turns write-back on, so the answers of the functor replace the stored IDs.
    // The walks further down pass false.
    PPtrRemapTransfer remap(0, &functor, true);
    Managed walked{holder, image.holder};
    walked.Transfer(remap);
    // The field's eight backgrounds and font, then the null element's nine.
    std::vector<int32_t> expected = {100, 101, 102, 103, 104, 105, 106, 107, 200};
    // The functor answers 0 for 0, so the new style made for the null element keeps empty
    // references and can be compared with a default GUIStyle below.
    expected.insert(expected.end(), 9, 0);
    EXPECT_EQ(functor.seen, expected);
    // Background 103 of state 3 plus the offset 1000; the font goes from 200 to 1200 likewise.
    EXPECT_EQ(holder->style->Native()->states[3].background, 1103);
    EXPECT_EQ(holder->style->Native()->font, 1200);
    ASSERT_NE(ElementOf<GUIStyle>(holder->styles, 0), nullptr);
    EXPECT_EQ(*ElementOf<GUIStyle>(holder->styles, 0)->Native(), GUIStyle());
    // One call for the style field and one for the array element that was null.
    EXPECT_EQ(g_AfterDeserializeCalls, 2);

    // A walk without write-back changes no reference, but the styles are
    // still copied back through their wrappers: the field's style keeps its
    // font, and each style's after-read step runs again.
    RecordingFunctor looking(1000);
    PPtrRemapTransfer collect(0, &looking, false);
    walked.Transfer(collect);
    EXPECT_EQ(holder->style->Native()->font, 1200);
    // Two styles with nine references each. The element filled by the first walk is now an
    // ordinary style and is visited again.
    EXPECT_EQ(looking.seen.size(), 18u);
    EXPECT_EQ(g_AfterDeserializeCalls, 4);

    // A null style field is given a new default style by any remap walk.
    holder->style = nullptr;
    RecordingFunctor again(1000);
    PPtrRemapTransfer collectNull(0, &again, false);
    walked.Transfer(collectNull);
    ASSERT_NE(holder->style, nullptr);
    EXPECT_EQ(*holder->style->Native(), GUIStyle());
    // Two more calls: one for the new field style and one for the array element.
    EXPECT_EQ(g_AfterDeserializeCalls, 6);
}

// Without write-back the references stay, but the styles are still copied
// back and told they were read: a null style field or element gets a new
// default style.
TEST_F(ScriptFieldWrappedTypes, ARemapWithoutWriteBackStillFillsNullStylesAndRunsTheirAfterReadStep)
{
    const WtImage& image = WtImageOf();
    WtHolder* holder = NewHolder();
    holder->styles = NewWrapperArray<GUIStyle>({NewWrapper(SampleStyle()), nullptr});
    // Counting from here keeps the check at the end independent of any calls made while the holder
    // was set up.
    const int before = g_AfterDeserializeCalls;
    RecordingFunctor looking(1000);
    PPtrRemapTransfer collect(0, &looking, false);
    Managed walked{holder, image.holder};
    walked.Transfer(collect);
    // Three styles with nine references each: the null field, the sample and the null element.
    // Null styles are visited as default ones, so they count in full.
    EXPECT_EQ(looking.seen.size(), 27u);
    ASSERT_NE(holder->style, nullptr);
    EXPECT_EQ(*holder->style->Native(), GUIStyle());
    // Still 200 and not 1200, since the answers of the functor are not stored in this walk.
    EXPECT_EQ(ElementOf<GUIStyle>(holder->styles, 0)->Native()->font, 200);
    ASSERT_NE(ElementOf<GUIStyle>(holder->styles, 1), nullptr);
    EXPECT_EQ(*ElementOf<GUIStyle>(holder->styles, 1)->Native(), GUIStyle());
    EXPECT_EQ(g_AfterDeserializeCalls - before, 3);
}
