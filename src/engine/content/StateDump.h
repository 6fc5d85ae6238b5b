// StateDump: the world as JSON, for tests, scripted runs and bug reports.
//
//     {"frame": 12, "time": 0.2, "seed": 1, "templates": ["Tile"],
//      "objects": [{"name": "Canvas", "active": true, "layer": "UI",
//                   "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//                   "components": [{"type": "Hud", "enabled": true, "fields": {...}}],
//                   "children": [...]}]}
//
// Every scene object is listed (roots in order, children nested) with its
// local transform (rotation as euler degrees, as content writes it) and the
// declared fields of each component. A reference to a scene object shows as
// its path ("/Canvas/Hud/Win"), one into a template as {"template": path};
// a component reference as {"object": path, "component": type} (plus "index"
// when the object has several of that type); an asset as its content path;
// a missing or destroyed reference as null. Game time is rounded to
// microseconds; "seed" is the random source's seed. Float values are written in
// their shortest float form (0.1f as 0.1).
#pragma once

#include "engine/core/Reflection.h"

namespace eng {

class SceneObject;
class World;

class StateDump : public DumpContext {
public:
	// The whole world.
	static Json Capture(const World &world);
	// One object and everything below it.
	Json Object(const SceneObject &object) const;

	Json RefToJson(const EngineObject *object) const override;
	Json AssetToJson(const Asset *asset) const override;

	// Rewrites every float-exact number in its shortest float form.
	static void Tidy(Json &j);
	// Euler angles in degrees [x, y, z] of a rotation, the inverse of how content gives them.
	static glm::vec3 EulerDegrees(const glm::quat &rotation);
};

} // namespace eng
