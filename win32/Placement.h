#pragma once
// Where a program opens its window so that it stands beside others instead of over them.

#include <windows.h>

#include <vector>

namespace win32 {

// A window's place in `area` (a monitor's work area) that covers none of the rectangles kept clear,
// standing as close as it can to the first of them. Of the places that cover none, it takes the one
// where the window keeps most of its size `wanted`, made smaller where it must, but never below
// `smallest`; where no such place is left, the window of its size `wanted` (as far as the area holds
// it) covers them as little as it can.
RECT PlaceClearOf(const RECT& area, const std::vector<RECT>& keepClear, SIZE wanted, SIZE smallest);

// The same in the work area of the monitor that holds the most of the first rectangle (the primary
// monitor when none does).
RECT PlaceOnScreenClearOf(const std::vector<RECT>& keepClear, SIZE wanted, SIZE smallest);

// The tool's window on the screen, where its form description places it, whether it is open or not.
RECT ToolWindowRect();
// The tool's window, then every edsim window that shows: what a window opened beside a trial keeps clear
// of.
std::vector<RECT> TrialWindows();

}  // namespace win32
