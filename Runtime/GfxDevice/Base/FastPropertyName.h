// Shader property and uniform names as 32-bit identifiers. The top two bits
// give the kind: 00 a registry name (dense index in order of registration),
// 01 a built-in vector, 10 a built-in matrix, 11 a built-in texture; -1 is
// "not set". Per-draw code compares identifiers only; the text is kept for
// messages and reflection.
#pragma once

#include <cstdint>

struct FastPropertyName
{
    int32_t index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(int32_t id) : index(id) {}

    // Sets the identifier from a name. Before the registry exists the call is
    // queued (the text must then live until start-up: string literals).
    void Init(const char* name);
    // The name text, never null; "<noninit>" for identifiers naming nothing.
    const char* GetName() const;

    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && static_cast<uint32_t>(index) > 0x3FFFFFFFu; }
    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
    bool operator<(const FastPropertyName& other) const { return index < other.index; }

    // The identifier of a name, registering it on first use.
    static int32_t GetID(const char* name);
    // CRC-32 of the name masked to 28 bits: what animation bindings store.
    static uint32_t NameHash(const char* name);
    // The registered name with that hash (the greatest in byte order among
    // colliding names), -1 when none or before start-up.
    static int32_t FindByHash(uint32_t hash);

    // Start-up and shut-down (registered with the engine's callbacks,
    // order 0); InitRegistry replays the queued names in call order.
    static void InitRegistry();
    static void CleanupRegistry();
    static bool RegistryExists();
};

enum : uint32_t
{
    kShaderPropBuiltinVectorMask = 0x40000000u,
    kShaderPropBuiltinMatrixMask = 0x80000000u,
    kShaderPropBuiltinTextureMask = 0xC0000000u,
    kShaderPropBuiltinMask = 0xC0000000u,
    kShaderPropBuiltinIndexMask = 0x3FFFFFFFu,
};
