#pragma once
// edsim's window as the level's scene says it looks: the scene it lays out for its client area from a
// view, points where a shape of the scene shows its own paint (nothing painted later lies over them),
// whether the screen shows a colour there, and the status line under the views.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "Capture.h"
#include "Check.h"
#include "Scenario.h"
#include "simulator/model/Document.h"
#include "simulator/picture/Scene.h"
#include "simulator/picture/ViewState.h"

namespace e2e {

// How long the window may take to show a change.
inline constexpr DWORD kRedrawTimeoutMs = 5000;

// "#rrggbb".
std::string ColourText(COLORREF colour);

// The window's client area on the screen.
RECT ClientOnScreen(HWND window);

// The scene edsim lays out for its client area at the prefix's density, from the view given, in map
// mode 0.
simulator::Scene SceneFor(const Context& context, HWND window, const simulator::Document& document,
                          const simulator::ViewState& view = simulator::ViewState());

std::vector<const simulator::View*> ViewsOf(const simulator::Scene& scene);

// Whether the colour shows at the scene point or a pixel next to it (lines are drawn at rounded pixels).
bool ShowsNear(const Capture& capture, const RECT& client, simulator::Point2 at, COLORREF colour);

// A point inside the view's frame where its shape `index` shows its own paint: on an edge of its outline,
// or well inside its fill; none when everything of it lies under what is painted later or outside the frame.
std::optional<simulator::Point2> ClearPoint(const simulator::View& view, size_t index, bool onEdge, double fontSize);

// Where the view fills the sector last, at a point where nothing painted later lies, and in what colour
// the window shows that fill.
struct Painted {
  simulator::Point2 at;
  COLORREF colour;
};
std::optional<Painted> FillOf(const simulator::View& view, int32_t sector, double fontSize);
// The same in every view; throws Fatal when a view has no such point.
std::vector<Painted> FillsOf(const simulator::Scene& scene, int32_t sector);
// Waits until the window shows each colour at its point.
bool ShowsAll(HWND window, const std::vector<Painted>& paint);

// The status line's lines but its last two, which are the scene's; and the last two, on what the cursor
// points at.
std::string StatusOf(HWND window);
std::string PointerLinesOf(HWND window);
// Waits for the status line to show the scene's status; a check, and Fatal when it never does.
void ExpectStatus(Checks& checks, HWND window, const simulator::Scene& scene, const std::string& when);

}  // namespace e2e
