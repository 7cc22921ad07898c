// The DSP graph: units joined by connections (output pulls input), channel
// groups as mixer units with a chain of effect units above them, and the
// block mix pulled from the root unit. Every unit works at the output's
// channel count.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audiokit/KitEffects.h"
#include "platform/audiokit/KitInternal.h"

using akit::ChannelGroupImpl;
using akit::ChannelImpl;
using akit::ConnectionImpl;
using akit::DSPImpl;
using akit::Impl;
using akit::SystemImpl;

namespace {
// The mutex is recursive because public methods call each other while holding it:
// ChannelGroup::release runs addGroup, and DSP::release runs remove. The akit functions here take
// no lock themselves, so their callers must already hold the system's.
typedef std::lock_guard<std::recursive_mutex> GraphLock;

// Copies at most size - 1 characters and always terminates: with size 4, "music" becomes "mus". A
// null source gives an empty string. The size must be at least 1, and strncpy fills the rest of a
// short copy with zeros, so the whole of size bytes in the target is written.
void CopyName(char* to, size_t size, const char* from) {
    std::strncpy(to, from != nullptr ? from : "", size - 1);
    to[size - 1] = '\0';
}

// Finds the group whose chain ends in this unit by searching all groups; null when the unit is
// inside a chain, or in none.
ChannelGroupImpl* GroupWithHead(SystemImpl& s, const DSPImpl* unit) {
    for (ChannelGroupImpl* group : s.groups)
        if (group->head == unit) return group;
    return nullptr;
}

// Walks from group up through its parents. addGroup uses it to keep the groups a tree: if B is a
// child of A, adding A to B walks from B to A, finds the candidate and is refused.
bool IsAncestorOrSelf(const ChannelGroupImpl* candidate, const ChannelGroupImpl* group) {
    for (const ChannelGroupImpl* g = group; g != nullptr; g = g->parent)
        if (g == candidate) return true;
    return false;
}

// Each Disconnect takes one connection off the list being emptied, so the loops end even when two
// units are joined more than once. The lists are read afresh on every turn because Disconnect
// erases from them and frees the connection.
void DisconnectEverything(DSPImpl* unit, bool inputs, bool outputs) {
    if (inputs)
        while (!unit->inputs.empty()) akit::Disconnect(unit, unit->inputs.back()->input);
    if (outputs)
        while (!unit->outputs.empty()) akit::Disconnect(unit->outputs.back()->output, unit);
}

// The unit's head role moves to the unit below it before it leaves a chain.
void HandOverHead(SystemImpl& s, DSPImpl* unit) {
    // The first input is the unit below in the chain: addDSP only takes units without inputs and
    // joins the old head first, so inputs added later come after it. The group's own mixer is
    // never replaced, as it is the bottom of the chain. This must run while the unit still has its
    // inputs.
    if (ChannelGroupImpl* group = GroupWithHead(s, unit); group != nullptr && unit != group->mixer)
        group->head = unit->inputs.empty() ? group->mixer : unit->inputs.front()->input;
}

// Returns the unit's block of frames * outChannels samples, pulling its inputs recursively. The
// result stays in the unit's own buffer, so the pointer holds until the unit is computed for
// another block.
float* Process(SystemImpl& s, DSPImpl* unit, unsigned int frames, int outChannels, uint64_t blockStart) {
    // A unit feeding several outputs is computed once per block and the later readers share the
    // result. Without this a voice below it would be rendered, and so moved on, once for each
    // reader.
    if (unit->mixedBlock == s.blockIndex) return unit->buffer.data();
    const size_t count = static_cast<size_t>(frames) * outChannels;
    unit->buffer.Resize(count);
    unit->buffer.Zero();
    // Marked before the inputs are pulled, so a unit reached again through its own inputs hands
    // back its buffer as it stands instead of recursing without end.
    unit->mixedBlock = s.blockIndex;
    float* out = unit->buffer.data();
    // A channel unit is a source: its inputs, active and bypass flags are not looked at. With no
    // channel bound it gives the zeroed block, which is silence.
    if (unit->kind == akit::UnitKind::Channel) {
        if (unit->channel != nullptr && unit->channel->playedDSP != nullptr) {
            // A unit played as a voice: its output takes the place of the
            // sound's samples.
            const float* played = Process(s, unit->channel->playedDSP, frames, outChannels, blockStart);
            // The played unit's block is only read here and the gained result goes to the channel
            // unit's own buffer, since other units may pull the same played unit in this block.
            akit::RenderPlayedUnit(s, *unit->channel, played, out, frames, outChannels);
        } else if (unit->channel != nullptr)
            akit::RenderChannel(s, *unit->channel, out, frames, outChannels, blockStart);
        return out;
    }
    for (size_t i = 0; i < unit->inputs.size(); ++i) {
        ConnectionImpl* connection = unit->inputs[i];
        DSPImpl* input = connection->input;
        // A voice heard only here at full level is mixed straight into this
        // block: the same sums, without zeroing and adding a block of its
        // own (which nothing else reads: this is its one output).
        if (connection->mix == 1.0f && input->kind == akit::UnitKind::Channel && input->outputs.size() == 1 &&
            input->mixedBlock != s.blockIndex && input->channel != nullptr && input->channel->playedDSP == nullptr) {
            // The mark tells MixBlock that this voice has been rendered. Without it the voice
            // would be rendered a second time as one that nobody pulled, and would run ahead.
            input->mixedBlock = s.blockIndex;
            akit::RenderChannel(s, *input->channel, out, frames, outChannels, blockStart);
            continue;
        }
        // Pulled whatever the mix is, so that the voices below a connection with mix 0 still move
        // on; only the adding is left out for them.
        const float* in = Process(s, input, frames, outChannels, blockStart);
        const float mix = connection->mix;
        if (mix == 1.0f)
            for (size_t k = 0; k < count; ++k) out[k] += in[k];
        else if (mix != 0.0f)
            for (size_t k = 0; k < count; ++k) out[k] += in[k] * mix;
    }
    // Checked after the inputs were pulled: an inactive unit is silent, but everything below it
    // keeps time. Bypass differs, as it lets the summed input through unchanged.
    if (!unit->active) {
        unit->buffer.Zero();
        return out;
    }
    if (unit->kind == akit::UnitKind::GroupMixer && unit->group != nullptr) {
        // Mute wins over the volume but leaves it stored, so unmuting brings the old level back.
        // The gain is applied in the mixer, below the group's effect units, which therefore
        // receive the already scaled signal. Nested groups multiply: a child at 0.5 in a parent at
        // 0.5 is heard at 0.25.
        const float gain = unit->group->mute ? 0.0f : unit->group->volume;
        if (gain != 1.0f)
            for (size_t k = 0; k < count; ++k) out[k] *= gain;
    } else if (unit->kind == akit::UnitKind::Custom && unit->description.read != nullptr && !unit->bypass) {
        // The read callback takes separate input and output blocks, while the input sum lies in
        // the output buffer, so it is copied aside first. Both sides have the output's channel
        // count.
        unit->scratch.Resize(count);
        std::memcpy(unit->scratch.data(), out, count * sizeof(float));
        unit->description.read(&unit->state, unit->scratch.data(), out, frames, outChannels, outChannels);
    } else if (unit->kind == akit::UnitKind::Effect && unit->effect != nullptr && !unit->bypass)
        unit->effect->Process(out, frames, outChannels, s.rate, unit->parameters.data());
    return out;
}
}

