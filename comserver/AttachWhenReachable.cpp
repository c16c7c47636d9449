/*
 * Blocks the calling thread, alternating attach attempts with short pauses until one succeeds or a
 * fixed deadline has passed.
 */
#include "comserver/AttachWhenReachable.h"

#include <thread>

#include "automation/Attach.h"
#include "automation/AutomationError.h"
#include "rtl/SteadyClock.h"

namespace comserver {

automation::OleVariant AttachWhenReachable(std::chrono::milliseconds patience, const char* progId) {
  const auto deadline = rtl::SteadyClock::now() + patience;
  for (;;) {
    try {
      return automation::AttachToServer(progId);
    } catch (const automation::AutomationError&) {
      // Tested only after a failure, so even zero patience gets one attempt, and a last try may
      // end past the deadline.
      if (rtl::SteadyClock::now() >= deadline) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace comserver
