/*
 * Adds the type information of CameraFit and ObjectSwitch to the TypeRegistry.
 */
#include "engine/SceneHelperTypes.h"

#include "engine/CameraFit.h"
#include "engine/ObjectSwitch.h"

namespace eng {

void RegisterSceneHelperTypes()
{
	TypeRegistry::Register(CameraFit::StaticTypeInfo());
	TypeRegistry::Register(ObjectSwitch::StaticTypeInfo());
}

} // namespace eng