// Makes a unit and lists it with the system, but joins it to nothing; the caller connects it.
// Returns null when memory runs out. A null name leaves the description's name empty.
DSPImpl* akit::NewUnit(SystemImpl& system, UnitKind kind, const char* name) {
    DSPImpl* unit = Create<DSPImpl>(FMOD_MEMORY_NORMAL);
    if (unit == nullptr) return nullptr;
    unit->system = &system;
    unit->kind = kind;
    // Description callbacks are handed only the state, so this is their way back to the unit.
    unit->state.instance = unit;
    if (name != nullptr) CopyName(unit->description.name, sizeof(unit->description.name), name);
    system.units.push_back(unit);
    return unit;
}

// Cuts the unit out and frees it. Its neighbours are not joined to each other and no group head is
// moved here, so a unit in a group's chain must go through DSP::remove first, as DSP::release
// does.
void akit::DeleteUnit(SystemImpl& system, DSPImpl* unit) {
    // A voice playing this unit ends with it.
    for (ChannelImpl* channel : system.channels)
        if (channel->playedDSP == unit) {
            channel->playedDSP = nullptr;
            // Only marked as ended here; the channel keeps its place in the pool, and MixBlock
            // passes over it from the next block on.
            channel->ended = true;
        }
    DisconnectEverything(unit, true, true);
    system.units.erase(std::remove(system.units.begin(), system.units.end(), unit), system.units.end());
    // The release callback comes after the unit has left the graph but before it is destroyed,
    // because the state it is given is part of the unit.
    if (unit->kind == UnitKind::Custom && unit->description.release != nullptr) unit->description.release(&unit->state);
    DestroyEffect(unit->effect);
    unit->effect = nullptr;
    Destroy(unit, FMOD_MEMORY_NORMAL);
}

