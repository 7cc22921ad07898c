/*
 * Drives one video in a plugin's player slot and shows its frames on a scene object. Start takes
 * the slot, Load only stores a path, and the next Update hands it to the plugin, so the slot has
 * to exist by then. Later updates fit the target to the video, wrap the plugin's current frame in
 * a texture and poll the plugin, raising an event when the state turns Ready or Finished. Paused
 * and Stopped are set by the methods here and yield only to a finished video when polled. A
 * texture is taken off the target before it is destroyed.
 */
#include "scripts/app/TargetVideoPlayback.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "scripts/app/AppLog.h"
#include "scripts/app/PluginBindings.h"

namespace AppScripts
{
namespace
{
constexpr int32_t kTextureFormatRGBA32 = 4;
constexpr int32_t kFilterBilinear = 1;
constexpr int32_t kWrapClamp = 1;

// Rests on the order of the enumerators in VideoState, as GetBufferPercent does.
bool InStates1To5(VideoState state)
{
    return state >= VideoState::Ready && state <= VideoState::Stopped;
}

// Seconds to whole milliseconds, toward zero. A time the plugin cannot
// give (not a number, or infinite) reads as 0, what its queries answer when
// they have nothing; one beyond the range of milliseconds stops at its end.
int32_t Milliseconds(float seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    const float ms = seconds * 1000.0f;
    // Compared as floats before the cast, because casting a float outside the range of int32_t is
    // undefined. The bound is 2 to the 31st, which a float holds exactly, unlike the largest
    // int32_t; a product that overflowed to infinity is caught here too.
    if (ms >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (ms <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(ms);
}

float Seconds(int32_t ms)
{
    // Divides as double, so 1500 gives 1.5 and not 1.
    return static_cast<float>(ms / 1000.0);
}

}

std::string Trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    // The cast matters for bytes above 127: isspace is undefined for negative values, which a
    // signed char would give. Text of nothing but spaces comes out empty.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

void TargetVideoPlayback::Awake()
{
    if (!m_Host.Alive(videoTarget))
        return;
    // The plugin's frames arrive upside down.
    m_Host.FlipMeshVertically(videoTarget);
    m_Host.FlipRawImageVertically(videoTarget);
}

void TargetVideoPlayback::Start()
{
    CreatePlayer();
    slotCreated = true;
}

// A file URL whose file is missing is refused here rather than handed on:
// the plugin would wait for it without a word and the player would never
// become ready, a failure no one hears of. It is reported instead.
bool TargetVideoPlayback::HandPathToPlugin()
{
    const std::string path = Trimmed(videoPath);
    // True only when the prefix stands at the very start; the file is then looked up by the rest
    // of the path, while the plugin gets the whole URL.
    if (path.rfind(kFileUrlPrefix, 0) == 0 &&
        !m_Host.FileExists(path.substr(std::char_traits<char>::length(kFileUrlPrefix))))
    {
        LogError("video file not found: " + path);
        // Set before the handlers run, so they see the error. It also keeps Update from polling
        // until Load resets the state.
        state = VideoState::Error;
        onError(kVideoErrorFileMissing, 0);
        return false;
    }
    LoadPlayer(path);
    SetPlayerLoop(loop);
    return true;
}

void TargetVideoPlayback::Update()
{
    if (videoPath.empty())
        return;
    if (!pathLoaded)
    {
        // Set before the attempt, so a missing file is reported once and not in every frame.
        pathLoaded = true;
        if (!HandPathToPlugin())
            return;
    }
    // Nothing was handed to the plugin: there is nothing to poll until the
    // next load.
    if (state == VideoState::Error)
        return;
    if (state == VideoState::Playing || state == VideoState::Paused)
    {
        // Runs once per load. Until the plugin knows a size of at least 1 by 1, the update ends
        // here, and texture, position and polling wait with it.
        if (!sized)
        {
            const Vector2 size = GetVideoSize();
            if (static_cast<int32_t>(size.x) < 1 || static_cast<int32_t>(size.y) < 1)
                return;
            ResizeToVideo();
            if (m_Host.Alive(shownTexture))
            {
                DestroyIfAlive(retiredTexture);
                // The texture of the previous size is only set aside here; ApplyVideoTexture below
                // destroys it before it asks for the new one.
                retiredTexture = shownTexture;
                shownTexture = nullptr;
            }
            sized = true;
        }
        ApplyVideoTexture();
        positionMs = Milliseconds(VideoPlugin::GetCurrentTime(slot));
    }
    if (PollState() == state)
        return;
    state = PollState();
    if (state == VideoState::Finished)
    {
        onEnd();
        // The handlers hear of the end before the restart. The state stays Finished until a later
        // poll finds the player playing.
        if (loop)
            PlayFrom(0);
    }
    else if (state == VideoState::Ready)
    {
        onReady();
        if (autoPlay)
            PlayFrom(0);
        // SetVolume ignores calls before Ready, so the stored volume is given to the plugin here,
        // for each video that becomes ready.
        SetVolume(volume);
    }
}

VideoState TargetVideoPlayback::PollState() const
{
    // The order decides. The end wins over everything, so a paused or stopped player can still
    // finish. Paused and Stopped are then kept whatever the plugin says, and playing is asked
    // before ready, since a playing video can be ready as well. With no answer the state stays.
    if (VideoPlugin::IsFinished(slot))
        return VideoState::Finished;
    if (state == VideoState::Paused || state == VideoState::Stopped)
        return state;
    if (VideoPlugin::IsPlaying(slot))
        return VideoState::Playing;
    if (VideoPlugin::IsReady(slot))
        return VideoState::Ready;
    return state;
}

// Takes the pointer by reference and clears it even when the texture was already gone, so no stale
// pointer is left behind.
void TargetVideoPlayback::DestroyIfAlive(Object*& texture)
{
    if (m_Host.Alive(texture))
        DestroyTexture(texture);
    texture = nullptr;
}

// The target's material would otherwise keep drawing the native frame the
// texture wrapped, which the plugin deletes when it unloads: black where a
// frame of the video belongs (a target found again is shown before the
// player's next update).
void TargetVideoPlayback::TakeTextureFromTarget()
{
    // Clears the object that was given the texture, which need not be the current videoTarget if
    // that has been changed since.
    if (m_Host.Alive(m_TargetShowing))
    {
        m_Host.SetRendererTexture(m_TargetShowing, nullptr);
        m_Host.SetRawImageTexture(m_TargetShowing, nullptr);
    }
    m_TextureOnTarget = m_TargetShowing = nullptr;
}

void TargetVideoPlayback::DestroyTexture(Object* texture)
{
    if (texture == m_TextureOnTarget)
        TakeTextureFromTarget();
    m_Host.DestroyTexture(texture);
}

void TargetVideoPlayback::ApplyVideoTexture()
{
    if (m_Host.Alive(retiredTexture))
        DestroyIfAlive(retiredTexture);
    if (state == VideoState::Playing || state == VideoState::Paused)
    {
        Object* texture = UpdateVideoTexture();
        // Without a texture there is no first frame either, so onFirstFrame waits for a later
        // update.
        if (texture == nullptr)
            return;
        if (m_Host.Alive(videoTarget))
        {
            m_Host.SetRendererTexture(videoTarget, texture);
            m_Host.SetRawImageTexture(videoTarget, texture);
            m_TargetShowing = videoTarget;
            m_TextureOnTarget = texture;
        }
        shownTexture = texture;
    }
    if (!firstFrameDone)
    {
        firstFrameDone = true;
        // Copied and cleared before the call, so each handler runs once and one that a handler
        // adds meanwhile is not wiped out.
        const Multicast<> handlers = onFirstFrame;
        onFirstFrame.Clear();
        handlers();
    }
}

Object* TargetVideoPlayback::UpdateVideoTexture()
{
    const intptr_t handle = VideoPlugin::IsReady(slot) ? VideoPlugin::GetCurrentFrameTexture(slot) : 0;
    // With no new frame the last texture stays in use; it is null if none was made yet.
    if (handle == 0)
        return videoTexture;
    // Made once, at the size of the video, after which only the native handle is swapped. A video
    // of another size needs a new wrapper, which is why LoadPlayer destroys the old one.
    if (!m_Host.Alive(videoTexture))
    {
        const Vector2 size = GetVideoSize();
        videoTexture =
            m_Host.CreateExternalTexture(static_cast<int32_t>(size.x), static_cast<int32_t>(size.y),
                                         kTextureFormatRGBA32, false, false, handle, kFilterBilinear, kWrapClamp);
    }
    m_Host.UpdateExternalTexture(videoTexture, handle);
    return videoTexture;
}

void TargetVideoPlayback::OnDestroy()
{
    // Unloading comes first and takes the texture off the target, so that nothing still draws it
    // when the textures and the slot go.
    UnloadPlayer();
    DestroyIfAlive(retiredTexture);
    if (m_Host.Alive(shownTexture))
        DestroyTexture(shownTexture);
    VideoPlugin::Destroy(slot);
    if (m_Host.Alive(videoTexture))
        DestroyTexture(videoTexture);
    videoTexture = nullptr;
    slot = -1;
}

void TargetVideoPlayback::OnApplicationPause(bool paused)
{
    LogInfo(std::string("video playback: application paused ") + (paused ? "True" : "False"));
    if (paused)
    {
        // Saved before Stop, which sets the position to 0. A video paused at 12000 ms is stopped
        // here and, on return, sought to 12 s, started and paused again.
        savedPositionMs = positionMs;
        if (state == VideoState::Paused)
            pausedBeforeSuspend = true;
        Stop();
        return;
    }
    // Stop has set this; left on, it would make the next Play start over from 0.
    restartFromStart = false;
    PlayFrom(savedPositionMs);
    if (pausedBeforeSuspend)
    {
        state = VideoState::Paused;
        VideoPlugin::Pause(slot);
        pausedBeforeSuspend = false;
    }
}

// Unloads the old video at once, but the new path waits for the next Update, which sees pathLoaded
// cleared. Clearing sized makes the target fit again, and leaving the Error state lets polling
// resume.
void TargetVideoPlayback::Load(const std::string& path)
{
    if (state != VideoState::NotReady)
        Unload();
    pathLoaded = false;
    sized = false;
    videoPath = path;
    if (slotCreated)
        state = VideoState::NotReady;
}

void TargetVideoPlayback::Play()
{
    // After Stop the state is Stopped; PlayFrom turns it into Playing, so neither branch below
    // acts and the video is started once. If Pause came after Stop, the state is still Paused here
    // and the resume below follows.
    if (restartFromStart)
    {
        PlayFrom(0);
        restartFromStart = false;
    }
    if (state == VideoState::Ready || state == VideoState::Finished || state == VideoState::Stopped)
        PlayFrom(0);
    else if (state == VideoState::Paused)
    {
        VideoPlugin::Resume(slot);
        state = VideoState::Playing;
    }
}

void TargetVideoPlayback::Pause()
{
    if (state == VideoState::Playing)
        PausePlayer();
    state = VideoState::Paused;
}

void TargetVideoPlayback::Stop()
{
    // The plugin has no stop of its own here: the video is paused and stays loaded, and
    // restartFromStart makes the next Play rewind. PausePlayer sets Paused, so Stopped has to be
    // assigned after it.
    if (state == VideoState::Playing)
        PausePlayer();
    restartFromStart = true;
    state = VideoState::Stopped;
    positionMs = 0;
}

// Keeps videoPath and pathLoaded, so a path already handed over is not loaded again until Load is
// called.
void TargetVideoPlayback::Unload()
{
    sized = false;
    UnloadPlayer();
    state = VideoState::NotReady;
}

void TargetVideoPlayback::SeekTo(int32_t ms)
{
    // Ignored before playback has begun, Ready included.
    if (state == VideoState::Finished || state == VideoState::Playing || state == VideoState::Paused ||
        state == VideoState::Stopped)
        SeekPlayer(ms);
}

void TargetVideoPlayback::PlayFrom(int32_t ms)
{
    const float seconds = Seconds(ms);
    if (VideoPlugin::IsPlaying(slot))
        VideoPlugin::SeekTo(slot, seconds);
    else
    {
        // A Ready player is started without a seek, so ms takes effect only when the player is
        // already playing or in another state.
        if (state != VideoState::Ready)
            VideoPlugin::SeekTo(slot, seconds);
        VideoPlugin::Play(slot);
    }
    // PollState holds on to Stopped, so the plugin's report alone would not lead out of it.
    if (state == VideoState::Stopped)
        state = VideoState::Playing;
}

void TargetVideoPlayback::SetVolume(float value)
{
    // A value given outside these states is dropped and not stored for later.
    if (!InStates1To5(state))
        return;
    volume = value;
    VideoPlugin::SetVolume(slot, value);
}

void TargetVideoPlayback::PauseIfPlaying()
{
    if (state == VideoState::Playing)
        Pause();
}

void TargetVideoPlayback::ResumeIfPaused()
{
    if (state == VideoState::Paused)
        Play();
}

int32_t TargetVideoPlayback::GetPositionMs() const
{
    // The position read in the last Update that got that far, not a fresh query; Ready and Stopped
    // give 0.
    return state == VideoState::Finished || state == VideoState::Playing || state == VideoState::Paused ? positionMs
                                                                                                        : 0;
}

int32_t TargetVideoPlayback::GetDuration() const
{
    return InStates1To5(state) ? GetDurationMs() : 0;
}

int32_t TargetVideoPlayback::GetBufferPercent() const
{
    // Constant answers by state: -1 from Ready to Paused and 0 otherwise, with no fill level
    // measured.
    return state >= VideoState::Ready && state <= VideoState::Paused ? -1 : 0;
}

int32_t TargetVideoPlayback::GetVideoWidth() const
{
    return static_cast<int32_t>(GetVideoSize().x);
}

int32_t TargetVideoPlayback::GetVideoHeight() const
{
    return static_cast<int32_t>(GetVideoSize().y);
}

void TargetVideoPlayback::ResizeToVideo()
{
    if (state != VideoState::Playing || !m_Host.Alive(resizeTarget))
        return;
    const Vector2 screen = m_Host.ScreenSize();
    const Vector2 video = GetVideoSize();
    const float vw = static_cast<float>(static_cast<int32_t>(video.x));
    const float vh = static_cast<float>(static_cast<int32_t>(video.y));
    // The screen-fit behaviour also asks while the size is not yet known:
    // its aspect would give the quad a NaN scale.
    if (vw < 1 || vh < 1)
        return;
    // Height over width: 1920 by 1080 gives 0.5625, so below 1 is landscape.
    const float r = vh / vw;
    if (fitToScreen)
    {
        const float sr = screen.y / screen.x;
        const float k = sr / r;
        Vector3 scale = m_Host.GetLocalScale(resizeTarget);
        const bool landscape = r < 1.0f;
        // Acts only when screen and video lie the same way and the video is the taller in
        // proportion. Then k is below 1 and the scale shrinks: a 4 to 3 video (0.75) on a 16 to 9
        // screen (0.5625) gets k = 0.75.
        const bool grow = landscape ? sr < 1.0f && r > sr : sr > 1.0f && r > sr;
        if (grow)
            m_Host.SetLocalScale(resizeTarget, {scale.x * k, scale.y * k, scale.z * k});
        // Overwrites the configured axis: landscape keeps the width and derives the height,
        // portrait the reverse.
        scaleAxis = landscape ? 0 : 2;
    }
    // Read again, since the step above may have changed it. Each case keeps one axis and derives
    // another: on axis 0 a width of 20 with r = 0.5625 gives a height of 11.25. An unknown axis
    // derives nothing.
    const Vector3 s = m_Host.GetLocalScale(resizeTarget);
    Vector3 fitted = s;
    switch (scaleAxis)
    {
    case 0:
        fitted = {s.x, s.x * r, s.z};
        break;
    case 1:
        fitted = {s.x, s.y, s.x * r};
        break;
    case 2:
        fitted = {s.y / r, s.y, s.z};
        break;
    case 3:
        fitted = {s.x, s.y, s.y / r};
        break;
    // Width from depth multiplied by r, as the depth from width is.
    case 4:
        fitted = {s.z * r, s.y, s.z};
        break;
    case 5:
        fitted = {s.x, s.z * r, s.z};
        break;
    default:
        return;
    }
    m_Host.SetLocalScale(resizeTarget, fitted);
}

void TargetVideoPlayback::CreatePlayer()
{
    slot = VideoPlugin::Create();
}

void TargetVideoPlayback::DestroyPlayer()
{
    VideoPlugin::Destroy(slot);
    DestroyIfAlive(videoTexture);
    slot = -1;
}

bool TargetVideoPlayback::LoadPlayer(const std::string& path)
{
    // The old wrapper has the size and native frame of the previous video, so it goes before the
    // next one loads.
    DestroyIfAlive(videoTexture);
    if (VideoPlugin::CanPlayToTexture(path))
        VideoPlugin::Load(slot, path);
    return true;
}

void TargetVideoPlayback::UnloadPlayer()
{
    VideoPlugin::Unload(slot);
    // The plugin's frames went with the video.
    if (m_TextureOnTarget != nullptr)
        TakeTextureFromTarget();
}

void TargetVideoPlayback::PausePlayer()
{
    state = VideoState::Paused;
    VideoPlugin::Pause(slot);
}

void TargetVideoPlayback::ResumePlayer()
{
    VideoPlugin::Resume(slot);
    state = VideoState::Playing;
}

void TargetVideoPlayback::SetPlayerLoop(bool value)
{
    VideoPlugin::SetLoop(slot, value);
}

void TargetVideoPlayback::SetPlayerVolume(float value)
{
    VideoPlugin::SetVolume(slot, value);
}

void TargetVideoPlayback::SetPlayerTextureId(int32_t id)
{
    VideoPlugin::SetTextureId(slot, id);
}

void TargetVideoPlayback::SeekPlayer(int32_t ms)
{
    VideoPlugin::SeekTo(slot, Seconds(ms));
}

bool TargetVideoPlayback::PlayerIsReady() const
{
    return VideoPlugin::IsReady(slot);
}

bool TargetVideoPlayback::PlayerIsPlaying() const
{
    return VideoPlugin::IsPlaying(slot);
}

float TargetVideoPlayback::GetPlayerDuration() const
{
    return VideoPlugin::GetDuration(slot);
}

float TargetVideoPlayback::GetPlayerCurrentTime() const
{
    return VideoPlugin::GetCurrentTime(slot);
}

int32_t TargetVideoPlayback::GetDurationMs() const
{
    return Milliseconds(GetPlayerDuration());
}

// Asks the plugin at this moment and in whatever state, unlike GetPositionMs.
int32_t TargetVideoPlayback::GetCurrentPositionMs() const
{
    return Milliseconds(GetPlayerCurrentTime());
}

Vector2 TargetVideoPlayback::GetVideoSize() const
{
    // Starting from 0 means that a size the plugin leaves unset reads as 0 by 0, which Update and
    // ResizeToVideo treat as not yet known.
    int32_t width = 0;
    int32_t height = 0;
    VideoPlugin::GetVideoSize(slot, width, height);
    return {static_cast<float>(width), static_cast<float>(height)};
}
}
