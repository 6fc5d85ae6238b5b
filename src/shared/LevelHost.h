// LevelHost: what the level's own operations and the HUD ask of the game
// controller that loaded the level: the level being played, its index in
// the level list and the UI camera. The controller publishes itself in its
// world on creation (Publish); Of(world) finds it there, so each world
// reaches its own controller.
#pragma once

#include "engine/core/WorldInstance.h"
#include "engine/render/Camera.h"
#include "shared/LevelItem.h"

#include <cstdint>

namespace wl {

class LevelHost {
public:
	virtual ~LevelHost() = default;

	// The current level copy (_nowlevel), its index (_levelNum), the UI camera (_uiCamera).
	virtual eng::Ref<LevelItem> NowLevel() const = 0;
	virtual int32_t LevelNum() const = 0;
	virtual eng::Ref<eng::Camera> UiCamera() const = 0;

	// The host published in `world`; throws MissingReference when there is none.
	static LevelHost &Of(const eng::World &world) { return eng::WorldInstance<LevelHost>::Get(world); }
	// Publishes `host`, a component that is a LevelHost, in its world.
	template <class C>
	static void Publish(C &host)
	{
		eng::WorldInstance<LevelHost>::Set(host);
	}
};

} // namespace wl
