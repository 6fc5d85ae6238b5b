// RandomVertColors: once before the first frame gives every vertex of the
// object's mesh a random opaque colour (each component uniform in 0..1). The
// mesh filter gets its own copy first, so other objects sharing the mesh keep theirs.
#pragma once

#include "engine/core/Component.h"

namespace wl {

class RandomVertColors : public eng::Component {
	ENG_COMPONENT(RandomVertColors, eng::Component)
public:
	void OnFirstFrame() override;
};

} // namespace wl
