// EffectItem: one pooled collection effect: the particle emitters whose
// start colour a collection sets. Free while its own object is inactive.
#pragma once

#include "engine/core/Component.h"
#include "engine/particles/ParticleEmitter.h"

#include <vector>

namespace wl {

class EffectItem : public eng::Component {
	ENG_COMPONENT(EffectItem, eng::Component)
public:
	std::vector<eng::Ref<eng::ParticleEmitter>> _ps;
};

} // namespace wl
