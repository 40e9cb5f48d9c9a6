// The player's enumerations.
#pragma once

namespace kestrel {

// Handlers compare the ordinal values; psStep exists but is never reported.
enum class TPlayState { psPlay, psPause, psResume, psStep, psStop, psEnd };
// On Linux every driver value leaves SDL_AUDIODRIVER as the environment sets it.
enum class TAudioDriver { adDefault, adDirectSound, adWaveOut };
// Kept for hosts that store it; video is drawn by the host's surface whatever its value.
enum class TVideoDriver { vdDefault, vdDirectDraw, vdGDI };

} // namespace kestrel
