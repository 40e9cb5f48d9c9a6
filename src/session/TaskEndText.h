// What the user is told about a task that did not finish: its partial output is kept under its
// own name, and the message says that it is incomplete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrel {

struct TTaskEnd {
    std::string SourceName; // as the user knows it: the file's path, or the DVD title and root
    std::string Input;      // the engine's name of the input, replaced by SourceName in its errors
    bool IsDVD = false;
    std::string Output;
    bool Failed = false;            // the engine raised an error (else it was stopped)
    bool Ran = false;               // the task had started converting
    std::string Error;              // the engine's message
    bool OutputKept = false;        // the output file holds something
    std::optional<int> Percent;     // the last one shown
    std::int64_t PositionUs = -1;   // how far the output got; -1 when never told
    std::int64_t SourceStartUs = 0; // where in the source the output begins
};

// "Cancelled at 23 %: the output is incomplete: <output>", "Failed at 40 %: <error>; the output
// is incomplete: <output>", "read error at 1:05 of DVD Title 2 in <root>; the partial output is
// kept: <output>", or the error alone when nothing was written; a stopped task whose output is
// gone says whether it had started.
std::string TaskEndText(const TTaskEnd& end);

// The engine's error with its name of the input replaced by the user's.
std::string UserErrorText(const TTaskEnd& end);

} // namespace kestrel
