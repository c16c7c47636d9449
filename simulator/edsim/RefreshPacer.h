#pragma once
// When a window that shows a changing level lays it out and paints it again.
//
// A client may change the level hundreds of times a second, one call at a time; a refresh after every
// change would make each call pay for a layout and a paint of the whole level. So the first change
// starts a timer that ticks every interval, and later changes only mark the picture stale. A tick
// refreshes a stale picture, unless changes still come and the last refresh began less than
// `costFactor` times its own duration ago: then it waits for a later tick, so that however large the
// level, refreshing takes no more than about 1 / costFactor of a calling client's time. Once a whole
// interval has passed without a change the client has stopped, a refresh delays no call, and the next
// tick refreshes whatever it costs; so the state the last change left shows within two ticks. A tick
// that finds the picture current stops the timer.
//
// A person turning, zooming or panning the view wants it redrawn at once, at every move of the mouse.
// So it is, unless a client is changing the level at the same time and the timer runs for it: then a
// redraw waits, as the timer's refreshes do, until `costFactor` times the last refresh's duration has
// passed since it began, and until then the view stays stale and a tick refreshes it. A drag thus never
// takes more of a building client's time than the timer's refreshes would.
//
// Free of any window system and of the clock: the window tells it of changes, ticks (with the time) and
// refreshes (with what each cost), and does what it answers.

#include <chrono>

#include "rtl/SteadyClock.h"

namespace simulator {

class RefreshPacer {
public:
  using Clock = rtl::SteadyClock;
  enum class Step {
    Refresh,    // refresh now, then call Refreshed
    Wait,       // stale, but changes still come and the last refresh was too costly to repeat yet
    StopTimer,  // nothing changed since the last refresh
  };

  RefreshPacer(Clock::duration interval, int costFactor) : interval_(interval), costFactor_(costFactor) {}

  // How often the timer ticks.
  Clock::duration Interval() const { return interval_; }
  // The level or the view of it changed. True when the caller must start its timer, which then ticks
  // until a tick answers StopTimer.
  bool Changed();
  // What to do at a tick of the timer at `now`.
  Step Tick(Clock::time_point now);
  // The view changed at `now`: true to refresh at once (then call Refreshed); false to leave it to a
  // tick of the timer, which runs.
  bool ViewChanged(Clock::time_point now);
  // A refresh ran from `start` to `end`, asked for by Tick or ViewChanged or done for another reason (a
  // resize): the picture is current.
  void Refreshed(Clock::time_point start, Clock::time_point end);
  // Whether a change or a view change has come since the last refresh.
  bool Stale() const { return stale_; }

private:
  const Clock::duration interval_;
  const int costFactor_;
  bool stale_ = false;
  bool changedSinceTick_ = false;
  bool changedBeforeTick_ = false;  // the last tick saw changes since the one before it
  bool timing_ = false;
  Clock::time_point earliest_{};  // no refresh from a tick before this
};

}  // namespace simulator
