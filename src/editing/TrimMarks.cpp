// The trim dialog's marks and what they store in a source's record.
#include "TrimMarks.h"

#include "common/TimeText.h"

#include <algorithm>

namespace kestrel {

TTrimMarks MarksFromTrim(const TTrimFields& stored, std::int64_t durationUs) {
    TTrimMarks marks;
    // A negative stored start leaves the start mark at 0.
    if (stored.TrimStart >= 0) {
        marks.Start = stored.TrimStart;
    }
    // With a stored start of 5 s and a length of 10 s, End is 15,000,000; a length of 0 or less
    // ends at the duration.
    marks.End = stored.TrimLength > 0 ? stored.TrimStart + stored.TrimLength : durationUs;
    return marks;
}

TTrimFields TrimFromMarks(const TTrimMarks& marks, std::int64_t durationUs) {
    constexpr std::int64_t kMillisecondUs = 1000;
    const bool inside =
        marks.Start >= 0 && marks.End > 0 && marks.Start < marks.End && marks.End <= durationUs;
    // Marks from 10 s to 5 s on a 60 s source give the whole 60 s as the length. The start stays
    // 10 s and the length is stored as 0.
    const std::int64_t length = inside ? marks.End - marks.Start : durationUs;
    if (length <= 0) {
        return {};
    }
    TTrimFields fields;
    fields.TrimStart = marks.Start > 0 ? marks.Start : 0;
    const std::int64_t offDuration =
        durationUs > length ? durationUs - length : length - durationUs;
    // On a 60,000,000 source, a length of 59,999,500 is only 500 off the duration, so 0 is stored.
    fields.TrimLength = length < kMillisecondUs || offDuration < kMillisecondUs ? 0 : length;
    return fields;
}

std::string TrimmedLengthText(const TTrimFields& stored, std::int64_t durationUs) {
    std::int64_t converted = stored.TrimLength;
    if (converted <= 0) {
        if (durationUs <= 0) {
            return {};
        }
        converted = std::max<std::int64_t>(durationUs - stored.TrimStart, 0);
    }
    // The time is cut down to whole seconds, so 90,999,999 microseconds shows as 90 seconds.
    return "   " + FormatDuration(converted / 1000000);
}

} // namespace kestrel
