// Stand-in for what the runtime-initialize-on-load methods need of the
// scripting bridge: find a class by assembly, namespace and name (every
// loaded assembly is searched, so the assembly name does not restrict it),
// find its method by name, and invoke it as a static method without
// arguments. Classes and methods exist here only when registered; a body
// that fails plays a managed exception, which the invocation logs. The
// real bridge replaces this file.
#pragma once

#include <functional>
#include <string>

struct ScriptingClassStandin;
struct ScriptingMethodStandin;

ScriptingClassStandin* FindScriptingClassInAssemblies(const char* assembly, const char* nameSpace, const char* name);
// argumentCount -1: any parameter count.
ScriptingMethodStandin* scripting_class_get_method_from_name(ScriptingClassStandin* klass, const char* name,
                                                             int argumentCount);
void InvokeStaticScriptingMethod(ScriptingMethodStandin* method);

// Registers a static method; body answers false to raise an exception.
void RegisterScriptingMethodStandin(const std::string& nameSpace, const std::string& className,
                                    const std::string& methodName, std::function<bool()> body);
void ClearScriptingMethodStandins();
