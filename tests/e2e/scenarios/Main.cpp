// The end-to-end driver: the scenarios of this folder, which register themselves, run by the harness.

#include "tests/e2e/harness/Driver.h"

int wmain(int argc, wchar_t** argv) { return e2e::RunDriver(argc, argv); }
