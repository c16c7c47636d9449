// edsim's window worked as a person works it: a drag turns the level, the wheel zooms about the cursor, a
// right drag and a drag with Shift pan, the keys turn, zoom, go home and look along the axes, a click on
// a small view looks as it does, B, N and A choose what shows; the cursor outlines and names what it
// points at, and a click pins it. After each, the status line says the view as the model's own view
// state says it should be, and the new box shows its colour at the point of the main view where the
// model's scene has it show.

#include "automation/Locale.h"
#include "comserver/AttachWhenReachable.h"
#include "simulator/model/Boxes.h"
#include "simulator/model/LevelFile.h"
#include "simulator/picture/Pick.h"
#include "simulator/picture/win32/GdiPainter.h"
#include "tests/e2e/harness/BoxByCalls.h"
#include "tests/e2e/harness/Editor.h"
#include "tests/e2e/harness/EdsimView.h"
#include "tests/e2e/harness/Remote.h"
#include "tests/e2e/harness/Scenario.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {
namespace {

using simulator::Point2;
using simulator::Scene;
using simulator::ViewState;

// The window, the level it shows, and the view the model expects it to show.
class TurnedWindow {
public:
  TurnedWindow(Context& context, HWND window, simulator::Document document, int32_t made)
      : context_(context), window_(window), document_(std::move(document)), made_(made) {}

  ViewState& View() { return view_; }
  Scene Expected() const { return SceneFor(context_, window_, document_, view_); }
  const simulator::Document& Level() const { return document_; }

  // A point of the client area on the screen.
  POINT OnScreen(Point2 at) const {
    const RECT client = ClientOnScreen(window_);
    return {client.left + std::lround(at.x), client.top + std::lround(at.y)};
  }
  Point2 MainMiddle() const {
    const simulator::Rect2 frame = Expected().axonometric.frame;
    return {frame.left + frame.width / 2, frame.top + frame.height / 2};
  }
  // Out of the main view, where the cursor points at nothing and outlines nothing over it.
  void Park() const {
    const simulator::Rect2 side = Expected().orthographic[2].frame;
    MoveTo(OnScreen({side.left + 3, side.top + 3}));
  }

