// LevelItem: the root component of a level template. It carries the
// level's records (one ClearCondition per stage, the animator parameter of
// each stage's clear), references to the level scene (its clip player, the
// role and its animator, renderer and collider, effects, the demand anchor)
// and the small animator and effect operations that code and content events
// call. The game controller clones one template at a time as the current
// level; _leveNum is the only field that changes during play.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Component.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Picture.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "shared/ClearCondition.h"

#include <string>
#include <vector>

namespace wl {

class LevelItem : public eng::Component {
	ENG_COMPONENT(LevelItem, eng::Component)
public:
	eng::Ref<eng::ClipPlayer> _anim;
	eng::Ref<eng::SceneObject> _demandPos;
	eng::Ref<eng::SceneObject> _role;
	eng::Ref<eng::Animator> _roleAnim;
	std::vector<ClearCondition> _clearConditions;
	std::vector<std::string> _moveParaName;
	int32_t _leveNum = 0;
	eng::Ref<eng::SkinnedMeshRenderer> _meshRenderer;
	eng::Ref<eng::MeshCollider> _collider;
	eng::Ref<eng::SceneObject> _winEffect;
	eng::Ref<eng::SceneObject> _failEffect;
	std::shared_ptr<eng::Picture> _dialogImg;

	// Sets / clears the role animator's boolean parameter (an unknown name changes nothing).
	void Animopen(std::string name);
	void AnimClose(std::string name);
	// Plays the default clip of _anim (content events).
	void AnimPlay();
	// Sets to 1 the speed of the _anim state "Level-" + level index + "1".
	void AnimContinue();
	// Shows _winEffect (content events).
	void ShowWinEffect();
	// Disables the role's animator (content events).
	void AnimtorCLose();
	// Does nothing (content events).
	void OptionShow();

	// The current stage record: _clearConditions[_leveNum].
	ClearCondition &Stage();

	// In the content tool: empty parameter names of slots 0 and 1 become "null".
	void OnEdit() override;
	// Refuses levels whose records the game would index past, and role
	// animators that cannot reach the outcome states the records name.
	void CheckContent(eng::ContentCheck &check) const override;

private:
	// The role animator must be able to reach "Win" and every slot's end state.
	void CheckRoleStates(eng::ContentCheck &check) const;
};

} // namespace wl
