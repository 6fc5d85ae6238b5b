// AnimParameters: what one slot of a stage means to the level: its item
// pictures and outline colour, where its collected tiles fly, the prop clip
// that reacts to each tile, and the role animator parameters and clips of
// its outcome. Plain content record; read, never created, at run time.
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Picture.h"

#include <memory>
#include <string>

namespace wl {

struct AnimParameters {
	static constexpr const char *RecordName = "AnimParameters";
	static void Describe(eng::TypeBuilder<AnimParameters> &t);

	bool _paSgame = false;
	bool _endAniminLast = false;
	bool _gotoRole = false;
	bool _persistentEnd = false;
	std::string _startParaName;
	std::string _middleParaName;
	std::string _endParaName;
	std::shared_ptr<eng::Mesh> _changeMesh;
	std::shared_ptr<eng::Material> _material;
	eng::Ref<eng::ClipPlayer> _propAnim;
	std::shared_ptr<eng::AnimationClip> _startLevelAnim;
	std::shared_ptr<eng::AnimationClip> _endLevelAnim;
	std::shared_ptr<eng::Picture> _itemImage;
	std::shared_ptr<eng::Picture> _itemBgImage;
	eng::Ref<eng::SceneObject> _showEffect; // a template object
	eng::Color _color;
};

// The parameter-name sentinel: "null" stands for no parameter.
inline bool IsNullName(const std::string &name)
{
	return name == "null";
}

} // namespace wl
