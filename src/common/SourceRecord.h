// The record of one source of a batch: what the user chose for it and what is known about it.
#pragma once

#include "dvd/DVDTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// A font as the records keep it, free of any toolkit.
struct TWmFont {
    enum Style : std::uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    std::string Name;
    std::int32_t Size = 26;           // points
    std::uint8_t Styles = 0;          // Style bits
    std::uint32_t Color = 0x00FF0000; // 0x00BBGGRR
};

// One watermark layer: a text or a picture drawn over the frames of its time window.
struct TWmRec {
    std::int32_t Kind = 0; // 0 text, 1 image
    std::string Text;
    TWmFont Font;
    std::int32_t TextLeft = 0; // frame pixels
    std::int32_t TextTop = 0;
    std::int32_t TextWidth = 0;
    std::int32_t TextHeight = 0;
    std::int32_t TextOpacity = 255; // blend weight, 255 opaque
    bool HasBackColor = false;
    std::uint32_t BackColor = 0; // 0x00BBGGRR
    std::string ImageFile;
    std::int32_t ImageLeft = 0;
    std::int32_t ImageTop = 0;
    std::int32_t ImageWidth = 0;
    std::int32_t ImageHeight = 0;
    std::int32_t ImageOpacity = 255;
    std::int32_t StartSecond = 0; // seconds of the source, both ends drawn
    std::int32_t EndSecond = 0;
};

struct TlvFilesRecord {
    std::int32_t TitleIndex = 0; // DVD: the plug-in's title index; file: position in its add
    std::string SourceFile;      // file: full path; DVD title: empty
    std::string DestFile;
    std::int32_t DurationSeconds = 0; // -1: unknown
    std::int64_t TrimStart = 0;       // microseconds
    std::int64_t TrimLength = 0;      // microseconds; 0 = to the end
    std::string Zoom;                 // "full", "lbox", "pan" or "center"
    bool ZoomChosen = false;          // Zoom was chosen in the crop dialog: batches keep it
    std::int32_t CropTop = 0;         // source pixels, even
    std::int32_t CropLeft = 0;
    std::int32_t CropBottom = 0;
    std::int32_t CropRight = 0;
    // The crop dialog's own values in its preview pixels, to show it again as it was left.
    std::int32_t CropUpValue = 0;
    std::int32_t CropLeftValue = 0;
    std::int32_t CropDownValue = 0;
    std::int32_t CropRightValue = 0;
    TDVDTitleInfo TitleInfo{}; // DVD title only; zero for a file
    std::int32_t AudioIndex = 0;
    std::int32_t SubtitleIndex = 0;
    std::int32_t AudioStreamId = 0;
    std::int32_t SubtitleStreamId = 0;
    std::int32_t ChapterFrom = 0; // from 1
    std::int32_t ChapterTo = 0;
    // DVD title: the audio and subtitle streams kept as tracks, by stream id in the title's
    // order. No audio track listed keeps AudioStreamId alone; SubtitleStreamId stays the one
    // subtitle drawn into the picture.
    std::vector<std::int32_t> AudioTracks;
    std::vector<std::int32_t> SubtitleTracks;
    bool SplitChapters = false; // one output per chapter of the range
    std::int32_t Brightness = 255; // 0..512, neutral 255
    std::int32_t Contrast = 0;     // -100..100
    std::int32_t Saturation = 255; // 0..512, neutral 255
    std::int32_t Exposure = 0;     // -255..512
    bool ProcessText = false;
    bool ProcessImage = false;
    std::vector<TWmRec> WaterMarks; // drawing order: element 0 first
};

} // namespace kestrel