// Joins two units at full level (mix 1.0) and enters the connection in both units' lists, which
// must always agree. An existing connection between the two is not looked for, so joining the same
// pair twice sums the input twice. Returns null, with nothing changed, when the connection cannot
// be allocated.
ConnectionImpl* akit::Connect(DSPImpl* output, DSPImpl* input) {
    ConnectionImpl* connection = Create<ConnectionImpl>(FMOD_MEMORY_NORMAL);
    if (connection == nullptr) return nullptr;
    connection->input = input;
    connection->output = output;
    output->inputs.push_back(connection);
    input->outputs.push_back(connection);
    return connection;
}

// Removes the first connection that runs from input to output; without one it does nothing.
// Further connections between the same pair stay, since the input's list is searched for this very
// connection and not for the unit.
void akit::Disconnect(DSPImpl* output, DSPImpl* input) {
    for (auto it = output->inputs.begin(); it != output->inputs.end(); ++it) {
        ConnectionImpl* connection = *it;
        if (connection->input != input) continue;
        output->inputs.erase(it);
        input->outputs.erase(std::remove(input->outputs.begin(), input->outputs.end(), connection),
                             input->outputs.end());
        Destroy(connection, FMOD_MEMORY_NORMAL);
        // The erase above made the iterator invalid, so the loop must not go on.
        return;
    }
}

// Mixes the next block in a fixed order: choose the real voices, pull the graph from the root, let
// the voices that were not reached keep time, then move the clock on.
void akit::MixBlock(SystemImpl& s, unsigned int frames) {
    const int outChannels = s.OutputChannels();
    s.mixBuffer.Resize(static_cast<size_t>(frames) * outChannels);
    // Real voices: the most important playing channels (lower priority
    // value first, then the older), up to the software channel count.
    std::vector<ChannelImpl*> playing;
    for (ChannelImpl* channel : s.channels) {
        channel->real = false;
        if (channel->inUse && !channel->ended) playing.push_back(channel);
    }
    // Sorting matters only when some voices have to give way. With 64 software channels and 70
    // playing, the six at the end of the order stay unreal; between equal priorities the voices
    // started last lose.
    if (static_cast<int>(playing.size()) > s.softwareChannels)
        std::stable_sort(playing.begin(), playing.end(), [](const ChannelImpl* a, const ChannelImpl* b) {
            return a->priority != b->priority ? a->priority < b->priority : a->startOrder < b->startOrder;
        });
    for (size_t i = 0; i < playing.size() && static_cast<int>(i) < s.softwareChannels; ++i) playing[i]->real = true;

    // The new number makes every unit's stored block stale at once. It is raised before the first
    // pull, so block 0 is never mixed, and a new unit's UINT64_MAX does not match either.
    ++s.blockIndex;
    const float* out = Process(s, s.root, frames, outChannels, s.dspClock);
    std::memcpy(s.mixBuffer.data(), out, static_cast<size_t>(frames) * outChannels * sizeof(float));
    // A channel whose unit nobody pulled this block (its group is cut off
    // from the output) still keeps time.
    for (ChannelImpl* channel : playing)
        if (channel->unit != nullptr && channel->unit->mixedBlock != s.blockIndex) {
            // The rendered samples are thrown away; the call is made for its effect on the
            // channel's position and end. The unit's scratch serves as the target because a
            // channel unit does not use it in Process.
            channel->unit->scratch.Resize(static_cast<size_t>(frames) * outChannels);
            channel->real = false;
            RenderChannel(s, *channel, channel->unit->scratch.data(), frames, outChannels, s.dspClock);
        }
    // Advanced last, so that pulled and unpulled voices are rendered for the same block start.
    s.dspClock += frames;
}

