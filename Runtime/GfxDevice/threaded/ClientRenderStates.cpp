// The client's render-state records: the common states made in advance for
// every variant, the others cached by their description's bytes. A record is
// returned at once; the real state is made on the render thread the first
// time a description is seen.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"
#include "Runtime/GfxDevice/threaded/ThreadedCommandIds.h"

using namespace gfxstream;

namespace
{
// Turns a description into a cache key made of its raw bytes. Descriptions match only when every
// byte does, so 0.0f and -0.0f give different keys.
template <class Description>
std::array<uint8_t, sizeof(Description)> StateKey(const Description& description)
{
    std::array<uint8_t, sizeof(Description)> key;
    memcpy(key.data(), &description, sizeof(Description));
    return key;
}

// Builds the description that varies only in its write mask. CreatePrecreatedStates fills the
// table with it and CreateBlendState compares against it, so both must keep using this one
// function.
GfxBlendState UnblendedState(uint8_t writeMask)
{
    GfxBlendState state;
    state.renderTargetWriteMask = writeMask;
    state.srcBlend = 1;
    state.dstBlend = 0;
    state.srcBlendAlpha = 1;
    state.dstBlendAlpha = 0;
    state.blendOp = 0;
    state.blendOpAlpha = 0;
    state.alphaToMask = false;
    return state;
}

// Compares field by field, so padding bytes play no part. A field added to the description must be
// added here too, or states that differ in it would share one precreated record.
bool SameBlendState(const GfxBlendState& a, const GfxBlendState& b)
{
    return a.renderTargetWriteMask == b.renderTargetWriteMask && a.srcBlend == b.srcBlend && a.dstBlend == b.dstBlend &&
           a.srcBlendAlpha == b.srcBlendAlpha && a.dstBlendAlpha == b.dstBlendAlpha && a.blendOp == b.blendOp &&
           a.blendOpAlpha == b.blendOpAlpha && a.alphaToMask == b.alphaToMask;
}

// Finds or makes the record of a description; true when it is new.
template <class Record, class Map, class Description>
Record* FindOrInsertState(Map& cache, const Description& description, bool& inserted)
{
    auto key = StateKey(description);
    auto found = cache.find(key);
    // Set before the allocation, so a failed one returns null with inserted still true. Callers
    // therefore test the record for null as well.
    inserted = found == cache.end();
    if (!inserted)
        return found->second;
    Record* record = KOVEX_NEW_ALIGNED(Record, MemLabel::GfxDevice, 16)();
    if (record == nullptr)
        return nullptr;
    // The description must be in the record before it is returned, because the creation command
    // carries only the record's address.
    record->sourceState = description;
    // The cache holds pointers, so a record's address stays the same as the cache grows.
    cache.emplace(key, record);
    return record;
}
}

// Makes the real states by calling the real device directly, with no command, so wrappedDevice
// must be set before this runs. The positions used here are those that the Create methods compute
// when they look a state up.
void GfxDeviceClient::CreatePrecreatedStates()
{
    for (int cull = 0; cull < 3; ++cull)
    {
        precreatedRasterStates[cull].sourceState = GfxRasterState{cull, 0, 0};
        precreatedRasterStates[cull].real = wrappedDevice->CreateRasterState(precreatedRasterStates[cull].sourceState);
    }
    for (int write = 0; write < 2; ++write)
        for (int func = 0; func < 9; ++func)
        {
            // States without depth write fill entries 0 to 8 and those with it 9 to 17: write 1
            // with func 4 lands at 13.
            ClientDepthState& record = precreatedDepthStates[write * 9 + func];
            record.sourceState = GfxDepthState{write != 0, static_cast<int8_t>(func)};
            record.real = wrappedDevice->CreateDepthState(record.sourceState);
        }
    for (int mask = 0; mask < 16; ++mask)
    {
        precreatedBlendStates[mask].sourceState = UnblendedState(static_cast<uint8_t>(mask));
        precreatedBlendStates[mask].real = wrappedDevice->CreateBlendState(precreatedBlendStates[mask].sourceState);
    }
}

DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    const uint8_t mask = state.renderTargetWriteMask;
    // The mask is checked first because it indexes a table of 16. An unblended state with mask 15
    // gives entry 15, while any other blending goes to the cache.
    if (mask < 16 && SameBlendState(state, UnblendedState(mask)))
        return &precreatedBlendStates[mask];
    bool inserted = false;
    ClientBlendState* record = FindOrInsertState<ClientBlendState>(blendStateCache, state, inserted);
    // Null means that the allocation failed. A record that was already cached had its real state
    // requested when it was first made, so it is returned as it is.
    if (record == nullptr || !inserted)
        return record;
    // With a live stream the record is returned while its real state may still be null; it is
    // filled in when the command is performed.
    if (UsesLiveStream())
        SendLastingCreation(CreateBlendStateCmd{record});
    else if (wrappedDevice != nullptr)
        record->real = wrappedDevice->CreateBlendState(state);
    return record;
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    const int func = state.depthFunc;
    // Picks the same entry that CreatePrecreatedStates filled: func 3 gives 3 without depth write
    // and 12 with it.
    if (func >= 0 && func < 9)
        return &precreatedDepthStates[(state.depthWrite ? 9 : 0) + func];
    // A compare function outside the table still gets a record of its own.
    bool inserted = false;
    ClientDepthState* record = FindOrInsertState<ClientDepthState>(depthStateCache, state, inserted);
    if (record == nullptr || !inserted)
        return record;
    if (UsesLiveStream())
        SendLastingCreation(CreateDepthStateCmd{record});
    else if (wrappedDevice != nullptr)
        record->real = wrappedDevice->CreateDepthState(state);
    return record;
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    bool inserted = false;
    // There is no precreated table for stencil states, so every description goes through the
    // cache.
    ClientStencilState* record = FindOrInsertState<ClientStencilState>(stencilStateCache, state, inserted);
    if (record == nullptr || !inserted)
        return record;
    if (UsesLiveStream())
        SendLastingCreation(CreateStencilStateCmd{record});
    else if (wrappedDevice != nullptr)
        record->real = wrappedDevice->CreateStencilState(state);
    return record;
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    // Only states without any depth bias are in the table, which is indexed by cull mode alone.
    // Both biases must be zero, or the bias would be lost.
    if (state.depthBias == 0 && state.slopeScaledDepthBias == 0.0f && state.cullMode >= 0 && state.cullMode < 3)
        return &precreatedRasterStates[state.cullMode];
    bool inserted = false;
    ClientRasterState* record = FindOrInsertState<ClientRasterState>(rasterStateCache, state, inserted);
    if (record == nullptr || !inserted)
        return record;
    if (UsesLiveStream())
        SendLastingCreation(CreateRasterStateCmd{record});
    else if (wrappedDevice != nullptr)
        record->real = wrappedDevice->CreateRasterState(state);
    return record;
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    // The client's record is sent, not its real state, which may not exist yet at this point. It
    // is read when the command is performed, after the creation sent before it.
    if (Send(SetBlendStateCmd{static_cast<const ClientBlendState*>(state)}))
        return;
    // Without the stream the real state is read at once, and a null state is not passed on.
    if (wrappedDevice != nullptr && state != nullptr)
        wrappedDevice->SetBlendState(static_cast<const ClientBlendState*>(state)->real);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    if (Send(SetDepthStateCmd{static_cast<const ClientDepthState*>(state)}))
        return;
    if (wrappedDevice != nullptr && state != nullptr)
        wrappedDevice->SetDepthState(static_cast<const ClientDepthState*>(state)->real);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    if (Send(SetRasterStateCmd{static_cast<const ClientRasterState*>(state)}))
        return;
    if (wrappedDevice != nullptr && state != nullptr)
        wrappedDevice->SetRasterState(static_cast<const ClientRasterState*>(state)->real);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int ref)
{
    // Kept both in the client and in the current recording state, whichever way the command goes.
    stencilRef = ref;
    currentRecordingState->stencilRef = ref;
    if (Send(SetStencilStateCmd{static_cast<const ClientStencilState*>(state), ref}))
        return;
    if (wrappedDevice != nullptr && state != nullptr)
        wrappedDevice->SetStencilState(static_cast<const ClientStencilState*>(state)->real, ref);
}

void GfxDeviceClient::SetStencilRef(int ref)
{
    // Only notes the value. Nothing is sent to the device here.
    stencilRef = ref;
    currentRecordingState->stencilRef = ref;
}
