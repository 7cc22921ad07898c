#include "Runtime/Input/InputEvent.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
char* DuplicateCommandName(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(KOVEX_MALLOC(MemLabel::Input, length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

void FreeCommandName(char*& name)
{
    if (name != nullptr)
        KOVEX_FREE(MemLabel::Input, name);
    name = nullptr;
}
}

InputEvent::InputEvent(int display)
    : type(kIgnore), mousePosition(0.0f, 0.0f), delta(0.0f, 0.0f), button(0), modifiers(0), pressure(0.0f),
      clickCount(0), character(0), keyCode(0), displayIndex(display), commandName(nullptr)
{
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
      modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount), character(other.character),
      keyCode(other.keyCode), displayIndex(other.displayIndex), commandName(DuplicateCommandName(other.commandName))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
    FreeCommandName(commandName);
    commandName = DuplicateCommandName(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    FreeCommandName(commandName);
}

void InputEvent::SetCommandName(const char* text)
{
    FreeCommandName(commandName);
    commandName = DuplicateCommandName(text);
}
