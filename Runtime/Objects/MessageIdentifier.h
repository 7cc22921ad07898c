// A named engine message with its ID, data type and delivery options, and
// the data record sent with it.
#pragma once

#include <cstdint>

#include "Runtime/Objects/ScriptingTypes.h"

class Object;

enum MessageOptions
{
    kMessageToScripts = 1,
    kMessageOutsideTable = 2,
    kMessageEnabledOnly = 4,
};

// Type tags of MessageData beyond the class IDs.
enum MessageDataType
{
    kMessageDataNone = 0,
    kMessageDataInt = 100000,
    kMessageDataBool = 100001,
    kMessageDataFloat = 100002,
    kMessageDataScriptObject = 100003,
    kMessageDataCollision = 100004,
    kMessageDataVector3 = 100005, // data points at a Vector3f
    kMessageDataRootMotion = 100006,
    kMessageDataCollision2D = 100007,
};

struct MessageIdentifier
{
    MessageIdentifier(const char* name, int parameterType, int messageOptions, const char* scriptType)
        : messageName(name), scriptParameterTypeName(scriptType), messageID(-1), parameterType(parameterType),
          options(messageOptions)
    {
    }

    const char* messageName;
    const char* scriptParameterTypeName;
    int32_t messageID;
    int32_t parameterType;
    int32_t options;
};

struct MessageData
{
    int32_t type = 0;
    intptr_t data = 0;
    ScriptingObjectPtr scriptObject = nullptr;

    void SetData(Object* object, int classID)
    {
        type = classID;
        data = reinterpret_cast<intptr_t>(object);
    }
    void SetData(int value)
    {
        type = kMessageDataInt;
        data = value;
    }
    void SetData(bool value)
    {
        type = kMessageDataBool;
        data = value ? 1 : 0;
    }
    void SetData(float value);
    float GetFloat() const;
    template <class T>
    T* GetObject() const
    {
        return reinterpret_cast<T*>(data);
    }
};
