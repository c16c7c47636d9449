#pragma once
// The end-to-end driver: starts Vorlane.exe (and edsim.exe, the simulated editor) under Wine and works
// their windows from outside, as a person would. One scenario a run; the exit code is 0 when every
// check held, 1 otherwise, 2 for a bad command line or a level or selection the scenario cannot use.
//
//   e2e_driver SCENARIO --vorlane EXE --edsim EXE --level FILE --out DIR [--ppi N]
//              [--select LIST] [--axis X|Y|Z] [--length TEXT] [--no-adjoin]      (the demo scenarios)
//   e2e_driver record-url ADDRESS FILE     (the home-page scenario's stand-in browser)

namespace e2e {

// Runs the scenario that the command line names, or the record-url command; returns the exit code.
int RunDriver(int argc, wchar_t** argv);

}  // namespace e2e
