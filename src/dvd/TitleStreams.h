// What a DVD title stream tells the input read from it beyond its bytes: the tracks' languages,
// the subpictures' colours and frame size, the chapters, and subtitle streams whose first
// subpicture comes after the library stopped looking.
#pragma once

#include "dvd/DVDTypes.h"
#include "engine/media/FFmpegHeaders.h"

#include <cstdint>
#include <string>

namespace kestrel {

// The ISO 639-2 code ("eng") of a disc's ISO 639-1 code ("en"); "und" when there is none or it
// is not a language code.
std::string Iso639Part2(const std::string& part1);

// The set-up text DVD subpicture decoders and containers read: "size: WxH" and the palette as
// 16 "rrggbb" entries.
std::string SubpictureSetup(int width, int height, const std::uint32_t (&palette)[16]);

// A palette of greys for a title whose disc gives no colours.
void GreyPalette(std::uint32_t (&palette)[16]);

// Describes the input's streams and chapters after the library found them, first adding the
// kept subpicture streams (bit n: stream 0x20 + n) it has not met. Chapter times are the
// tables' times from the input's start.
void DescribeTitleStreams(AVFormatContext* context, const TDVDStreamInfo& info,
                          std::uint32_t keptSubtitles);

} // namespace kestrel