// Makes a group whose chain is just its mixer, so head and mixer are the same unit until addDSP.
// It has no parent and is not heard until its head is connected. The name must not be null, as it
// is assigned to a std::string.
ChannelGroupImpl* akit::NewGroup(SystemImpl& system, const char* name) {
    ChannelGroupImpl* group = Create<ChannelGroupImpl>(FMOD_MEMORY_NORMAL);
    if (group == nullptr) return nullptr;
    group->system = &system;
    group->name = name;
    group->mixer = NewUnit(system, UnitKind::GroupMixer, name);
    if (group->mixer == nullptr) {
        Destroy(group, FMOD_MEMORY_NORMAL);
        return nullptr;
    }
    group->mixer->group = group;
    group->head = group->mixer;
    system.groups.push_back(group);
    return group;
}

// Takes the channel off its group's list and its unit off the group's mixer. A channel without a
// group is left as it is, which lets AttachChannel call this unconditionally.
void akit::DetachChannel(ChannelImpl& channel) {
    if (channel.group == nullptr) return;
    std::vector<ChannelImpl*>& list = channel.group->channels;
    list.erase(std::remove(list.begin(), list.end(), &channel), list.end());
    if (channel.unit != nullptr) Disconnect(channel.group->mixer, channel.unit);
    channel.group = nullptr;
}

// Moves the channel to the group, leaving any earlier one. The voice joins the mixer and not the
// head, so it gets the group's volume and passes every effect in the chain.
void akit::AttachChannel(ChannelImpl& channel, ChannelGroupImpl& group) {
    DetachChannel(channel);
    channel.group = &group;
    group.channels.push_back(&channel);
    if (channel.unit != nullptr) Connect(group.mixer, channel.unit);
}

// Channel groups.

FMOD_RESULT FMOD::ChannelGroup::release() {
    // Order matters here: the channels and child groups move out while the mixer still exists,
    // since moving them disconnects them from it. The master group is refused because it is where
    // they go.
    ChannelGroupImpl* group = Impl(this);
    SystemImpl& s = *group->system;
    GraphLock guard(s.lock);
    if (group == s.master) return FMOD_ERR_INVALID_HANDLE;
    // What played into it plays into the master group from now on.
    while (!group->channels.empty()) akit::AttachChannel(*group->channels.back(), *s.master);
    while (!group->children.empty()) s.master->addGroup(group->children.back());
    if (group->parent != nullptr) {
        std::vector<ChannelGroupImpl*>& siblings = group->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
    }
    // The head is cut from what it feeds, and DeleteUnit then cuts the mixer from the unit above
    // it. Effect units in the chain are not deleted; they stay in the system's list until released
    // themselves.
    DisconnectEverything(group->head, false, true);
    akit::DeleteUnit(s, group->mixer);
    s.groups.erase(std::remove(s.groups.begin(), s.groups.end(), group), s.groups.end());
    akit::Destroy(group, FMOD_MEMORY_NORMAL);
    return FMOD_OK;
}

// Puts a group under this one, taking it from its former parent first. A null child, the master
// group, this group itself and any of its ancestors are refused, which keeps the groups free of
// loops.
FMOD_RESULT FMOD::ChannelGroup::addGroup(ChannelGroup* child) {
    ChannelGroupImpl* group = Impl(this);
    GraphLock guard(group->system->lock);
    ChannelGroupImpl* added = child != nullptr ? Impl(child) : nullptr;
    if (added == nullptr || added == group->system->master || IsAncestorOrSelf(added, group))
        return FMOD_ERR_INVALID_PARAM;
    if (added->parent != nullptr) {
        std::vector<ChannelGroupImpl*>& siblings = added->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), added), siblings.end());
        // What the parent's mixer hears is the child's head, not its mixer, so that the child's
        // effects are included. This works only because head is kept up to date whenever a chain
        // changes.
        akit::Disconnect(added->parent->mixer, added->head);
    }
    added->parent = group;
    group->children.push_back(added);
    akit::Connect(group->mixer, added->head);
    return FMOD_OK;
}

