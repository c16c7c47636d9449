// Benchmark 9 under Wine: a drag across the main view of edsim's window (see DragStep.h), painted with
// GDI as the window paints it, into its picture and onto a window of the size on the run's display.
// Prints the rows of the shared table (see Figures.h); exits non-zero when a run fails.
//
//   view_bench SCENARIO --out DIR [...]   (as tests/e2e/run-case calls a driver; it needs none of it)

#include <windows.h>

#include <cstdio>
#include <exception>

#include "bench/DragStep.h"
#include "rtl/Exception.h"
#include "simulator/picture/win32/GdiPainter.h"
#include "win32/ComApartment.h"
#include "win32/Handles.h"

int main() {
  try {
    const win32::ComApartment apartment;  // the in-process CREATE that makes the levels
    if (FAILED(apartment.Result())) throw rtl::Exception("cannot initialise COM");
    const win32::UniqueWindow window(CreateWindowExW(0, L"STATIC", L"view_bench", WS_POPUP | WS_VISIBLE, 0, 0, 960, 600,
                                                     nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!window) throw rtl::Exception("cannot make a window: is there a display?");
    const win32::WindowDc dc(window.Get());
    simulator::ScenePicture picture;
    bench::DragRows("11. drag step, under Wine (GDI)", [&](const simulator::Scene& scene, bool whole) {
      if (whole) {
        picture.Paint(dc.Get(), scene);
      } else {
        picture.PaintMainView(dc.Get(), scene);
      }
      picture.Show(dc.Get(), {0, 0}, scene, {});
      GetPixel(dc.Get(), 0, 0);  // reading a pixel back waits until the display has the picture
    });
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "view_bench: %s\n", e.what());
    return 1;
  }
}
