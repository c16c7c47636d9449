#pragma once
// A recording's calls made again, in turn, on another editor (edsim started with the level the
// recording shows), and each answer where the two editors differ, in plain words:
//
//   call 7, MG #3.NVertices: the editor answered the count as text ("8"), edsim as a whole number (8)
//   call 31, M #6.GetNormal(&0.0, &0.0, &0.0): the normal: the editor answered (0.0, 0.0, 2.0),
//     edsim (0.0, 0.0, 1.0)
//   call 279, MG #43.AddSector: the editor failed it (error 0x80020009, JED.App: The level is locked);
//     edsim answered 18
//
// What is compared: whether the lookup and the Invoke failed and how (the HRESULT, the exception's
// source and description), the result's kind and value, and what each by-reference argument came back
// holding. Objects compare by whether one came, not by which; DISPIDs and times are the editors' own.
// Each call is made on the other editor's object that answered where the recording's did; a call whose
// object the other editor never handed out cannot be made, and counts as a difference.

#include <optional>
#include <string>
#include <vector>

#include "platform/com.h"
#include "recorder/core/Recording.h"

namespace recorder {

// The recording's calls made on `application` and the objects it hands out: one answer a call, none for a
// call that could not be made.
std::vector<std::optional<Call>> AnswersOf(const Recording& recording, IDispatch* application);

// How the other editor's answer differs from the recorded one, in plain words; none when it does not.
std::optional<std::string> AnswerDifference(const Call& recorded, const std::optional<Call>& other);

struct Comparison {
  std::vector<std::string> differences;  // one line for each call answered otherwise
  size_t calls = 0;
  // The differences, one a line, and the total on a line of its own.
  std::string Report() const;
};

Comparison Compare(const Recording& recording, const std::vector<std::optional<Call>>& answers);

}  // namespace recorder
