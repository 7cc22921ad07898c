/*
 * Draws menu screens in immediate mode: drawing an element also reads its input, updates its value
 * and calls its handlers. The page appends elements at a cursor in design units, and each stacked
 * element moves the cursor on to where the next one starts. Rows turn their layout into pixels at
 * every draw, from the screen width of that moment. Background and button also set the tap
 * controller's consumed flag, so that a touch on the menu is not taken for a tap on the scene as
 * well.
 */
#include "scripts/app/ScreenElements.h"

#include "scripts/app/TapInput.h"

namespace AppScripts
{
namespace
{
// The fixed menu fonts.
constexpr const char* kLargeScreenFont = "ArMenuFontLarge";
constexpr const char* kLowDpiFont = "ArMenuFontSmall";
constexpr const char* kMenuFont = "ArMenuFontMedium";
// Design units between a group's rows.
constexpr float kGroupRowGap = 2.0f;
}

BackgroundBox::BackgroundBox(GuiHost& gui, ScreenStyle boxStyle) : ScreenElement(gui), style(std::move(boxStyle))
{
    // Taken in pixels once, at construction, unlike the rows, which are scaled again at each draw.
    rect = {0, 0, static_cast<float>(gui.ScreenWidth()), static_cast<float>(gui.ScreenHeight())};
}

void BackgroundBox::Draw()
{
    m_Gui.Box(rect, "", style);
    // A full-screen page keeps its taps from the tap controller.
    if (m_Gui.LeftMouseDownOrUpThisPass())
        TapInput::consumed = true;
}

MenuLabel::MenuLabel(GuiHost& gui, std::string labelText, ScreenStyle labelStyle, float designY)
    : ScreenElement(gui), text(std::move(labelText)), style(std::move(labelStyle))
{
    // The height of the background texture is the row's height in design units: 100 gives a layout
    // height of 100 / 800 = 0.125, which is 135 pixels on a screen 1080 wide.
    backgroundSize = gui.TextureSize(style.normalBackground);
    layout = DesignRow(designY, backgroundSize.y);
}

void MenuLabel::Draw()
{
    m_Gui.Label(layout.ToScreen(static_cast<float>(m_Gui.ScreenWidth())), text, style);
}

MenuToggle::MenuToggle(GuiHost& gui, std::string toggleText, ScreenStyle toggleStyle, float designY, bool on)
    : ScreenElement(gui), text(std::move(toggleText)), style(std::move(toggleStyle)), value(on)
{
    backgroundSize = gui.TextureSize(style.normalBackground);
    layout = DesignRow(designY, backgroundSize.y);
}

void MenuToggle::Draw()
{
    const bool result = m_Gui.Toggle(layout.ToScreen(static_cast<float>(m_Gui.ScreenWidth())), value, text, style);
    lastResult = result;
    // The host returns the state after this pass, so a difference from value means a tap. The
    // value is stored before the handlers run, so that they read the new one from GetValue.
    // SetValue changes it without calling them.
    if (result && !value)
    {
        value = true;
        onChange(true);
    }
    else if (!result && value)
    {
        value = false;
        onChange(false);
    }
}

MenuButton::MenuButton(GuiHost& gui, std::string buttonText, ScreenStyle buttonStyle, Rect screenRect,
                       std::string buttonImage)
    : ScreenElement(gui), text(std::move(buttonText)), image(std::move(buttonImage)), style(std::move(buttonStyle)),
      rect(screenRect)
{
}

void MenuButton::Draw()
{
    // A button without handlers is still drawn, but its press is left unconsumed.
    if (m_Gui.Button(rect, text, image, style) && !onClick.Empty())
    {
        onClick();
        TapInput::consumed = true;
    }
}

MenuGroup::MenuGroup(GuiHost& gui, const std::vector<std::string>& texts, ScreenStyle rowStyle, float designY,
                     int selectedIndex)
    : ScreenElement(gui), style(std::move(rowStyle))
{
    const float rowHeight = gui.TextureSize(style.normalBackground).y;
    float y = designY;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        // A selectedIndex that matches no row, such as -1, starts the group with nothing selected.
        rows.push_back({DesignRow(y, rowHeight), texts[i], static_cast<int>(i) == selectedIndex, false});
        y += rowHeight + kGroupRowGap;
    }
    // Includes the gap after the last row: two rows of height 100 from 50 start at 50 and 152 and
    // end at 254.
    m_End = y;
}

