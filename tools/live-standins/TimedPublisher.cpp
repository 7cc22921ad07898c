/*
 * One worker thread waits a period before each publication and finishes the stream itself, whether
 * the segments ran out or a stop came.
 */
#include "tools/live-standins/TimedPublisher.h"

TimedPublisher::TimedPublisher(LiveStream& stream, std::chrono::milliseconds period)
    : thread_(
          [this, &stream, period]
          {
              std::unique_lock lock(mutex_);
              // False once a period passes without a stop, which lets publishNext run.
              while (!stopping_ && !stopped_.wait_for(lock, period, [this] { return stopping_; }) &&
                     stream.publishNext())
              {
              }
              stream.finish();
          })
{
}

TimedPublisher::~TimedPublisher()
{
    stop();
}

void TimedPublisher::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable())
        thread_.join();
}