  // The status line says the view expected, and the main view shows the new box where the model's
  // scene has it show, in the shade the view gives it.
  void Check(const std::string& when) const {
    Checks& checks = context_.checks;
    Park();
    const Scene scene = Expected();
    ExpectStatus(checks, window_, scene, when);
    const std::optional<Painted> fill = FillOf(scene.axonometric, made_, scene.fontSize);
    if (!checks.That(fill.has_value(), "the model's main view has a clear point of the new box " + when)) return;
    checks.That(ShowsAll(window_, {*fill}), "the main view shows the new box in " + ColourText(fill->colour) + " at (" +
                                                std::to_string(std::lround(fill->at.x)) + ", " +
                                                std::to_string(std::lround(fill->at.y)) + ") " + when);
  }

private:
  Context& context_;
  HWND window_;
  const simulator::Document document_;
  const int32_t made_;
  ViewState view_;
};

// Drags, the wheel and the keys, each checked as the model's view state takes it.
void TurnZoomPan(TurnedWindow& turned) {
  ViewState& view = turned.View();
  const Point2 middle = turned.MainMiddle();
  DragFrom(turned.OnScreen(middle), turned.OnScreen({middle.x + 60, middle.y + 25}));
  view.Turn(-60 * ViewState::kDegreesPerPixel, 25 * ViewState::kDegreesPerPixel);
  turned.Check("after a drag to the right and down");

  const Scene dragged = turned.Expected();
  const Point2 at{middle.x - dragged.axonometric.frame.width / 5, middle.y + dragged.axonometric.frame.height / 6};
  TurnWheel(turned.OnScreen(at), 1);
  view.ZoomAbout(ViewState::kZoomStep, at, dragged.axonometric.frame);
  turned.Check("after a notch of the wheel");

  DragFrom(turned.OnScreen(middle), turned.OnScreen({middle.x - 40, middle.y + 30}), true);
  view.PanBy({-40, 30}, dragged.axonometric.frame);
  turned.Check("after a drag with the right button");
  DragFrom(turned.OnScreen(middle), turned.OnScreen({middle.x + 25, middle.y - 15}), false, true);
  view.PanBy({25, -15}, dragged.axonometric.frame);
  turned.Check("after a drag with Shift");

  const struct {
    WORD key;
    const char* name;
    std::function<void(ViewState&)> expect;
  } keys[] = {
      {VK_LEFT, "the left arrow", [](ViewState& v) { v.Turn(ViewState::kTurnStep, 0); }},
      {VK_UP, "the up arrow", [](ViewState& v) { v.Turn(0, -ViewState::kTurnStep); }},
      {VK_ADD, "+", [&](ViewState& v) { v.ZoomAbout(ViewState::kZoomStep, middle, dragged.axonometric.frame); }},
      {VK_SUBTRACT, "-",
       [&](ViewState& v) { v.ZoomAbout(1 / ViewState::kZoomStep, middle, dragged.axonometric.frame); }},
      {VK_HOME, "Home", [](ViewState& v) { v.Home(); }},
      {'1', "1", [](ViewState& v) { v.LookAlong(0); }},
      {'2', "2", [](ViewState& v) { v.LookAlong(1); }},
  };
  for (const auto& key : keys) {
    PressKey(key.key);
    key.expect(view);
    turned.Check("after " + std::string(key.name) + " (" + view.Name() + ")");
  }

  // A click on the top view makes the main view look down along z, as the top view does.
  const simulator::Rect2 top = turned.Expected().orthographic[0].frame;
  ClickAt(turned.OnScreen({top.left + top.width / 2, top.top + top.height / 2}));
  view.LookAlong(2);
  turned.Check("after a click on the top view");
  PressKey(VK_HOME);
  view.Home();
  turned.Check("after Home again");
}

// B hides the new box in every view, N shows it (and the selection), A everything again.
void BeforeAndAfter(Context& context, TurnedWindow& turned, HWND window, int32_t made) {
  Checks& checks = context.checks;
  ViewState& view = turned.View();
  const std::vector<Painted> shown = FillsOf(turned.Expected(), made);
  PressKey('B');
  view.Show(simulator::Shown::Loaded);
  turned.Park();
  ExpectStatus(checks, window, turned.Expected(), "after B");
  const auto anyShows = [&] {
    const RECT client = ClientOnScreen(window);
    const Capture capture = Capture::Of(client);
    return std::any_of(shown.begin(), shown.end(),
                       [&](const Painted& fill) { return ShowsNear(capture, client, fill.at, fill.colour); });
  };
  checks.That(WaitFor(kRedrawTimeoutMs, [&] { return !anyShows(); }),
              "with B no view shows the new box's colour where it was");
  PressKey('N');
  view.Show(simulator::Shown::New);
  turned.Check("after N");
  PressKey('A');
  view.Show(simulator::Shown::All);
  turned.Check("after A");
}

// The cursor over the new box outlines it in black and the status line names it; a click pins it, and it
// stays named when the cursor leaves; a click on nothing lets it go.
void PointAndPin(Context& context, TurnedWindow& turned, HWND window, int32_t made) {
  Checks& checks = context.checks;
  const Scene scene = turned.Expected();
  const std::optional<Painted> fill = FillOf(scene.axonometric, made, scene.fontSize);
  if (!fill) throw Fatal("the model's main view has no clear point of the new box");
  const std::optional<simulator::SurfaceRef> under = simulator::PickAt(scene, fill->at);
  if (!checks.That(under && under->sector == made, "the model picks the new box at its clear point")) return;
  const auto pointerLines = [&](std::optional<simulator::SurfaceRef> pinned,
                                std::optional<simulator::SurfaceRef> pointed) {
    return simulator::PointerText(turned.Level(), pinned, pointed, automation::UserDecimalSeparator());
  };
  // With the cursor held at the point; a failure says where it was.
  const auto expectLine = [&](Point2 at, const std::string& expected, const std::string& when) {
    const POINT screen = turned.OnScreen(at);
    if (!HoldAt(screen, kRedrawTimeoutMs, [&] { return PointerLinesOf(window) == expected; }))
      checks.Note("the cursor was at " + CursorText() + ", put at (" + std::to_string(screen.x) + ", " +
                  std::to_string(screen.y) + ")");
    checks.Equal("the status line's last two lines " + when, PointerLinesOf(window), expected);
  };

  // An edge of the face under the cursor, which is black only while the box is pointed at.
  const auto facet =
      std::find_if(scene.facets.begin(), scene.facets.end(), [&](const auto& f) { return f.surface == *under; });
  const simulator::PointList& corners = scene.axonometric.polygons.at(facet->polygon).points;
  const Painted black{{(corners[0].x + corners[1].x) / 2, (corners[0].y + corners[1].y) / 2},
                      simulator::ColourOf(simulator::look::kText)};
  {
    const RECT client = ClientOnScreen(window);
    checks.That(!ShowsNear(Capture::Of(client), client, black.at, black.colour),
                "the new box's edge is not black while nothing points at it");
  }
  expectLine(fill->at, pointerLines(std::nullopt, under), "with the cursor over the new box");
  checks.That(ShowsAll(window, {black}), "the new box pointed at is outlined in black");

  ClickAt(turned.OnScreen(fill->at));
  expectLine(fill->at, pointerLines(under, under), "after a click on the new box");
  // A corner of the main view where the level does not reach.
  const simulator::Rect2& frame = scene.axonometric.frame;
  const Point2 empty{frame.left + 3, frame.top + 3};
  if (!checks.That(!simulator::PickAt(scene, empty), "the model has nothing at the main view's corner")) return;
  expectLine(empty, pointerLines(under, std::nullopt), "with the cursor away from the pinned box");
  checks.That(ShowsAll(window, {black}), "the pinned box stays outlined in black");
  ClickAt(turned.OnScreen(empty));
  expectLine(empty, pointerLines(std::nullopt, std::nullopt), "after a click on nothing");
  checks.That(WaitFor(kRedrawTimeoutMs,
                      [&] {
                        const RECT client = ClientOnScreen(window);
                        return !ShowsNear(Capture::Of(client), client, black.at, black.colour);
                      }),
              "the box let go is outlined as before");
}

void LevelTurn(Context& context) {
  simulator::Document document = simulator::LoadLevelFile(Narrow(context.level));
  document.selection = {0, 2};
  Editor editor(context, L"--select 0,2");
  const HWND window = editor.Window();
  // Beside the room along x, where every view shows it apart from the room's walls.
  const simulator::Vec3 lo{12, 3, 0}, hi{14, 5, 2};
  const int32_t made = simulator::AddBox(document.level, lo, hi);
  {
    const automation::OleVariant app = comserver::AttachWhenReachable(std::chrono::milliseconds(kRedrawTimeoutMs));
    context.checks.Equal("the new sector's index", AddBoxByCalls(app, lo, hi), made);
  }
  BringToFront(window, GetWindowThreadProcessId(window, nullptr));
  TurnedWindow turned(context, window, document, made);
  turned.Check("at the start");
  TurnZoomPan(turned);
  BeforeAndAfter(context, turned, window, made);
  PointAndPin(context, turned, window, made);
  Capture::Of(OuterRect(window)).SavePng(context.OutFile(context.name + L".png"));
  editor.Close(context.checks);
}
const RegisterScenario kLevelTurn(L"level-turn", {LevelTurn});

}  // namespace
}  // namespace e2e
