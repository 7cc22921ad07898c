// The building blocks of the AR scene's own screens: elements (background
// box, label, toggle, radio group, button) laid out in a design space 800
// units wide scaled to the screen width, and the menu page that stacks
// them from top to bottom. A layout rectangle holds fractions of the
// screen width; its screen rectangle is every value times the width.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scripts/app/GuiHost.h"
#include "scripts/app/Multicast.h"

namespace AppScripts
{
constexpr float kDesignWidth = 800.0f;

struct LayoutRect
{
    float x = 0, y = 0, width = 0, height = 0;
    Rect ToScreen(float screenWidth) const
    {
        return {x * screenWidth, y * screenWidth, width * screenWidth, height * screenWidth};
    }
};

// Full screen width at design position y with design height h.
inline LayoutRect DesignRow(float y, float h)
{
    return {0.0f, y / kDesignWidth, 1.0f, h / kDesignWidth};
}

class ScreenElement
{
public:
    explicit ScreenElement(GuiHost& gui) : m_Gui(gui) {}
    virtual ~ScreenElement() = default;
    virtual void Draw() {}
    // In design units.
    virtual float GetHeight() { return 0; }
    virtual float GetWidth() { return 0; }

protected:
    GuiHost& m_Gui;
};

class BackgroundBox : public ScreenElement
{
public:
    BackgroundBox(GuiHost& gui, ScreenStyle style);
    void Draw() override;

    Rect rect;
    ScreenStyle style;
};

class MenuLabel : public ScreenElement
{
public:
    MenuLabel(GuiHost& gui, std::string text, ScreenStyle style, float designY);
    void Draw() override;
    float GetHeight() override { return backgroundSize.y; }

    std::string text;
    ScreenStyle style;
    LayoutRect layout;
    Vector2 backgroundSize;
};

class MenuToggle : public ScreenElement
{
public:
    MenuToggle(GuiHost& gui, std::string text, ScreenStyle style, float designY, bool value);
    void Draw() override;
    float GetHeight() override { return backgroundSize.y; }
    void SetValue(bool on) { value = on; }
    bool GetValue() const { return value; }

    std::string text;
    ScreenStyle style;
    LayoutRect layout;
    bool value;
    bool lastResult = false;
    Multicast<bool> onChange;
    Vector2 backgroundSize;
};

class MenuButton : public ScreenElement
{
public:
    MenuButton(GuiHost& gui, std::string text, ScreenStyle style, Rect screenRect, std::string image = {});
    void Draw() override;

    std::string text;
    std::string image;
    ScreenStyle style;
    Rect rect;
    Multicast<> onClick;
};

class MenuGroup : public ScreenElement
{
public:
    MenuGroup(GuiHost& gui, const std::vector<std::string>& texts, ScreenStyle style, float designY, int selectedIndex);
    void Draw() override;
    // The design position after the last row.
    float GetHeight() override { return m_End; }
    void Select(int index);
    int Selected() const;

    struct Row
    {
        LayoutRect layout;
        std::string text;
        bool selected = false;
        bool lastResult = false;
    };
    std::vector<Row> rows;
    ScreenStyle style;
    Multicast<int> onSelect;

private:
    float m_End = 0;
};

// The menu font for a screen: one for screens higher than 1500 pixels, one
// for a dpi below 170, one otherwise.
std::string MenuFont(int32_t screenHeight, float dpi);

class MenuPage
{
public:
    explicit MenuPage(GuiHost& gui);

    MenuLabel* AddTitle(const std::string& text);
    MenuLabel* AddInfo(const std::string& text);
    MenuToggle* AddRow(const std::string& text);
    MenuToggle* AddToggle(const std::string& text, bool value);
    MenuGroup* AddGroup(const std::vector<std::string>& texts, int selectedIndex);
    MenuButton* AddButton(const std::string& text, Rect screenRect);
    void AddSpace(float units) { m_Cursor += units; }
    void Draw();

    float Cursor() const { return m_Cursor; }
    const std::vector<std::unique_ptr<ScreenElement>>& Elements() const { return m_Elements; }

    ScreenStyle titleStyle, rowStyle, toggleStyle, groupStyle, infoStyle, buttonStyle;

private:
    template <class E>
    E* Append(std::unique_ptr<E> element);

    GuiHost& m_Gui;
    std::vector<std::unique_ptr<ScreenElement>> m_Elements;
    float m_Cursor = 0;
};

// The fixed textures of the menu's styles.
namespace MenuTextures
{
constexpr const char* kBackground = "ar_menu_background";
constexpr const char* kTitle = "ar_menu_title";
constexpr const char* kRow = "ar_menu_row";
constexpr const char* kToggleOff = "ar_menu_toggle_off";
constexpr const char* kToggleOn = "ar_menu_toggle_on";
constexpr const char* kGroupSelected = "ar_menu_selected";
constexpr const char* kInfo = "ar_menu_info";
constexpr const char* kButton = "ar_menu_button";
constexpr const char* kButtonPressed = "ar_menu_button_pressed";
}
}
