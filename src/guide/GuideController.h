// GuideController: the tutorial's screen layer. Asked to guide to a target
// UI rectangle, it shows the guide overlay (a full-screen image whose
// material darkens everything but a spotlight over the target), shrinks the
// spotlight from an enlarged size onto the target, and filters touches:
// while it shrinks no touch gets through; then a hard guide lets through
// only touches inside the target, a soft guide every touch. One per scene,
// published in its world (THIS) on creation. The hand, arrow and text cues are
// operations of the same component.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/RectTransform.h"

#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <vector>

namespace wl {

class GuideController : public eng::Component, public eng::RaycastFilter {
	ENG_COMPONENT(GuideController, eng::Component)
public:
	// The guide published in `world` (none before one is created there).
	static eng::Ref<GuideController> THIS(const eng::World &world);

	std::vector<std::shared_ptr<eng::Picture>> _arrowUi;
	eng::Ref<eng::SceneObject> _daily;
	eng::Ref<eng::Image> _hand;
	eng::Ref<eng::Image> _arrowMark;
	eng::Ref<eng::SceneObject> _guideText;
	bool _dailyHadShow = false;
	eng::Ref<eng::Image> m_Image;
	std::shared_ptr<eng::Material> m_Material;
	glm::vec3 m_Center{0.f};
	eng::Ref<eng::RectTransform> m_Target;
	std::array<glm::vec3, 4> m_TargetCorners{};
	eng::Ref<eng::Camera> UICamera;
	float m_Timer = 0;
	float m_Time = 0;
	bool m_IsScaling = false;
	float m_Width = 0;
	float m_Height = 0;
	float m_ScaleWidth = 0;
	float m_ScaleHeight = 0;
	eng::Ref<eng::RectTransform> m_RectTransform;
	bool m_IsSoftGuide = false;

	bool DailyHadShow() const { return _dailyHadShow; }
	void SetDailyHadShow(bool value) { _dailyHadShow = value; }

	void OnCreate() override;
	void OnFrame() override;

	// Shows the overlay and aims the spotlight at target, shrinking from
	// max(scale, 1) times its half extents to its exact size over time seconds.
	virtual void Guide(eng::RectTransform *target, bool isSoftGuide, float scale, float time);
	// Waits for the daily gate, then guides.
	eng::Sequence GuideShow(eng::Ref<eng::RectTransform> target, bool isSoftGuide, float scale, float time);
	// The overlay-local point of a world position.
	glm::vec2 WorldToScreenPoints(const glm::vec3 &world) const;
	// The touch filter: true means the overlay catches the touch.
	bool IsRaycastLocationValid(glm::vec2 sp, eng::Camera *eventCamera) override;

	// --- hand, arrow and text cues ---
	virtual void Hand_Down_Up(eng::RectTransform *target);
	virtual void HandUp(eng::RectTransform *target);
	virtual void HandRight(eng::RectTransform *target);
	virtual void ArrowMarkUp(eng::RectTransform *target);
	virtual void ArrowMark_Down_Up(eng::RectTransform *target);
	eng::Sequence Hand_Down_Start(eng::Ref<eng::RectTransform> target);
	eng::Sequence HandStart(eng::Ref<eng::RectTransform> target);
	eng::Sequence HandRightStart(eng::Ref<eng::RectTransform> target);
	eng::Sequence ArrowMarkStart(eng::Ref<eng::RectTransform> target);
	eng::Sequence ArrowMark_Down_Start(eng::Ref<eng::RectTransform> target);
	eng::Sequence HandScale(eng::Ref<eng::RectTransform> target);
	eng::Sequence TextShow(eng::Ref<eng::RectTransform> target, bool isUp);
	void Kill();

private:
	// What distinguishes the five cue starters.
	struct CueStart {
		bool arrow;     // the arrow mark, else the hand
		int picture;    // index into _arrowUi, or -1 to keep the picture
		glm::vec2 from; // start offset from the target
		glm::vec2 to;   // end offset
		float time;     // seconds of the first move
		void (GuideController::*loop)(eng::RectTransform *);
	};
	eng::Sequence StartCue(eng::Ref<eng::RectTransform> target, CueStart cue);
	bool DailyGateOpen() const;
};

} // namespace wl
