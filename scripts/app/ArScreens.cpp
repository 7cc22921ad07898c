/*
 * Moves the scene between splash, about page, menu and camera view through one static state, and
 * draws whichever is current on each OnGUI pass. Start loads the splash and subscribes to the
 * button, tap and menu events; a coroutine later ends the splash, and the event handlers make the
 * other changes of state. ArStartupScreen's Update feeds the tap events, until a kit error makes
 * it stop and draw the dialog instead. Callbacks capture raw this pointers, so both classes also
 * clean up from their destructors.
 */
#include "scripts/app/ArScreens.h"

#include <algorithm>
#include <cmath>

#include "platform/ar/Session.h"
#include "scripts/app/AppLog.h"
#include "scripts/app/TapInput.h"

namespace AppScripts
{
namespace
{
// The fixed resources of the screens.
constexpr const char* kSplashCandidates[] = {"ar_splash_tall", "ar_splash_phone", "ar_splash_tablet"};
constexpr const char* kAboutTextAsset = "ar_about";
constexpr const char* kAboutBackground = "ar_about_background";
constexpr const char* kAboutTitleBackground = "ar_about_title";
constexpr const char* kAboutButtonBackground = "ar_about_button";
// The skins and fonts are picked by index in the two skin functions below, so their order matters.
constexpr const char* kAboutSkins[] = {"ArAboutSkinLarge", "ArAboutSkinMedium", "ArAboutSkinSmall", "ArAboutSkinTall"};
constexpr const char* kAboutFonts[] = {"ArAboutFont1", "ArAboutFont2", "ArAboutFont3", "ArAboutFont4"};
constexpr const char* kDialogFont = "ArDialogFont";
constexpr const char* kDialogHeader = "ar_dialog_header";
constexpr const char* kDialogBody = "ar_dialog_body";
constexpr const char* kDialogButton = "ar_dialog_button";

// Waits the splash's seconds, then hands over to the about page.
class SplashCoroutine : public ScreenCoroutine
{
public:
    SplashCoroutine(ArScreenManager& manager, std::weak_ptr<bool> alive, float seconds)
        : m_Manager(manager), m_Alive(std::move(alive)), m_Seconds(seconds)
    {
    }
    // The first call asks for the wait and returns true to be resumed; the second ends the splash
    // and returns false to finish.
    bool MoveNext(float& waitSeconds) override
    {
        if (m_Step++ == 0)
        {
            waitSeconds = m_Seconds;
            return true;
        }
        // The manager may be gone, or stopped, by the time the wait is over. Its reference is used
        // only while the token it owned at Start still exists.
        if (!m_Alive.expired())
            m_Manager.EndSplash();
        return false;
    }

private:
    ArScreenManager& m_Manager;
    std::weak_ptr<bool> m_Alive;
    float m_Seconds;
    int m_Step = 0;
};

}

// A 720 by 1280 screen gives 1.5, and so does the same screen turned on its side.
float GuiScale(GuiHost& gui)
{
    return static_cast<float>(std::min(gui.ScreenWidth(), gui.ScreenHeight())) / 480.0f;
}

// With shapes 1.5 and 1.8 and a screen of 1.78, the differences are 0.28 and 0.02, so index 1
// wins. The strict comparison keeps the earlier of two equals. An empty list also gives 0.
size_t SplashView::PickCandidate(const std::vector<Vector2>& sizes, float screenHeightOverWidth)
{
    size_t best = 0;
    float bestDifference = 1.0f;
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        // A size without width can't be divided by, so it never wins; index 0 can still be
        // returned for it as the fallback.
        if (sizes[i].x <= 0)
            continue;
        const float difference = std::fabs(sizes[i].y / sizes[i].x - screenHeightOverWidth);
        if (difference < bestDifference)
        {
            bestDifference = difference;
            best = i;
        }
    }
    return best;
}

void SplashView::Load()
{
    candidates.assign(std::begin(kSplashCandidates), std::end(kSplashCandidates));
    // Sizes are kept parallel to candidates, so the one index picks both the name and the size.
    std::vector<Vector2> sizes;
    for (const std::string& name : candidates)
        sizes.push_back(m_Gui.TextureSize(name));
    const float screenAspect = static_cast<float>(m_Gui.ScreenHeight()) / static_cast<float>(m_Gui.ScreenWidth());
    const size_t pick = PickCandidate(sizes, screenAspect);
    style = {};
    style.normalBackground = candidates[pick];
    pickedSize = sizes[pick];
    visible = true;
}

