#pragma once
// A name that one process of this session holds while it lives, with a short text for the others to read:
// which edsim serves "JED.App", which trial runs. Named objects of the session are found from every
// desktop, a Wine virtual desktop included, unlike windows; the name is free again when its holder ends.

#include <windows.h>

#include <string>

#include "win32/Handles.h"

namespace win32 {

class SessionClaim {
public:
  // Claims the name, such as L"Local\\edsim.serving"; throws rtl::Exception when that fails.
  explicit SessionClaim(const std::wstring& name);

  // Whether this process holds the name: false when another claimed it first.
  bool Held() const { return held_; }
  // What the holder wrote; empty while it has written nothing yet.
  std::wstring Text() const;
  // For the holder: the text the others read, cut at its room.
  void Write(const std::wstring& text);

private:
  UniqueKernelHandle mapping_;
  bool held_ = false;
};

}  // namespace win32
