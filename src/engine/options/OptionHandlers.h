// The function rows of the option table: options with logic of their own.
#pragma once

#include "OptionTable.h"

#include <cstdint>
#include <string>

namespace kestrel {

// The handlers the table names, each with the row it was reached by.
namespace option_rows {
void DoNothing(IOptionTask& task, const TOptionRow& row, const std::string& value);
void RefuseThreads(IOptionTask& task, const TOptionRow& row, const std::string& value);
void RefusePad(IOptionTask& task, const TOptionRow& row, const std::string& value);
void BurnSubtitles(IOptionTask& task, const TOptionRow& row, const std::string& value);
void Pass(IOptionTask& task, const TOptionRow& row, const std::string& value);
void Timestamp(IOptionTask& task, const TOptionRow& row, const std::string& value);
void CodecName(IOptionTask& task, const TOptionRow& row, const std::string& value);
void Format(IOptionTask& task, const TOptionRow& row, const std::string& value);
void LogLevel(IOptionTask& task, const TOptionRow& row, const std::string& value);
void TimeLimit(IOptionTask& task, const TOptionRow& row, const std::string& value);
void StreamMap(IOptionTask& task, const TOptionRow& row, const std::string& value);
void MetaDataMap(IOptionTask& task, const TOptionRow& row, const std::string& value);
void Metadata(IOptionTask& task, const TOptionRow& row, const std::string& value);
void InputTsScale(IOptionTask& task, const TOptionRow& row, const std::string& value);
void Target(IOptionTask& task, const TOptionRow& row, const std::string& value);
void Bitrate(IOptionTask& task, const TOptionRow& row, const std::string& value);
void Deinterlacing(IOptionTask& task, const TOptionRow& row, const std::string& value);
void FrameRate(IOptionTask& task, const TOptionRow& row, const std::string& value);
void FrameSize(IOptionTask& task, const TOptionRow& row, const std::string& value);
void Aspect(IOptionTask& task, const TOptionRow& row, const std::string& value);
void PixelFormat(IOptionTask& task, const TOptionRow& row, const std::string& value);
void SampleFormat(IOptionTask& task, const TOptionRow& row, const std::string& value);
void QScale(IOptionTask& task, const TOptionRow& row, const std::string& value);
void Crop(IOptionTask& task, const TOptionRow& row, const std::string& value);
void QuantMatrix(IOptionTask& task, const TOptionRow& row, const std::string& value);
void VStats(IOptionTask& task, const TOptionRow& row, const std::string& value);
void FrameHook(IOptionTask& task, const TOptionRow& row, const std::string& value);
void StreamId(IOptionTask& task, const TOptionRow& row, const std::string& value);
void NewStream(IOptionTask& task, const TOptionRow& row, const std::string& value);
void BitstreamFilter(IOptionTask& task, const TOptionRow& row, const std::string& value);
void Preset(IOptionTask& task, const TOptionRow& row, const std::string& value);
} // namespace option_rows

// What the rows "f", "croptop" … "cropright" and "b", "vb", "ab" do, for callers that hold the
// value already: the input and output records.
void ApplyFormatName(IOptionTask& task, const std::string& name);
void ApplyCrop(IOptionTask& task, std::string_view side, int band);
void ApplyBitrate(IOptionTask& task, const std::string& name, TMediaKind kind,
                  const std::string& bitsPerSecond);
// A time option's value in microseconds: a length ("-t", "-ss") or, with duration false, a
// date ("timestamp"); a value the library cannot read raises its message naming the option.
std::int64_t ParseOptionTime(const std::string& value, std::string_view option, bool duration);

} // namespace kestrel
