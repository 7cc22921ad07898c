// Tweens: small value types that describe one colour or float animation,
// and a runner that plays at most one of them at a time as a coroutine of
// a host behaviour, one step per frame. Copies of a tween share its change
// listeners.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "scripts/engine/Math/Color.h"

namespace KovexEngine::UI
{
// The frame times the tweens advance by; the assembly points them at the
// engine's clock.
struct TweenClock
{
    std::function<float()> deltaTime;
    std::function<float()> unscaledDeltaTime;
};
TweenClock& TweenFrameClock();

class ColorTween
{
public:
    enum class ColorTweenMode : int
    {
        All = 0,
        RGB = 1,
        Alpha = 2,
    };

    Color startColor{0, 0, 0, 0};
    Color targetColor{0, 0, 0, 0};
    ColorTweenMode tweenMode = ColorTweenMode::All;
    float duration = 0;
    bool ignoreTimeScale = false;

    void AddOnChangedCallback(std::function<void(Color)> callback);
    bool ValidTarget() const { return m_Target != nullptr; }
    float GetDuration() const { return duration; }
    bool GetIgnoreTimescale() const { return ignoreTimeScale; }
    void TweenValue(float percentage) const;

private:
    std::shared_ptr<std::vector<std::function<void(Color)>>> m_Target;
};

class FloatTween
{
public:
    float startValue = 0;
    float targetValue = 0;
    float duration = 0;
    bool ignoreTimeScale = false;

    void AddOnChangedCallback(std::function<void(float)> callback);
    bool ValidTarget() const { return m_Target != nullptr; }
    float GetDuration() const { return duration; }
    bool GetIgnoreTimescale() const { return ignoreTimeScale; }
    void TweenValue(float percentage) const;

private:
    std::shared_ptr<std::vector<std::function<void(float)>>> m_Target;
};

// A coroutine as its host runs it: one MoveNext per frame until false.
class TweenEnumerator
{
public:
    virtual ~TweenEnumerator() = default;
    virtual bool MoveNext() = 0;
    // Always none: every step waits exactly one frame.
    const void* Current() const { return nullptr; }
    virtual void Dispose() = 0;
    [[noreturn]] void Reset() { throw std::logic_error("Specified method is not supported."); }
};

// The behaviour whose coroutines run the tweens.
class CoroutineHost
{
public:
    virtual ~CoroutineHost() = default;
    virtual bool alive() const = 0;
    virtual bool activeInHierarchy() const = 0;
    // Runs the first step at once and the others one per frame.
    virtual void StartCoroutine(std::shared_ptr<TweenEnumerator> coroutine) = 0;
    virtual void StopCoroutine(TweenEnumerator* coroutine) = 0;
};

void ReportTweenWithoutHost();

template <class T>
class TweenCoroutine : public TweenEnumerator
{
public:
    explicit TweenCoroutine(const T& tween) : m_Tween(tween) {}
    bool MoveNext() override
    {
        if (m_Finished)
            return false;
        if (!m_Started)
        {
            m_Started = true;
            if (!m_Tween.ValidTarget())
                return Finish();
            m_Elapsed = 0;
        }
        if (m_Elapsed < m_Tween.GetDuration())
        {
            const TweenClock& clock = TweenFrameClock();
            const auto& frameTime = m_Tween.GetIgnoreTimescale() ? clock.unscaledDeltaTime : clock.deltaTime;
            m_Elapsed += frameTime ? frameTime() : 0.0f;
            m_Percentage = std::clamp(m_Elapsed / m_Tween.GetDuration(), 0.0f, 1.0f);
            m_Tween.TweenValue(m_Percentage);
            return true;
        }
        m_Tween.TweenValue(1.0f);
        return Finish();
    }
    void Dispose() override { m_Finished = true; }

private:
    bool Finish()
    {
        m_Finished = true;
        return false;
    }
    T m_Tween;
    float m_Elapsed = 0;
    float m_Percentage = 0;
    bool m_Started = false;
    bool m_Finished = false;
};

template <class T>
class TweenRunner
{
public:
    void Init(CoroutineHost* host) { m_Host = host; }
    void StartTween(const T& tween)
    {
        if (m_Host == nullptr || !m_Host->alive())
        {
            ReportTweenWithoutHost();
            return;
        }
        if (m_Running)
        {
            m_Host->StopCoroutine(m_Running.get());
            m_Running.reset();
        }
        if (!m_Host->activeInHierarchy())
        {
            tween.TweenValue(1.0f);
            return;
        }
        m_Running = std::make_shared<TweenCoroutine<T>>(tween);
        m_Host->StartCoroutine(m_Running);
    }
    bool running() const { return m_Running != nullptr; }

private:
    CoroutineHost* m_Host = nullptr;
    std::shared_ptr<TweenEnumerator> m_Running;
};
}
