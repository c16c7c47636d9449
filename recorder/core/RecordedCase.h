#pragma once
// A user's case from a recording: the level as the user's editor answered it and the window inputs of
// each CREATE, found by following the recording as the tool's own sequence of calls (Main.cpp): the
// Version at the start, then for each CREATE the selection walked twice, first for the vertices and then
// for the surfaces, and for each surface that faces along the axis the inverted sector built and, when the
// adjoin box is ticked, adjoined.
//
// The level holds the sectors the tool read at the indices the editor gave them: their vertices, their
// surfaces with the normals as answered and, for the surfaces it built a sector from, their corners;
// sectors it never read stand in as placeholders marked unread, and sectors whose surfaces it never read
// (a CREATE that ended first) and surfaces whose corners it never read are marked so too, so that every
// index stays the editor's. The count of sectors is what the editor's first AddSector answered. Its
// selection is the one the tool walked, and its current sector the one it read when nothing was selected.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recorder/core/Recording.h"
#include "recorder/core/RecordingFile.h"
#include "simulator/model/Document.h"

namespace recorder {

// The window's inputs of one CREATE. What the recording does not show holds a value that makes the same
// calls, with the reason it could not be told (empty when it was).
struct WindowInputs {
  char axis = 'Z';  // the axis button: X, Y or Z
  std::string length = "0.2";
  bool adjoin = true;
  std::string axisUntold, lengthUntold, adjoinUntold;
};

// A call the editor failed, which ended a CREATE; edsim's --fail MEMBER:N:TEXT fails the same one.
struct EditorFailure {
  size_t call = 0;  // from 1
  std::string member;
  uint64_t nth = 0;  // among the recording's Invokes of the member
  std::string description;
};

struct RecordedCase {
  simulator::Document document;
  std::vector<WindowInputs> creates;
  std::optional<Value> version;  // what Version answered; none when the recording does not hold it
  std::vector<EditorFailure> failures;
  int32_t sectorsRead = 0;           // their vertices and their surfaces
  int32_t sectorsVerticesAlone = 0;  // their vertices: the CREATE ended before the tool read their surfaces
  bool currentRead = false;          // whether CurSC was read (only when nothing was selected)
};

// The case the recording shows. Throws RecordingError naming the call for a recording the tool could not
// have made: one cut short in the middle of a CREATE, a call the tool does not make at that point, or an
// answer a level cannot hold.
RecordedCase CaseOf(const Recording& recording);

// The level to compare the editor's answers with edsim's: the normals as answered are kept only where
// the surface's corners are not known, so that edsim works out the others from the corners, as it does.
simulator::Document LevelToCompare(const simulator::Document& document);

// The inputs file beside the level: {"axis": "Y", "length": "1.5", "adjoin": true}, with "untold" naming
// what could not be told and why, and "edsim" the edsim arguments that give the answers a level cannot
// hold (the version, the editor's failures). Several CREATEs go in "creates", one object each.
std::string InputsText(const RecordedCase& recordedCase);
// What jedrec level tells of the case: the level, each CREATE's inputs and what could not be told, the
// editor's failures.
std::string Description(const RecordedCase& recordedCase);
// The path of the inputs file beside a level: room.json → room.inputs.json.
std::string InputsPathFor(const std::string& levelPath);

}  // namespace recorder
