// The component whose behaviour is a managed script: one native component
// bound to one managed instance of a script class. It calls the script's
// event methods through the invocation record, with its instance ID as the
// context of any exception, owns the script's coroutines and serializes the
// reference to its script asset. Without a GameObject it is a script object
// (a managed ScriptableObject).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoScript.h"

class AudioCustomFilter;
namespace FMOD
{
class DSP;
}

class MonoBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = kClassMonoBehaviour;
    explicit MonoBehaviour(MemLabel label);
    ~MonoBehaviour() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MonoBehaviour"; }

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void ResetToContextDefaults() override {}
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool HasPerInstanceTypeTree() const override { return true; }
    uint32_t GetSupportedMessages() override;
    void OnBeforeDestroy() override;
    void Deactivate(int mode) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Binding.
    void SetScript(const PPtr<MonoScript>& script, ScriptingObjectPtr instance = nullptr);
    void SetScript(MonoScript* script) { SetScript(PPtr<MonoScript>(script)); }
    void SetClass(ScriptingClassPtr klass, ScriptingObjectPtr instance = nullptr);
    void CopyScriptFrom(MonoBehaviour& source);
    MonoScript* GetScript() const { return m_Script; }
    const PPtr<MonoScript>& GetScriptPPtr() const { return m_Script; }
    // Stores the reference without rebuilding (the loader applies it).
    void SetScriptReference(int32_t scriptInstanceID) { m_Script.SetInstanceID(scriptInstanceID); }
    ScriptingClassPtr GetScriptClass() const;
    ScriptingClassPtr GetClass() const { return GetScriptClass(); }
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingObjectPtr GetInstance() const;
    bool IsInstanceAlive() const;
    bool DidAwake() const { return m_DidAwake; }
    bool DidStart() const { return m_DidStart; }
    bool IsDestroying() const { return m_IsDestroying; }
    bool IsDormant() const;

    // Calls.
    ScriptingMethodPtr FindMethod(const char* name) const;
    bool CallMethodByName(const char* name);
    ScriptingObjectPtr InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    void CallStart();
    bool CallOnDisableForUnload();
    // Before the unused-asset pass deletes a script object: its disable and
    // destroy callbacks.
    void WillUnloadScriptableObject();
    void ResetAndAwake(bool awake);

    // Rendering: "OnRenderObject" after its start-up handling, only while
    // the GameObject is active; "OnRenderImage" with the source and
    // destination wrappers.
    void InvokeRenderObject();
    void InvokeRenderImage(ScriptingObjectPtr source, ScriptingObjectPtr destination);
    // The script method that renders images, when the script has one.
    ScriptingMethodPtr GetRenderImageMethod() const { return Method(kRenderImageFilter); }

    // Coroutines.
    Coroutine* StartCoroutineByName(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineManaged(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineWithEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutine(Coroutine* record);
    void StopAllCoroutines();
    CoroutineList& GetActiveCoroutines() { return m_ActiveCoroutines; }
    int GetActiveCoroutineCount() const;

    // The script filter of a script that reads audio (OnAudioFilterRead),
    // made through the audio module the first time its unit is asked for
    // while the GameObject is active; null without one.
    FMOD::DSP* GetOrCreateCustomFilterDSP();
    FMOD::DSP* GetCustomFilterDSP() const;
    AudioCustomFilter* GetAudioCustomFilter() const { return m_AudioCustomFilter; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();

    // Messages sent to the behaviour's game object reach the script's method
    // of that name, with the message's argument when the method takes one.
    bool CanHandleNotificationMessage(int messageID) const;
    void HandleNotificationMessage(int messageID, MessageData& data);

    // The GUI's entry: runs OnGUI for the display's current event through
    // the GUI module; false without OnGUI, while inactive or without the
    // module. True when the event ended up used.
    bool DoGUI(int layoutFlag, int skinMode, int display);
    // Created on the first GUI call; owned by the behaviour.
    IDList& GetOrCreateGUIIDList();
    int32_t GetGUIDisplayMask() const { return m_GUIDisplayMask; }
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }

private:
    void RemoveImageFilter();
    void SetCustomFilterBypass(bool bypass);
    void DestroyCustomFilter();
    AudioCustomFilter* m_AudioCustomFilter = nullptr;

    void MissingScriptCheck();
    void ApplyScript(const PPtr<MonoScript>& script, MonoScript* resolved, ScriptingObjectPtr instance);
    // Reading: binds now when the script is at hand on this thread.
    void ApplyReadScript(const PPtr<MonoScript>& script);
    void BindLoadedScript(const PPtr<MonoScript>& script);
    void RebuildWithClass(ScriptingClassPtr klass, ScriptingObjectPtr instance);
    void ReleaseBinding();
    ScriptingMethodPtr Method(int slot) const;
    // Awake, setting the did-awake flag first; an exception disables.
    void CallAwake();
    bool CallMethodInactive(ScriptingMethodPtr method);
    void CallUpdateMethod(int slot);
    void StopCoroutineRecord(Coroutine& record);
    ScriptingObjectPtr CallMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument, bool& threw);
    bool IsScriptObjectNeedingAwake() const;
    // The classes a load awakes and enables whatever their game object:
    // script objects (animator state scripts among them).
    bool IsEnabledAtLoad() const;

    PPtr<MonoScript> m_Script;
    std::string m_Name;
    MonoScriptCache* m_ScriptCache = nullptr;
    const ScriptingMethodHandle* m_Methods = nullptr;
    CoroutineList m_ActiveCoroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    std::unique_ptr<IDList> m_GUIIDList;
    int32_t m_GUIDisplayMask = 1;
    bool m_DidAwake = false;
    bool m_DidStart = false;
    bool m_UseGUILayout = true;
    bool m_IsDestroying = false;
    bool m_AddedAsImageFilter = false;
};

void CallDelayedStart(Object* object, void* userData);

// The object when its class derives from MonoBehaviour, else null.
MonoBehaviour* IsMonoBehaviour(Object* object);
