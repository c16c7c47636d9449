/*
 * Keeps the table of recordings, turns one row of it into edsim's command line, and works out from
 * a recording's calls which error texts the tool would show. EdsimArguments reads only a row's
 * select and failures, while ImpliedBoxTexts goes by the recorded calls alone and needs no row of
 * the table.
 */
#include "tests/unit/recorder/EdsimRecordings.h"

#include "automation/AutomationError.h"
#include "ui/ErrorReport.h"

namespace recorder {

const std::vector<EdsimRecording>& EdsimRecordings() {
  static const std::vector<EdsimRecording> recordings = {
      {"box-z", "box.json", "all", {}, 'Z', "1.5", true},
      {"room-y", "room.json", "all", {}, 'Y', "1.5", true},
      {"sloped-x", "sloped.json", "all", {}, 'X', "0.5", true},
      {"room-x-unadjoined", "room.json", "all", {}, 'X', "0.25", false},
      {"room-z-editor-fails", "room.json", "all", {{"AddSector", 3, "The level is locked"}}, 'Z', "0.5", true},
  };
  return recordings;
}

std::vector<std::string> EdsimArguments(const EdsimRecording& recording) {
  std::vector<std::string> arguments = {"--select", std::string(recording.select)};
  // Each failure adds two arguments: the last row's gives --fail and then AddSector:3:The level is
  // locked.
  for (const simulator::PlannedFailure& failure : recording.failures)
    arguments.insert(arguments.end(),
                     {"--fail", failure.member + ":" + std::to_string(failure.nth) + ":" + failure.description});
  return arguments;
}

std::vector<std::string> ImpliedBoxTexts(const Recording& recording) {
  std::vector<std::string> texts;
  for (const Call& call : recording.calls) {
    std::string error;
    if (FAILED(call.lookup)) {
      error = call.lookup == DISP_E_UNKNOWNNAME || call.lookup == DISP_E_MEMBERNOTFOUND
                  ? "Method '" + call.member + "' not supported by automation object"
                  : automation::ErrorText(call.lookup);
    } else if (call.invoked && FAILED(call.hresult)) {
      if (call.hresult == DISP_E_EXCEPTION && call.exception)
        error = automation::TrimMessageEnd(call.exception->description);
      // The HRESULT's own text stands in when the call raised no exception or its description
      // trims to nothing.
      if (error.empty()) error = automation::ErrorText(call.hresult);
    } else {
      continue;
    }
    texts.push_back(ui::ErrorReportText(error));
  }
  return texts;
}

}  // namespace recorder
