// mesh: an empty marker that content puts on objects to tag them; it has no
// fields and does nothing.
#pragma once

#include "engine/core/Component.h"

namespace wl {

class mesh : public eng::Component {
	ENG_COMPONENT(mesh, eng::Component)
};

} // namespace wl
