// The binding of the DVD plug-in library and the "opendvd:" input it makes readable.
#pragma once

#include "DVDTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

inline constexpr char kDVDPlugInFile[] = "libdvddec.so";
inline constexpr char kOpenDVDPrefix[] = "opendvd:";

// Loads the plug-in from the folder (an empty one means the system's search) and initialises
// it; true at once when it is loaded already. On success "opendvd:" + root names the title and
// streams of the last DVDSetParam as an input, and a DVDTitleInput name its own. Main thread
// only.
bool LoadDVDPlugIn(const std::string& folder, const std::string& init);
bool DVDPlugInLoaded();
// The last failed load's message.
const std::string& DVDLastError();

// These raise EngineException "DVD plug-in library is not loaded." before a successful load.
int DVDEnumTitle(const std::string& root);
bool DVDGetTitle(int index, TDVDTitleInfo& info); // zero-fills the record first
void DVDSetParam(const TDVDParam& param);
// The chapter range (from 1) of the next "opendvd:" input; 0, 0 for the whole title.
void DVDSetChapters(int from, int to);
// The length in seconds of each chapter of a title of the listed disc; empty when the plug-in
// cannot tell.
std::vector<double> DVDChapterLengths(int index);
// The subpicture colours of the title of the last DVDSetParam, as the text the subtitle
// decoder takes ("rrggbb,rrggbb,..."); empty when the plug-in cannot tell.
std::string DVDSubtitlePalette();
// Why the plug-in last failed (a missing disc, an encrypted one).
std::string DVDLastMessage();

std::string DVDStreamTypeName(int code);

// What one DVD input reads: a title of the disc (from 0), its audio and subtitle streams (0 for
// the first audio stream, and for no subtitle) and a chapter range (from 1; 0, 0 for all).
struct TDVDTitleChoice {
    int TitleIndex = 0;
    int AudioStreamId = 0;
    int SubtitleStreamId = 0;
    int ChapterFrom = 0;
    int ChapterTo = 0;
    // Streams kept as tracks beside those (TDVDTrackSet's bits); 0 keeps the single stream.
    std::uint32_t AudioMask = 0;
    std::uint32_t SubtitleMask = 0;
};

// The track set's bits of audio stream ids (0x80 + n, 0x88 + n, 0xA0 + n, 0xC0 + n) and of
// subpicture stream ids (0x20 + n); ids of neither kind are left out.
std::uint32_t AudioTrackMask(const std::vector<int>& streamIds);
std::uint32_t SubtitleTrackMask(const std::vector<int>& streamIds);

// "opendvd:" with the choice before the root: an input that reads its own title whatever
// DVDSetParam and DVDSetChapters chose, so nothing has to be set right before opening it.
std::string DVDTitleInput(const std::string& root, const TDVDTitleChoice& choice);
// The root and the choice of a DVDTitleInput name; false for any other name.
bool ParseDVDTitleInput(const std::string& name, std::string& root, TDVDTitleChoice& choice);
// The subpicture colours of a title of the listed disc, as DVDSubtitlePalette gives them.
std::string DVDTitlePalette(int index);

} // namespace kestrel
