// The fields of the input and output records, applied to a task as values.
#pragma once

#include "OptionTable.h"
#include "engine/component/EngineTypes.h"

namespace kestrel {

// An input record's Format, StartTime and ProgramId, each when set.
void ApplyInputFields(IOptionTask& task, const TInputOptions& o);

// An output record's fields from Format to Genre, in the record's order, each with the meaning
// and the condition of the option it stands for. The codec, preset, frame size and filter fields
// are the caller's: they take part in the defaults of the stream keys.
void ApplyOutputFields(IOptionTask& task, const TOutputOptions& o);

} // namespace kestrel
