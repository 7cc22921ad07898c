// Text laid out by script code through the engine assembly's
// TextGenerator over the engine's text module. The grid font makes every
// number workable by hand: each printable character a 10 x 12 quad with an
// advance of 10, lines 20 apart. The generator asks the native side again
// only when the string or the settings changed; its lists are the native
// records copied byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/TextGeneratorBindings.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/TextGenerator.h"
#include "tests/Runtime/Text/TextTestSupport.h"
#include "tests/scripts/engine/StartEngineAssembly.h"
#include "tests/support/Log/LogCapture.h"

namespace KovexEngine
{
namespace
{
using PopulateBody = bool (*)(ZarvikObject*, ZarvikString*, ZarvikObject*, const ColorRGBAf*, int, float, float, int,
                              bool, bool, int, int, int, int, bool, int, float, float, float, float, bool, bool);

// Native generations, counted by a body registered over the engine's own
// before any script resolves the call.
int g_NativeGenerations = 0;
// The size the last native call was given, after the script side had its say over it. SetUp does
// not reset it, so a test must populate before it reads this.
int g_LastNativeFontSize = -1;
// Stands in for the engine's body and passes every argument on unchanged. It is registered as an
// untyped pointer, so the compiler can't check its parameters against what the script side passes:
// they must keep the order and types of PopulateBody by hand.
bool CountingPopulate(ZarvikObject* self, ZarvikString* text, ZarvikObject* font, const ColorRGBAf* colour,
                      int fontSize, float scaleFactor, float lineSpacing, int style, bool richText, bool bestFit,
                      int minSize, int maxSize, int verticalOverflow, int horizontalOverflow, bool updateBounds,
                      int anchor, float extentsX, float extentsY, float pivotX, float pivotY, bool outOfBounds,
                      bool alignByGeometry)
{
    // Counted before the engine's body runs, so a generation that fails counts too. The test
    // without a font relies on that to see one attempt rather than none.
    ++g_NativeGenerations;
    g_LastNativeFontSize = fontSize;
    return TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp(
        self, text, font, colour, fontSize, scaleFactor, lineSpacing, style, richText, bestFit, minSize, maxSize,
        verticalOverflow, horizontalOverflow, updateBounds, anchor, extentsX, extentsY, pivotX, pivotY, outOfBounds,
        alignByGeometry);
}

class ScriptTextGeneratorTest : public TextTest
{
protected:
    // Runs once, before the first test of the suite. The counting body has to be in place before
    // any test populates a generator, and it then stays registered for all of them.
    static void SetUpTestSuite()
    {
        StartEngineAssemblyScripting();
        zarvik_add_internal_call("KovexEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp",
                                 reinterpret_cast<const void*>(&CountingPopulate));
    }
    // The count starts from zero in each test, so a test may check it as an absolute number, as
    // the ones that expect exactly 1 do.
    void SetUp() override
    {
        TextTest::SetUp();
        g_NativeGenerations = 0;
    }

