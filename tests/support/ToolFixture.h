#pragma once
// What the tests that drive the tool share (its own suite and the reliability suite): a fresh toolkit and
// COM apartment per test, variants of every kind, and levels built from plain lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Main.h"
#include "automation/Locale.h"
#include "automation/OleText.h"
#include "automation/OleVariant.h"
#include "platform/com.h"
#include "simulator/dispatch/Editor.h"
#include "simulator/dispatch/Registration.h"
#include "simulator/model/Boxes.h"
#include "tests/support/ToolModule.h"
#include "tests/support/Variants.h"
#include "ui/headless/Headless.h"

#ifndef _WIN32
#include "platform/com/StandIn.h"
#endif

namespace simulator {
// Readable positions in test failures.
inline void PrintTo(const Vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace simulator

namespace tooltest {

using automation::OleVariant;
using simulator::Vec3;

// Variants of every kind (I4Variant, TextVariant, ...).
using namespace testing_support;

// Adds a sector with these vertices and surfaces (each a list of the sector's vertex indices).
using simulator::AddSector;

// A sector's vertices and the vertex lists of its surfaces, for comparing what a run built.
struct Shape {
  std::vector<Vec3> vertices;
  std::vector<std::vector<int32_t>> surfaces;
  friend bool operator==(const Shape&, const Shape&) = default;
};

inline Shape ShapeOf(const simulator::Level& level, int32_t sector) {
  const simulator::Sector& s = level.GetSector(sector);
  Shape shape{s.vertices, {}};
  for (const simulator::Surface& surface : s.surfaces) shape.surfaces.push_back(surface.vertices);
  return shape;
}

// Which of the editor's objects `reference` holds, as the call log names it ("sector[0]").
inline std::string ObjectOf(simulator::Editor& editor, const OleVariant& reference) {
  reference.Call("NVertices");
  return editor.Log().Calls().back().object.Text();
}

// A case written for one decimal separator in the user's regional settings. Natively the separator is
// set for the scope; on Windows the case applies only when the process runs with that separator (the
// tests run once per locale).
class WithDecimalSeparator {
public:
  explicit WithDecimalSeparator(const std::string& separator)
#ifdef _WIN32
      : applies_(automation::UserDecimalSeparator() == separator){}
#else
      : scope_(automation::OleFromUtf8(separator)) {
  }
#endif
        bool Applies() const {
    return applies_;
  }

private:
#ifdef _WIN32
  bool applies_;
#else
  standin::ScopedDecimalSeparator scope_;
  bool applies_ = true;
#endif
};

// A fresh toolkit, COM apartment and module state for every test.
class ToolTest : public ::testing::Test {
protected:
  ~ToolTest() override {
    module_.LetGo();
    server_.reset();
#ifndef _WIN32
    standin::ClearRegistrations();
#endif
  }

  // The main window, built without FormCreate (so without a connection).
  TForm1& Window() { return module_.NewWindow(); }
  // The main window as FormCreate leaves it when `editor` is running; needs no registration.
  TForm1& ConnectedWindow(simulator::Editor& editor) { return module_.NewWindow(editor.Application()); }

  // Makes `editor` the server that "JED.App" names in this process, for the rest of the test.
  void RegisterEditor(simulator::Editor& editor) { server_.emplace(editor); }

  static const std::vector<ui::headless::Box>& Boxes() { return ui::headless::Boxes(); }
  static ui::headless::Box Message(const std::string& text) { return {ui::backend::BoxKind::Message, "Vorlane", text}; }
  static ui::headless::Box ErrorReport(const std::string& text) {
    return {ui::backend::BoxKind::Error, "Vorlane", text};
  }

private:
  ToolModule module_;
  std::optional<simulator::InProcessServer> server_;
};

}  // namespace tooltest