void MenuGroup::Draw()
{
    const float width = static_cast<float>(m_Gui.ScreenWidth());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const bool result = m_Gui.Toggle(rows[i].layout.ToScreen(width), rows[i].selected, rows[i].text, style);
        rows[i].lastResult = result;
        // A tap on the selected row returns false and is ignored, so tapping cannot empty the
        // group. Select runs before the handlers, which therefore see the new selection, and the
        // rows still to be drawn in this pass use it too.
        if (result && !rows[i].selected)
        {
            Select(static_cast<int>(i));
            onSelect(static_cast<int>(i));
        }
    }
}

// An index without a row clears the whole selection; the handlers are not called.
void MenuGroup::Select(int index)
{
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].selected = static_cast<int>(i) == index;
}

int MenuGroup::Selected() const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].selected)
            return static_cast<int>(i);
    return -1;
}

std::string MenuFont(int32_t screenHeight, float dpi)
{
    // Height is tested before dpi: a screen 1920 high gets the large font even at 160 dpi, while
    // one of exactly 1500 is decided by its dpi.
    if (screenHeight > 1500)
        return kLargeScreenFont;
    return dpi < 170.0f ? kLowDpiFont : kMenuFont;
}

MenuPage::MenuPage(GuiHost& gui) : m_Gui(gui)
{
    const float w = static_cast<float>(gui.ScreenWidth());
    const std::string font = MenuFont(gui.ScreenHeight(), gui.ScreenDpi());
    using namespace MenuTextures;
    // Elements copy their style when added, so a change to one of these reaches only elements
    // added later. The insets are pixels of the current width: 40 for the title and 80 for rows on
    // a screen 1000 wide.
    titleStyle = {kTitle, "", "", TextAnchor::MiddleLeft, {0.04f * w, 0}, font};
    rowStyle = {kRow, kRow, kRow, TextAnchor::MiddleLeft, {0.08f * w, 0}, font};
    toggleStyle = {kToggleOff, kToggleOn, kToggleOn, TextAnchor::MiddleLeft, {0.08f * w, 0}, font};
    groupStyle = {kRow, kGroupSelected, kGroupSelected, TextAnchor::MiddleLeft, {0.08f * w, 0}, font};
    infoStyle = {kInfo, "", "", TextAnchor::MiddleLeft, {0.08f * w, 0}, font};
    buttonStyle = {kButton, kButtonPressed, kButtonPressed, TextAnchor::MiddleCenter, {0, 0}, font};
    ScreenStyle background;
    background.normalBackground = kBackground;
    // First in the list, so it is drawn beneath everything else; it does not move the cursor.
    m_Elements.push_back(std::make_unique<BackgroundBox>(gui, background));
}

template <class E>
E* MenuPage::Append(std::unique_ptr<E> element)
{
    // The page keeps ownership. The returned pointer stays valid as the list grows, since growing
    // moves the owning pointers and not the elements.
    E* added = element.get();
    m_Elements.push_back(std::move(element));
    return added;
}

MenuLabel* MenuPage::AddTitle(const std::string& text)
{
    MenuLabel* label = Append(std::make_unique<MenuLabel>(m_Gui, text, titleStyle, m_Cursor));
    m_Cursor += label->GetHeight();
    return label;
}

MenuLabel* MenuPage::AddInfo(const std::string& text)
{
    MenuLabel* label = Append(std::make_unique<MenuLabel>(m_Gui, text, infoStyle, m_Cursor));
    m_Cursor += label->GetHeight();
    return label;
}

// A toggle whose style has the same texture for each state, so it looks like a plain row. Taps
// still flip its value, and onChange gets true and false in turn.
MenuToggle* MenuPage::AddRow(const std::string& text)
{
    MenuToggle* row = Append(std::make_unique<MenuToggle>(m_Gui, text, rowStyle, m_Cursor, false));
    m_Cursor += row->GetHeight();
    return row;
}

MenuToggle* MenuPage::AddToggle(const std::string& text, bool value)
{
    MenuToggle* toggle = Append(std::make_unique<MenuToggle>(m_Gui, text, toggleStyle, m_Cursor, value));
    m_Cursor += toggle->GetHeight();
    return toggle;
}

MenuGroup* MenuPage::AddGroup(const std::vector<std::string>& texts, int selectedIndex)
{
    MenuGroup* group = Append(std::make_unique<MenuGroup>(m_Gui, texts, groupStyle, m_Cursor, selectedIndex));
    // Assigned, not added: a group's GetHeight is already the position after its last row, and
    // adding it would count the start twice.
    m_Cursor = group->GetHeight();
    return group;
}

// Placed by its own rectangle in screen pixels, so the cursor stays where it is.
MenuButton* MenuPage::AddButton(const std::string& text, Rect screenRect)
{
    return Append(std::make_unique<MenuButton>(m_Gui, text, buttonStyle, screenRect));
}

void MenuPage::Draw()
{
    for (const auto& element : m_Elements)
        element->Draw();
}
}
