#pragma once
// The recording's file: one JSON object a line, a header line first and then one line a call, written as
// each call completes (docs/recording-format.md).

#include <cstdio>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

#include "recorder/core/Recording.h"
#include "rtl/Exception.h"

namespace recorder {

class RecordingError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// The first line of every recording.
std::string HeaderLine();
// The line of the call at `position` (from 1), without its line end.
std::string CallLine(const Call& call, size_t position);
// The call a line holds; throws RecordingError saying what is wrong with it.
Call ParseCallLine(std::string_view line);

// Every call of a recording; errors name the source and the line.
Recording ParseRecording(std::istream& in, const std::string& source);
Recording ReadRecording(const std::filesystem::path& path);

// A path from the UTF-8 text of a command line or a test.
std::filesystem::path PathFromUtf8(const std::string& text);

// Writes a recording as it is made: the header at once, then each call's line flushed to the system as it
// is added, so that the file holds every call added so far even if the program is killed.
class RecordingWriter {
public:
  explicit RecordingWriter(const std::filesystem::path& path);
  ~RecordingWriter();
  RecordingWriter(const RecordingWriter&) = delete;
  RecordingWriter& operator=(const RecordingWriter&) = delete;

  void Add(const Call& call);
  size_t Count() const { return count_; }

private:
  void WriteLine(const std::string& line);

  std::FILE* file_ = nullptr;
  std::string path_;
  size_t count_ = 0;
};

}  // namespace recorder
