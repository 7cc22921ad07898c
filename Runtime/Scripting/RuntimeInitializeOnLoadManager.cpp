#include "Runtime/Scripting/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// The first-level load and the load mode 4; scripts' single and additive
// loads run nothing.
bool RunsForLoadMode(int loadMode)
{
    return loadMode == 2 || loadMode == 4;
}

template <class T>
bool InRange(const std::vector<T>& list, int index)
{
    return index >= 0 && static_cast<size_t>(index) < list.size();
}
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    return dynamic_cast<RuntimeInitializeOnLoadManager*>(GetGlobalManager(kRuntimeInitializeOnLoadManager));
}

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    GetGlobalCallbacks().beforeSceneObjectsAwake.Register(&OnBeforeSceneObjectsAwake);
    GetGlobalCallbacks().afterSceneObjectsAwake.Register(&OnAfterSceneObjectsAwake);
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    GetGlobalCallbacks().beforeSceneObjectsAwake.Unregister(&OnBeforeSceneObjectsAwake);
    GetGlobalCallbacks().afterSceneObjectsAwake.Unregister(&OnAfterSceneObjectsAwake);
}

void RuntimeInitializeOnLoadManager::OnBeforeSceneObjectsAwake(int, void*, int loadMode)
{
    if (RunsForLoadMode(loadMode))
        ExecuteMethods(true);
}

void RuntimeInitializeOnLoadManager::OnAfterSceneObjectsAwake(int, void*, int loadMode)
{
    if (RunsForLoadMode(loadMode))
        ExecuteMethods(false);
}

void RuntimeInitializeOnLoadManager::ExecuteMethods(bool before)
{
    RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager();
    if (manager == nullptr)
        return;
    // Copies: a method may change what the manager holds.
    const std::vector<int32_t> engineList =
        before ? manager->m_BeforeKovexMethodExecutionOrders : manager->m_AfterKovexMethodExecutionOrders;
    manager->RunList(engineList);
    const std::vector<int32_t> projectList =
        before ? manager->m_BeforeMethodExecutionOrders : manager->m_AfterMethodExecutionOrders;
    manager->RunList(projectList);
}

void RuntimeInitializeOnLoadManager::RunList(const std::vector<int32_t>& order) const
{
    for (int32_t index : order)
    {
        // Indices come from the file: an entry that points outside its
        // table is skipped like a missing class.
        if (!InRange(m_ClassMethodInfos, index))
            continue;
        const RuntimeInitializeClassMethodInfo& method = m_ClassMethodInfos[index];
        if (!InRange(m_ClassInfos, method.m_ClassIndex))
            continue;
        const RuntimeInitializeClassInfo& info = m_ClassInfos[method.m_ClassIndex];
        if (!InRange(m_AssemblyNames, info.m_AssemblyNameIndex) || !InRange(m_NamespaceNames, info.m_NamespaceIndex))
            continue;
        ScriptingClassPtr klass =
            FindScriptingClassInAssemblies(m_AssemblyNames[info.m_AssemblyNameIndex].c_str(),
                                           m_NamespaceNames[info.m_NamespaceIndex].c_str(), info.m_ClassName.c_str());
        if (klass == nullptr)
            continue;
        // A static method without arguments; an exception it throws is
        // logged by the invocation and the list goes on.
        if (ScriptingMethodPtr found = scripting_class_get_method_from_name(klass, method.m_MethodName.c_str(), -1))
            ScriptingInvocation(found).Invoke();
    }
}

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(1);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    TRANSFER(m_AssemblyNames);
    TRANSFER(m_NamespaceNames);
    transfer.Align();
    TRANSFER(m_ClassInfos);
    transfer.Align();
    TRANSFER(m_ClassMethodInfos);
    transfer.Align();
    TRANSFER(m_BeforeKovexMethodExecutionOrders);
    TRANSFER(m_AfterKovexMethodExecutionOrders);
    TRANSFER(m_BeforeMethodExecutionOrders);
    TRANSFER(m_AfterMethodExecutionOrders);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(RuntimeInitializeOnLoadManager)
