/*
 * Turns level text into a Document and back. On the way in, the JSON library parses the text, a
 * Reader checks each value's type and range as it is taken out, and the values go straight into
 * the Level. Adjoins are set aside until the sectors all exist, then linked, and CheckDocument
 * looks over the result before the corners are handed to the adjoin search. On the way out,
 * CheckDocument runs first and the text is put together by hand. Failures surface as
 * LevelFileError, with LevelError caught and reworded to name the place in the file.
 */
#include "simulator/model/LevelFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "rtl/NumberText.h"

namespace simulator {

namespace {

// The file a UTF-8 path names. On Windows it opens by its UTF-16 name, so that a path in any script
// works; a narrow name would go through the ANSI code page.
std::filesystem::path FilePath(const std::string& utf8) {
  // The char8_t element type is what makes the path constructor take the bytes as UTF-8.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

using nlohmann::json;

// Item("sectors", 2) gives sectors[2]; together with Member this builds the places that error
// messages name.
std::string Item(const std::string& path, size_t index) { return path + "[" + std::to_string(index) + "]"; }

// At the root the path is empty, and the key then stands alone without a leading dot.
std::string Member(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }

// Checked access to parsed JSON. A method either returns the value in the wanted form or leaves
// through Fail, so callers need no error handling of their own. The json references it returns
// point into the caller's document and live only as long as that does.
class Reader {
public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  // An empty place is left out, as for a syntax error or a fault in the root object. Being
  // noreturn lets Int32 and Coordinate end in a call to it without a return value.
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw LevelFileError(source_ + ": " + (where.empty() ? "" : where + ": ") + what);
  }

  // Compares the exact kind. The library keeps unsigned, signed and floating-point numbers as
  // three kinds, so the number readers below test for themselves instead of calling this.
  void Expect(const json& value, json::value_t kind, const std::string& where, const char* what) const {
    if (value.type() != kind) Fail(where, std::string("expected ") + what);
  }

  // Refuses members in neither list, so that a misspelt optional name is reported rather than
  // silently ignored. Callers run this before using operator[] with a key, which on a const json
  // is undefined for a missing member.
  const json& Object(const json& value, const std::string& where, std::initializer_list<const char*> required,
                     std::initializer_list<const char*> optional = {}) const {
    Expect(value, json::value_t::object, where, "an object");
    for (const char* key : required)
      if (!value.contains(key)) Fail(where, std::string("missing \"") + key + "\"");
    for (const auto& member : value.items()) {
      const std::string& key = member.key();
      auto known = [&key](const char* name) { return key == name; };
      if (std::none_of(required.begin(), required.end(), known) &&
          std::none_of(optional.begin(), optional.end(), known))
        Fail(where, "unknown member \"" + key + "\"");
    }
    return value;
  }

  const json& Array(const json& value, const std::string& where) const {
    Expect(value, json::value_t::array, where, "an array");
    return value;
  }

  // The parser stores a whole number without a minus sign as unsigned and a negative one as
  // signed, hence two branches. A number written 2.0 is floating-point and is refused.
  int32_t Int32(const json& value, const std::string& where) const {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    if (value.is_number_unsigned() && value.get<uint64_t>() <= static_cast<uint64_t>(hi))
      return static_cast<int32_t>(value.get<uint64_t>());
    // is_number_integer() is true for unsigned values too. They are excluded here because one that
    // failed the test above is too large, and reading it as int64_t could wrap:
    // 18446744073709551615 would come out as -1 and pass.
    if (value.is_number_integer() && !value.is_number_unsigned() && value.get<int64_t>() >= lo &&
        value.get<int64_t>() <= hi)
      return static_cast<int32_t>(value.get<int64_t>());
    Fail(where, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  }

  bool Bool(const json& value, const std::string& where) const {
    Expect(value, json::value_t::boolean, where, "true or false");
    return value.get<bool>();
  }

  // JSON has no literal for values that are not finite; the format spells them as strings.
  double Coordinate(const json& value, const std::string& where) const {
    // Covers whole numbers as well, so 4 and 4.0 read the same.
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
      if (text == "Infinity") return std::numeric_limits<double>::infinity();
      if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    }
    Fail(where, "expected a number (or \"NaN\", \"Infinity\", \"-Infinity\")");
  }

  Vec3 Point(const json& value, const std::string& where) const {
    const json& xyz = Array(value, where);
    if (xyz.size() != 3) Fail(where, "expected three coordinates [x, y, z]");
    return {Coordinate(xyz[0], Item(where, 0)), Coordinate(xyz[1], Item(where, 1)), Coordinate(xyz[2], Item(where, 2))};
  }

private:
  std::string source_;
};

// An adjoin as one surface declares it, kept with its place in the file so that a fault found
// after reading can still be reported there.
struct PendingAdjoin {
  SurfaceRef from, to;
  std::string where;
};

// Adds one sector to the level, vertices before surfaces because the surfaces' lists refer to them
// by index. Adjoins are only collected, since their target may lie in a sector not read yet.
void ReadSector(const Reader& reader, const json& value, const std::string& where, Level& level,
                std::vector<PendingAdjoin>& adjoins) {
  reader.Object(value, where, {"vertices", "surfaces"}, {"unread"});
  const int32_t sector = level.AddSector();
  const std::string verticesAt = Member(where, "vertices");
  const json& vertices = reader.Array(value["vertices"], verticesAt);
  for (size_t v = 0; v < vertices.size(); ++v) level.AddVertex(sector, reader.Point(vertices[v], Item(verticesAt, v)));
  const std::string surfacesAt = Member(where, "surfaces");
  const json& surfaces = reader.Array(value["surfaces"], surfacesAt);
  // A false mark is accepted and means the same as none. The vertices may be listed even when the
  // surfaces were not read.
  if (value.contains("unread") && reader.Bool(value["unread"], Member(where, "unread"))) {
    if (!surfaces.empty()) reader.Fail(where, "a sector whose surfaces were not read lists none");
    level.MarkUnread(sector);
  }
  for (size_t f = 0; f < surfaces.size(); ++f) {
    const std::string at = Item(surfacesAt, f);
    reader.Object(surfaces[f], at, {"vertices"}, {"adjoin", "normal", "unread"});
    const SurfaceRef ref{sector, level.AddSurface(sector)};
    const std::string listAt = Member(at, "vertices");
    const json& list = reader.Array(surfaces[f]["vertices"], listAt);
    if (surfaces[f].contains("normal"))
      level.SetAnsweredNormal(ref, reader.Point(surfaces[f]["normal"], Member(at, "normal")));
    // Only the corner list must be empty for an unread surface; it may still carry a normal and an
    // adjoin.
    if (surfaces[f].contains("unread") && reader.Bool(surfaces[f]["unread"], Member(at, "unread"))) {
      if (!list.empty()) reader.Fail(at, "a surface whose corners were not read lists none");
      level.MarkUnread(ref);
    }
    for (size_t p = 0; p < list.size(); ++p) {
      const std::string itemAt = Item(listAt, p);
      // LevelError knows the index and its range but not the place in the file, so it is rethrown
      // with the list item's path. Position p equals the list's length so far, which makes each
      // insertion an append.
      try {
        level.InsertVertex(ref, static_cast<int32_t>(p), reader.Int32(list[p], itemAt));
      } catch (const LevelError& e) {
        reader.Fail(itemAt, e.Message());
      }
    }
    if (surfaces[f].contains("adjoin")) {
      const std::string adjoinAt = Member(at, "adjoin");
      const json& target = reader.Array(surfaces[f]["adjoin"], adjoinAt);
      // Only the shape is checked here; whether the target exists is for LinkAdjoins.
      if (target.size() != 2) reader.Fail(adjoinAt, "expected [sector, surface]");
      adjoins.push_back(
          {ref, {reader.Int32(target[0], Item(adjoinAt, 0)), reader.Int32(target[1], Item(adjoinAt, 1))}, adjoinAt});
    }
  }
}

// Links the collected adjoins, each of which must be declared from both sides: if sector 0 surface
// 2 names [1, 4], then sector 1 surface 4 must name [0, 2]. Needs the finished level, with every
// sector and surface already added.
void LinkAdjoins(const Reader& reader, const std::vector<PendingAdjoin>& adjoins, Level& level) {
  auto names = [](SurfaceRef r) {
    return "sector " + std::to_string(r.sector) + " surface " + std::to_string(r.surface);
  };
  // What each surface declares, by sector and surface, so that an adjoin finds its way back in one step.
  std::vector<std::vector<const PendingAdjoin*>> declared(static_cast<size_t>(level.SectorCount()));
  // The new slots are null, which stands for a surface that declares no adjoin.
  for (size_t s = 0; s < declared.size(); ++s)
    declared[s].resize(level.GetSector(static_cast<int32_t>(s)).surfaces.size());
  // The pointers refer to elements of adjoins, which stays unchanged while they are in use.
  for (const auto& a : adjoins) declared[static_cast<size_t>(a.from.sector)][static_cast<size_t>(a.from.surface)] = &a;
  for (const auto& a : adjoins) {
    // Called for its range check alone. It has to come before the lookup in declared, whose
    // operator[] checks nothing.
    try {
      level.GetSurface(a.to);
    } catch (const LevelError& e) {
      reader.Fail(a.where, e.Message());
    }
    if (a.to.sector == a.from.sector) reader.Fail(a.where, "a surface cannot adjoin a surface of its own sector");
    const PendingAdjoin* back = declared[static_cast<size_t>(a.to.sector)][static_cast<size_t>(a.to.surface)];
    if (!back || back->to != a.from) reader.Fail(a.where, names(a.to) + " does not adjoin " + names(a.from) + " back");
    // A mutual pair turns up twice in the list, once from either end; linking from the lower
    // reference does it once.
    if (a.from < a.to) level.Link(a.from, a.to);
  }
}

// The strings must match those Reader::Coordinate accepts. Values that are not finite are dealt
// with first, so only finite ones reach FormatDouble.
void AppendCoordinate(std::string& out, double v) {
  if (std::isnan(v)) out += "\"NaN\"";
  else if (std::isinf(v)) out += v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  else out += rtl::FormatDouble(v);
}

void AppendPoint(std::string& out, const Vec3& p) {
  out += "[";
  AppendCoordinate(out, p.x);
  out += ", ";
  AppendCoordinate(out, p.y);
  out += ", ";
  AppendCoordinate(out, p.z);
  out += "]";
}

}  // namespace

// Runs after reading and before writing, so both directions keep the same rules. GetSector and
// GetSurface are called here for the LevelError they throw on a bad index.
void CheckDocument(const Document& document, const std::string& source) {
  const Reader reader(source);
  const Level& level = document.level;
  for (int32_t s = 0; s < level.SectorCount(); ++s) {
    const Sector& sector = level.GetSector(s);
    for (size_t f = 0; f < sector.surfaces.size(); ++f) {
      const auto& adjoin = sector.surfaces[f].adjoin;
      const SurfaceRef self{s, static_cast<int32_t>(f)};
      const std::string at = "sectors[" + std::to_string(s) + "].surfaces[" + std::to_string(f) + "].adjoin";
      if (adjoin) {
        try {
          // A target without an adjoin compares unequal to self too, so a one-sided link fails
          // here. The LevelFileError from Fail is not a LevelError and passes the catch below
          // untouched.
          if (level.GetSurface(*adjoin).adjoin != self) reader.Fail(at, "the adjoin is not mutual");
        } catch (const LevelError& e) {
          reader.Fail(at, e.Message());
        }
      }
    }
  }
  std::set<int32_t> seen;
  for (size_t i = 0; i < document.selection.size(); ++i) {
    const int32_t s = document.selection[i];
    try {
      level.GetSector(s);
    } catch (const LevelError& e) {
      reader.Fail(Item("selection", i), e.Message());
    }
    // With the selection [3, 5, 3] the second 3 is not inserted, and the error names selection[2].
    if (!seen.insert(s).second) reader.Fail(Item("selection", i), "sector " + std::to_string(s) + " is selected twice");
  }
  if (document.currentSector == -1) {  // no current sector, so no current surface either
    if (document.currentSurface != -1) reader.Fail("current", "a current surface needs a current sector");
    return;
  }
  try {
    level.GetSector(document.currentSector);
    // A current sector with surface -1 is allowed: a sector is current but none of its surfaces.
    if (document.currentSurface != -1) level.GetSurface({document.currentSector, document.currentSurface});
  } catch (const LevelError& e) {
    reader.Fail("current", e.Message());
  }
}

std::vector<std::string> LevelWarnings(const Document& document, const std::string& source) {
  std::vector<std::string> warnings;
  for (int32_t s = 0; s < document.level.SectorCount(); ++s) {
    const Sector& sector = document.level.GetSector(s);
    for (size_t f = 0; f < sector.surfaces.size(); ++f) {
      const size_t corners = sector.surfaces[f].vertices.size();
      // An unread surface has an empty list because its corners are unknown, which is no reason to
      // warn.
      if (corners < 3 && !sector.surfaces[f].unread)
        warnings.push_back(source + ": sectors[" + std::to_string(s) + "].surfaces[" + std::to_string(f) +
                           "]: warning: " + rtl::Counted(corners, "corner", "corners") +
                           "; a surface needs three to enclose an area. Its normal is zero, so Vorlane builds no "
                           "inverted sector from it, and edsim never adjoins it");
    }
  }
  // The closing line takes one of the kMaxWarnings places. Of 25 warnings, 19 are kept and the
  // last line says 6 more; exactly 20 are all kept.
  if (warnings.size() > kMaxWarnings) {
    const size_t more = warnings.size() - (kMaxWarnings - 1);
    warnings.resize(kMaxWarnings - 1);
    warnings.push_back(source + ": ... and " + std::to_string(more) + " more surfaces of fewer than three corners");
  }
  return warnings;
}

// Builds the document in a local, so an exception at any step hands nothing to the caller.
Document ParseLevel(std::string_view text, const std::string& source) {
  const Reader reader(source);
  // The parser takes a NUL for the end of its input, which would read a file as if it ended there.
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const size_t lineStart = text.rfind('\n', nul) + 1;  // 0 on the first line
    reader.Fail("", "parse error at line " + std::to_string(1 + std::count(text.begin(), text.begin() + nul, '\n')) +
                        ", column " + std::to_string(nul - lineStart + 1) + ": a NUL character");
  }
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    // A syntax error, or a number beyond the range of a double, which the parser refuses on its own.
    std::string what = e.what();
    what.erase(0, what.find(']') + 2);  // drop the library's "[json.exception.parse_error.101] "
    reader.Fail("", what);
  }
  reader.Object(root, "", {"sectors"}, {"selection", "current"});
  Document document;
  std::vector<PendingAdjoin> adjoins;
  const json& sectors = reader.Array(root["sectors"], "sectors");
  for (size_t s = 0; s < sectors.size(); ++s)
    ReadSector(reader, sectors[s], Item("sectors", s), document.level, adjoins);
  // Has to wait for the loop above, since a surface may adjoin one of a later sector.
  LinkAdjoins(reader, adjoins, document.level);

  if (root.contains("selection")) {
    const json& selection = reader.Array(root["selection"], "selection");
    for (size_t i = 0; i < selection.size(); ++i)
      document.selection.push_back(reader.Int32(selection[i], Item("selection", i)));
  }
  if (root.contains("current")) {
    const json& current = reader.Object(root["current"], "current", {"sector", "surface"});
    document.currentSector = reader.Int32(current["sector"], "current.sector");
    document.currentSurface = reader.Int32(current["surface"], "current.surface");
  }
  // The selection and current indices have only been checked as 32-bit numbers so far; this
  // compares them with the level.
  CheckDocument(document, source);

  // The adjoin search sees corners as of the last update, so without this it would not see the
  // loaded ones. MarkUnedited follows once the sectors are in, so that only later additions count
  // as new.
  for (int32_t s = 0; s < document.level.SectorCount(); ++s) document.level.UpdateSector(s);
  document.level.MarkUnedited();
  return document;
}

