/*
 * Forwards the scripts' C calls to players kept in a fixed table of slots. A call looks up its
 * slot's object, which is made on first need together with a player, and passes the work on to
 * that player. The player reports the end of a video back to the object as its delegate, which
 * then either starts again or raises the finish mark that scripts poll. Objects and used marks
 * change together, so a slot has an object exactly while it is marked used.
 */
#include "app/media/CustomVideoPlayerPlugin.h"

#include "platform/foundation/NSBundle.h"

#include <array>
#include <string_view>

namespace {

constexpr unsigned kSlotCount = 8;

// Built on the first call, so it does not depend on the order in which other files' statics are
// set up. The table owns the objects, and callers get a reference into it.
std::array<std::shared_ptr<CustomVideoPlayerInterface>, kSlotCount>& slotObjects() {
    static std::array<std::shared_ptr<CustomVideoPlayerInterface>, kSlotCount> slots;
    return slots;
}

std::array<bool, kSlotCount>& slotUsed() {
    static std::array<bool, kSlotCount> used{};
    return used;
}

// The cast turns a negative number into a huge one, so one comparison covers both ends: -1 becomes
// 4294967295 and fails, 7 passes, 8 fails.
bool inRange(int slot) { return static_cast<unsigned>(slot) < kSlotCount; }

// The object owns the player and the player holds the object only weakly, so the pair forms no
// ownership cycle.
void givePlayer(const std::shared_ptr<CustomVideoPlayerInterface>& object) {
    object->player = CustomVideoPlayer::create();
    object->player->setDelegate(object);
}

// Brings the slot into use; nullptr out of range.
std::shared_ptr<CustomVideoPlayerInterface> CustomVideoPlayerGetSlot(int slot) {
    if (!inRange(slot)) return nullptr;
    auto& object = slotObjects()[slot];
    if (!object) {
        object = std::make_shared<CustomVideoPlayerInterface>();
        givePlayer(object);
        slotUsed()[slot] = true;
    }
    // The functions below use the player without a null check, so no object leaves here without
    // one.
    if (!object->player) givePlayer(object);
    return object;
}

// A query's player: a free number is taken as by any other call, and
// answers as a new player does; nullptr out of range.
std::shared_ptr<CustomVideoPlayer> queriedPlayer(int slot) {
    auto object = CustomVideoPlayerGetSlot(slot);
    return object ? object->player : nullptr;
}

// A path that, joined to its folder as it stands, stays below it: one
// without a ".." step (a leading slash only doubles the folder's own).
bool staysInside(std::string_view path) {
    // Checks one step between slashes at a time. "a/../b" stops at its second step, while "..a"
    // and "a..b" pass because a step must equal ".." in full. At the last step end is the path's
    // size, so start moves past it and the loop ends, for an empty path after one round.
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

void CustomVideoPlayerInterface::loadVideo(const std::shared_ptr<NSURL>& url) {
    m_bFinish = false;
    player->loadVideo(url);
}

void CustomVideoPlayerInterface::playVideo() {
    // Before the player is ready nothing starts, and the request is not kept for later.
    if (player->readyToPlay()) play();
}

void CustomVideoPlayerInterface::play() {
    m_bFinish = false;
    player->playToTexture();
}

void CustomVideoPlayerInterface::unload() { player->unloadPlayer(); }

void CustomVideoPlayerInterface::onPlayerDidFinishPlayingVideo() {
    // A looping video goes back to the start before it plays again, and the finish mark stays
    // down.
    if (bLoop) {
        player->seekTo(0);
        play();
    } else {
        m_bFinish = true;
    }
}

std::shared_ptr<NSURL> CustomVideoPlayerMakeURL(const char* path) {
    const std::string_view text = path ? path : "";
    // Tested first, so the ".." rule applies only to bundle paths. A null path counts as empty and
    // gives the folder itself.
    if (text.find("://") != std::string_view::npos) return NSURL::URLWithString(text);
    if (!staysInside(text)) return nullptr;
    return NSURL::fileURLWithPath(NSBundle::mainBundle()->bundlePath() + "/Data/Raw/" + std::string(text));
}

extern "C" {

// Answers the lowest free number, or -1 when all eight are in use.
int CustomVideoPlayerCreate() {
    for (unsigned slot = 0; slot < kSlotCount; ++slot) {
        if (slotUsed()[slot]) continue;
        CustomVideoPlayerGetSlot(static_cast<int>(slot))->bLoop = false;
        return static_cast<int>(slot);
    }
    return -1;
}

void CustomVideoPlayerDestroy(int slot) {
    if (!inRange(slot)) return;
    auto& object = slotObjects()[slot];
    if (object) {
        if (object->player) {
            // Unloaded by name before the pointer is dropped, so the unloading does not depend on
            // this being the last owner.
            object->player->unloadPlayer();
            object->player = nullptr;
        }
        object = nullptr;
    }
    slotUsed()[slot] = false;
}

void CustomVideoPlayerLoad(int slot, const char* path) {
    auto object = CustomVideoPlayerGetSlot(slot);
    if (!object) return;
    if (object->player->isPlaying()) object->player->unloadPlayer();
    object->m_bFinish = false;
    object->loadVideo(CustomVideoPlayerMakeURL(path));
}

void CustomVideoPlayerPlay(int slot) {
    if (auto object = CustomVideoPlayerGetSlot(slot)) {
        object->m_bFinish = false;
        object->playVideo();
    }
}

void CustomVideoPlayerSetLoop(int slot, bool loop) {
    if (auto object = CustomVideoPlayerGetSlot(slot)) object->bLoop = loop;
}

void CustomVideoPlayerSetVolume(int slot, float volume) {
    if (auto object = CustomVideoPlayerGetSlot(slot)) object->player->setAudioVolume(volume);
}

void CustomVideoPlayerPause(int slot) {
    if (auto object = CustomVideoPlayerGetSlot(slot)) object->player->pause();
}

void CustomVideoPlayerResume(int slot) {
    if (auto object = CustomVideoPlayerGetSlot(slot)) object->player->resume();
}

void CustomVideoPlayerRewind(int slot) {
    if (auto object = CustomVideoPlayerGetSlot(slot)) object->player->rewind();
}

bool CustomVideoPlayerCanPlayToTexture(const char* path) {
    return CustomVideoPlayer::CanPlayToTexture(CustomVideoPlayerMakeURL(path));
}

bool CustomVideoPlayerIsReady(int slot) {
    auto player = queriedPlayer(slot);
    return player && player->readyToPlay();
}

float CustomVideoPlayerGetDuration(int slot) {
    auto player = queriedPlayer(slot);
    return player ? player->durationSeconds() : 0.0f;
}

// Either pointer may be null. Out of range, both targets keep what they held; otherwise fractions
// are cut, so 639.5 becomes 639.
void CustomVideoPlayerGetVideoSize(int slot, int* width, int* height) {
    auto player = queriedPlayer(slot);
    if (!player) return;
    const CGSizeValue size = player->videoSize();
    if (width) *width = static_cast<int>(size.width);
    if (height) *height = static_cast<int>(size.height);
}

void CustomVideoPlayerSetTextureId(int slot, int textureId) {
    if (auto object = CustomVideoPlayerGetSlot(slot)) object->player->setTextureID(textureId);
}

std::intptr_t CustomVideoPlayerGetCurrentFrameTexture(int slot) {
    auto player = queriedPlayer(slot);
    return player ? player->curFrameTexture() : 0;
}

void CustomVideoPlayerSeekTo(int slot, float seconds) {
    if (auto object = CustomVideoPlayerGetSlot(slot)) object->player->seekTo(seconds);
}

float CustomVideoPlayerGetCurrentTime(int slot) {
    auto player = queriedPlayer(slot);
    return player ? player->curTimeSeconds() : 0.0f;
}

bool CustomVideoPlayerIsPlaying(int slot) {
    auto player = queriedPlayer(slot);
    return player && player->isPlaying();
}

void CustomVideoPlayerUnload(int slot) {
    if (auto object = CustomVideoPlayerGetSlot(slot)) object->unload();
}

// Stays true after a video has ended without looping until the next load, play or Destroy;
// pausing, seeking, rewinding and unloading do not clear it.
bool CustomVideoPlayerIsFinished(int slot) {
    auto object = CustomVideoPlayerGetSlot(slot);
    return object && object->m_bFinish;
}

}  // extern "C"
