// Names and defaults of the keys of the settings file's "settings" section.
#pragma once

namespace kestrel::settings {

inline constexpr char kSection[] = "settings";

inline constexpr char kOutPutDir[] = "OutPutDir";         // text, default: DefaultFolder()
inline constexpr char kSnapOutPutDir[] = "SnapOutPutDir"; // text, default: DefaultFolder()
inline constexpr char kOutPutFormat[] = "OutPutFormat";   // item index of the hidden format list
inline constexpr int kOutPutFormatDefault = 0;
inline constexpr char kFormatCode[] = "FormatCode"; // current profile code, read as text
inline constexpr char kFormatCodeDefault[] = "1";
inline constexpr char kFormatName[] = "FormatName"; // current profile display name
inline constexpr char kFormatNameDefault[] = "iPod Video MPEG-4";
inline constexpr char kVolume[] = "volume"; // preview volume 0..128
inline constexpr int kVolumeDefault = 0;
inline constexpr char kMute[] = "mute"; // 0 or 1
inline constexpr int kMuteDefault = 0;
inline constexpr char kPriority[] = "priority"; // 0 idle, 1 normal, 2 lower, 3 lowest
inline constexpr int kPriorityDefault = 1;
inline constexpr char kWindowLeft[] = "WindowLeft"; // the main window's place and size, pixels
inline constexpr char kWindowTop[] = "WindowTop";
inline constexpr char kWindowWidth[] = "WindowWidth";
inline constexpr char kWindowHeight[] = "WindowHeight";
inline constexpr char kWindowMaximized[] = "WindowMaximized"; // 0 or 1
inline constexpr char kSkinIndex[] = "skinIndex"; // 0..6
inline constexpr int kSkinIndexDefault = 0;
inline constexpr char kSnapFullSize[] = "snapFullSize";
inline constexpr bool kSnapFullSizeDefault = true;
inline constexpr char kSnapSmallSize[] = "snapSmallSize";
inline constexpr bool kSnapSmallSizeDefault = true;
inline constexpr char kSnapBmp[] = "snapBmp";
inline constexpr bool kSnapBmpDefault = true;
inline constexpr char kSnapJpg[] = "snapJpg";
inline constexpr bool kSnapJpgDefault = true;
inline constexpr char kJpgCmp[] = "jpgCmp"; // JPEG quality 1..100
inline constexpr int kJpgCmpDefault = 30;

// Expanded or collapsed state of the catalogue's categories, one key per category index.
inline constexpr char kCategorySection[] = "lstformat";

} // namespace kestrel::settings
