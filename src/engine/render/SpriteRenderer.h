// SpriteRenderer: draws a picture on a quad in the world (tiles, their
// backgrounds, effects), sized by the picture's pixels per unit and centred
// on its pivot. Tinted by color; sortingOrder orders sprites drawn by the
// same camera (higher on top; equal orders keep hierarchy order).
#pragma once

#include "engine/render/Picture.h"
#include "engine/render/Renderer.h"

#include <memory>

namespace eng {

class SpriteRenderer : public Renderer {
	ENG_COMPONENT(SpriteRenderer, Renderer)
public:
	std::shared_ptr<Picture> sprite;
	Color color;
	int sortingOrder = 0;

	// The quad for the current picture (rebuilt when the picture changes); null without one.
	std::shared_ptr<Mesh> DrawMesh() const override;
	// The picture's size in world units before the object's scale.
	glm::vec2 Size() const;

	Color AnimatedColor() const override { return color; }
	void SetAnimatedColor(const Color &value) override { color = value; }

private:
	mutable std::shared_ptr<Mesh> quad;
	mutable const Picture *quadPicture = nullptr;
};

} // namespace eng
