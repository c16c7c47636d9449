#pragma once
// The program's start-up sequence, apart from the platform's entry point so that tests can run it.

// Initialises COM, creates the main window, serves it until a termination request, then releases
// everything in order and uninitialises COM when it was initialised. Returns the process's exit code, 0
// on every path.
int RunVorlane();
