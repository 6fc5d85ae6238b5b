#include "app/Registration.h"

#include "audio/AudioTypes.h"
#include "engine/AnimationTypes.h"
#include "engine/ContentLibrary.h"
#include "engine/PhysicsTypes.h"
#include "engine/RenderTypes.h"
#include "engine/SceneHelperTypes.h"
#include "engine/UITypes.h"
#include "level/GameTypes.h"
#include "paint/PaintTypes.h"

void RegisterAllTypes()
{
	static bool done = false;
	if(done)
		return;
	done = true;
	eng::RegisterContentTypes();
	eng::RegisterRenderTypes();
	eng::RegisterAnimationTypes();
	eng::RegisterUITypes();
	eng::RegisterSceneHelperTypes();
	eng::RegisterPhysicsTypes();
	wl::RegisterAudioTypes();
	wl::RegisterGameTypes();
	wl::RegisterPaintTypes();
}