void SplashView::Draw()
{
    if (!visible || pickedSize.y <= 0)
        return;
    const float W = static_cast<float>(m_Gui.ScreenWidth());
    const float H = static_cast<float>(m_Gui.ScreenHeight());
    // The image is fitted to the screen's height and centred, its sides running off a narrower
    // screen. A 1000 by 1500 image on 1080 by 1920 becomes 1280 wide and starts at x = -100.
    const float width = pickedSize.x * H / pickedSize.y;
    m_Gui.Box({(W - width) / 2, 0, width, H}, "", style);
}

void SplashView::Unload()
{
    visible = false;
    candidates.clear();
}

// The limits are exclusive: exactly 300 dpi falls through to the medium skin, and 260 to the
// checks below it. In each result the label font comes before the title and button font.
AboutSkinChoice AboutSkinByDensity(int32_t width, int32_t height, float dpi)
{
    if (dpi > 300)
        return {kAboutSkins[0], kAboutFonts[1], kAboutFonts[0]};
    if (dpi > 260)
        return {kAboutSkins[1], kAboutFonts[1], kAboutFonts[0]};
    if (width == 1200 && height == 1848)
        return {kAboutSkins[0], kAboutFonts[1], kAboutFonts[0]};
    return {kAboutSkins[2], kAboutFonts[2], kAboutFonts[1]};
}

AboutSkinChoice ChooseAboutSkin(int32_t width, int32_t height, float dpi)
{
    // Only the height counts here: 1080 by 1920 takes the tall skin at any density, while 1920 by
    // 1080 goes by its dpi.
    if (height > 1500)
        return {kAboutSkins[3], kAboutFonts[3], kAboutFonts[3]};
    return AboutSkinByDensity(width, height, dpi);
}

// Draw uses the background made here, so visible is set last and keeps Draw from running before a
// Load.
void AboutView::Load()
{
    aboutText = m_Gui.TextAsset(kAboutTextAsset);
    ScreenStyle backgroundStyle;
    backgroundStyle.normalBackground = kAboutBackground;
    background = std::make_unique<BackgroundBox>(m_Gui, backgroundStyle);
    skin = ChooseAboutSkin(m_Gui.ScreenWidth(), m_Gui.ScreenHeight(), m_Gui.ScreenDpi());
    titleStyle = {};
    titleStyle.normalBackground = kAboutTitleBackground;
    titleStyle.alignment = TextAnchor::MiddleLeft;
    titleStyle.font = skin.titleAndButtonFont;
    buttonStyle = {};
    buttonStyle.normalBackground = kAboutButtonBackground;
    buttonStyle.alignment = TextAnchor::MiddleCenter;
    buttonStyle.font = skin.titleAndButtonFont;
    buttonStyle.whiteText = true;
    visible = true;
}

void AboutView::Draw()
{
    if (!visible)
        return;
    const float s = GuiScale(m_Gui);
    const int32_t Wi = m_Gui.ScreenWidth();
    const float W = static_cast<float>(Wi);
    const float H = static_cast<float>(m_Gui.ScreenHeight());
    titleHeight = 80 * s;
    background->Draw();
    m_Gui.Box({0, 0, W, titleHeight}, "", titleStyle);
    // The title is a second box over the empty one, shifted right so that the left-aligned text
    // doesn't touch the screen's edge.
    m_Gui.Box({20 * s, 0, W, titleHeight}, title, titleStyle);
    // The button is as tall as its background texture, scaled. With s = 1.5 and a texture 60 high
    // it is 90, and the bottom bar is 15 + 15 + 90 = 120.
    const float buttonHeight = s * m_Gui.TextureSize(buttonStyle.normalBackground).y;
    bottomBarHeight = 10 * s + 10 * s + buttonHeight;
    m_Gui.UseSkin(skin.skin);
    // On a 720 by 1280 screen with that bar, the area starts at y = 127.5 and is 1032.5 high,
    // which ends it where the bar begins. The Begin and End calls below must stay nested in this
    // order.
    m_Gui.BeginArea({20 * s, titleHeight + 5 * s, W - 20 * s, H - bottomBarHeight - titleHeight - 5 * s});
    // The returned position is stored and passed in again on the next pass; without that the text
    // would not stay scrolled.
    scrollPosition = m_Gui.BeginScrollView(scrollPosition, W - 20 * s, H - bottomBarHeight - titleHeight);
    m_Gui.BeginHorizontal();
    ScreenStyle label;
    label.font = skin.labelFont;
    label.wordWrap = true;
    m_Gui.LayoutLabel(aboutText, label);
    m_Gui.FlexibleSpace();
    m_Gui.EndHorizontal();
    m_Gui.EndScrollView();
    m_Gui.EndArea();
    // The skin is put back before the button and before other screens draw.
    m_Gui.RestoreSkin();
    const float buttonWidth = W / 1.5f;
    const float x = static_cast<float>(Wi / 2) - 0.5f * buttonWidth;
    // onStart reaches OnAboutStart, which changes the state in the middle of this pass; the camera
    // view takes effect from the next one.
    if (m_Gui.Button({x, H - bottomBarHeight + 10 * s, buttonWidth, buttonHeight}, "Start", "", buttonStyle))
        onStart();
}

