// The trim dialog's marks and what they store in a source's record.
#pragma once

#include <cstdint>
#include <string>

namespace kestrel {

// Times in microseconds from the start of the source.
struct TTrimMarks {
    std::int64_t Start = 0;
    std::int64_t End = 0;
};

// What a record's trim fields hold.
struct TTrimFields {
    std::int64_t TrimStart = 0;
    std::int64_t TrimLength = 0; // 0: to the end
};

// The marks a showing starts from: the stored part, or the whole source when no length is
// stored.
TTrimMarks MarksFromTrim(const TTrimFields& stored, std::int64_t durationUs);

// The fields the marks give. An end at or before the start, or past the duration, marks the
// rest of the source from the start; a length within a millisecond of the duration, or under
// one, is stored as 0 (to the end). An unknown duration (0 or less) stores nothing but zeros.
TTrimFields TrimFromMarks(const TTrimMarks& marks, std::int64_t durationUs);

// The trimmed-length column: what a batch converts, the stored length or else the rest of the
// source after the start, as "   H:MM:SS"; empty when that is unknown.
std::string TrimmedLengthText(const TTrimFields& stored, std::int64_t durationUs);

} // namespace kestrel
