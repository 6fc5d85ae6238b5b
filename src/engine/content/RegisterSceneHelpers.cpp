/*
 * Enters the camera fitting and object switching components in the type registry.
 */
#include "engine/content/RegisterSceneHelpers.h"

#include "engine/core/ObjectSwitch.h"
#include "engine/render/CameraFit.h"

namespace eng {

void RegisterSceneHelperTypes()
{
	TypeRegistry::Register(CameraFit::StaticTypeInfo());
	TypeRegistry::Register(ObjectSwitch::StaticTypeInfo());
}

} // namespace eng
