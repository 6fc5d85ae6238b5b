/*
 * Calls the registration functions of the engine and the game in a fixed order, once per process;
 * a static flag makes later calls return at once.
 */
#include "app/Registration.h"

#include "audio/RegisterAudio.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/RegisterAnimation.h"
#include "engine/content/RegisterPhysics.h"
#include "engine/content/RegisterRender.h"
#include "engine/content/RegisterSceneHelpers.h"
#include "engine/content/RegisterSound.h"
#include "engine/content/RegisterUI.h"
#include "level/RegisterGame.h"
#include "paint/PaintTypes.h"

void RegisterAllTypes()
{
	static bool done = false;
	if(done)
		return;
	// Set before the calls below, so a call nested inside one of them would return too.
	done = true;
	eng::RegisterContentTypes();
	eng::RegisterRenderTypes();
	eng::RegisterSoundTypes();
	eng::RegisterAnimationTypes();
	eng::RegisterUITypes();
	eng::RegisterSceneHelperTypes();
	eng::RegisterPhysicsTypes();
	wl::RegisterAudioTypes();
	wl::RegisterGameTypes();
	wl::RegisterPaintTypes();
}
