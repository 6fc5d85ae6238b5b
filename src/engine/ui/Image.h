// Image: a graphic that shows a picture stretched over its rectangle. The
// quad takes the picture's region of its texture as UVs; without a picture it
// draws in plain colour (the white texture). Changing the picture, directly
// or through content, rebuilds the mesh on the next draw.
#pragma once

#include "engine/render/Picture.h"
#include "engine/ui/Graphic.h"

#include <glm/glm.hpp>

#include <memory>

namespace eng {

class Image : public Graphic {
	ENG_COMPONENT(Image, Graphic)
public:
	std::shared_ptr<Picture> sprite;

	// The picture's texture, or the white texture without a picture (or one without a texture).
	std::shared_ptr<Texture> MainTexture() const override;

protected:
	void PopulateMesh(MeshBuilder &builder) override;
	bool MeshInputsChanged() const override;

private:
	// The UV rectangle (left, bottom, right, top) the picture asks for, 0..1 without one.
	glm::vec4 SpriteUV() const;

	std::weak_ptr<Picture> builtSprite; // weak: a freed picture's address may come back
	bool builtWithSprite = false;
	glm::vec4 builtUV{0.f, 0.f, 1.f, 1.f};
};

} // namespace eng