// Writes the layout by hand to keep it fixed. Optional members appear only when they say
// something: unread when true, adjoin and normal when set, current when there is a current sector.
// The selection is written even when empty.
std::string FormatLevel(const Document& document) {
  CheckDocument(document, "level");
  const Level& level = document.level;
  std::string out = "{\n  \"sectors\": [";
  for (int32_t s = 0; s < level.SectorCount(); ++s) {
    const Sector& sector = level.GetSector(s);
    // The comma goes in front of every item but the first, so none trails the last, which JSON
    // would not allow.
    out += s ? ",\n    {\n" : "\n    {\n";
    if (sector.unread) out += "      \"unread\": true,\n";
    out += "      \"vertices\": [";
    for (size_t v = 0; v < sector.vertices.size(); ++v) {
      out += v ? ",\n        " : "\n        ";
      AppendPoint(out, sector.vertices[v]);
    }
    // An empty list closes on the line it opened on, as "vertices": [], and a filled one on a line
    // of its own.
    out += sector.vertices.empty() ? "],\n" : "\n      ],\n";
    out += "      \"surfaces\": [";
    for (size_t f = 0; f < sector.surfaces.size(); ++f) {
      const Surface& surface = sector.surfaces[f];
      out += f ? ",\n        {\"vertices\": [" : "\n        {\"vertices\": [";
      for (size_t p = 0; p < surface.vertices.size(); ++p) out += (p ? ", " : "") + std::to_string(surface.vertices[p]);
      out += "]";
      if (surface.adjoin)
        out += ", \"adjoin\": [" + std::to_string(surface.adjoin->sector) + ", " +
               std::to_string(surface.adjoin->surface) + "]";
      if (surface.answeredNormal) {
        out += ", \"normal\": ";
        AppendPoint(out, *surface.answeredNormal);
      }
      if (surface.unread) out += ", \"unread\": true";
      out += "}";
    }
    out += sector.surfaces.empty() ? "]\n    }" : "\n      ]\n    }";
  }
  out += level.SectorCount() ? "\n  ],\n" : "],\n";
  out += "  \"selection\": [";
  for (size_t i = 0; i < document.selection.size(); ++i) out += (i ? ", " : "") + std::to_string(document.selection[i]);
  out += "]";
  if (document.currentSector != -1)
    out += ",\n  \"current\": {\"sector\": " + std::to_string(document.currentSector) +
           ", \"surface\": " + std::to_string(document.currentSurface) + "}";
  out += "\n}\n";
  return out;
}

Document LoadLevelFile(const std::string& path) {
  // Binary mode keeps line ends as they are in the file, so the parser gets its exact bytes.
  std::ifstream in(FilePath(path), std::ios::binary);
  if (!in) throw LevelFileError(path + ": cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseLevel(text.str(), path);
}

// The text is complete before the file is opened, so a document that fails its check leaves an
// existing file as it was.
void SaveLevelFile(const std::string& path, const Document& document) { WriteTextFile(path, FormatLevel(document)); }

void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(FilePath(path), std::ios::binary | std::ios::trunc);
  // Flushing here brings out a failure such as a full disk while it can still be reported; the
  // stream's destructor would swallow it.
  if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush())
    throw LevelFileError(path + ": cannot write the file");
}

}  // namespace simulator
