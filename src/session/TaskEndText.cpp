// What the user is told about a task that did not finish.
#include "TaskEndText.h"

#include <algorithm>

namespace kestrel {
namespace {

// "M:SS", the minutes not wrapped at the hour.
std::string minutesSeconds(std::int64_t microseconds) {
    const std::int64_t seconds = std::max<std::int64_t>(microseconds, 0) / 1000000;
    const std::int64_t rest = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

std::string at(const TTaskEnd& end) {
    return end.Percent ? " at " + std::to_string(*end.Percent) + " %" : std::string();
}

} // namespace

std::string UserErrorText(const TTaskEnd& end) {
    std::string text = end.Error;
    if (end.Input.empty() || end.Input == end.SourceName) {
        return text;
    }
    for (std::size_t found = text.find(end.Input); found != std::string::npos;
         found = text.find(end.Input, found + end.SourceName.size())) {
        text.replace(found, end.Input.size(), end.SourceName);
    }
    return text;
}

std::string TaskEndText(const TTaskEnd& end) {
    if (!end.Failed) {
        if (end.OutputKept) {
            return "Cancelled" + at(end) + ": the output is incomplete: " + end.Output;
        }
        // An output stopped before every stream had content is removed, not left unplayable.
        return end.Ran ? "stopped before the output had picture and sound; nothing is kept"
                       : "skipped; nothing is written";
    }
    const std::string error = UserErrorText(end);
    if (!end.OutputKept) {
        return error;
    }
    if (end.IsDVD && end.Error.find("I/O error") != std::string::npos) {
        return "read error at " +
               minutesSeconds(end.SourceStartUs + std::max<std::int64_t>(end.PositionUs, 0)) +
               " of " + end.SourceName + "; the partial output is kept: " + end.Output;
    }
    return "Failed" + at(end) + ": " + error + "; the output is incomplete: " + end.Output;
}

} // namespace kestrel
