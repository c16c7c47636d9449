// edsim's window as a person sees it: the level's views drawn where the scene puts them, redrawn when a
// client adds a sector and when the window is resized, and the status line's counts.

#include "BoxByCalls.h"
#include "Capture.h"
#include "Editor.h"
#include "Remote.h"
#include "Scenarios.h"
#include "simulator/LevelFile.h"
#include "simulator/Registration.h"
#include "simulator/Shapes.h"
#include "simulator/edsim/ScenePainter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace e2e {
namespace {

using simulator::Document;
using simulator::ColourOf;
using simulator::Scene;

constexpr DWORD kRedrawTimeoutMs = 5000;

std::string Hex(COLORREF colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

// The window's client area on the screen.
RECT ClientOnScreen(HWND window) {
    RECT client = ClientRect(window);
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

// The scene edsim lays out for its client area at the prefix's density.
Scene SceneFor(const Context& context, HWND window, const Document& document) {
    const RECT client = ClientRect(window);
    simulator::SceneRequest request;
    request.width = client.right;
    request.height = client.bottom;
    request.fontSize = simulator::SceneFontPixels(context.ppi);
    request.mapMode = 0;
    return simulator::LayOutScene(document, request);
}

// Whether the colour shows at the scene point or a pixel next to it (lines are drawn at rounded pixels).
bool ShowsNear(const Capture& capture, const RECT& client, simulator::Point2 at, COLORREF colour) {
    const LONG x = client.left + std::lround(at.x), y = client.top + std::lround(at.y);
    for (LONG dy = -1; dy <= 1; ++dy)
        for (LONG dx = -1; dx <= 1; ++dx)
            if (capture.At({x + dx, y + dy}) == colour) return true;
    return false;
}

// A point a quarter of the way into the bounding box of the view's largest filled shape: inside the new
// sector, clear of its label at the centre.
simulator::Point2 InsideTheFill(const simulator::View& view) {
    double best = -1;
    simulator::Point2 at;
    for (const simulator::Shape& shape : view.shapes) {
        if (!shape.fill) continue;
        double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
        for (const simulator::Point2& p : shape.points) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
        if ((right - left) * (bottom - top) > best) {
            best = (right - left) * (bottom - top);
            at = {left + (right - left) / 4, top + (bottom - top) / 4};
        }
    }
    return at;
}

// Every view's first outline, at the middle of its first edge, shows the line colour.
void CheckOutlines(Checks& checks, const Scene& scene, const Capture& capture, const RECT& client,
                   const std::string& when) {
    for (const simulator::View& view : scene.views) {
        const auto first = std::find_if(view.shapes.begin(), view.shapes.end(), [](const auto& s) { return s.line.has_value(); });
        if (!checks.That(first != view.shapes.end(), view.title.text + " has outlines " + when)) continue;
        const simulator::Point2 a = first->points[0], b = first->points[1];
        const COLORREF line = ColourOf(*first->line);
        checks.That(ShowsNear(capture, client, {(a.x + b.x) / 2, (a.y + b.y) / 2}, line),
                    "the " + view.title.text + " view shows an outline in " + Hex(line) + " where the scene has it " + when);
    }
}

// How many pixels of the colour lie in a row across the middle of the edge from a to b (an edge along
// either axis of the screen).
int Thickness(const Capture& capture, const RECT& client, simulator::Point2 a, simulator::Point2 b, COLORREF colour) {
    const bool upright = std::lround(a.x) == std::lround(b.x);
    const LONG x = client.left + std::lround((a.x + b.x) / 2), y = client.top + std::lround((a.y + b.y) / 2);
    int count = 0;
    for (LONG d = -4; d <= 4; ++d) count += capture.At(upright ? POINT{x + d, y} : POINT{x, y + d}) == colour;
    return count;
}

// The selected floor (sector 0) is outlined heavier than the front wall (sector 4), which is not selected,
// and the current sector's label (sector 3) has its own colour. Each loaded sector is six shapes of the scene.
void CheckMarks(Checks& checks, const Scene& scene, const Capture& capture, const RECT& client) {
    const simulator::View& top = scene.views[0];
    const COLORREF line = ColourOf(simulator::look::kLoadedLine);
    const simulator::Shape &floor = top.shapes.at(0), &wall = top.shapes.at(4 * 6);
    checks.That(Thickness(capture, client, floor.points[0], floor.points[1], line) >= 3,
                "the selected floor's outline is at least 3 pixels wide in the top view");
    checks.Equal("the width in pixels of the front wall's outline (not selected) in the top view",
                 Thickness(capture, client, wall.points[0], wall.points[1], line), 1);
    for (const simulator::View& view : scene.views) {
        const simulator::Text& label = view.labels.at(3);
        bool marked = false;
        for (LONG dy = -14; dy <= 2 && !marked; ++dy)
            for (LONG dx = -8; dx <= 8 && !marked; ++dx)
                marked = capture.At({client.left + std::lround(label.at.x) + dx, client.top + std::lround(label.at.y) + dy}) ==
                         ColourOf(simulator::look::kCurrentLabel);
        checks.That(marked, "the current sector's label is drawn in " + Hex(ColourOf(simulator::look::kCurrentLabel)) +
                                " in the " + view.title.text + " view");
    }
}

std::wstring StatusOf(HWND window) { return TextOf(StatusLineOf(window)); }

void ExpectStatus(Checks& checks, HWND window, const Document& document, const std::string& when) {
    const std::string expected = simulator::StatusLine(document, 0);
    const bool shown = WaitFor(kRedrawTimeoutMs, [&] { return Narrow(StatusOf(window)) == expected; });
    checks.Equal("the status line " + when, Narrow(StatusOf(window)), expected);
    if (!shown) throw Fatal("the status line never showed the counts " + when);
}

// Waits until every view shows the highlight inside the new sector's fill where the scene puts it.
bool ShowsTheFills(HWND window, const Scene& scene) {
    const COLORREF fill = ColourOf(simulator::look::kMadeFill);
    return WaitFor(kRedrawTimeoutMs, [&] {
        const RECT client = ClientOnScreen(window);
        const Capture capture = Capture::Of(client);
        return std::all_of(scene.views.begin(), scene.views.end(), [&](const simulator::View& view) {
            return ShowsNear(capture, client, InsideTheFill(view), fill);
        });
    });
}

} // namespace

void LevelView(Context& context) {
    Checks& checks = context.checks;
    Document document = simulator::LoadLevelFile(Narrow(context.level));
    document.selection = {0, 2};
    document.currentSector = 3;
    Editor editor(context, L"--select 0,2 --current 3");
    const HWND window = editor.Window();
    BringToFront(window, GetWindowThreadProcessId(window, nullptr));
    ExpectStatus(checks, window, document, "at the start");

    // The box that a client will add, inside the room where nothing else is drawn.
    const simulator::Vec3 lo{2, 2, 1}, hi{5, 5, 3};
    Document added = document;
    simulator::AddBox(added.level, lo, hi);
    const Scene before = SceneFor(context, window, document);
    {
        const RECT client = ClientOnScreen(window);
        const Capture capture = Capture::Of(client);
        CheckOutlines(checks, before, capture, client, "at the start");
        CheckMarks(checks, before, capture, client);
        const Scene after = SceneFor(context, window, added);
        for (const simulator::View& view : after.views) {
            checks.That(capture.At({client.left + std::lround(InsideTheFill(view).x),
                                    client.top + std::lround(InsideTheFill(view).y)}) ==
                            ColourOf(simulator::look::kBackground),
                        "the " + view.title.text + " view is blank where the new sector will be");
        }
    }

    {
        const automation::OleVariant app = simulator::AttachWhenReachable(std::chrono::milliseconds(kRedrawTimeoutMs));
        checks.Equal("the new sector's index", AddBoxByCalls(app, lo, hi), int32_t{6});
    }
    ExpectStatus(checks, window, added, "after a client added a sector");
    checks.That(ShowsTheFills(window, SceneFor(context, window, added)),
                "every view shows the new sector in the highlight colour where the scene puts it");

    // A larger window: the scene is laid out again for it and drawn at once.
    SetWindowPos(window, nullptr, 0, 0, 900, 640, SWP_NOMOVE | SWP_NOZORDER);
    if (!WaitFor(kRedrawTimeoutMs, [&] { return ClientRect(window).right > 800; })) throw Fatal("edsim's window did not grow");
    const Scene grown = SceneFor(context, window, added);
    checks.That(ShowsTheFills(window, grown), "after a resize every view shows the new sector where the new scene puts it");
    {
        const RECT client = ClientOnScreen(window);
        CheckOutlines(checks, grown, Capture::Of(client), client, "after a resize");
    }
    Capture::Of(OuterRect(window)).SavePng(context.OutFile(context.name + L".png"));
    editor.Close(checks);
}

} // namespace e2e
