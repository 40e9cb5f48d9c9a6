// The common ancestor of the engine component, the media probe, the player and the logger.
#pragma once

namespace kestrel {

// Adds nothing but the ancestry: events name their sender as a TMediaComponent.
class TMediaComponent {
public:
    virtual ~TMediaComponent() = default;
};

} // namespace kestrel
