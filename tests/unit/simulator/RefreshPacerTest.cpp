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
  Ms lastMove{-1};            // when the view last changed
  size_t atOnce = 0;          // refreshes for a change of the view, at once
  bool timerRunning = false;
};

// One window thread: the changes of the level and of the view arrive at the given times (sorted; one
// that comes during a refresh waits for its end), and every refresh takes `cost`.
Timeline Simulate(const std::vector<Ms>& changes, Ms cost, const std::vector<Ms>& moves = {}) {
  RefreshPacer pacer(kInterval, kCostFactor);
  Timeline run;
  bool timer = false;
  Ms tick{0};  // the timer's next tick, while it runs
  Ms lastTick{-1};
  Ms now{0};
  const auto refresh = [&] {
    run.refreshes.push_back(now);
    run.quiet.push_back(run.lastChange <= lastTick);
    pacer.Refreshed(At(now), At(now + cost));
    now += cost;
  };
  for (size_t next = 0, move = 0; next < changes.size() || move < moves.size() || timer;) {
    const bool changeFirst = next < changes.size() && (move == moves.size() || changes[next] <= moves[move]);
    const Ms event = changeFirst ? changes[next] : move < moves.size() ? moves[move] : Ms::max();
    if (event != Ms::max() && (!timer || event <= tick)) {
      now = std::max(now, event);
      if (changeFirst) {
        ++next;
        run.lastChange = now;
        if (pacer.Changed()) {
          timer = true;
          tick = now + kInterval;
        }
      } else {
        ++move;
        run.lastMove = now;
        if (pacer.ViewChanged(At(now))) {
          ++run.atOnce;
          refresh();
        }
      }
      continue;
    }
    now = std::max(now, tick);
    const Ms thisTick = now;
    switch (pacer.Tick(At(now))) {
      case RefreshPacer::Step::Refresh: refresh(); break;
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

// A drag moves the view every 16 ms for two seconds. On its own it is redrawn at every move; while a
// client builds, its redraws keep to the pacer's rule as the timer's do, and the view the drag left
// shows soon after it ends; once the client has stopped, the drag is redrawn at every move again.
TEST(RefreshPacer, ADragIsRedrawnAtOnceUnlessItWouldDelayABuildingClient) {
  const std::vector<Ms> drag = Every(Ms{16}, Ms{0}, Ms{2000});
  const Timeline alone = Simulate({}, Ms{12}, drag);
  EXPECT_EQ(alone.atOnce, drag.size());
  EXPECT_EQ(alone.refreshes.size(), drag.size());

  for (const Ms cost : {Ms{1}, Ms{12}, Ms{40}}) {
    SCOPED_TRACE(std::to_string(cost.count()) + " ms a refresh");
    const std::vector<Ms> building = Every(Ms{2}, Ms{0}, Ms{3000});  // goes on after the drag ends
    const Timeline both = Simulate(building, cost, drag);
    ASSERT_FALSE(both.refreshes.empty());
    const Ms gap = cost * kCostFactor;
    for (size_t i = 1; i < both.refreshes.size() && both.refreshes[i] < Ms{3000}; ++i)
      EXPECT_GE(both.refreshes[i] - both.refreshes[i - 1], gap)
          << "refreshes " << i - 1 << " and " << i << " while the client builds";
    EXPECT_GT(both.atOnce, 0u) << "the drag is not held up for good";
    EXPECT_LE(both.atOnce, static_cast<size_t>(Ms{2000} / gap) + 1) << "nor redrawn at every move";
    const auto after = std::lower_bound(both.refreshes.begin(), both.refreshes.end(), both.lastMove);
    ASSERT_NE(after, both.refreshes.end()) << "the view the drag left is drawn";
    EXPECT_LE(*after - both.lastMove, 2 * kInterval + gap);
    EXPECT_FALSE(both.timerRunning);
  }

  // The client's calls stop at 500 ms; from the tick that finds them stopped on, every move is redrawn.
  const Timeline later = Simulate(Every(Ms{2}, Ms{0}, Ms{500}), Ms{12}, drag);
  const auto movesAfter =
      static_cast<size_t>(std::count_if(drag.begin(), drag.end(), [](Ms t) { return t >= Ms{800}; }));
  EXPECT_GE(later.atOnce, movesAfter);
}

}  // namespace
}  // namespace simulator
