// The AR scene's own screens: a splash image, then an about page with a
// scrolling text and a start button, then the camera view, from which a
// single tap opens the options menu and the back key walks back (camera
// view to about, menu to camera view, about quits). A start-up behaviour
// replaces everything with an error dialog when the AR kit reports an
// initialisation error.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scripts/app/ArKitPort.h"
#include "scripts/app/ArOptionsMenu.h"
#include "scripts/app/ScreenElements.h"

namespace AppScripts
{
enum class ScreenState : int32_t
{
    Splash = 0,
    About = 1,
    Menu = 2,
    CameraView = 3,
};

// min(screen width, screen height) / 480.
float GuiScale(GuiHost& gui);

class SplashView
{
public:
    explicit SplashView(GuiHost& gui) : m_Gui(gui) {}
    void Load();
    void Draw();
    void Unload();
    // The candidate whose height over width is nearest the screen's; the
    // first of equally near ones, the first when none is nearer than 1.0.
    static size_t PickCandidate(const std::vector<Vector2>& sizes, float screenHeightOverWidth);

    std::vector<std::string> candidates;
    ScreenStyle style;
    Vector2 pickedSize{0, 0};
    bool visible = false;

private:
    GuiHost& m_Gui;
};

struct AboutSkinChoice
{
    std::string skin;
    std::string labelFont;
    std::string titleAndButtonFont;
};
// The about page's skin and fonts by the screen's density (and one screen
// size), and the choice for a screen: on one higher than 1500 pixels the
// fourth skin with the fourth font replaces the density's choice.
AboutSkinChoice AboutSkinByDensity(int32_t width, int32_t height, float dpi);
AboutSkinChoice ChooseAboutSkin(int32_t width, int32_t height, float dpi);

class AboutView
{
public:
    explicit AboutView(GuiHost& gui) : m_Gui(gui) {}
    void Load();
    void Draw();
    void Unload() {}

    std::string aboutText;
    Multicast<> onStart;
    ScreenStyle titleStyle;
    ScreenStyle buttonStyle;
    std::string title;
    AboutSkinChoice skin;
    Vector2 scrollPosition{0, 0};
    float bottomBarHeight = 80;
    float titleHeight = 80;
    std::unique_ptr<BackgroundBox> background;
    bool visible = false;

private:
    GuiHost& m_Gui;
};

class ArScreenManager
{
public:
    ArScreenManager(GuiHost& gui, BehaviourHost& behaviour) : m_Gui(gui), m_Behaviour(behaviour) {}
    ~ArScreenManager();

    void Start();
    void OnGUI();
    void OnDestroy();

    std::string aboutTitle = "About";
    // Stored in the scene.
    ArMenuHandler* menuHandler = nullptr;
    std::unique_ptr<SplashView> splashView;
    std::unique_ptr<AboutView> aboutView;
    float splashSeconds = 4.0f;

    static inline ScreenState screenState = ScreenState::Splash;

    // The handlers of the table of events.
    void OnAboutStart() { screenState = ScreenState::CameraView; }
    void OnMenuClose() { screenState = ScreenState::CameraView; }
    void OnMenuAbout() { screenState = ScreenState::About; }
    void OnSingleTap();
    void OnDoubleTap();
    void OnBack();
    void EndSplash();

private:
    GuiHost& m_Gui;
    BehaviourHost& m_Behaviour;
    std::vector<std::function<void()>> m_Unsubscribers;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    bool m_Started = false;
};

class ErrorDialog
{
public:
    explicit ErrorDialog(GuiHost& gui, BehaviourHost& behaviour) : m_Gui(gui), m_Behaviour(behaviour) {}
    void SetUpStyles();
    void SetError(int32_t code);
    void Draw();
    // The AR kit's text for an initialisation error code; empty for others.
    static std::string MessageFor(int32_t code);

    ScreenStyle headerStyle, bodyStyle, buttonStyle;
    std::string title;
    std::string message;
    int32_t errorCode = 0;

private:
    GuiHost& m_Gui;
    BehaviourHost& m_Behaviour;
};

// The view the start-up behaviour shows until an error replaces it (the
// scene data supplies it).
class StartupView
{
public:
    virtual ~StartupView() = default;
    virtual void Load() = 0;
    virtual void Unload() = 0;
    virtual void Update() = 0;
    virtual void Draw() = 0;
};

class ArStartupScreen
{
public:
    ArStartupScreen(ArKitPort& kit, GuiHost& gui, BehaviourHost& behaviour, TapInputHost& taps)
        : m_Kit(kit), m_Taps(taps), errorDialog(gui, behaviour)
    {
    }
    ~ArStartupScreen();
    void Awake();
    void Start();
    void Update();
    void OnGUI();
    void OnDestroy();
    void OnInitError(int32_t code);

    StartupView* startupView = nullptr;
    bool errorShown = false;

private:
    ArKitPort& m_Kit;
    TapInputHost& m_Taps;
    int m_InitErrorToken = 0;

public:
    ErrorDialog errorDialog;
};
}
