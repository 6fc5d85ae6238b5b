// ParticlePainter: paints where the particles of the emitter on its object
// strike a target (the emitter needs collideWithWorld). For each collider
// struck in a step that carries a PaintTarget, every collision record on it
// stamps a splat of brush at the intersection point along the surface
// normal; with RandomChannel the whole call takes one random channel 0 to 3.
// A collider without a target paints nothing and leaves the brush alone.
#pragma once

#include "engine/core/Component.h"
#include "engine/particles/ParticleEmitter.h"
#include "paint/Brush.h"

#include <vector>

namespace wl {

class ParticlePainter : public eng::Component, public eng::ParticleCollisionListener {
	ENG_COMPONENT(ParticlePainter, eng::Component)
public:
	Brush brush;
	bool RandomChannel = false;
	eng::Ref<eng::ParticleEmitter> part;
	std::vector<eng::ParticleCollisionEvent> collisionEvents;

	void OnFirstFrame() override;
	void OnParticleCollision(eng::Collider &other) override;
};

} // namespace wl
