// CREATE end to end: Vorlane.exe builds inverted sectors in edsim.exe, which saves the level.

#include "Scenarios.h"

namespace e2e {

void CreateInvertedSectors(Context& context) {
    context.checks.That(false, "the CREATE scenario is not written yet");
}

} // namespace e2e
