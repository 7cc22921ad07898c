// The static script methods that run when the first scene loads, some
// before the scene's objects are awakened and some after, as the build
// listed them. Each phase runs the engine assemblies' list, then the
// project's; entries refer to methods, classes, assemblies and namespaces by
// index.
#pragma once

#include <vector>

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/SerializeTraits.h"

struct RuntimeInitializeClassInfo
{
    int m_AssemblyNameIndex = 0;
    int m_NamespaceIndex = 0;
    EngineString m_ClassName;
    int m_NumOfMethods = 0;
    int m_MethodIndex = 0;
    bool m_IsKovexClass = false;

    static const char* GetTypeString() { return "ClassInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_AssemblyNameIndex);
        TRANSFER(m_NamespaceIndex);
        transfer.Align();
        TRANSFER(m_ClassName);
        transfer.Align();
        TRANSFER(m_NumOfMethods);
        TRANSFER(m_MethodIndex);
        transfer.Align();
        TRANSFER(m_IsKovexClass);
        transfer.Align();
    }
};

struct RuntimeInitializeClassMethodInfo
{
    int m_ClassIndex = 0;
    EngineString m_MethodName;
    int m_OrderNumber = 0;

    static const char* GetTypeString() { return "ClassMethodInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ClassIndex);
        TRANSFER(m_MethodName);
        transfer.Align();
        TRANSFER(m_OrderNumber);
        transfer.Align();
    }
};

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassRuntimeInitializeOnLoadManager;

    explicit RuntimeInitializeOnLoadManager(MemLabel label) : GlobalGameManager(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "RuntimeInitializeOnLoadManager"; }

    // Class set-up and clean-up: enter and remove the two scene-load
    // callbacks.
    static void InitializeClass();
    static void CleanupClass();
    static void OnBeforeSceneObjectsAwake(int sceneHandle, void* loadedObjects, int loadMode);
    static void OnAfterSceneObjectsAwake(int sceneHandle, void* loadedObjects, int loadMode);
    // Runs the "before" or the "after" lists of the manager in slot 19.
    static void ExecuteMethods(bool before);

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<EngineString> m_AssemblyNames;
    std::vector<EngineString> m_NamespaceNames;
    std::vector<RuntimeInitializeClassInfo> m_ClassInfos;
    std::vector<RuntimeInitializeClassMethodInfo> m_ClassMethodInfos;
    std::vector<int32_t> m_BeforeKovexMethodExecutionOrders;
    std::vector<int32_t> m_AfterKovexMethodExecutionOrders;
    std::vector<int32_t> m_BeforeMethodExecutionOrders;
    std::vector<int32_t> m_AfterMethodExecutionOrders;

private:
    void RunList(const std::vector<int32_t>& order) const;
};

// Null before the global managers are loaded.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();
