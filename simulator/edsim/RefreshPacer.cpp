/*
 * Keeps the flags and the one deadline by which a refresh is allowed or put off.
 */
#include "simulator/edsim/RefreshPacer.h"

namespace simulator {

bool RefreshPacer::Changed() {
  stale_ = changedSinceTick_ = true;
  if (timing_) return false;
  timing_ = true;
  return true;
}

RefreshPacer::Step RefreshPacer::Tick(Clock::time_point now) {
  const bool quiet = !changedSinceTick_;
  changedBeforeTick_ = changedSinceTick_;
  changedSinceTick_ = false;
  if (!stale_) {
    timing_ = false;
    return Step::StopTimer;
  }
  return quiet || now >= earliest_ ? Step::Refresh : Step::Wait;
}

bool RefreshPacer::ViewChanged(Clock::time_point now) {
  const bool clientBuilding = changedSinceTick_ || changedBeforeTick_;
  // Leaving the redraw to a tick is possible only while the timer runs.
  if (timing_ && clientBuilding && now < earliest_) {
    stale_ = true;
    return false;
  }
  return true;
}

void RefreshPacer::Refreshed(Clock::time_point start, Clock::time_point end) {
  stale_ = false;
  // Counted from the start: a refresh from 100 to 130 ms with a factor of 4 sets 220 ms.
  earliest_ = start + (end - start) * costFactor_;
}

}  // namespace simulator
