#pragma once
// Windows only: benchmark 9, what recording costs. The same CREATE against edsim.exe directly and through
// jedrec record, in turns within one run: through the recorder the calls take one more process hop and
// almost nothing else, so it should take at most 2.2 times as long; beside it, the recorder's own
// processor time per call pair.

#include <string>

namespace bench {

// Prints the row; non-zero when a run fails or leaves another level than the others.
int RecorderOverhead(const std::wstring& edsim, const std::string& out);

}  // namespace bench