ArScreenManager::~ArScreenManager()
{
    if (m_Started)
        OnDestroy();
}

void ArScreenManager::Start()
{
    splashView = std::make_unique<SplashView>(m_Gui);
    aboutView = std::make_unique<AboutView>(m_Gui);
    aboutView->title = aboutTitle;
    // The tap events are static and can outlive this object, so each subscription's undo function
    // is kept for OnDestroy to call.
    m_Unsubscribers = {
        Subscribe(aboutView->onStart, [this] { OnAboutStart(); }),
        Subscribe(TapInput::onSingleTap, [this] { OnSingleTap(); }),
        Subscribe(TapInput::onDoubleTap, [this] { OnDoubleTap(); }),
        Subscribe(TapInput::onBack, [this] { OnBack(); }),
    };
    if (menuHandler != nullptr)
    {
        const int close = menuHandler->AddOnClose([this] { OnMenuClose(); });
        const int about = menuHandler->AddOnAbout([this] { OnMenuAbout(); });
        // The undo function captures the handler itself, so it removes the callbacks from the
        // object they were added to even if menuHandler is changed later.
        ArMenuHandler* handler = menuHandler;
        m_Unsubscribers.push_back(
            [handler, close, about]
            {
                handler->RemoveOnClose(close);
                handler->RemoveOnAbout(about);
            });
    }
    splashView->Load();
    m_Behaviour.StartCoroutine(std::make_unique<SplashCoroutine>(*this, m_Alive, splashSeconds));
    // screenState is static and keeps its value from an earlier manager, so each Start must set it
    // back.
    screenState = ScreenState::Splash;
    m_Started = true;
}

// The menu is bound only now, so a manager destroyed during the splash calls Unbind on a menu it
// never bound.
void ArScreenManager::EndSplash()
{
    splashView->Unload();
    aboutView->Load();
    screenState = ScreenState::About;
    if (menuHandler != nullptr)
        menuHandler->Bind();
}

void ArScreenManager::OnGUI()
{
    // In the Menu state the handler gets two calls in one pass, this one with false and then the
    // one with true.
    if (menuHandler != nullptr)
        menuHandler->UpdateView(false);
    switch (screenState)
    {
    case ScreenState::Splash:
        splashView->Draw();
        break;
    case ScreenState::About:
        aboutView->Draw();
        break;
    case ScreenState::Menu:
        if (menuHandler != nullptr)
            menuHandler->UpdateView(true);
        break;
    case ScreenState::CameraView:
        break;
    }
}

void ArScreenManager::OnDestroy()
{
    // OnDestroy can be called by the owner and again by the destructor; the second call stops
    // here. So does a call before Start, when the views are still null.
    if (!m_Started)
        return;
    m_Started = false;
    // The coroutine holds only a weak pointer, so replacing the token expires it and a splash
    // still waiting won't call EndSplash.
    m_Alive = std::make_shared<bool>(true);
    splashView->Unload();
    aboutView->Unload();
    // These call into the menu handler, which must therefore still exist.
    for (const auto& unsubscribe : m_Unsubscribers)
        unsubscribe();
    m_Unsubscribers.clear();
    if (menuHandler != nullptr)
        menuHandler->Unbind();
}

void ArScreenManager::OnSingleTap()
{
    if (screenState == ScreenState::CameraView)
        screenState = ScreenState::Menu;
}

void ArScreenManager::OnDoubleTap()
{
    if (screenState == ScreenState::CameraView && menuHandler != nullptr)
        menuHandler->TriggerAutoFocus();
}

