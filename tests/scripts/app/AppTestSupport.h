// What the application script tests share: the scripts' log captured, the
// scripted plugin reset, and a scene of fake engine objects (handles a test
// names, alive until destroyed) under the player's host.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scripts/app/AppLog.h"
#include "scripts/app/TargetVideoPlayback.h"
#include "tests/scripts/app/ScriptedVideoPlugin.h"

namespace AppScripts::Testing
{
// A new folder under TMPDIR (the test's own), which the caller removes.
inline std::string MakeTemporaryFolder(const std::string& prefix)
{
    // An unset TMPDIR and an empty one both fall back to /tmp, so the pattern never starts at the
    // root folder by accident.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X in place and needs a writable, null-terminated array, hence the
    // copy with its own terminator.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // ADD_FAILURE marks the test failed but does not leave the function, so the caller still gets
    // a string, though no folder stands behind it.
    if (mkdtemp(buffer.data()) == nullptr)
        ADD_FAILURE() << "no temporary folder under " << pattern;
    return buffer.data();
}

struct LoggedLine
{
    LogLevel level;
    std::string text;
};

// Replaces the application's log sink for as long as it lives. The sink captures this object's
// address, so it must stay where it was built; with several alive, they must be destroyed in
// reverse order for the first sink to come back.
class AppTestLog
{
public:
    AppTestLog() : m_Saved(AppLog())
    {
        AppLog() = [this](LogLevel level, const std::string& text) { lines.push_back({level, text}); };
    }
    ~AppTestLog() { AppLog() = m_Saved; }
    // Gives the texts of the error lines alone, in the order they were logged; an empty result
    // means nothing failed loudly.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const LoggedLine& line : lines)
            if (line.level == LogLevel::Error)
                errors.push_back(line.text);
        return errors;
    }
    // Searches lines of every level for the part, with case mattering.
    bool Contains(const std::string& part) const
    {
        for (const LoggedLine& line : lines)
            if (line.text.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<LoggedLine> lines;

private:
    AppLogSink m_Saved;
};

// Engine objects as names: a handle is the address of its name's entry.
class FakeObjects
{
public:
    Object* Make(const std::string& name)
    {
        // Each name has its own heap string, so its address holds when the vector grows. Two calls
        // with the same name give two different handles.
        m_Names.push_back(std::make_unique<std::string>(name));
        Object* handle = reinterpret_cast<Object*>(m_Names.back().get());
        m_Alive.insert(handle);
        return handle;
    }
    bool Alive(Object* object) const { return object != nullptr && m_Alive.count(object) != 0; }
    // Only the alive mark goes; the name's string is kept. A destroyed handle can therefore still
    // be named, and its address is not given to a later object.
    void Destroy(Object* object) { m_Alive.erase(object); }
    // Reads the handle as a pointer to its name, so only null or a handle from Make may be passed.
    static std::string NameOf(Object* object)
    {
        return object != nullptr ? *reinterpret_cast<std::string*>(object) : std::string("none");
    }

private:
    std::vector<std::unique_ptr<std::string>> m_Names;
    std::set<Object*> m_Alive;
};

// What a target object carries and what was done to it. The flags start false, so a test must
// switch on the mesh, renderer or raw image before a call on it can succeed.
struct FakeSurface
{
    bool hasMesh = false;
    bool hasRenderer = false;
    bool hasRawImage = false;
    int meshFlips = 0;
    int rawImageFlips = 0;
    Object* rendererTexture = nullptr;
    Object* rawImageTexture = nullptr;
};

struct CreatedTexture
{
    // The fields stand in the order of CreateExternalTexture's parameters, which its brace
    // initialiser relies on.
    int32_t width, height, format;
    bool mipmap, linear;
    intptr_t handle;
    int32_t filterMode, wrapMode;
};

// Answers the player from maps and records what it does. Looking up an unknown target adds a bare
// surface, so the flip and set calls return false for it instead of failing.
class FakeVideoScene : public VideoSceneHost
{
public:
    bool Alive(Object* object) override { return objects.Alive(object); }
    bool FlipMeshVertically(Object* target) override
    {
        FakeSurface& s = surfaces[target];
        // Flips are counted, not toggled, so a second flip that would undo the first shows as 2.
        s.meshFlips += s.hasMesh ? 1 : 0;
        return s.hasMesh;
    }
    bool FlipRawImageVertically(Object* target) override
    {
        FakeSurface& s = surfaces[target];
        s.rawImageFlips += s.hasRawImage ? 1 : 0;
        return s.hasRawImage;
    }
    bool SetRendererTexture(Object* target, Object* texture) override
    {
        FakeSurface& s = surfaces[target];
        if (s.hasRenderer)
            s.rendererTexture = texture;
        return s.hasRenderer;
    }
    bool SetRawImageTexture(Object* target, Object* texture) override
    {
        FakeSurface& s = surfaces[target];
        if (s.hasRawImage)
            s.rawImageTexture = texture;
        return s.hasRawImage;
    }
    Object* CreateExternalTexture(int32_t width, int32_t height, int32_t format, bool mipmap, bool linear,
                                  intptr_t handle, int32_t filterMode, int32_t wrapMode) override
    {
        created.push_back({width, height, format, mipmap, linear, handle, filterMode, wrapMode});
        // The number is taken after the record is added, so the first texture is named "texture
        // 1".
        return objects.Make("texture " + std::to_string(created.size()));
    }
    void UpdateExternalTexture(Object* texture, intptr_t handle) override
    {
        // Handle 7 given to the first texture is recorded as "texture 1 <- 7".
        updates.push_back(FakeObjects::NameOf(texture) + " <- " + std::to_string(handle));
    }
    void DestroyTexture(Object* texture) override
    {
        destroyed.push_back(FakeObjects::NameOf(texture));
        objects.Destroy(texture);
    }
    Vector3 GetLocalScale(Object* gameObject) override { return scales[gameObject]; }
    void SetLocalScale(Object* gameObject, Vector3 scale) override { scales[gameObject] = scale; }
    Vector2 ScreenSize() override { return screen; }
    bool FileExists(const std::string& path) override { return files.count(path) != 0; }

    FakeObjects objects;
    std::map<Object*, FakeSurface> surfaces;
    std::map<Object*, Vector3> scales;
    std::vector<CreatedTexture> created;
    std::vector<std::string> updates;
    std::vector<std::string> destroyed;
    Vector2 screen{480, 800};
    std::set<std::string> files;
};

// Each test starts with a fresh plugin and the scripts' log captured.
class AppScriptsTest : public ::testing::Test
{
protected:
    // Fixtures that override SetUp call this one first, so that plugin calls and slots from an
    // earlier test are gone before they build on it.
    void SetUp() override { ScriptedVideoPlugin::Reset(); }
    ScriptedVideoPlugin& Plugin() { return ScriptedVideoPlugin::Get(); }
    // As a base-class member it is built before the members of derived fixtures and destroyed
    // after them, so lines logged in their constructors and destructors are caught too.
    AppTestLog log;
};
}
