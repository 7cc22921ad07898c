// The assets the engine ships in its built-in resource file (shaders, the
// default font, primitive meshes, the GUI skin, a few textures), found by
// name and class.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Core/Containers/dynamic_array.h"

class Object;

class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;
        int32_t classID;
        int64_t localID;
        int32_t instanceID;
    };

    BuiltinResourceManager();

    // Fills the table, sorted by name then class, and allows loading.
    void InitializeResources();
    void RegisterResource(int64_t localID, const char* name, int32_t classID);
    // The object, loaded from the file when needed; null (with an error
    // when the name is known) when it cannot be had as that class.
    Object* GetResource(int32_t classID, const char* name);
    // Unloads and destroys every loaded resource and empties the table.
    void DestroyAllResources();

    const std::string& GetResourcePath() const { return m_ResourcePath; }
    const dynamic_array<Resource>& GetResources() const { return m_Resources; }

private:
    std::string m_ResourcePath;
    dynamic_array<Resource> m_Resources;
    bool m_AllowLoading = false;
};

BuiltinResourceManager& GetBuiltinResourceManager();
// Where the built-in resource file keeps the named resource of that class
// (the skin's textures and the built-in scripts included); 0 when it holds
// none. The data writer places the resources it writes by it.
int64_t GetBuiltinResourceLocalID(const char* name, int32_t classID);
// The default skin's textures, in the order of their local IDs.
int GetBuiltinSkinTextureCount();
const char* GetBuiltinSkinTextureName(int index);
// Set once the table is filled; cleared when the manager goes.
bool IsBuiltinResourceManagerInitialized();
