// CREATE end to end: Vorlane.exe builds inverted sectors in edsim.exe, which then saves the level. The
// saved level is checked against what the inversion means geometrically, worked out here from the
// level edsim was given: for every surface of the selection that faces along the chosen axis, one prism
// from that surface to the far plane beyond the selection's extent, adjoined (when the box is ticked)
// where its faces meet another sector; and against a few figures of the sample room worked out by hand.

#include "simulator/model/Boxes.h"
#include "simulator/model/LevelFile.h"
#include "simulator/picture/SvgPainter.h"
#include "tests/e2e/harness/Capture.h"
#include "tests/e2e/harness/Editor.h"
#include "tests/e2e/harness/Form.h"
#include "tests/e2e/harness/Remote.h"
#include "tests/e2e/harness/Scenario.h"
#include "tests/e2e/harness/ToolWindow.h"
#include "tests/model/InversionModel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace e2e {
namespace {

constexpr const wchar_t* kInvalid = L"INVALID EXTENSION LENGTH";
constexpr const wchar_t* kNotPositive = L"CANNOT HAVE ZERO OR NEGATIVE EXTENSION VALUE";

using model::Corners;
using model::ExpectedPrisms;
using model::Level;
using model::Prism;
using model::Request;
using model::Sector;
using model::Surface;
using model::SurfaceRef;
using model::Vertex;

Level ReadLevel(const std::wstring& path) {
  std::ifstream in{std::filesystem::path(path)};
  if (!in) throw Fatal("cannot read " + Narrow(path));
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return model::LevelFromText(text);
}

// The double that the tool stores for a length text it accepts: the user's decimal separator becomes a
// full stop for the C run-time's reading, which gives the same double as the tool's for every text that
// the tool accepts.
double LengthValue(const std::wstring& text) {
  wchar_t separator[8] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  std::wstring reading = text;
  if (separator[0] && !separator[1]) std::replace(reading.begin(), reading.end(), separator[0], L'.');
  return std::wcstod(reading.c_str(), nullptr);
}

// Whether two corner lists are the same points with the order reversed, cyclically: the editor's
// condition for adjoining two surfaces.
bool Opposed(const std::vector<Vertex>& a, std::vector<Vertex> b) {
  if (a.size() != b.size() || a.empty()) return false;
  std::reverse(b.begin(), b.end());
  for (size_t shift = 0; shift < b.size(); ++shift) {
    if (a == b) return true;
    std::rotate(b.begin(), b.begin() + 1, b.end());
  }
  return false;
}

std::string Name(SurfaceRef ref) { return "sector " + std::to_string(ref[0]) + " surface " + std::to_string(ref[1]); }

void CheckSavedLevel(Checks& checks, const Level& given, const Level& saved, const std::vector<Prism>& prisms) {
  const bool anyAdjoin = std::any_of(prisms.begin(), prisms.end(), [](const Prism& p) { return p.adjoin; });
  const size_t first = given.sectors.size();
  // What edsim was told to select is what the tool worked on; making sectors selects none of them.
  checks.That(saved.selection == given.selection, "the saved level keeps the selection edsim was given");
  if (!checks.Equal("sectors in the saved level", saved.sectors.size(), first + prisms.size())) return;

  for (size_t s = 0; s < first; ++s) {
    const std::string name = "given sector " + std::to_string(s);
    checks.That(saved.sectors[s].vertices == given.sectors[s].vertices, name + " keeps its vertices");
    for (size_t f = 0; f < given.sectors[s].surfaces.size(); ++f) {
      const Surface& kept = saved.sectors[s].surfaces.at(f);
      checks.That(kept.vertices == given.sectors[s].surfaces[f].vertices,
                  name + " keeps the vertices of surface " + std::to_string(f));
      if (!anyAdjoin) {
        checks.That(kept.adjoin == given.sectors[s].surfaces[f].adjoin,
                    name + " keeps the adjoin of surface " + std::to_string(f));
      }
    }
  }

  for (size_t k = 0; k < prisms.size(); ++k) {
    const Prism& prism = prisms[k];
    const Sector& made = saved.sectors[first + k];
    const std::string name = "new sector " + std::to_string(first + k) + " (from " + Name(prism.source) + ")";
    checks.That(made.vertices == prism.vertices, name + " has the near ring and the far ring at " +
                                                     std::string(1, "xyz"[prism.axis]) + " = " +
                                                     std::to_string(prism.plane));
    std::vector<std::vector<int>> lists;
    for (const Surface& surface : made.surfaces) lists.push_back(surface.vertices);
    checks.That(lists == prism.surfaces, name + " has the near face, the side faces and the far face");

    // Every surface that meets a surface of another sector face to face is adjoined to such a one.
    for (size_t f = 0; f < made.surfaces.size(); ++f) {
      const SurfaceRef self{static_cast<int>(first + k), static_cast<int>(f)};
      const std::vector<Vertex> corners = Corners(saved, self);
      bool meets = false;
      for (size_t other = 0; other < saved.sectors.size() && !meets; ++other) {
        if (other == first + k) continue;
        for (size_t g = 0; g < saved.sectors[other].surfaces.size() && !meets; ++g) {
          meets = Opposed(corners, Corners(saved, {static_cast<int>(other), static_cast<int>(g)}));
        }
      }
      const std::optional<SurfaceRef>& adjoin = made.surfaces[f].adjoin;
      if (!prism.adjoin) {
        checks.That(!adjoin, Name(self) + " is not adjoined: the box was not ticked");
      } else if (meets) {
        checks.That(adjoin && Opposed(corners, Corners(saved, *adjoin)),
                    Name(self) + " is adjoined to a surface it meets face to face");
      } else {
        checks.That(!adjoin, Name(self) + " meets no surface and is not adjoined");
      }
    }
    // The near face lies on its source surface, so those two are adjoined, unless they enclose no area (a
    // surface of a level made from a recording, whose corners were not read, faces as answered).
    if (prism.adjoin && prism.vertices.size() >= 6) {
      checks.That(made.surfaces.at(0).adjoin == prism.source, name + ": its near face adjoins its source surface");
    }
  }
}

// Vertices of the new sectors in the sample room (docs/examples/room.json), worked out by hand.
struct Figure {
  size_t sector, vertex;
  Vertex at;
};

void CheckFigures(Checks& checks, const Level& saved, std::initializer_list<Figure> figures) {
  if (figures.size() == 0) return;  // a level of its own (the demo's): the saved level was checked whole
  // Each of the six boxes has two faces looking along each axis: twelve new sectors after the six.
  if (!checks.Equal("sectors after CREATE on the sample room", saved.sectors.size(), size_t{18})) return;
  for (const Figure& figure : figures) {
    checks.That(saved.sectors[figure.sector].vertices.at(figure.vertex) == figure.at,
                "vertex " + std::to_string(figure.vertex) + " of sector " + std::to_string(figure.sector));
  }
}

// Selects the sectors given, or every sector of the level in order; returns the selection as edsim's
// --select takes it.
std::wstring Select(Level& level, const std::optional<std::vector<int>>& sectors) {
  level.selection.clear();
  if (sectors) {
    level.selection = *sectors;
  } else {
    for (size_t s = 0; s < level.sectors.size(); ++s) level.selection.push_back(static_cast<int>(s));
  }
  std::wstring list;
  for (int s : level.selection) list += (list.empty() ? L"" : L",") + std::to_wstring(s);
  return list;
}

// Moves the tool's window to the top left of the desktop and edsim's to its right, narrowed if need be, so
// that one picture of the screen shows both side by side: a capture reaching past the screen comes out
// black.
void PlaceBeside(const Editor& editor, const Form& form) {
  constexpr int kMargin = 12;
  RECT desktop{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  const RECT tool = OuterRect(form.window);
  const RECT other = OuterRect(editor.Window());
  const int left = desktop.left + kMargin;
  const int top = desktop.top + kMargin;
  const int otherLeft = left + (tool.right - tool.left) + kMargin;
  const int otherWidth = std::min<int>(other.right - other.left, desktop.right - kMargin - otherLeft);
  const int otherHeight = std::min<int>(other.bottom - other.top, desktop.bottom - kMargin - top);
  SetWindowPos(form.window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(editor.Window(), nullptr, otherLeft, top, otherWidth, otherHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Where a run leaves what a person can look at.
struct Outputs {
  std::wstring level;       // the level edsim saves when it ends
  std::wstring after;       // edsim's picture of it
  std::wstring before;      // a picture of the level as given, with its selection; empty: none
  std::wstring screenshot;  // the tool's window, or with edsim's beside it when bothWindows
  bool bothWindows = false;
  // Pictures of the level before and after from kTurned, and after from kFigure's directions side by
  // side; empty: none.
  std::wstring beforeTurned{}, afterTurned{}, afterViews{};
};

// A direction from behind the sample room and low, which shows the prisms on its far side, those the
// isometric view hides behind the rest; and three that show them all: from the front, from behind and
// from above, where the prisms lie in bands along the axis they grew along.
const simulator::ViewState kTurned = simulator::ViewState::FromAngles(110, 20);
const simulator::ViewState kFigure[] = {simulator::ViewState::FromAngles(-75, 20), kTurned,
                                        simulator::ViewState::FromAngles(-90, 60)};

Outputs ScenarioOutputs(const Context& context) {
  return {context.OutFile(context.name + L"-level.json"), context.OutFile(context.name + L"-level.svg"), L"",
          context.OutFile(context.name + L".png")};
}

Outputs DemoOutputs(const Context& context) {
  return {context.OutFile(L"level.json"),
          context.OutFile(L"after.svg"),
          context.OutFile(L"before.svg"),
          context.OutFile(L"windows.png"),
          true,
          context.OutFile(L"before-turned.svg"),
          context.OutFile(L"after-turned.svg"),
          context.OutFile(L"after-views.svg")};
}

// The demo's level as given, with the sectors it selects. The level is read as edsim reads it and the
// selection checked as edsim checks it, so that a level or a selection that edsim would refuse stops the
// demo before anything starts, in edsim's words.
simulator::Document LevelAsGiven(const Context& context) {
  const std::string source = Narrow(context.level);
  std::ifstream in{std::filesystem::path(context.level), std::ios::binary};
  if (!in) throw BadInput(source + ": cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  simulator::Document document;
  try {
    document = simulator::ParseLevel(text.str(), source);
    document.selection.clear();
    if (const auto& sectors = context.choices.selection) {
      document.selection.assign(sectors->begin(), sectors->end());
    } else {
      for (int32_t s = 0; s < document.level.SectorCount(); ++s) document.selection.push_back(s);
    }
    simulator::CheckDocument(document, "--select");
  } catch (const simulator::LevelFileError& error) {
    throw BadInput(error.Message());
  }
  return document;
}

// Draws the level as given into the outputs' pictures of it.
void DrawLevelAsGiven(const Context& context, const Outputs& outputs) {
  const simulator::Document document = LevelAsGiven(context);
  simulator::SaveSvgFile(Narrow(outputs.before), document);
  simulator::SaveSvgFile(Narrow(outputs.beforeTurned), document, kTurned);
}

// The level as edsim held it when it saved it: the level as given, then the sectors the runs made, as
// made since loading, and every adjoin.
simulator::Document LevelAsSaved(const Context& context, const Outputs& outputs) {
  simulator::Document document = LevelAsGiven(context);
  const simulator::Document saved = simulator::LoadLevelFile(Narrow(outputs.level));
  for (int32_t s = document.level.SectorCount(); s < saved.level.SectorCount(); ++s) {
    const simulator::Sector& sector = saved.level.GetSector(s);
    std::vector<std::vector<int32_t>> surfaces;
    for (const simulator::Surface& surface : sector.surfaces) surfaces.push_back(surface.vertices);
    simulator::AddSector(document.level, sector.vertices, surfaces);
  }
  for (int32_t s = 0; s < saved.level.SectorCount(); ++s)
    for (int32_t f = 0; f < static_cast<int32_t>(saved.level.GetSector(s).surfaces.size()); ++f)
      if (const std::optional<simulator::SurfaceRef>& other = saved.level.GetSurface({s, f}).adjoin)
        document.level.Link({s, f}, *other);
  document.selection = saved.selection;
  document.currentSector = saved.currentSector;
  document.currentSurface = saved.currentSurface;
  return document;
}

// Draws the level as edsim saved it, from the outputs' directions.
void DrawLevelTurned(const Context& context, const Outputs& outputs) {
  const simulator::Document after = LevelAsSaved(context, outputs);
  simulator::SaveSvgFile(Narrow(outputs.afterTurned), after, kTurned);
  simulator::WriteTextFile(Narrow(outputs.afterViews),
                           simulator::RenderSvgFigure(after, {std::begin(kFigure), std::end(kFigure)}));
}

// Starts edsim with the level and the sectors the choices select (every sector unless they say), told to
// save the level and draw it when it ends.
Editor StartEditor(const Context& context, Level& given, const Outputs& outputs) {
  const std::wstring selection = Select(given, context.choices.selection);
  std::filesystem::remove(std::filesystem::path(outputs.level));
  return Editor(context, L"--select " + selection + L" --save-on-exit " + Quote(outputs.level) + L" --svg " +
                             Quote(outputs.after));
}

// With edsim's window in the picture, once that shows the level of `sectors` sectors and edsim says that
// its picture is current.
void SaveScreenshot(Checks& checks, const Outputs& outputs, const Form& form, const Editor& editor, size_t sectors) {
  RECT area = OuterRect(form.window);
  if (outputs.bothWindows) {
    checks.That(editor.WaitToShow(sectors, 5000), "edsim's window shows the " + std::to_string(sectors) + " sectors");
    checks.That(editor.WaitForCurrentPicture(10000), "edsim says that its picture shows the level as it is");
    const RECT other = OuterRect(editor.Window());
    UnionRect(&area, &area, &other);
  }
  Capture::Of(area).SavePng(outputs.screenshot);
}

// Closes edsim, which saves the level, and checks what it saved against the prisms expected; returns
// the saved level.
std::optional<Level> CheckEditorSaved(Checks& checks, Editor& editor, const Level& given, const Outputs& outputs,
                                      const std::vector<Prism>& prisms) {
  editor.Close(checks);
  if (!checks.That(std::filesystem::exists(std::filesystem::path(outputs.level)), "edsim saved the level")) return {};
  Level saved = ReadLevel(outputs.level);
  CheckSavedLevel(checks, given, saved, prisms);
  return saved;
}

// What edsim's status line said after the run, once edsim said that its picture was current, against the
// level it saved: the sectors, the new ones, the adjoined surfaces and the current sector; and no mode
// but the ordinary one, which the tool sets back at the end.
void CheckStatusAgainstSaved(Checks& checks, const std::wstring& status, const Level& given,
                             const std::wstring& savedPath) {
  const simulator::Document saved = simulator::LoadLevelFile(Narrow(savedPath));
  const auto sectors = static_cast<size_t>(saved.level.SectorCount());
  size_t adjoined = 0;
  for (int32_t s = 0; s < saved.level.SectorCount(); ++s)
    for (const simulator::Surface& surface : saved.level.GetSector(s).surfaces) adjoined += surface.adjoin.has_value();
  const std::string text = Narrow(status);
  const auto says = [&](const std::string& part, const std::string& what) {
    checks.That(text.find(part) != std::string::npos,
                "edsim's status line " + what + ": \"" + part + "\" in \"" + text + "\"");
  };
  says(std::to_string(sectors) + (sectors == 1 ? " sector: " : " sectors: ") +
           std::to_string(sectors - given.sectors.size()) + " new",
       "counts the sectors saved and the new ones");
  says(std::to_string(adjoined) + (adjoined == 1 ? " adjoined surface " : " adjoined surfaces "),
       "counts the adjoined surfaces saved");
  says(saved.currentSector >= 0 ? "current " + std::to_string(saved.currentSector) + " (red)" : "no current sector",
       "names the current sector saved");
  checks.That(text.find("adjoin mode") == std::string::npos && text.find("map mode") == std::string::npos,
              "edsim's status line tells no mode but the ordinary one (MapMode 0): \"" + text + "\"");
}

// The tool's two answers to a length it does not take.
bool RefusesLength(const std::wstring& message) { return message == kInvalid || message == kNotPositive; }

// What one press of CREATE, with the window set up as asked, led to.
struct Outcome {
  Level given;                 // the level as given, with the selection edsim was told
  std::optional<Level> saved;  // the level edsim saved; none when it saved none
  std::wstring refusal;        // the tool's message when it refused the length; empty when it ran
  ULONGLONG ms = 0;            // from the press to the end of the run or the box
};

// Sets the window up as the request says, by real clicks and typing, presses CREATE, and checks the
// level edsim saved afterwards: it holds the request's prisms, or none when the tool refused the length.
Outcome CreateAndCheck(Context& context, const Request& request, const Outputs& outputs) {
  Checks& checks = context.checks;
  Outcome outcome;
  outcome.given = ReadLevel(context.level);
  Editor editor = StartEditor(context, outcome.given, outputs);
  Process vorlane = StartTool(context);
  const Form form = StartTool(vorlane);
  if (outputs.bothWindows) PlaceBeside(editor, form);
  SetUpWindow(checks, form, request.axis, request.lengthText, request.adjoin);

  const Press press = PressCreate(form, vorlane.Id(), StatusLineOf(editor.Window()));
  outcome.ms = press.ms;
  if (press.box) {
    const std::wstring message = ReadMessageBox(press.box).text;
    if (RefusesLength(message)) {
      outcome.refusal = message;
    } else {
      checks.That(false, "a box appeared during the run: " + Narrow(message));
    }
    PressOk(press.box);
  } else {
    checks.That(press.sawWait, "the button reads WAIT while the run goes on");
    checks.That(press.finished, "the button reads CREATE again after the run");
  }
  const std::vector<Prism> prisms =
      outcome.refusal.empty() ? ExpectedPrisms(outcome.given, request) : std::vector<Prism>{};
  SaveScreenshot(checks, outputs, form, editor, outcome.given.sectors.size() + prisms.size());
  // The run has ended: once edsim's picture is current its status line tells the level it will save.
  vorlane.WaitIdle(5000);
  checks.That(editor.WaitForCurrentPicture(10000), "edsim says that its picture shows the level as it is");
  const std::wstring status = TextOf(StatusLineOf(editor.Window()));
  CloseAndExpectExit(checks, form, vorlane);
  outcome.saved = CheckEditorSaved(checks, editor, outcome.given, outputs, prisms);
  if (outcome.saved) CheckStatusAgainstSaved(checks, status, outcome.given, outputs.level);
  return outcome;
}

// CREATE on the sample room with every sector selected, checked as CreateAndCheck does and against
// figures worked out by hand; returns the saved level.
std::optional<Level> CreateOnTheRoom(Context& context, const Request& request, std::initializer_list<Figure> figures) {
  Checks& checks = context.checks;
  const Outcome outcome = CreateAndCheck(context, request, ScenarioOutputs(context));
  checks.That(outcome.refusal.empty(),
              "the tool takes the length " + Quoted(request.lengthText) + " (it said " + Narrow(outcome.refusal) + ")");
  checks.Note("the run took " + std::to_string(outcome.ms) + " ms");
  if (outcome.saved) CheckFigures(checks, *outcome.saved, figures);
  return outcome.saved;
}

// CREATE against the sample level: the saved level holds the inverted sectors and their adjoins.
void CreateInvertedSectors(Context& context) {
  // The selection reaches from z = -0.5 (under the floor) to 4.5 (over the ceiling). Every face looks
  // into its box: a box's bottom (surface 0, made first) looks up and extends down to -1.0, its top
  // (surface 1) looks down and extends up to 5.0.
  const std::optional<Level> saved = CreateOnTheRoom(
      context, {2, L"0.5", 0.5, true},
      {
          {6, 0, {0.0, 0.0, -0.5}},  // from the floor's bottom: its first corner, and that
          {6, 4, {0.0, 0.0, -1.0}},  // corner on the far plane
          {7, 0, {0.0, 0.0, 0.0}},   // from the floor's top
          {7, 4, {0.0, 0.0, 5.0}},
          {9, 4, {0.0, 0.0, 5.0}},     // from the ceiling's top
          {16, 5, {10.0, 8.0, -1.0}},  // from the back wall's bottom, its second corner on the far plane
      });
  if (saved && saved->sectors.size() == 18) {
    context.checks.That(saved->sectors[6].surfaces.at(0).adjoin == SurfaceRef{0, 0} &&
                            saved->sectors[17].surfaces.at(0).adjoin == SurfaceRef{5, 1},
                        "the near faces of sectors 6 and 17 adjoin the floor's bottom and the back wall's top");
  }
}
const RegisterScenario kCreateInvertedSectors(L"create", {CreateInvertedSectors});

// CREATE along X with the adjoin box cleared, both set by clicks: X-facing prisms, nothing adjoined.
void CreateAlongXWithoutAdjoins(Context& context) {
  // The selection reaches from x = -0.5 to 10.5: faces looking along -x (a box's surface 3, at its
  // high x, made first) extend to 10.75, faces looking along +x (surface 5) to -0.75.
  CreateOnTheRoom(context, {0, L"0.25", 0.25, false},
                  {
                      {6, 0, {10.0, 0.0, -0.5}},   // from the floor's side at x = 10: its first corner, and that
                      {6, 4, {10.75, 0.0, -0.5}},  // corner on the far plane
                      {7, 4, {-0.75, 8.0, -0.5}},  // from the floor's side at x = 0
                  });
}
const RegisterScenario kCreateAlongXWithoutAdjoins(L"create-x-unadjoined", {CreateAlongXWithoutAdjoins});

// The adjoins of a level. An adjoin links two surfaces, each naming the other, and counts once.
size_t Adjoins(const Level& level) {
  size_t ends = 0;
  for (const Sector& sector : level.sectors) {
    for (const Surface& surface : sector.surfaces) ends += surface.adjoin.has_value();
  }
  return ends / 2;
}

std::string Describe(const Request& request) {
  return "CREATE along " + std::string(1, "XYZ"[request.axis]) + ", length " + Narrow(request.lengthText) +
         (request.adjoin ? ", adjoin ticked" : ", adjoin cleared");
}

// What the tool said in a box: its answer to the length in the edit box, or an error report.
std::string Said(const std::wstring& message, const std::wstring& lengthText) {
  if (RefusesLength(message)) {
    return "CREATE with the length " + Quoted(lengthText) + ": Vorlane said " + Narrow(message) + ", and built nothing";
  }
  return "Vorlane reported an error: " + Narrow(message);
}

std::string DescribeSelection(const Level& level) {
  bool every = level.selection.size() == level.sectors.size();
  for (size_t i = 0; every && i < level.selection.size(); ++i) every = level.selection[i] == static_cast<int>(i);
  if (every && level.sectors.size() == 1) return "its one sector selected";
  if (every) return "all " + std::to_string(level.sectors.size()) + " sectors selected";
  std::string list;
  for (int s : level.selection) list += (list.empty() ? "" : ", ") + std::to_string(s);
  return (level.selection.size() == 1 ? "sector " : "sectors ") + list + " selected";
}

// What a person reads at the end of the demo: the level, what was done to it, what it holds after, and
// whether that is what the tool should have built.
void PrintSummary(const Context& context, const Level& given, const std::optional<Level>& saved,
                  const std::vector<std::string>& events) {
  std::printf("\nThe level: %s, %s\n", Narrow(std::filesystem::path(context.level).filename().wstring()).c_str(),
              DescribeSelection(given).c_str());
  if (events.empty()) std::printf("CREATE was not pressed\n");
  for (const std::string& event : events) std::printf("%s\n", event.c_str());
  if (saved) {
    const size_t before = given.sectors.size(), after = saved->sectors.size();
    std::printf("Sectors: %zu before, %zu after", before, after);
    if (after > before) std::printf(" (%zu new)", after - before);
    std::printf(
        "\nAdjoins: %zu before, %zu after (an adjoin links two surfaces that lie face to face, and counts "
        "once for the pair)\n",
        Adjoins(given), Adjoins(*saved));
  }
  if (saved && context.checks.Failures() == 0) {
    std::printf("Checked: the level edsim saved holds exactly what Vorlane should have built\n");
  }
  std::fflush(stdout);
}

// The request that the tool's window shows: the first axis button down, the length as the edit box
// reads it and the adjoin box; none when no axis button is down.
std::optional<Request> ShownRequest(const Form& form) {
  std::optional<size_t> axis;
  for (size_t a = 0; a < 3 && !axis; ++a) {
    if (IsDown(form[std::array{"XButton", "YButton", "ZButton"}[a]])) axis = a;
  }
  if (!axis) return {};
  const std::wstring text = TextOf(form["OffsetBox"]);
  return Request{*axis, text, LengthValue(text), Ask(form["AdjoinCheckBox"], BM_GETCHECK) == BST_CHECKED};
}

// The demo: CREATE once as the choices say (an axis and a length are needed), both windows in the
// screenshot, pictures of the level before and after, and a summary in plain words.
void Demo(Context& context) {
  const Choices& choices = context.choices;
  if (!choices.axis || !choices.length) throw BadInput("the demo needs --axis and --length");
  const Outputs outputs = DemoOutputs(context);
  DrawLevelAsGiven(context, outputs);
  const Request request{*choices.axis, *choices.length, LengthValue(*choices.length), choices.adjoin};
  const Outcome outcome = CreateAndCheck(context, request, outputs);
  if (outcome.saved) DrawLevelTurned(context, outputs);
  PrintSummary(context, outcome.given, outcome.saved,
               {outcome.refusal.empty() ? Describe(request) : Said(outcome.refusal, request.lengthText)});
}
const RegisterScenario kDemo(L"demo", {Demo, true});

// The demo on a person's display: the window set as far as the choices say, then the person works the
// tool; closing it ends the demo, which then checks what the runs it saw built, and leaves the same
// pictures and summary.
void DemoByHand(Context& context) {
  Checks& checks = context.checks;
  const Choices& choices = context.choices;
  const Outputs outputs = DemoOutputs(context);
  DrawLevelAsGiven(context, outputs);
  Level given = ReadLevel(context.level);
  Editor editor = StartEditor(context, given, outputs);
  Process vorlane = StartTool(context);
  const Form form = StartTool(vorlane);
  PlaceBeside(editor, form);
  SetUpWindow(checks, form, choices.axis, choices.length, choices.adjoin);
  std::printf(
      "edsim draws the selected sectors heavier. In Vorlane's window choose the axis, the length and the "
      "adjoin box, press CREATE as often as you like, and close Vorlane to end the demo.\n");
  std::fflush(stdout);
  Sleep(500);  // for both windows to paint
  SaveScreenshot(checks, outputs, form, editor, given.sectors.size());

  // Each run is seen by its WAIT caption; the window's settings then are what it builds from. Each box
  // the tool shows is told once.
  std::vector<Prism> prisms;
  std::vector<std::string> events;
  bool running = false;
  HWND box = nullptr;
  const HWND create = form["CreateButton"];
  while (vorlane.Running()) {
    const std::wstring caption = TextOf(create);
    if (!running && caption == L"WAIT") {
      running = true;
      if (const std::optional<Request> request = ShownRequest(form)) {
        const std::vector<Prism> made = ExpectedPrisms(given, *request);
        prisms.insert(prisms.end(), made.begin(), made.end());
        events.push_back(Describe(*request));
      }
    } else if (running && caption == L"CREATE") {
      running = false;
      SaveScreenshot(checks, outputs, form, editor, given.sectors.size() + prisms.size());
    }
    if (box && !IsWindow(box)) box = nullptr;
    for (HWND window : TopWindows(vorlane.Id())) {
      if (box || ClassOf(window) != L"#32770") continue;
      const std::wstring message = ReadMessageBox(window).text;
      if (message.empty()) continue;
      box = window;
      events.push_back(Said(message, TextOf(form["OffsetBox"])));
    }
    Sleep(20);
  }
  checks.Equal("Vorlane's exit code", vorlane.WaitExit(10000, "Vorlane.exe"), DWORD{0});
  const std::optional<Level> saved = CheckEditorSaved(checks, editor, given, outputs, prisms);
  if (saved) DrawLevelTurned(context, outputs);
  PrintSummary(context, given, saved, events);
}
const RegisterScenario kDemoByHand(L"demo-by-hand", {DemoByHand, true});

// Extension lengths the tool refuses, in a locale with the comma as decimal separator.
void RefusedLengths(Context& context) {
  Checks& checks = context.checks;
  // Wine takes a program's locale from the Unix environment it was started in, so the driver is run in
  // the comma locale and its programs inherit it.
  wchar_t separator[8] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  if (std::wstring(separator) != L",") throw Fatal("this scenario needs a locale with the comma as decimal separator");

  Editor editor(context, L"");
  Process vorlane = StartTool(context);
  const Form form = StartTool(vorlane);
  const HWND edit = form["OffsetBox"];
  PressKey(VK_TAB);
  if (!WaitFor(5000, [&] { return FocusOf(form.threadId) == edit; })) throw Fatal("Tab did not reach the edit box");

  const struct {
    const wchar_t* text;
    const wchar_t* box;  // nullptr: accepted, a run follows
  } cases[] = {
      {L"0.2", kInvalid},                            // the full stop is no separator here
      {L"-0", kNotPositive}, {L" ,", kNotPositive},  // a lone separator reads as 0
      {L"1E400", kInvalid},                          // too large for a double
      {L"0,5", nullptr},
  };
  for (const auto& row : cases) {
    TypeLength(checks, form, row.text);
    const Press press = PressCreate(form, vorlane.Id());
    const std::string what = Quoted(row.text);
    if (!row.box) {
      checks.That(!press.box && press.sawWait && press.finished, what + " is accepted and a run follows");
      if (press.box) PressOk(press.box);
      continue;
    }
    if (!checks.That(press.box != nullptr, what + " is refused with a box")) continue;
    const MessageBoxView view = ReadMessageBox(press.box);
    checks.Equal(what + ": the box's text", Narrow(view.text), Narrow(row.box));
    checks.Equal(what + ": the box's caption", Narrow(view.caption), "Vorlane");
    PressOk(press.box);
    WaitFor(2000, [&] { return !IsWindow(press.box); });
    // What a person types next must reach the tool, not another program's window.
    // Windows gives the activation back a moment after the box has gone.
    if (!checks.That(WaitFor(2000, [&] { return GetForegroundWindow() == form.window; }),
                     what + ": the tool's window is active again")) {
      BringToFront(form.window, form.threadId);
    }
    // Back in the edit box with its whole text selected, so that typing replaces it.
    checks.That(WaitFor(2000, [&] { return FocusOf(form.threadId) == edit; }), what + ": the focus is on the edit box");
    checks.Equal(what + ": the selection", SelectionOf(edit), WholeTextOf(edit));
    checks.Equal(what + ": the button's caption", Narrow(TextOf(form["CreateButton"])), "CREATE");
  }
  CloseAndExpectExit(checks, form, vorlane);
  // edsim writes its numbers in the same style: zoomed in twice by 1.25.
  for (int press = 0; press < 2; ++press) PostMessageW(editor.Window(), WM_KEYDOWN, VK_ADD, 0);
  const HWND status = StatusLineOf(editor.Window());
  checks.That(WaitFor(5000, [&] { return TextOf(status).find(L"zoomed 1,56×") != std::wstring::npos; }),
              "edsim's status line says \"zoomed 1,56×\": " + Narrow(TextOf(status)));
  editor.Close(checks);
}
const RegisterScenario kRefusedLengths(L"refused-lengths", {RefusedLengths});

// The editor ends in the middle of a run: the error report, and the tool goes on.
void EditorLostDuringRun(Context& context) {
  Checks& checks = context.checks;
  Level given = ReadLevel(context.level);
  Editor editor(context, L"--select " + Select(given, {}));
  Process vorlane = StartTool(context);
  const Form form = StartTool(vorlane);
  const HWND create = form["CreateButton"];

  PostMessageW(create, BM_CLICK, 0, 0);
  if (!WaitFor(10000, [&] { return TextOf(create) == L"WAIT"; })) throw Fatal("the run never started");
  Sleep(700);  // into the building: the whole run takes some seconds
  if (!checks.That(TextOf(create) == L"WAIT", "the run is still going 0.7 s after it started")) return;
  editor.Crash();

  const HWND box = WaitForTopWindow(vorlane.Id(), L"#32770", 30000, "the error report for the lost editor");
  const MessageBoxView view = ReadMessageBox(box);
  checks.Note("the error report reads " + Quoted(view.text));
  checks.Equal("error report caption", Narrow(view.caption), "Vorlane");
  checks.That(view.hasIcon && !view.text.empty(), "the error report shows an icon and a text");
  Capture::Of(OuterRect(box)).SavePng(context.OutFile(context.name + L".png"));
  PressOk(box);
  checks.That(WaitFor(5000, [&] { return TextOf(create) == L"CREATE"; }),
              "after the failed run the button reads CREATE");

  // The tool goes on: the next press is a new run, which finds the editor gone and says so.
  const Press press = PressCreate(form, vorlane.Id());
  if (checks.That(press.box != nullptr, "the next press runs again and reports the lost editor")) PressOk(press.box);
  checks.That(WaitFor(5000, [&] { return TextOf(create) == L"CREATE"; }), "the button reads CREATE again");
  CloseAndExpectExit(checks, form, vorlane);
}
const RegisterScenario kEditorLostDuringRun(L"editor-lost", {EditorLostDuringRun});

}  // namespace
}  // namespace e2e