void ArScreenManager::OnBack()
{
    switch (screenState)
    {
    case ScreenState::CameraView:
        screenState = ScreenState::About;
        break;
    case ScreenState::Menu:
        screenState = ScreenState::CameraView;
        break;
    case ScreenState::About:
        m_Behaviour.QuitApplication();
        break;
    // Back is ignored during the splash, which ends by its own timer.
    case ScreenState::Splash:
        break;
    }
}

void ErrorDialog::SetUpStyles()
{
    headerStyle = {kDialogHeader, "", "", TextAnchor::MiddleCenter, {0, 0}, kDialogFont};
    bodyStyle = {kDialogBody, "", "", TextAnchor::MiddleCenter, {0, 0}, kDialogFont};
    bodyStyle.wordWrap = true;
    buttonStyle = {kDialogButton, "", "", TextAnchor::MiddleCenter, {0, 0}, kDialogFont};
    buttonStyle.whiteText = true;
}

std::string ErrorDialog::MessageFor(int32_t code)
{
    // The kit's own sentence for each of its initialisation errors.
    const char* text = ar::initErrorText(code);
    // A std::string must not be built from a null pointer, so an unknown code becomes empty text.
    return text != nullptr ? text : "";
}

// A later error replaces the earlier one. For a code without a text the dialog still shows its
// title and the Quit button, and the log has the number.
void ErrorDialog::SetError(int32_t code)
{
    title = "AR error";
    message.clear();
    LogError("AR initialisation error " + std::to_string(code));
    errorCode = code;
    message = MessageFor(code);
}

void ErrorDialog::Draw()
{
    const float s = GuiScale(m_Gui);
    const int32_t W = m_Gui.ScreenWidth();
    const int32_t H = m_Gui.ScreenHeight();
    // The dialog is laid out in fixed units of 300 by 240 around the screen's centre and enlarged
    // from there. On 1080 by 1920 the scale is 2.25, so it covers 675 by 540 pixels and stays
    // centred.
    m_Gui.ScaleAroundPivot({s, s}, {static_cast<float>(W / 2), static_cast<float>(H / 2)});
    m_Gui.BeginArea({static_cast<float>(W / 2 - 150), static_cast<float>(H / 2 - 120), 300, 240});
    m_Gui.Box({0, 0, 300, 50}, title, headerStyle);
    m_Gui.Box({0, 50, 300, 190}, "", bodyStyle);
    m_Gui.BeginHorizontal();
    m_Gui.FlexibleSpace();
    m_Gui.Label({1, 55, 300, 135}, message, bodyStyle);
    m_Gui.FlexibleSpace();
    m_Gui.EndHorizontal();
    if (m_Gui.Button({75, 185, 150, 50}, "Quit", "", buttonStyle))
        m_Behaviour.QuitApplication();
    m_Gui.EndArea();
    // Without this the scale would carry over to whatever is drawn next.
    m_Gui.RestoreMatrix();
}

ArStartupScreen::~ArStartupScreen()
{
    OnDestroy();
}

void ArStartupScreen::Awake()
{
    // The callback captures this, so the token is kept for OnDestroy to unregister; 0 stands for
    // no registration.
    m_InitErrorToken = m_Kit.RegisterInitErrorCallback([this](int32_t code) { OnInitError(code); });
}

void ArStartupScreen::Start()
{
    errorDialog.SetUpStyles();
    if (startupView != nullptr)
        startupView->Load();
}

void ArStartupScreen::Update()
{
    // Once an error is shown no more taps are read here, so the screen manager's tap and back
    // handlers are no longer triggered from this Update.
    if (errorShown)
        return;
    TapInput::UpdateTaps(m_Taps);
    if (startupView != nullptr)
        startupView->Update();
}

void ArStartupScreen::OnGUI()
{
    if (errorShown)
        errorDialog.Draw();
    else if (startupView != nullptr)
        startupView->Draw();
}

// Clearing the token and the view makes a second call, such as the destructor's, do nothing. The
// view is unloaded but not deleted, as this class doesn't own it.
void ArStartupScreen::OnDestroy()
{
    if (m_InitErrorToken != 0)
        m_Kit.Unregister(m_InitErrorToken);
    m_InitErrorToken = 0;
    if (startupView != nullptr)
        startupView->Unload();
    startupView = nullptr;
}

void ArStartupScreen::OnInitError(int32_t code)
{
    // The callback may also deliver 0, which is not an error. After any other code errorShown
    // stays set, since nothing in this class clears it.
    if (code == 0)
        return;
    errorShown = true;
    errorDialog.SetError(code);
}
}
