// The input field bound to engine objects, a selectable kind: its logic
// object is made on the mirror of its game object and on every enable
// reads the stored settings and text; its label is the bound Text of
// m_TextComponent (laid out with the engine's text generator), its
// placeholder the bound graphic of m_Placeholder. The text it takes goes
// back into the stored m_Text and out through the stored events. The
// engine's LateUpdate message runs the field's keyboard polling. A field
// that hides the keyboard's own input line draws its caret and selection
// through an engine caret object of its own (InputFieldCaret.h).
//
// Text reaches the field from the engine's on-screen keyboard
// (KovexEngine.TouchScreenKeyboard), which the shell feeds: on this system
// the keyboard is in use, so typed key events are not read.
#pragma once

#include <memory>
#include <string>

#include "scripts/ui/InputField.h"
#include "scripts/ui/InputFieldObjects.h"

namespace KovexEngine::UI
{
class EngineTextGenerator;
class Text;

// The field's label: a bound Text component.
class EngineTextLabel : public InputFieldLabel
{
public:
    explicit EngineTextLabel(TextObject* component);
    ~EngineTextLabel() override;

    bool hasFont() const override;
    void SetText(const std::u16string& shown) override;
    Rect rect() const override;
    Color color() const override;
    Vector2 meshPixelOffset() const override;
    Vector2 ScreenToLocal(Vector2 screen) const override;
    float pixelsPerUnit() const override;
    int targetDisplay() const override;
    bool HasGlyph(char16_t ch) const override;
    void Layout(const std::u16string& text, InputTextLayout& out) const override;
    const InputTextLayout& shownLayout() const override;
    uint64_t RegisterDirtyVerticesCallback(std::function<void()> action) override;
    void UnregisterDirtyVerticesCallback(uint64_t key) override;

    TextObject* component() const { return m_Component; }

private:
    Text* logic() const;

    TextObject* m_Component;
    std::unique_ptr<EngineTextGenerator> m_Layout; // lays the whole text out
    mutable InputTextLayout m_Shown;
};

// The engine's on-screen keyboard as the field opens and polls it.
std::unique_ptr<OnScreenKeyboard> OpenEngineKeyboard(const OnScreenKeyboard::OpenRequest& request);

// The field's world from the engine: its keyboard, the keyboard's hidden
// input line and the unscaled clock.
void UseEngineInputFieldServices();

// The component's logic object; null when gone.
InputField* InputFieldOf(InputFieldObject* component);

// Registers the InputField class (after the selectable's) with its kind.
void RegisterInputFieldClass(ZarvikImage* image);

std::u16string Utf16Of(ZarvikString* text);
std::string Utf8Of(const std::u16string& text);
}