// Gives null for a group without a parent, such as a new one not yet added anywhere.
FMOD_RESULT FMOD::ChannelGroup::getParentGroup(ChannelGroup** parent) {
    if (parent == nullptr) return FMOD_ERR_INVALID_PARAM;
    ChannelGroupImpl* group = Impl(this);
    GraphLock guard(group->system->lock);
    *parent = group->parent;
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getNumGroups(int* numgroups) {
    if (numgroups == nullptr) return FMOD_ERR_INVALID_PARAM;
    ChannelGroupImpl* group = Impl(this);
    GraphLock guard(group->system->lock);
    *numgroups = static_cast<int>(group->children.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getGroup(int index, ChannelGroup** child) {
    ChannelGroupImpl* group = Impl(this);
    GraphLock guard(group->system->lock);
    if (child == nullptr || index < 0 || index >= static_cast<int>(group->children.size()))
        return FMOD_ERR_INVALID_PARAM;
    *child = group->children[static_cast<size_t>(index)];
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getNumChannels(int* numchannels) {
    if (numchannels == nullptr) return FMOD_ERR_INVALID_PARAM;
    ChannelGroupImpl* group = Impl(this);
    GraphLock guard(group->system->lock);
    *numchannels = static_cast<int>(group->channels.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getChannel(int index, Channel** channel) {
    ChannelGroupImpl* group = Impl(this);
    GraphLock guard(group->system->lock);
    if (channel == nullptr || index < 0 || index >= static_cast<int>(group->channels.size()))
        return FMOD_ERR_INVALID_PARAM;
    *channel = group->channels[static_cast<size_t>(index)];
    return FMOD_OK;
}

// Puts the unit on top of the group's chain, so the unit added last processes last. It must be
// loose, with no inputs or outputs, and not one of the kit's own mixer, channel or root units.
FMOD_RESULT FMOD::ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection) {
    ChannelGroupImpl* group = Impl(this);
    GraphLock guard(group->system->lock);
    DSPImpl* unit = dsp != nullptr ? Impl(dsp) : nullptr;
    if (unit == nullptr || unit->kind == akit::UnitKind::GroupMixer || unit->kind == akit::UnitKind::Channel ||
        unit->kind == akit::UnitKind::Root || !unit->inputs.empty() || !unit->outputs.empty())
        return FMOD_ERR_INVALID_PARAM;
    DSPImpl* old = group->head;
    // Everything the old head fed is moved to the new unit at the same level. If the mixer fed a
    // parent at mix 0.5, the parent now takes the new unit at 0.5, and the unit takes the mixer at
    // 1.0. The output and mix are read first because Disconnect frees the link.
    while (!old->outputs.empty()) {
        ConnectionImpl* link = old->outputs.back();
        DSPImpl* output = link->output;
        const float mix = link->mix;
        akit::Disconnect(output, old);
        if (ConnectionImpl* moved = akit::Connect(output, unit)) moved->mix = mix;
    }
    ConnectionImpl* joined = akit::Connect(unit, old);
    group->head = unit;
    if (connection != nullptr) *connection = joined;
    return FMOD_OK;
}

// Gives the group's own mixer while no effect has been added.
FMOD_RESULT FMOD::ChannelGroup::getDSPHead(DSP** dsp) {
    if (dsp == nullptr) return FMOD_ERR_INVALID_PARAM;
    ChannelGroupImpl* group = Impl(this);
    GraphLock guard(group->system->lock);
    *dsp = group->head;
    return FMOD_OK;
}

// Getters check the pointer before anything else and then read the field under the system's lock.
#define KIT_GROUP_GETTER(Getter, Type, field)                                                                          \
    FMOD_RESULT FMOD::ChannelGroup::Getter(Type* value) {                                                              \
        if (value == nullptr) return FMOD_ERR_INVALID_PARAM;                                                           \
        ChannelGroupImpl* group = Impl(this);                                                                          \
        GraphLock guard(group->system->lock);                                                                          \
        *value = group->field;                                                                                         \
        return FMOD_OK;                                                                                                \
    }
// Stores the value unchecked, so it serves only for the flags; volume and pitch have setters of
// their own that check the range.
#define KIT_GROUP_SETTER(Setter, Type, field)                                                                          \
    FMOD_RESULT FMOD::ChannelGroup::Setter(Type value) {                                                               \
        ChannelGroupImpl* group = Impl(this);                                                                          \
        GraphLock guard(group->system->lock);                                                                          \
        group->field = value;                                                                                          \
        return FMOD_OK;                                                                                                \
    }

KIT_GROUP_SETTER(setMute, bool, mute)
KIT_GROUP_GETTER(getMute, bool, mute)
KIT_GROUP_SETTER(setPaused, bool, paused)
KIT_GROUP_GETTER(getPaused, bool, paused)
KIT_GROUP_GETTER(getPitch, float, pitch)
KIT_GROUP_GETTER(getVolume, float, volume)
#undef KIT_GROUP_GETTER
#undef KIT_GROUP_SETTER

FMOD_RESULT FMOD::ChannelGroup::setVolume(float volume) {
    // Written as a negated comparison so that NaN, which fails every comparison, is refused along
    // with negative values.
    if (!(volume >= 0.0f)) return FMOD_ERR_INVALID_PARAM;
    ChannelGroupImpl* group = Impl(this);
    GraphLock guard(group->system->lock);
    group->volume = volume;
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::setPitch(float pitch) {
    if (!(pitch >= 0.0f)) return FMOD_ERR_INVALID_PARAM;
    ChannelGroupImpl* group = Impl(this);
    GraphLock guard(group->system->lock);
    group->pitch = pitch;
    return FMOD_OK;
}

// A name longer than the caller's buffer is cut to namelen - 1 characters, and the result is still
// FMOD_OK.
FMOD_RESULT FMOD::ChannelGroup::getName(char* name, int namelen) {
    if (name == nullptr || namelen <= 0) return FMOD_ERR_INVALID_PARAM;
    ChannelGroupImpl* group = Impl(this);
    GraphLock guard(group->system->lock);
    CopyName(name, static_cast<size_t>(namelen), group->name.c_str());
    return FMOD_OK;
}

// Connections.

FMOD_RESULT FMOD::DSPConnection::setMix(float volume) {
    akit::ConnectionImpl* connection = static_cast<akit::ConnectionImpl*>(this);
    // A connection has no system pointer of its own; the lock is reached through its input unit.
    GraphLock guard(connection->input->system->lock);
    // Takes effect when the connection is next pulled. At exactly 1.0 the input is added without
    // multiplying.
    connection->mix = volume;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSPConnection::getMix(float* volume) {
    if (volume == nullptr) return FMOD_ERR_INVALID_PARAM;
    akit::ConnectionImpl* connection = static_cast<akit::ConnectionImpl*>(this);
    GraphLock guard(connection->input->system->lock);
    *volume = connection->mix;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSPConnection::getInput(DSP** input) {
    if (input == nullptr) return FMOD_ERR_INVALID_PARAM;
    *input = static_cast<akit::ConnectionImpl*>(this)->input;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSPConnection::getOutput(DSP** output) {
    if (output == nullptr) return FMOD_ERR_INVALID_PARAM;
    *output = static_cast<akit::ConnectionImpl*>(this)->output;
    return FMOD_OK;
}

// Units.

FMOD_RESULT FMOD::DSP::release() {
    DSPImpl* unit = Impl(this);
    SystemImpl& s = *unit->system;
    GraphLock guard(s.lock);
    // Mixer, channel and root units belong to the kit's own objects and cannot be released by
    // callers.
    if (unit->kind == akit::UnitKind::GroupMixer || unit->kind == akit::UnitKind::Channel ||
        unit->kind == akit::UnitKind::Root)
        return FMOD_ERR_INVALID_HANDLE;
    // Closes the gap in the chain first, so the units below stay connected to those above and the
    // group's head moves down. DeleteUnit alone would cut them apart.
    remove();
    akit::DeleteUnit(s, unit);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getInput(int index, DSP** input, DSPConnection** inputconnection) {
    DSPImpl* unit = Impl(this);
    GraphLock guard(unit->system->lock);
    if (index < 0 || index >= static_cast<int>(unit->inputs.size())) return FMOD_ERR_INVALID_PARAM;
    ConnectionImpl* connection = unit->inputs[static_cast<size_t>(index)];
    // Either result may be null when the caller wants only the other one.
    if (input != nullptr) *input = connection->input;
    if (inputconnection != nullptr) *inputconnection = connection;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getOutput(int index, DSP** output, DSPConnection** outputconnection) {
    DSPImpl* unit = Impl(this);
    GraphLock guard(unit->system->lock);
    if (index < 0 || index >= static_cast<int>(unit->outputs.size())) return FMOD_ERR_INVALID_PARAM;
    ConnectionImpl* connection = unit->outputs[static_cast<size_t>(index)];
    if (output != nullptr) *output = connection->output;
    if (outputconnection != nullptr) *outputconnection = connection;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getNumInputs(int* numinputs) {
    if (numinputs == nullptr) return FMOD_ERR_INVALID_PARAM;
    DSPImpl* unit = Impl(this);
    GraphLock guard(unit->system->lock);
    *numinputs = static_cast<int>(unit->inputs.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getNumOutputs(int* numoutputs) {
    if (numoutputs == nullptr) return FMOD_ERR_INVALID_PARAM;
    DSPImpl* unit = Impl(this);
    GraphLock guard(unit->system->lock);
    *numoutputs = static_cast<int>(unit->outputs.size());
    return FMOD_OK;
}

// Makes target an input of this unit, after the inputs it already has. Adding the same target
// twice gives two connections, and so twice its level. The root cannot be an input, and neither
// can the unit itself.
FMOD_RESULT FMOD::DSP::addInput(DSP* target, DSPConnection** connection) {
    DSPImpl* unit = Impl(this);
    GraphLock guard(unit->system->lock);
    DSPImpl* input = target != nullptr ? Impl(target) : nullptr;
    if (input == nullptr || input == unit || input->kind == akit::UnitKind::Root) return FMOD_ERR_INVALID_PARAM;
    ConnectionImpl* made = akit::Connect(unit, input);
    if (made == nullptr) return FMOD_ERR_MEMORY;
    if (connection != nullptr) *connection = made;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::disconnectFrom(DSP* target) {
    DSPImpl* unit = Impl(this);
    GraphLock guard(unit->system->lock);
    if (target == nullptr) return FMOD_ERR_INVALID_PARAM;
    // The caller need not know which of the two feeds the other: both directions are tried, and a
    // direction without a connection is passed over.
    akit::Disconnect(unit, Impl(target));
    akit::Disconnect(Impl(target), unit);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::disconnectAll(bool inputs, bool outputs) {
    DSPImpl* unit = Impl(this);
    GraphLock guard(unit->system->lock);
    // Must come before the cut, because the new head is found through the unit's inputs.
    if (outputs) HandOverHead(*unit->system, unit);
    DisconnectEverything(unit, inputs, outputs);
    return FMOD_OK;
}

// Takes the unit out of the graph and joins its neighbours across the gap. The unit itself lives
// on without connections, so addDSP accepts it again.
FMOD_RESULT FMOD::DSP::remove() {
    DSPImpl* unit = Impl(this);
    SystemImpl& s = *unit->system;
    GraphLock guard(s.lock);
    if (unit->kind == akit::UnitKind::GroupMixer || unit->kind == akit::UnitKind::Root) return FMOD_ERR_INVALID_PARAM;
    HandOverHead(s, unit);
    // Each output is joined to each input: two outputs and three inputs give six connections. They
    // take the mix the unit had towards that output, so a chain keeps its level into the parent.
    // The unit's own connections must last until this is done.
    for (ConnectionImpl* out : std::vector<ConnectionImpl*>(unit->outputs))
        for (ConnectionImpl* in : unit->inputs)
            if (ConnectionImpl* joined = akit::Connect(out->output, in->input)) joined->mix = out->mix;
    DisconnectEverything(unit, true, true);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight) {
    DSPImpl* unit = Impl(this);
    GraphLock guard(unit->system->lock);
    // The caller's buffer must hold 32 bytes, and all of them are written.
    if (name != nullptr) CopyName(name, 32, unit->description.name);
    if (version != nullptr) *version = unit->description.version;
    if (channels != nullptr) *channels = unit->description.channels;
    if (configwidth != nullptr) *configwidth = 0;
    if (configheight != nullptr) *configheight = 0;
    return FMOD_OK;
}

// A setter and getter pair for a field that needs no checking. Process reads the active and bypass
// flags for every block, so a change is heard from the next block computed.
#define KIT_UNIT_FIELD(Setter, Getter, Type, field)                                                                    \
    FMOD_RESULT FMOD::DSP::Setter(Type value) {                                                                        \
        DSPImpl* unit = Impl(this);                                                                                    \
        GraphLock guard(unit->system->lock);                                                                           \
        unit->field = value;                                                                                           \
        return FMOD_OK;                                                                                                \
    }                                                                                                                  \
    FMOD_RESULT FMOD::DSP::Getter(Type* value) {                                                                       \
        if (value == nullptr) return FMOD_ERR_INVALID_PARAM;                                                           \
        DSPImpl* unit = Impl(this);                                                                                    \
        GraphLock guard(unit->system->lock);                                                                           \
        *value = unit->field;                                                                                          \
        return FMOD_OK;                                                                                                \
    }

KIT_UNIT_FIELD(setActive, getActive, bool, active)
KIT_UNIT_FIELD(setBypass, getBypass, bool, bypass)
KIT_UNIT_FIELD(setUserData, getUserData, void*, userData)
#undef KIT_UNIT_FIELD

FMOD_RESULT FMOD::DSP::setParameter(int index, float value) {
    DSPImpl* unit = Impl(this);
    GraphLock guard(unit->system->lock);
    // NaN is refused here because std::clamp would let it through: it compares as neither below
    // the minimum nor above the maximum.
    if (index < 0 || index >= static_cast<int>(unit->parameters.size()) || std::isnan(value))
        return FMOD_ERR_INVALID_PARAM;
    if (unit->kind == akit::UnitKind::Effect) {
        // The parameters vector must be as long as the type's table, since the index was checked
        // only against the vector.
        const akit::EffectParameter& range = akit::EffectParameters(unit->effectType)[static_cast<size_t>(index)];
        value = std::clamp(value, range.minimum, range.maximum);
    } else if (!unit->parameterInfo.empty()) {
        const FMOD_DSP_PARAMETERDESC& range = unit->parameterInfo[static_cast<size_t>(index)];
        // std::clamp needs its bounds in order; with a minimum above the maximum its behaviour is
        // undefined, so such a record leaves the value unlimited.
        if (range.min <= range.max) value = std::clamp(value, range.min, range.max);
    }
    // Stored after limiting and before the callback, so the unit keeps the value even if the
    // callback returns an error, which is then passed to the caller. Built-in effects need no
    // call, as Process hands them the vector with every block.
    unit->parameters[static_cast<size_t>(index)] = value;
    if (unit->kind == akit::UnitKind::Custom && unit->description.setparameter != nullptr)
        return unit->description.setparameter(&unit->state, index, value);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getParameter(int index, float* value, char* valuestr, int valuestrlen) {
    DSPImpl* unit = Impl(this);
    GraphLock guard(unit->system->lock);
    if (index < 0 || index >= static_cast<int>(unit->parameters.size())) return FMOD_ERR_INVALID_PARAM;
    if (value != nullptr) *value = unit->parameters[static_cast<size_t>(index)];
    // Emptied up front, so the caller gets a valid string also when no callback fills one in.
    if (valuestr != nullptr && valuestrlen > 0) valuestr[0] = '\0';
    if (unit->kind == akit::UnitKind::Custom && unit->description.getparameter != nullptr && value != nullptr) {
        char text[32] = {};
        // The callback may replace the stored value written above. Its text goes into a local
        // buffer first and is then cut to the caller's length, which the callback is not told.
        const FMOD_RESULT result = unit->description.getparameter(&unit->state, index, value, text);
        if (valuestr != nullptr && valuestrlen > 0) CopyName(valuestr, static_cast<size_t>(valuestrlen), text);
        return result;
    }
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getParameterInfo(int index, char* name, char* label, char* description, int descriptionlen,
                                        float* min, float* max) {
    DSPImpl* unit = Impl(this);
    GraphLock guard(unit->system->lock);
    if (index < 0 || index >= static_cast<int>(unit->parameters.size())) return FMOD_ERR_INVALID_PARAM;
    // Starts out all zero, so a unit without parameter records reports empty texts and a range of
    // 0 to 0 instead of failing.
    FMOD_DSP_PARAMETERDESC info{};
    if (unit->kind == akit::UnitKind::Effect) {
        const akit::EffectParameter& range = akit::EffectParameters(unit->effectType)[static_cast<size_t>(index)];
        info.min = range.minimum;
        info.max = range.maximum;
    } else if (!unit->parameterInfo.empty()) {
        info = unit->parameterInfo[static_cast<size_t>(index)];
    }
    // Name and label carry no length, so the caller's buffers must be as large as the record's own
    // fields, which are written in full. Only the description is cut to a given length.
    if (name != nullptr) CopyName(name, sizeof(info.name), info.name);
    if (label != nullptr) CopyName(label, sizeof(info.label), info.label);
    if (description != nullptr && descriptionlen > 0)
        CopyName(description, static_cast<size_t>(descriptionlen), info.description);
    if (min != nullptr) *min = info.min;
    if (max != nullptr) *max = info.max;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getNumParameters(int* numparams) {
    if (numparams == nullptr) return FMOD_ERR_INVALID_PARAM;
    DSPImpl* unit = Impl(this);
    GraphLock guard(unit->system->lock);
    *numparams = static_cast<int>(unit->parameters.size());
    return FMOD_OK;
}
