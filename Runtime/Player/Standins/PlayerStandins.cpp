#include <map>
#include <string>
#include <tuple>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Player/Standins/GlobalCallbacksStandin.h"
#include "Runtime/Player/Standins/ScriptingInvocationStandin.h"

GlobalCallbacks& GetGlobalCallbacks()
{
    static GlobalCallbacks callbacks;
    return callbacks;
}

struct ScriptingMethodStandin
{
    std::string fullName;
    std::function<bool()> body;
};

struct ScriptingClassStandin
{
    std::map<std::string, ScriptingMethodStandin> methods;
};

namespace
{
std::map<std::pair<std::string, std::string>, ScriptingClassStandin>& StandinClasses()
{
    static std::map<std::pair<std::string, std::string>, ScriptingClassStandin> classes;
    return classes;
}
}

ScriptingClassStandin* FindScriptingClassInAssemblies(const char*, const char* nameSpace, const char* name)
{
    auto found = StandinClasses().find({nameSpace, name});
    return found != StandinClasses().end() ? &found->second : nullptr;
}

ScriptingMethodStandin* scripting_class_get_method_from_name(ScriptingClassStandin* klass, const char* name, int)
{
    if (klass == nullptr)
        return nullptr;
    auto found = klass->methods.find(name);
    return found != klass->methods.end() ? &found->second : nullptr;
}

void InvokeStaticScriptingMethod(ScriptingMethodStandin* method)
{
    if (method != nullptr && method->body && !method->body())
        ErrorString(("Exception in " + method->fullName).c_str());
}

void RegisterScriptingMethodStandin(const std::string& nameSpace, const std::string& className,
                                    const std::string& methodName, std::function<bool()> body)
{
    StandinClasses()[{nameSpace, className}].methods[methodName] =
        ScriptingMethodStandin{className + "." + methodName, std::move(body)};
}

void ClearScriptingMethodStandins()
{
    StandinClasses().clear();
}
