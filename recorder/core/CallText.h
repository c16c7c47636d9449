#pragma once
// A recorded call in one line, in the words of the editor's call log, with objects by their number:
//
//   lookup #1.Colour                          a lookup alone (it failed, or no Invoke followed it)
//   MG #1.Level                               an Invoke after the lookup of its name
//   M #3.GetVertex(0, &0.0, &0.0, &0.0)       by-reference arguments with "&" and the value they took in
//   P #1.MapMode = 1                          a property write, its value after "="
//
// An i4 is a whole number and an r8 a number with a point or an exponent (exact, as the file writes
// it); other kinds carry their name: i2 3, cy 0.85, "text", #4 for an object, nothing for a null one.

#include <string>

#include "recorder/core/Recording.h"

namespace recorder {

std::string ValueText(const Value& value);
// The call as it was made, without its answer.
std::string CallText(const Call& call);
// What the editor answered: "-> #4", "-> error 0x80020009 (JED.App: The level is locked)", or "" for a
// call that answered S_OK without a result.
std::string AnswerText(const Call& call);

}  // namespace recorder
