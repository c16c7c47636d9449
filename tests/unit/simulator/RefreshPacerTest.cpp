// When edsim's window refreshes while a client changes the level: driven by a simulated clock, with the
// timer behaving as a window timer does (ticks every interval while it runs; ticks missed while the
// thread is busy come as one, at once).

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "simulator/edsim/RefreshPacer.h"

namespace simulator {
namespace {

using Clock = RefreshPacer::Clock;
using Ms = std::chrono::milliseconds;

constexpr Ms kInterval{100};
constexpr int kCostFactor = 20;

Clock::time_point At(Ms t) { return Clock::time_point{} + t; }

struct Timeline {
  std::vector<Ms> refreshes;  // when each began
  std::vector<bool> quiet;    // for each: whether no change came since the tick before it
  Ms lastChange{-1};          // when the last change reached the window
  bool timerRunning = false;
};

// One window thread: the changes arrive at the given times (sorted; one that comes during a refresh waits
// for its end), and every refresh takes `cost`.
Timeline Simulate(const std::vector<Ms>& changes, Ms cost) {
  RefreshPacer pacer(kInterval, kCostFactor);
  Timeline run;
  bool timer = false;
  Ms tick{0};  // the timer's next tick, while it runs
  Ms lastTick{-1};
  Ms now{0};
  for (size_t next = 0; next < changes.size() || timer;) {
    if (next < changes.size() && (!timer || changes[next] <= tick)) {
      now = std::max(now, changes[next++]);
      run.lastChange = now;
      if (pacer.Changed()) {
        timer = true;
        tick = now + kInterval;
      }
      continue;
    }
    now = std::max(now, tick);
    const Ms thisTick = now;
    switch (pacer.Tick(At(now))) {
      case RefreshPacer::Step::Refresh:
        run.refreshes.push_back(now);
        run.quiet.push_back(run.lastChange <= lastTick);
        pacer.Refreshed(At(now), At(now + cost));
        now += cost;
        break;
      case RefreshPacer::Step::Wait: break;
      case RefreshPacer::Step::StopTimer: timer = false; continue;
    }
    lastTick = thisTick;
    tick = std::max(tick + kInterval, now);
  }
  run.timerRunning = timer;
  return run;
}

std::vector<Ms> Every(Ms step, Ms from, Ms until) {
  std::vector<Ms> times;
  for (Ms t = from; t < until; t += step) times.push_back(t);
  return times;
}

TEST(RefreshPacer, ABurstOfChangesGivesOneRefreshAfterTheInterval) {
  // A thousand changes within the first 100 ms, as a client's calls come.
  std::vector<Ms> changes;
  changes.reserve(1000);
  for (int i = 0; i < 1000; ++i) changes.push_back(Ms{i / 10});
  const Timeline run = Simulate(changes, Ms{3});
  EXPECT_EQ(run.refreshes, std::vector<Ms>{Ms{100}});
  EXPECT_FALSE(run.timerRunning) << "the tick after the refresh saw no change and stopped the timer";
}

TEST(RefreshPacer, AChangeAfterQuietRefreshesAgain) {
  const Timeline run = Simulate({Ms{0}, Ms{5}, Ms{1000}}, Ms{1});
  EXPECT_EQ(run.refreshes, (std::vector<Ms>{Ms{100}, Ms{1100}}));
  EXPECT_FALSE(run.timerRunning);
}

TEST(RefreshPacer, ARefreshForAnotherReasonMakesThePictureCurrent) {
  RefreshPacer pacer(kInterval, kCostFactor);
  ASSERT_TRUE(pacer.Changed());
  EXPECT_FALSE(pacer.Changed()) << "the timer runs already";
  pacer.Refreshed(At(Ms{10}), At(Ms{12}));  // a resize laid the level out again
  EXPECT_EQ(pacer.Tick(At(Ms{100})), RefreshPacer::Step::StopTimer);
  EXPECT_TRUE(pacer.Changed()) << "the timer stopped: the next change starts it again";
}

// While calls keep coming the window keeps refreshing, never more often than once a tick nor so often
// that refreshing takes more than 1 / kCostFactor of the time; once they stop, the last change shows
// within two ticks, however costly a refresh.
TEST(RefreshPacer, SteadyAndIrregularCallsAreShownAtABoundedRate) {
  struct Case {
    std::string label;
    std::vector<Ms> changes;
    Ms cost;
    bool steady = true;  // calls without pauses: the window refreshes while they come
  };
  std::vector<Case> cases = {
      {"a call every 2 ms for 3 s, cheap refreshes", Every(Ms{2}, Ms{0}, Ms{3000}), Ms{1}},
      {"a call every 2 ms for 3 s, 10 ms refreshes", Every(Ms{2}, Ms{0}, Ms{3000}), Ms{10}},
      {"a call every 2 ms for 20 s, 200 ms refreshes (a huge level)", Every(Ms{2}, Ms{0}, Ms{20000}), Ms{200}},
      {"a call every 150 ms, slower than the timer", Every(Ms{150}, Ms{0}, Ms{2000}), Ms{1}},
  };
  std::mt19937 random(11);
  for (int i = 0; i < 20; ++i) {  // bursts and pauses of random lengths
    std::vector<Ms> changes;
    Ms t{0};
    for (int burst = 0; burst < 8; ++burst) {
      const int calls = std::uniform_int_distribution(1, 400)(random);
      for (int c = 0; c < calls; ++c) changes.push_back(t += Ms{std::uniform_int_distribution(0, 3)(random)});
      t += Ms{std::uniform_int_distribution(0, 700)(random)};
    }
    cases.push_back(
        {"random schedule " + std::to_string(i), changes, Ms{std::uniform_int_distribution(0, 60)(random)}, false});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Timeline run = Simulate(c.changes, c.cost);
    ASSERT_FALSE(run.refreshes.empty());
    EXPECT_GE(run.refreshes.back(), run.lastChange) << "the final state appears";
    EXPECT_LE(run.refreshes.back() - run.lastChange, 2 * kInterval) << "and soon";
    EXPECT_FALSE(run.timerRunning);
    const Ms gap = std::max(kInterval, c.cost * kCostFactor);
    for (size_t i = 1; i < run.refreshes.size(); ++i) {
      EXPECT_GE(run.refreshes[i] - run.refreshes[i - 1], run.quiet[i] ? kInterval : gap)
          << "refreshes " << i - 1 << " and " << i << (run.quiet[i] ? ", after a tick without changes" : "");
    }
    // A long stream of calls is shown while it comes, not only at its end.
    const Ms span = c.changes.back() - c.changes.front();
    if (c.steady) {
      EXPECT_GE(static_cast<long>(run.refreshes.size()), span / (2 * gap))
          << "refreshes while " << span.count() << " ms of calls came";
    }
  }
}

}  // namespace
}  // namespace simulator
