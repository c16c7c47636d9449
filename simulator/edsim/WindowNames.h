#pragma once
// The names by which other programs find edsim's main window and ask it how it stands: edsim --quit,
// the benchmarks and the end-to-end drivers.

#include "WindowPlaces.h"

namespace simulator {

// The window class of edsim's main window, which the windows opened beside a trial keep clear of.
inline constexpr const wchar_t* kServerWindowClass = window_places::kEdsimWindowClass;
// The name of the message (RegisterWindowMessage) that asks that window whether its picture and status
// line show the level as it is now: it answers 1 when they do, 0 while a refresh is still to come (a
// client changed the level, or the view changed, since the last one, or the window is hidden).
inline constexpr const wchar_t* kPictureCurrentMessage = L"EdsimPictureCurrent";

}  // namespace simulator
