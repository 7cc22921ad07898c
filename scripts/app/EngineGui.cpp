/*
 * Draws the screens through the engine's GUI calls, reads tap input and steps coroutines. A
 * drawing call passes its ScreenStyle to StyleFor, which builds a GUIStyle once per distinct style
 * and finds its textures through Named; both keep GC handles that the destructor frees.
 * ScaleAroundPivot and RestoreMatrix work as a stack and have to be paired. Coroutines take their
 * first step in StartCoroutine and the later ones in Step, which the owner must call for them to
 * go on.
 */
#include "scripts/app/EngineGui.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/dispatch/DispatchClock.h"
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/app/ArSceneState.h"
#include "scripts/app/EngineValues.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/GUI/GUITypes.h"
#include "scripts/engine/Input.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/Object.h"
#include "scripts/engine/Rendering.h"
#include "scripts/engine/RenderingAssets.h"
#include "scripts/engine/Services.h"

namespace AppScripts
{
namespace
{
using namespace KovexEngine;

constexpr int32_t kBackKey = 27;
constexpr int32_t kLeftButton = 0;

// Sets a property of a managed GUI object through its setter, as a script
// does: a value type goes by address, an object as itself.
template <class T>
void SetProperty(ZarvikObject* target, const char* setter, T value)
{
    const ZarvikMethod* method = zarvik_class_get_method_from_name(target->klass, setter, 1);
    if (method == nullptr)
        return;
    void* argument = nullptr;
    // For an object the pointer itself is the argument; its address would hand over the wrong
    // level. The address of value stays good during the call, as value lives until this function
    // returns.
    if constexpr (std::is_pointer_v<T>)
        argument = value;
    else
        argument = &value;
    void* arguments[1] = {argument};
    ZarvikException* thrown = nullptr;
    zarvik_runtime_invoke(method, target, arguments, &thrown);
}

ZarvikObject* GetProperty(ZarvikObject* target, const char* getter)
{
    const ZarvikMethod* method = zarvik_class_get_method_from_name(target->klass, getter, 0);
    if (method == nullptr)
        return nullptr;
    // A missing getter and one that throws both end as null, so callers need a single test.
    ZarvikException* thrown = nullptr;
    ZarvikObject* result = zarvik_runtime_invoke(method, target, nullptr, &thrown);
    return thrown == nullptr ? result : nullptr;
}

ZarvikString* GuiString(const std::string& text)
{
    return zarvik_string_new(text.c_str());
}

std::string StyleKey(const ScreenStyle& style)
{
    // Every field of ScreenStyle goes into the key, and a new field must too, or styles differing
    // only there would share one GUIStyle. Background "Bg" alone, centred, with white text and no
    // wrapping, gives "Bg|||4|0.000000|0.000000||w-".
    return style.normalBackground + "|" + style.activeBackground + "|" + style.onNormalBackground + "|" +
           std::to_string(static_cast<int>(style.alignment)) + "|" + std::to_string(style.contentOffset.x) + "|" +
           std::to_string(style.contentOffset.y) + "|" + style.font + "|" + (style.whiteText ? "w" : "d") +
           (style.wordWrap ? "W" : "-");
}

Matrix4x4 ToEngine(const GuiMatrix& matrix)
{
    Matrix4x4 engine{};
    // Copies the elements as they lie, so GuiMatrix has to keep the engine's element order.
    std::memcpy(MatrixElements(&engine), matrix.m, sizeof matrix.m);
    return engine;
}

GuiMatrix FromEngine(const Matrix4x4& engine)
{
    GuiMatrix matrix{};
    std::memcpy(matrix.m, MatrixElements(&engine), sizeof matrix.m);
    return matrix;
}
}

int32_t FontPixelSize(const std::string& font)
{
    // Menu, about page and dialog fonts: larger on the screens that choose
    // them for their size or density.
    static const std::map<std::string, int32_t> kSizes = {
        {"ArMenuFontLarge", 40}, {"ArMenuFontMedium", 18}, {"ArMenuFontSmall", 14}, {"ArAboutFont1", 30},
        {"ArAboutFont2", 22},    {"ArAboutFont3", 15},     {"ArAboutFont4", 36},    {"ArDialogFont", 16},
    };
    const auto found = kSizes.find(font);
    return found != kSizes.end() ? found->second : 0;
}

GuiMatrix ScaleAboutPivot(const GuiMatrix& current, Vector2 scale, Vector2 pivot)
{
    // translate(pivot) * scale * translate(-pivot), column-major.
    GuiMatrix around{};
    around.m[0] = scale.x;
    around.m[5] = scale.y;
    around.m[10] = 1;
    around.m[15] = 1;
    // This offset keeps the pivot in place. With scale 2 and pivot 100 it is 100 * (1 - 2) = -100:
    // x = 100 maps to 200 - 100 = 100, and x = 150 to 200.
    around.m[12] = pivot.x * (1 - scale.x);
    around.m[13] = pivot.y * (1 - scale.y);
    GuiMatrix product{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            // Row of around times column of current. A point taken as a column vector thus goes
            // through current first and is then scaled, so the pivot is in the coordinates current
            // maps to.
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += around.m[k * 4 + row] * current.m[column * 4 + k];
            product.m[column * 4 + row] = sum;
        }
    return product;
}

EngineGui::~EngineGui()
{
    // A 0 here records a failed search and is no handle, so it is skipped.
    for (auto& [key, handle] : m_Objects)
        if (handle != 0)
            zarvik_gchandle_free(handle);
    for (auto& [key, handle] : m_Styles)
        zarvik_gchandle_free(handle);
}

int32_t EngineGui::ScreenWidth()
{
    return Screen_get_width(nullptr, nullptr);
}

int32_t EngineGui::ScreenHeight()
{
    return Screen_get_height(nullptr, nullptr);
}

float EngineGui::ScreenDpi()
{
    return Screen_get_dpi(nullptr, nullptr);
}

KovexEngine::Object* EngineGui::Named(const std::string& name, void* klassPointer)
{
    if (name.empty())
        return nullptr;
    auto* klass = static_cast<ZarvikClass*>(klassPointer);
    // The class name is part of the key, so a texture and a text asset of the same name keep
    // separate entries.
    const std::string key = std::string(zarvik_class_get_name(klass)) + "/" + name;
    if (auto known = m_Objects.find(key); known != m_Objects.end())
    {
        // A stored 0 answers null at once, without another search. An object whose native side is
        // gone is not returned: its handle is freed, its entry erased, and the search below runs
        // again.
        auto* object =
            known->second != 0 ? reinterpret_cast<Object*>(zarvik_gchandle_get_target(known->second)) : nullptr;
        if (object == nullptr || Object_op_Implicit(nullptr, object, nullptr))
            return object;
        zarvik_gchandle_free(known->second);
        m_Objects.erase(known);
    }
    Object* found = nullptr;
    // Walks all loaded objects of the class and compares names, which is why the result is cached.
    // With duplicate names the first one in the array wins.
    ZarvikArray* all = Resources_FindObjectsOfTypeAll(nullptr, TypeOf(klass), nullptr);
    for (int32_t i = 0; all != nullptr && i < zarvik_array_length32(all); ++i)
    {
        auto* object = zarvik::ArrayAt<Object*>(all, i);
        if (object != nullptr && zarvik::Utf8Of(Object_get_name(object, nullptr)) == name)
        {
            found = object;
            break;
        }
    }
    m_Objects[key] = found != nullptr ? zarvik_gchandle_new(found, false) : 0;
    return found;
}

Vector2 EngineGui::TextureSize(const std::string& name)
{
    auto* texture = static_cast<Texture*>(Named(name, Texture2D::zarvik_class));
    if (texture == nullptr)
        return {0, 0};
    return {static_cast<float>(Texture_get_width(texture, nullptr)),
            static_cast<float>(Texture_get_height(texture, nullptr))};
}

std::string EngineGui::TextAsset(const std::string& name)
{
    auto* asset = static_cast<KovexEngine::TextAsset*>(Named(name, KovexEngine::TextAsset::zarvik_class));
    return asset != nullptr ? zarvik::Utf8Of(TextAsset_get_text(asset, nullptr)) : std::string();
}

GUIStyle* EngineGui::StyleFor(const ScreenStyle& style)
{
    const std::string key = StyleKey(style);
    if (auto known = m_Styles.find(key); known != m_Styles.end())
        return reinterpret_cast<GUIStyle*>(zarvik_gchandle_get_target(known->second));
    GUIStyle* made = NewGUIStyle();
    auto background = [&](const char* state, const std::string& texture)
    {
        if (texture.empty())
            return;
        // The background belongs to the state object, not to the style, so the state is fetched
        // first. An empty name leaves the state's background as the new style had it.
        ZarvikObject* stateObject = GetProperty(made, state);
        if (stateObject != nullptr)
            SetProperty<ZarvikObject*>(stateObject, "set_background", Named(texture, Texture2D::zarvik_class));
    };
    background("get_normal", style.normalBackground);
    background("get_active", style.activeBackground);
    background("get_onNormal", style.onNormalBackground);
    const Color text = style.whiteText ? Color{1, 1, 1, 1} : Color{0.08f, 0.08f, 0.1f, 1};
    // The colour is set on more states than the backgrounds are, so the text keeps it while
    // hovered or pressed.
    for (const char* state : {"get_normal", "get_active", "get_onNormal", "get_hover", "get_onHover", "get_onActive"})
        if (ZarvikObject* stateObject = GetProperty(made, state); stateObject != nullptr)
            SetProperty(stateObject, "set_textColor", text);
    // Passed as int32_t, the enum's underlying type, because SetProperty hands over the address of
    // the raw value.
    SetProperty(made, "set_alignment", static_cast<int32_t>(style.alignment));
    SetProperty(made, "set_contentOffset", style.contentOffset);
    SetProperty(made, "set_wordWrap", style.wordWrap);
    SetProperty(made, "set_fontSize", FontPixelSize(style.font));
    m_Styles[key] = zarvik_gchandle_new(made, false);
    return made;
}

void EngineGui::Box(Rect rect, const std::string& text, const ScreenStyle& style)
{
    GUI_BoxText(nullptr, rect, GuiString(text), StyleFor(style));
}

void EngineGui::Label(Rect rect, const std::string& text, const ScreenStyle& style)
{
    GUI_LabelTextStyle(nullptr, rect, GuiString(text), StyleFor(style));
}

bool EngineGui::Toggle(Rect rect, bool value, const std::string& text, const ScreenStyle& style)
{
    return GUI_ToggleText(nullptr, rect, value, GuiString(text), StyleFor(style));
}

bool EngineGui::Button(Rect rect, const std::string& text, const std::string& image, const ScreenStyle& style)
{
    // An empty name and an image that is not loaded both give null, and the button then falls back
    // to its text.
    if (Object* picture = Named(image, Texture2D::zarvik_class); picture != nullptr)
        return GUI_ButtonImage(nullptr, rect, picture, StyleFor(style));
    return GUI_ButtonStyle(nullptr, rect, GuiString(text), StyleFor(style));
}

bool EngineGui::LeftMouseDownOrUpThisPass()
{
    Event* current = Event_get_current();
    if (current == nullptr)
        return false;
    const int32_t type = Event_get_rawType(current);
    return type == kEventMouseDown || type == kEventMouseUp;
}

void EngineGui::BeginArea(Rect rect)
{
    GUILayout_BeginArea(nullptr, rect);
}

void EngineGui::EndArea()
{
    GUILayout_EndArea(nullptr);
}

Vector2 EngineGui::BeginScrollView(Vector2 position, float width, float height)
{
    // The page shows through: no background, the skin's scroll bars.
    GUISkin* skin = GUI_get_skin();
    // The scroll position is not kept here: the caller has to store the returned one and pass it
    // in on the next pass.
    return GUILayout_BeginScrollViewStyled(
        nullptr, position, false, false, GUISkin_Slot(skin, kSlotHorizontalScrollbar),
        GUISkin_Slot(skin, kSlotVerticalScrollbar), GUIStyle_get_none(),
        LayoutParams({GUILayout_Width(nullptr, width), GUILayout_Height(nullptr, height)}));
}

void EngineGui::EndScrollView()
{
    GUILayout_EndScrollView(nullptr);
}

void EngineGui::BeginHorizontal()
{
    GUILayout_BeginHorizontal(nullptr, LayoutParams({}));
}

void EngineGui::EndHorizontal()
{
    GUILayout_EndHorizontal(nullptr);
}

void EngineGui::FlexibleSpace()
{
    GUILayout_FlexibleSpace(nullptr);
}

void EngineGui::LayoutLabel(const std::string& text, const ScreenStyle& style)
{
    GUILayout_DoLabel(nullptr, GUIContent_Temp(nullptr, GuiString(text)), StyleFor(style), LayoutParams({}));
}

void EngineGui::ScaleAroundPivot(Vector2 scale, Vector2 pivot)
{
    const GuiMatrix current = FromEngine(GUIClip_GetMatrix());
    // The matrix is saved before it is replaced, so calls can nest: scaling by 2 twice about one
    // pivot gives 4, and two RestoreMatrix calls lead back through 2 to the start.
    m_Matrices.push_back(current);
    GUIClip_SetMatrix(nullptr, ToEngine(ScaleAboutPivot(current, scale, pivot)));
}

void EngineGui::RestoreMatrix()
{
    // A call without a saved matrix leaves the current one in place.
    if (m_Matrices.empty())
        return;
    GUIClip_SetMatrix(nullptr, ToEngine(m_Matrices.back()));
    m_Matrices.pop_back();
}

float EngineTapInput::GameTime()
{
    return Time_get_time(nullptr, nullptr);
}

int64_t EngineTapInput::LocalTimeMs()
{
    // Integer division drops the part below a millisecond: 1999999 ns gives 1.
    return DispatchClock::nowNanoseconds() / 1000000;
}

bool EngineTapInput::BackKeyHeld()
{
    return Input_GetKey(nullptr, kBackKey, nullptr);
}

bool EngineTapInput::LeftMouseReleased()
{
    return Input_GetMouseButtonUp(nullptr, kLeftButton, nullptr);
}

Vector3 EngineTapInput::MousePosition()
{
    return Input_get_mousePosition(nullptr, nullptr);
}

Vector2 EngineTapInput::ScreenSize()
{
    return {static_cast<float>(Screen_get_width(nullptr, nullptr)),
            static_cast<float>(Screen_get_height(nullptr, nullptr))};
}

void BehaviourCoroutines::StartCoroutine(std::unique_ptr<ScreenCoroutine> coroutine)
{
    // Runs to its first wait at once, as the engine starts a coroutine.
    float wait = 0;
    // A null coroutine, or one that finishes in its first step, is not kept. One that asks for 0.5
    // s at game time 10 is due at 10.5.
    if (coroutine != nullptr && coroutine->MoveNext(wait))
        m_Running.push_back({std::move(coroutine), Time_get_time(nullptr, nullptr) + wait});
}

void BehaviourCoroutines::Step(float now)
{
    // A step may start further coroutines: they wait for the next Step.
    std::vector<Waiting> running = std::move(m_Running);
    m_Running.clear();
    for (Waiting& waiting : running)
    {
        // A coroutine due at 10.5 stays queued at 10.4 and runs at exactly 10.5. A wait of 0 is
        // thus over by the next Step.
        if (waiting.resumeAt > now)
        {
            m_Running.push_back(std::move(waiting));
            continue;
        }
        float wait = 0;
        // The new wait counts from now, not from resumeAt: due at 10.5 but stepped at 10.6, a wait
        // of 1 ends at 11.6. Each coroutine takes at most one step per call, and a finished one is
        // destroyed with the local list.
        if (waiting.coroutine->MoveNext(wait))
            m_Running.push_back({std::move(waiting.coroutine), now + wait});
    }
}

void BehaviourCoroutines::QuitApplication()
{
    if (ArSceneState::Instance != nullptr)
        ArSceneState::Instance->BackToApp();
    else
        Application_Quit(nullptr, nullptr);
}
}
