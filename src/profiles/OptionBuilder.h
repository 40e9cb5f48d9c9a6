// Turns the current profile, a source's edits and the source's measured picture into the
// engine's output options.
#pragma once

#include "ProfileStore.h"
#include "ZoomRules.h"
#include "common/MessageBoxes.h"
#include "common/SourceRecord.h"
#include "engine/component/EngineTypes.h"
#include "common/PictureFindings.h"

#include <functional>
#include <string>

namespace kestrel {

// What the builder needs to know about the source's picture.
struct TSourcePicture {
    int VideoStreamCount = 0; // files only; a DVD title always has video
    int Width = 0;
    int Height = 0;
    int BitRate = 0; // bits per second of the default video stream, 0 when unknown
    TSampleAspect Aspect; // of the stored pixels; DVD pictures are never square
};

// The stored choice of a profile, or its default when none is stored (empty when neither).
std::string StoredOrDefaultChoice(const TProfileStore& store, int profileCode,
                                  const profilekeys::TParameterKeys& keys);

// Which looks at the source's pictures the profile's stored choices need before building:
// the black bars for "Crop: Auto", the field layout for "Deinterlace: Auto".
struct TPictureLooks {
    bool Bars = false;
    bool Cadence = false;
};
TPictureLooks PictureLooks(const TProfileStore& store, int profileCode);

using TBuilderLog = std::function<void(const std::string& line)>;

// `found` is what looking at the pictures found, as PictureLooks asked. Reads both INI files
// afresh; asks one question through the message boxes when the stored
// frame size is unusable. A "paraVolume" that is not an integer raises ConvertError; a quality or
// speed the video encoder does not take raises std::runtime_error naming its range.
void BuildOutputOptions(const TlvFilesRecord& source, int profileCode, TOutputOptions& output,
                        const TSourcePicture& picture, TInputOptions& input,
                        const TProfileStore& store, IMessageBoxes& messages,
                        const TBuilderLog& log = {}, const TPictureFindings& found = {});

// The same for a DVD title, whose picture size comes from the title information and whose
// output crop fields the caller has already filled with the title's crop.
void BuildDVDOutputOptions(const TlvFilesRecord& source, int profileCode, TOutputOptions& output,
                           const TSourcePicture& picture, TInputOptions& input,
                           const TProfileStore& store, IMessageBoxes& messages,
                           const TBuilderLog& log = {}, const TPictureFindings& found = {});

} // namespace kestrel
