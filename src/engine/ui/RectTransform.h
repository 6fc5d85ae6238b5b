// RectTransform: the rectangle of a UI element, laid out in its parent's rectangle.
//
// The object's local position stays the truth that transforms, tweens and
// code move. The anchors pick a reference point in the parent rectangle:
// the point at the pivot's fraction between anchorMin and anchorMax. The
// anchored position is the pivot's offset from that point, read from and
// written to the local position (x and y; z is left alone), so moving the
// object in the world changes its anchored position. The rectangle's size is
// sizeDelta plus the parent's size times (anchorMax - anchorMin).
//
// When the parent rectangle changes (a screen resize, new anchors) the
// element keeps its anchored position: the layout pass, and every read or
// write of the anchored position, shift the local position by the move of
// the reference point. Content sets anchoredPosition; it is applied once the
// tree exists (OnLoaded), and later layout passes carry it along. A parent
// without a RectTransform counts as an empty rectangle at its origin.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Rect.h"

#include <glm/glm.hpp>

#include <array>

namespace eng {

class Camera;

class RectTransform : public Component {
	ENG_COMPONENT(RectTransform, Component)
public:
	glm::vec2 anchorMin{0.5f, 0.5f}; // 0..1 in the parent rectangle
	glm::vec2 anchorMax{0.5f, 0.5f};
	glm::vec2 pivot{0.5f, 0.5f}; // 0..1 in this rectangle; the local origin
	glm::vec2 sizeDelta{100.f, 100.f};

	// The pivot's offset from the anchor reference point, in the parent's local units.
	glm::vec2 AnchoredPosition();
	// Moves the object so that its pivot sits at this offset from the anchor reference point.
	void SetAnchoredPosition(glm::vec2 position);

	// The rectangle in local units, relative to the pivot.
	eng::Rect Rect() const;
	// The same inside a parent rectangle already known (the layout pass walks down with it).
	eng::Rect RectIn(const eng::Rect &parentRect) const;
	glm::vec2 Size() const { return Rect().Size(); }
	// Corners in local units and in world space: bottom-left, top-left, top-right, bottom-right.
	void GetLocalCorners(std::array<glm::vec3, 4> &corners) const;
	void GetWorldCorners(std::array<glm::vec3, 4> &corners) const;

	// Shifts the local position by the move of the reference point since the
	// last call, so the anchored position stays (the layout pass runs it).
	void SyncWithParent();
	// The same with the parent's rectangle already known (ParentRect()).
	void SyncWithParent(const eng::Rect &parentRect);

	// Whether the screen point, seen through the camera (null: screen pixels
	// are world units, as on an overlay canvas), falls inside the rectangle.
	static bool RectangleContainsScreenPoint(RectTransform &rect, glm::vec2 screenPoint, Camera *camera);
	// Intersects the camera's ray through the screen point with the
	// rectangle's plane and gives the hit in the rectangle's local units
	// (relative to the pivot). False, with local unchanged, when the ray
	// misses the plane or the rectangle's transform is degenerate.
	static bool ScreenPointToLocalPointInRectangle(RectTransform &rect, glm::vec2 screenPoint, Camera *camera,
		glm::vec2 &local);

	void OnLoaded() override;
	// Reports anchors outside 0..1 or with a minimum above the maximum.
	void CheckContent(ContentCheck &check) const override;

	// The parent's rectangle in the parent's local units (empty without a parent RectTransform).
	eng::Rect ParentRect() const;

private:
	// The anchor reference point in the parent's local units.
	glm::vec2 ReferencePoint(const eng::Rect &parentRect) const;

	glm::vec2 anchoredPosition{0.f, 0.f}; // set by content; afterwards the value as of the last sync
	glm::vec2 lastReference{0.f, 0.f};
	ObjectId lastParent;
	bool hasReference = false;
};

} // namespace eng
