// The pictures and the about text the AR scene's screens find by name
// (the splash candidates, the about page, the options menu and the error
// dialog), made in memory for the writer to store in the scene's level:
// our own pictures, flat colours with a few marks drawn in code.
#pragma once

#include <memory>
#include <string>
#include <vector>

class NullGfxDevice;
class Object;

class ArSceneScreenAssets
{
public:
    // Textures need a device from birth to death: without graphics, one
    // that draws nothing stands in while the assets exist.
    ArSceneScreenAssets();
    ~ArSceneScreenAssets();
    ArSceneScreenAssets(const ArSceneScreenAssets&) = delete;
    ArSceneScreenAssets& operator=(const ArSceneScreenAssets&) = delete;

    // Empty when a class they need is not registered.
    const std::vector<Object*>& Objects() const { return m_Objects; }

private:
    std::unique_ptr<NullGfxDevice> m_Device;
    std::vector<Object*> m_Objects;
};

// The names of the pictures, in the order Objects() holds them (the about
// text comes last).
std::vector<std::string> ArSceneScreenPictureNames();
