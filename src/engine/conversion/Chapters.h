// Chapter marks carried from an input into the outputs.
#pragma once

#include "OutputFile.h"

#include <cstdint>
#include <vector>

namespace kestrel {

// Gives every output that has no chapters of its own the first input's chapters that has any,
// moved to the output's time: the input's start and the skipped `startUs` come off, what ends
// before the output starts or starts after its `lengthUs` (INT64_MAX: no limit) is left out.
// Containers without chapters ignore them.
void CopyChapters(const std::vector<TInputFile>& inputs, std::vector<TOutputFile>& outputs,
                  std::int64_t startUs, std::int64_t lengthUs);

} // namespace kestrel