    // Two types called Font meet here: the native one from TextRenderingPrivate and the script one
    // of this namespace. The script API takes the script object, so a native font must pass
    // through here before it goes into the settings.
    Font* Wrapper(TextRenderingPrivate::Font* native)
    {
        return reinterpret_cast<Font*>(GetOrCreateScriptingWrapper(native));
    }
    TextGenerator* NewGenerator()
    {
        // Allocation and construction are separate steps when a script object is made from native
        // code, so the constructor is called by hand. Whoever asks for a generator also disposes
        // it at the end of the test.
        auto* generator = reinterpret_cast<TextGenerator*>(zarvik_object_new(TextGenerator::zarvik_class));
        TextGenerator_ctor(generator, nullptr);
        return generator;
    }
    // Upper left in a 25 x 100 box, wrapped, rich text on.
    TextGenerationSettings Settings(Font* font)
    {
        // The braces matter: fields not set below, such as the font size and the overflow modes,
        // get a fixed starting value instead of whatever was on the stack. Stray values would make
        // settings differ between calls and upset the generation counts.
        TextGenerationSettings s{};
        s.m_Font = font;
        s.m_Color = Color{1, 1, 1, 1};
        s.m_LineSpacing = 1;
        s.m_RichText = true;
        s.m_ScaleFactor = 1;
        s.m_GenerationExtents = Vector2{25, 100};
        // With the pivot at the left and top, the box hangs down and to the right from the origin.
        // The first character's quad therefore starts at 0, 0 and later lines have negative y.
        s.m_Pivot = Vector2{0, 1};
        return s;
    }
};

ZarvikString* Text(const char* utf8)
{
    return zarvik_string_new(utf8);
}

// A null string becomes an empty one, so an exception without a message can still be put into
// words by RaisedClass.
std::string FromManaged(ZarvikString* text)
{
    if (text == nullptr)
        return "";
    // The runtime allocates this buffer and has to free it, so the text is copied out first.
    char* utf8 = zarvik_string_to_utf8(text);
    std::string copy(utf8);
    zarvik_free_utf8(utf8);
    return copy;
}

// Managed exception classes, for the failure cases.
std::string RaisedClass(const std::function<void()>& call)
{
    // Gives "Namespace.Class: message" for a managed exception and "nothing" when the call returns
    // normally, so one string comparison checks both the class and the message. A C++ exception of
    // another type is not caught and fails the test.
    try
    {
        call();
    }
    catch (const zarvik::ManagedException& exception)
    {
        ZarvikClass* klass = exception.exception()->header.klass;
        return klass->name_space + "." + klass->name + ": " + FromManaged(exception.exception()->message);
    }
    return "nothing";
}

// Checks one character's four vertices, where first is a vertex index, four times the character's
// index. The corners run from the upper left clockwise, with y pointing up. For "d" at left 10 and
// top -20 the right edge is 20 and the bottom -32. Alpha is not compared.
void ExpectQuad(UIVertexList* verts, int first, float left, float top, Color32 colour, const char* what)
{
    const float right = left + 10, bottom = top - 12;
    const Vector2 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int i = 0; i < 4; ++i)
    {
        const UIVertex v = UIVertexList_get_Item(verts, first + i);
        EXPECT_FLOAT_EQ(v.position.x, corners[i].x) << what << " vertex " << i;
        EXPECT_FLOAT_EQ(v.position.y, corners[i].y) << what << " vertex " << i;
        EXPECT_EQ(v.color.r, colour.r) << what;
        EXPECT_EQ(v.color.g, colour.g) << what;
        EXPECT_EQ(v.color.b, colour.b) << what;
        EXPECT_FLOAT_EQ(v.normal.z, -1) << what;
        EXPECT_FLOAT_EQ(v.tangent.w, -1) << what;
    }
}

TEST_F(ScriptTextGeneratorTest, RichTextWrapsInsideTheRectAndReportsItsVerticesLinesAndPreferredSizes)
{
    Font* font = Wrapper(MakeGridFont());
    TextGenerator* generator = NewGenerator();
    const TextGenerationSettings settings = Settings(font);
    // 28 characters; the tags are not drawn. "ab " fills 30 of the 25 wide
    // box, so "cd" starts a second line 20 lower.
    ZarvikString* text = Text("<color=#ff0000>ab</color> cd");
    ASSERT_TRUE(TextGenerator_Populate(generator, text, settings, nullptr));

    // Every character of the source string takes four vertices, tags included, and four more
    // follow at the end: 28 * 4 + 4 = 116. Quads are therefore found by the index in the string,
    // not by the index among the drawn characters.
    EXPECT_EQ(TextGenerator_get_vertexCount(generator, nullptr), 28 * 4 + 4);
    UIVertexList* verts = TextGenerator_get_verts(generator, nullptr);
    ASSERT_EQ(UIVertexList_get_Count(verts), 28 * 4 + 4);
    const Color32 red{255, 0, 0, 255}, white{255, 255, 255, 255};
    // The opening tag is 15 characters long, so "a" is character 15 and "b" 16. The closing tag
    // fills 17 to 24 and the space is 25, which puts "c" at 26 and "d" at 27. After the closing
    // tag the colour falls back to the white of the settings.
    ExpectQuad(verts, 15 * 4, 0, 0, red, "a");
    ExpectQuad(verts, 16 * 4, 10, 0, red, "b");
    ExpectQuad(verts, 26 * 4, 0, -20, white, "c, wrapped");
    ExpectQuad(verts, 27 * 4, 10, -20, white, "d");

    ASSERT_EQ(TextGenerator_get_lineCount(generator, nullptr), 2);
    UILineInfoList* lines = TextGenerator_get_lines(generator, nullptr);
    ASSERT_EQ(UILineInfoList_get_Count(lines), 2);
    const UILineInfo second = UILineInfoList_get_Item(lines, 1);
    EXPECT_EQ(UILineInfoList_get_Item(lines, 0).startCharIdx, 0);
    // Line starts are also counted in the source string, so the second line begins at the "c",
    // character 26, and not at 3 as it would among the drawn characters.
    EXPECT_EQ(second.startCharIdx, 26);
    EXPECT_EQ(second.height, 20);
    EXPECT_FLOAT_EQ(second.topY, -20);

    UICharInfoList* characters = TextGenerator_get_characters(generator, nullptr);
    ASSERT_EQ(UICharInfoList_get_Count(characters), 29) << "one per character and one past the end";
    const UICharInfo d = UICharInfoList_get_Item(characters, 27);
    EXPECT_FLOAT_EQ(d.cursorPos.x, 10);
    EXPECT_FLOAT_EQ(d.cursorPos.y, -20);
    EXPECT_FLOAT_EQ(d.charWidth, 10);
    EXPECT_FLOAT_EQ(UICharInfoList_get_Item(characters, 3).charWidth, 0) << "inside a tag";

    // Read before the preferred sizes are asked for, because those generate again with this
    // generator and replace the result the getters describe.
    const Rect extents = TextGenerator_get_rectExtents(generator, nullptr);
    EXPECT_NEAR(extents.width, 25, 1e-3f) << "the box, not the text";
    EXPECT_NEAR(extents.height, 100, 1e-3f);

    // Unwrapped "ab cd" is 5 advances wide; wrapped it is two lines high.
    EXPECT_FLOAT_EQ(TextGenerator_GetPreferredWidth(generator, text, settings, nullptr), 50);
    // The height keeps the width of the given box: at 25 wide the text breaks into two lines of
    // 20. A box 100 wide holds all 50 units of it, so one line of 20 remains.
    EXPECT_FLOAT_EQ(TextGenerator_GetPreferredHeight(generator, text, settings, nullptr), 40);
    TextGenerationSettings wide = settings;
    wide.m_GenerationExtents = Vector2{100, 100};
    EXPECT_FLOAT_EQ(TextGenerator_GetPreferredHeight(generator, text, wide, nullptr), 20) << "one line fits";
    TextGenerator_Dispose(generator, nullptr);
}

TEST_F(ScriptTextGeneratorTest, EqualStringAndSettingsGenerateOnce)
{
    Font* font = Wrapper(MakeGridFont());
    TextGenerator* generator = NewGenerator();
    const TextGenerationSettings settings = Settings(font);
    ZarvikString* text = Text("ab cd");
    EXPECT_TRUE(TextGenerator_Populate(generator, text, settings, nullptr));
    EXPECT_TRUE(TextGenerator_Populate(generator, Text("ab cd"), settings, nullptr)) << "an equal string";
    EXPECT_EQ(g_NativeGenerations, 1);

    // Each row makes one change to the base settings and says whether that change must reach the
    // native side. The lambdas capture nothing, since they have to convert to a plain function
    // pointer.
    struct Case
    {
        const char* what;
        void (*change)(TextGenerationSettings&);
        bool generates;
    };
    // Note the row for out-of-bounds lines: that flag alone does not count as a change, so
    // flipping it keeps the earlier generation until something else changes or the generator is
    // invalidated.
    const Case cases[] = {
        {"colour within tolerance", [](TextGenerationSettings& s) { s.m_Color.g = 1.0f - 1e-8f; }, false},
        {"keeping out-of-bounds lines", [](TextGenerationSettings& s) { s.m_GenerateOutOfBounds = true; }, false},
        {"extents within tolerance", [](TextGenerationSettings& s) { s.m_GenerationExtents.x += 1e-7f; }, false},
        {"colour", [](TextGenerationSettings& s) { s.m_Color.g = 0.5f; }, true},
        {"extents", [](TextGenerationSettings& s) { s.m_GenerationExtents.x = 26; }, true},
        {"pivot", [](TextGenerationSettings& s) { s.m_Pivot.y = 0.5f; }, true},
        {"line spacing", [](TextGenerationSettings& s) { s.m_LineSpacing = 1.5f; }, true},
        {"anchor", [](TextGenerationSettings& s) { s.m_TextAnchor = 4; }, true},
        {"wrapping", [](TextGenerationSettings& s) { s.m_HorizontalOverflow = 1; }, true},
        {"rich text", [](TextGenerationSettings& s) { s.m_RichText = false; }, true},
        {"font", [](TextGenerationSettings& s) { s.m_Font = nullptr; }, true},
    };
    for (const Case& c : cases)
    {
        // Copied afresh for each row, so changes do not pile up from one row to the next.
        TextGenerationSettings changed = settings;
        c.change(changed);
        // Puts the base settings back into the cache before the count is read. After a row that
        // generated, this call generates as well, and reading the count first would blame that on
        // the next row.
        ASSERT_TRUE(TextGenerator_Populate(generator, text, settings, nullptr));
        const int before = g_NativeGenerations;
        // The result is left unchecked because the row without a font is expected to generate and
        // still return false.
        TextGenerator_Populate(generator, text, changed, nullptr);
        EXPECT_EQ(g_NativeGenerations - before, c.generates ? 1 : 0) << c.what;
    }

    // A new string, an invalidated generator, and a preferred size (which
    // goes through the same cache) each generate.
    TextGenerator_Populate(generator, text, settings, nullptr);
    // Taken once for the steps that follow, so the expected numbers add up: 1 for the new string,
    // 2 after Invalidate, 4 after the preferred width and the populate behind it have generated
    // once each.
    int before = g_NativeGenerations;
    TextGenerator_Populate(generator, Text("ab ce"), settings, nullptr);
    EXPECT_EQ(g_NativeGenerations - before, 1) << "another string";
    TextGenerator_Invalidate(generator, nullptr);
    TextGenerator_Populate(generator, Text("ab ce"), settings, nullptr);
    EXPECT_EQ(g_NativeGenerations - before, 2) << "after Invalidate";
    TextGenerator_GetPreferredWidth(generator, Text("ab ce"), settings, nullptr);
    TextGenerator_Populate(generator, Text("ab ce"), settings, nullptr);
    EXPECT_EQ(g_NativeGenerations - before, 4) << "the preferred width replaced the cached generation";
    TextGenerator_Dispose(generator, nullptr);
}

TEST_F(ScriptTextGeneratorTest, WithoutANativeFontNothingIsGeneratedAndTheFalseIsKept)
{
    TextGenerator* generator = NewGenerator();
    TextGenerationSettings settings = Settings(nullptr);
    EXPECT_FALSE(TextGenerator_Populate(generator, Text("ab"), settings, nullptr));
    EXPECT_FALSE(TextGenerator_Populate(generator, Text("ab"), settings, nullptr));
    // The second call is answered from the cache, false included. A failed generation is not tried
    // again for the same string and settings.
    EXPECT_EQ(g_NativeGenerations, 1);
    EXPECT_EQ(TextGenerator_get_vertexCount(generator, nullptr), 0);
    EXPECT_EQ(TextGenerator_get_lineCount(generator, nullptr), 0);
    TextGenerator_Dispose(generator, nullptr);
}

TEST_F(ScriptTextGeneratorTest, AFontThatIsNotDynamicGeneratesAtItsOwnSizeAndWarnsOncePerGeneration)
{
    Font* font = Wrapper(MakeGridFont());
    // The whole test rests on this: for a dynamic font the size of 12 would be a legal request.
    ASSERT_FALSE(Font_get_dynamic(font, nullptr));
    TextGenerator* generator = NewGenerator();
    TextGenerationSettings settings = Settings(font);
    settings.m_FontSize = 12;
    {
        LogCapture capture;
        TextGenerator_Populate(generator, Text("ab"), settings, nullptr);
        // An equal second call, so it stops at the cache and adds no second warning to the count
        // below.
        TextGenerator_Populate(generator, Text("ab"), settings, nullptr);
        EXPECT_EQ(capture.Count("Font size and style overrides are only supported for dynamic fonts."), 1u);
        EXPECT_EQ(capture.Count("Best fit"), 0u);
        // The size of 12 was replaced on the way to the native side, where 0 asks for the size the
        // font was made with.
        EXPECT_EQ(g_LastNativeFontSize, 0) << "the font's own size";
    }
    // This change alone makes the settings differ from the cached ones, so the next Populate
    // generates without an Invalidate and warns about both overrides.
    settings.m_ResizeTextForBestFit = true;
    {
        LogCapture capture;
        TextGenerator_Populate(generator, Text("ab"), settings, nullptr);
        EXPECT_EQ(capture.Count("Font size and style overrides"), 1u);
        EXPECT_EQ(capture.Count("Best fit is only supported for dynamic fonts."), 1u);
    }
    // The replaced size must not be stored. If 0 were kept here, the next call with 12 would look
    // like a change and generate, and warn, every time.
    EXPECT_EQ(generator->m_LastSettings.m_FontSize, 12) << "the settings are kept as given";
    TextGenerator_Dispose(generator, nullptr);
}

// A static font answers for its own glyphs only: a size override is refused
// on each of the three lookups a found glyph takes and the size-0 glyph is
// described, with the size kept as asked; it has no family names.
TEST_F(ScriptTextGeneratorTest, AStaticFontsCharacterInfoRefusesSizesAndDescribesItsOwnGlyph)
{
    Font* font = Wrapper(MakeGridFont());
    CharacterInfo info{};
    {
        LogCapture capture;
        EXPECT_TRUE(Font_GetCharacterInfo(font, u'W', &info, 20, 0, nullptr));
        EXPECT_EQ(capture.Count("Font size and style overrides are only supported for dynamic fonts."), 3u);
    }
    EXPECT_EQ(info.index, 'W');
    EXPECT_EQ(info.size, 20) << "as asked";
    EXPECT_EQ(info.style, 0);
    EXPECT_FLOAT_EQ(info.width, 30.0f) << "the grid font's W";
    EXPECT_FLOAT_EQ(info.vert.width, 30.0f);
    // The rectangle is measured from its top edge with y pointing up, so a glyph 12 high has a
    // height of -12.
    EXPECT_FLOAT_EQ(info.vert.height, -12.0f);
    {
        LogCapture capture;
        CharacterInfo untouched{};
        // A marker that no lookup would write, to show that the record is left alone when the
        // glyph is not found.
        untouched.index = -7;
        // Character 1 is not printable, so the grid font has no glyph for it. Size 0 asks for no
        // override, which is why no warning is expected either.
        EXPECT_FALSE(Font_GetCharacterInfo(font, u'\x01', &untouched, 0, 0, nullptr));
        EXPECT_EQ(untouched.index, -7) << "a miss writes nothing";
        EXPECT_EQ(capture.Count("Font size and style overrides"), 0u);
    }
    // A font without family names gives an empty array rather than null, so scripts can read its
    // length directly.
    ZarvikArray* names = Font_get_fontNames(font, nullptr);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(zarvik_array_length(names), 0u);
}

TEST_F(ScriptTextGeneratorTest, TheGeneratorsListsAreFilledOncePerGeneration)
{
    Font* font = Wrapper(MakeGridFont());
    TextGenerator* generator = NewGenerator();
    const TextGenerationSettings settings = Settings(font);
    TextGenerator_Populate(generator, Text("abc"), settings, nullptr);
    UIVertexList* verts = TextGenerator_get_verts(generator, nullptr);
    // The list's version goes up by one with each fill, so comparing it tells a fresh fill from a
    // repeated read of the same content.
    const int32_t version = verts->_version;
    EXPECT_EQ(TextGenerator_get_verts(generator, nullptr), verts);
    EXPECT_EQ(verts->_version, version) << "read twice, filled once";
    EXPECT_EQ(UIVertexList_get_Count(verts), 16);
    EXPECT_EQ(TextGenerator_get_characterCountVisible(generator, nullptr), 3);

    // 52 characters on one unwrapped line.
    TextGenerationSettings unwrapped = settings;
    // In the box of 25 the text would break into many lines; letting it run over the edge keeps
    // all 52 characters on one.
    unwrapped.m_HorizontalOverflow = kTextOverflow;
    TextGenerator_Invalidate(generator, nullptr);
    TextGenerator_Populate(generator, Text("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"), unwrapped, nullptr);
    // The getter returns the same list object for the generator's whole life. A script that holds
    // on to it sees the content change when the list is next read after a new generation.
    EXPECT_EQ(TextGenerator_get_verts(generator, nullptr), verts) << "the generator's own list";
    EXPECT_EQ(verts->_version, version + 1) << "filled again after a new generation";
    EXPECT_EQ(UIVertexList_get_Count(verts), 53 * 4) << "grown past its first capacity";

    // A caller's list is filled at every call; none is refused.
    UIVertexList* own = NewUIVertexList(0);
    // Unlike the getter, this does not remember an earlier fill: two calls raise the version to 2.
    // The count stays at 212 because each fill replaces the content instead of adding to it.
    TextGenerator_GetVertices(generator, own, nullptr);
    TextGenerator_GetVertices(generator, own, nullptr);
    EXPECT_EQ(own->_version, 2);
    EXPECT_EQ(UIVertexList_get_Count(own), 53 * 4);
    EXPECT_EQ(RaisedClass([&] { TextGenerator_GetLines(generator, nullptr, nullptr); }),
              "System.ArgumentException: The results list cannot be null");

    TextGenerator_Populate(generator, Text(""), settings, nullptr);
    EXPECT_EQ(TextGenerator_get_characterCountVisible(generator, nullptr), 0);
    TextGenerator_Dispose(generator, nullptr);
}

TEST_F(ScriptTextGeneratorTest, TheListsStartWithTheCapacityAskedForAndGrowPastIt)
{
    Font* font = Wrapper(MakeGridFont());
    for (int32_t capacity : {-5, 0, 3})
    {
        auto* generator = reinterpret_cast<TextGenerator*>(zarvik_object_new(TextGenerator::zarvik_class));
        TextGenerator_ctorCapacity(generator, capacity, nullptr);
        // One entry more than the capacity, for the record past the last character, and four
        // vertices per entry. Capacity 3 gives 4 characters and 16 vertices, 0 gives 1 and 4, and
        // a negative one gives empty arrays. The lines start at 20 in each case.
        const int32_t characters = capacity < 0 ? 0 : capacity + 1;
        EXPECT_EQ(zarvik_array_length32(generator->m_Verts->_items), characters * 4) << capacity;
        EXPECT_EQ(zarvik_array_length32(generator->m_Characters->_items), characters) << capacity;
        EXPECT_EQ(zarvik_array_length32(generator->m_Lines->_items), 20) << capacity;
        TextGenerationSettings settings = Settings(font);
        settings.m_HorizontalOverflow = kTextOverflow;
        ASSERT_TRUE(TextGenerator_Populate(generator, Text("abcdefgh"), settings, nullptr));
        // Eight characters need 8 * 4 + 4 = 36 vertices and 9 character records, more than any of
        // the three starting sizes, so each list has to grow.
        EXPECT_EQ(UIVertexList_get_Count(TextGenerator_get_verts(generator, nullptr)), 36) << capacity;
        EXPECT_EQ(UICharInfoList_get_Count(TextGenerator_get_characters(generator, nullptr)), 9) << capacity;
        TextGenerator_Dispose(generator, nullptr);
    }
}

TEST_F(ScriptTextGeneratorTest, ADisposedGeneratorIsReleasedOnceAndRefusesLaterCalls)
{
    TextGenerator* generator = NewGenerator();
    ASSERT_NE(generator->m_Ptr, nullptr);
    TextGenerator_Dispose(generator, nullptr);
    EXPECT_EQ(generator->m_Ptr, nullptr);
    // Dispose clears the native pointer, so a second Dispose and the finalizer, called here by
    // hand, find nothing left to release. Without that the native generator would be freed twice.
    TextGenerator_Dispose(generator, nullptr);
    TextGenerator_Finalize(generator, nullptr);
    EXPECT_EQ(RaisedClass([&] { TextGenerator_get_vertexCount(generator, nullptr); }),
              "System.NullReferenceException: GetRef");
}

// The handlers are static methods without a target object, so they leave their notes in a global.
// The order of the entries is part of what is checked, and each test section clears it first.
std::vector<std::string> g_Notified;
void OnAnyFontRebuilt(ZarvikObject*, Font* font, const ZarvikMethod*)
{
    g_Notified.push_back(font != nullptr ? "event" : "event without a font");
}
void OnThisFontRebuilt(ZarvikObject*, const ZarvikMethod*)
{
    g_Notified.push_back("callback");
}

std::vector<bool> g_DestroyImmediateDisallowed;
// Samples the guard at the moment of the notification, since by the time the layout returns it has
// been lifted again.
void OnRebuiltNoteTheDestroyGuard(ZarvikObject*, Font*, const ZarvikMethod*)
{
    g_DestroyImmediateDisallowed.push_back(IsDestroyImmediateDisallowed());
}

// The scripts told of a rebuilt atlas in the middle of a layout may not
// destroy objects at once; after the layout they may again.
TEST_F(ScriptTextGeneratorTest, ALayoutThatRebuildsTheAtlasForbidsImmediateDestructionMeanwhile)
{
    // Held in a static so the script class is registered only once in the process, even when the
    // tests are repeated.
    static const ZarvikMethod* handler = []
    {
        zarvik::ClassDef<ZarvikObject> klass(zarvik::register_image("Assembly-CSharp.dll"), "", "FontGuardWatcher");
        klass.static_method<&OnRebuiltNoteTheDestroyGuard>("OnRebuilt");
        const ZarvikMethod* method = klass.last_method();
        klass.done();
        return method;
    }();
    TextRenderingPrivate::Font* native = LoadDynamicFont(kDejaVuSansPath, 48);
    ASSERT_NE(Wrapper(native), nullptr);
    auto* event = reinterpret_cast<FontAction*>(zarvik::NewDelegate(FontAction::zarvik_class, nullptr, handler));
    Font_add_textureRebuilt(nullptr, event, nullptr);
    // Cleared once the handler is subscribed, so only the layout below contributes notes.
    g_DestroyImmediateDisallowed.clear();

    // More glyphs than the first atlas holds: the engine rebuilds it.
    const std::vector<uint16_t> text = U16("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    // Four vertices per character and four at the end, the same count the script generator
    // reports. The mesh generator writes into this buffer, so it must outlive it.
    std::vector<::UIVertex> vertices(text.size() * 4 + 4);
    TextMeshSettings settings;
    settings.fontSize = 48;
    TextMeshGenerator generator(text.data(), int(text.size()), *native, settings, vertices.data(),
                                int(vertices.size()));
    generator.Prepare();
    // The event is shared by all fonts, so the handler is taken off before the checks; an early
    // exit from the test would otherwise leave it listening to later tests.
    Font_remove_textureRebuilt(nullptr, event, nullptr);
    // Without this the next check would pass with no notes at all, as two empty lists are equal.
    ASSERT_FALSE(g_DestroyImmediateDisallowed.empty()) << "the atlas was rebuilt";
    EXPECT_EQ(g_DestroyImmediateDisallowed, std::vector<bool>(g_DestroyImmediateDisallowed.size(), true));
    EXPECT_FALSE(IsDestroyImmediateDisallowed());
}

TEST_F(ScriptTextGeneratorTest, ARebuiltGlyphTextureReachesTheEventAndThenTheFontsCallback)
{
    // last_method gives the method added most recently, so each handle has to be read before the
    // next method is added. Both are made in one class definition, closed by done.
    static const std::pair<const ZarvikMethod*, const ZarvikMethod*> handlers = []
    {
        zarvik::ClassDef<ZarvikObject> klass(zarvik::register_image("Assembly-CSharp.dll"), "", "FontWatcher");
        klass.static_method<&OnAnyFontRebuilt>("OnAnyFontRebuilt");
        const ZarvikMethod* any = klass.last_method();
        klass.static_method<&OnThisFontRebuilt>("OnThisFontRebuilt");
        const ZarvikMethod* own = klass.last_method();
        klass.done();
        return std::make_pair(any, own);
    }();
    Font* font = Wrapper(LoadDynamicFont(kDejaVuSansPath, 48));
    ASSERT_TRUE(Font_get_dynamic(font, nullptr));
    auto* event = reinterpret_cast<FontAction*>(zarvik::NewDelegate(FontAction::zarvik_class, nullptr, handlers.first));
    Font_add_textureRebuilt(nullptr, event, nullptr);
    // The event hears of any font, while this callback belongs to one font and takes no argument.
    Font_set_textureRebuildCallback(font,
                                    reinterpret_cast<FontTextureRebuildCallback*>(zarvik::NewDelegate(
                                        FontTextureRebuildCallback::zarvik_class, nullptr, handlers.second)),
                                    nullptr);
    g_Notified.clear();

    // More glyphs than the first atlas holds: the engine rebuilds it.
    Font_RequestCharactersInTextureNormal(font, Text("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
                                          48, nullptr);
    // One entry of each shows that the request caused a single rebuild, and that the event comes
    // first.
    EXPECT_EQ(g_Notified, (std::vector<std::string>{"event", "callback"}));
    CharacterInfo info{};
    EXPECT_TRUE(Font_GetCharacterInfo(font, u'Q', &info, 48, 0, nullptr));
    EXPECT_EQ(info.index, 'Q');
    EXPECT_EQ(info.size, 48) << "the font's own size finds the size-0 glyph and is reported as asked";
    EXPECT_GT(info.width, 0);
    EXPECT_FALSE(Font_GetCharacterInfo(font, u'Q', &info, 47, 0, nullptr)) << "not at that size";

    g_Notified.clear();
    Font_remove_textureRebuilt(nullptr, event, nullptr);
    // Raised by hand, with no atlas involved, so that only the handlers still attached can answer.
    Font_InvokeTextureRebuilt_Internal(nullptr, font, nullptr);
    EXPECT_EQ(g_Notified, std::vector<std::string>{"callback"}) << "the event's handler was removed";
    EXPECT_EQ(RaisedClass([] { Font_InvokeTextureRebuilt_Internal(nullptr, nullptr, nullptr); }),
              "System.NullReferenceException: ");
}
}
}
