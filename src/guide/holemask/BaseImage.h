// BaseImage: a UI graphic that carries a picture, for graphics that build
// their own shapes from it. The active picture is the override picture when
// there is one, else the picture; the graphic draws with the active
// picture's texture (white without one). It answers layout questions from the
// active picture's size, and its touch test accepts its whole rectangle.
// The base mesh is the plain rectangle with UVs 0..1.
#pragma once

#include "engine/render/Picture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RaycastFilter.h"

#include <memory>

namespace wl {

class BaseImage : public eng::Graphic, public eng::RaycastFilter {
	ENG_COMPONENT(BaseImage, eng::Graphic)
public:
	std::shared_ptr<eng::Picture> m_Sprite;
	std::shared_ptr<eng::Picture> m_OverrideSprite;

	const std::shared_ptr<eng::Picture> &sprite() const { return m_Sprite; }
	// Assigns the picture; a change marks layout, mesh and material dirty.
	void SetSprite(const std::shared_ptr<eng::Picture> &value);
	// The active picture: the override when set, else the picture.
	const std::shared_ptr<eng::Picture> &overrideSprite() const;
	// Assigns the override picture; a change marks the graphic dirty.
	void SetOverrideSprite(const std::shared_ptr<eng::Picture> &value);
	// m_Sprite's pixels per unit (100 without it) over the canvas's reference
	// pixels per unit (100 without a canvas); the override picture plays no part.
	float pixelsPerUnit() const;

	// The active picture's texture, or the white texture.
	std::shared_ptr<eng::Texture> MainTexture() const override;

	// Serialization hooks and layout steps: nothing to do.
	virtual void OnBeforeSerialize() {}
	virtual void OnAfterDeserialize() {}
	virtual void CalculateLayoutInputHorizontal() {}
	virtual void CalculateLayoutInputVertical() {}
	// Layout sizes: minimum 0; preferred the active picture's size in
	// pixels over pixelsPerUnit (0 without a picture); flexible -1; priority 0.
	virtual float minWidth() const { return 0.f; }
	virtual float preferredWidth() const;
	virtual float flexibleWidth() const { return -1.f; }
	virtual float minHeight() const { return 0.f; }
	virtual float preferredHeight() const;
	virtual float flexibleHeight() const { return -1.f; }
	virtual int layoutPriority() const { return 0; }

	// The touch test: the whole rectangle catches touches.
	bool IsRaycastLocationValid(glm::vec2 screenPoint, eng::Camera *eventCamera) override;

protected:
	// The plain rectangle in the graphic's colour with UVs 0..1.
	void PopulateMesh(eng::MeshBuilder &builder) override;
	// A picture assigned by content or by the fields rebuilds the mesh.
	bool MeshInputsChanged() const override;
	// Records the active picture a mesh build used (every PopulateMesh calls it).
	void RememberBuiltPicture();

private:
	std::weak_ptr<eng::Picture> builtPicture; // weak: a freed picture's address may come back
	bool builtWithPicture = false;
};

} // namespace wl
