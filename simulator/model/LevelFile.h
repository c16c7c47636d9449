#pragma once
// Level files: a small JSON format (described in docs/level-format.md) holding a Document.
//
// Loading checks the whole file before it hands anything out, so a bad file leaves nothing
// half-loaded; the error names the file, the place (a JSON path such as sectors[2].surfaces[1]) and what
// is wrong. Saving writes one canonical form: saving what was loaded from a saved file gives the same
// bytes.

#include <string>
#include <string_view>
#include <vector>

#include "rtl/Exception.h"
#include "simulator/model/Document.h"

namespace simulator {

class LevelFileError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// source names the text in error messages (usually the file's path).
Document ParseLevel(std::string_view text, const std::string& source);
std::string FormatLevel(const Document& document);

Document LoadLevelFile(const std::string& path);
// Paths are UTF-8. Writes the text to the file, replacing it; throws LevelFileError naming the file.
void WriteTextFile(const std::string& path, const std::string& text);
void SaveLevelFile(const std::string& path, const Document& document);

// What a level may hold that loads but will not work as its author expects, one line each, naming the
// source and the place: a surface of fewer than three corners, which encloses no area. At most
// kMaxWarnings lines, the last then saying how many more there are.
inline constexpr size_t kMaxWarnings = 20;
std::vector<std::string> LevelWarnings(const Document& document, const std::string& source);

// Throws LevelFileError when the document could not be written to a file and read back: an index out of
// range, an adjoin that is not mutual, a selection naming a sector twice.
void CheckDocument(const Document& document, const std::string& source);

}  // namespace simulator
