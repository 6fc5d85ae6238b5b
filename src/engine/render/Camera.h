// Camera: a view of the world drawn to the screen or into a render texture.
//
// The camera looks along its object's +z with x to the right and y up
// (left-handed, like every transform in the engine); its object's scale is
// ignored. Screen points are pixels of its target with the origin at the
// bottom left; the z of a screen point is the distance in front of the
// camera along its forward axis. ViewMatrix keeps that left-handed view
// space (+z forward) and ProjectionMatrix maps it to OpenGL clip space
// (near plane to z = -1, far plane to z = +1).
//
// The engine reports as main the first enabled camera with isMain set on
// an active object, in the order the cameras were constructed. Command
// lists attached to a camera run after the camera's own drawing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ray.h"
#include "engine/core/Reflection.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class CommandList;
class RenderTexture;
class World;

// What a camera does to its target before it draws.
enum class CameraClear { SolidColor, DepthOnly, Nothing };

class Camera : public Component {
	ENG_COMPONENT(Camera, Component)
public:
	Camera();

	bool orthographic = false;
	float fieldOfView = 60.f;     // vertical, degrees (perspective)
	float orthographicSize = 5.f; // half the view height in world units (orthographic)
	float nearClip = 0.3f;
	float farClip = 1000.f;
	float depth = 0.f; // draw order: lower first
	bool isMain = false;
	CameraClear clearMode = CameraClear::SolidColor;
	Color backgroundColor{0.f, 0.f, 0.f, 1.f};
	int cullingMask = -1;                         // bit i set: the camera draws layer i
	float aspect = 0.f;                           // width / height; 0 = from the pixel size
	std::shared_ptr<RenderTexture> targetTexture; // null = the screen

	// The target's size in pixels: the texture's, or the world's screen size (at least 1 × 1).
	glm::ivec2 PixelSize() const;
	// The aspect in use: the field when positive, else width / height of PixelSize.
	float Aspect() const;
	// Whether the camera draws objects on a layer (0..31).
	bool DrawsLayer(int layer) const;

	// World to view space: the camera at the origin looking along +z.
	glm::mat4 ViewMatrix() const;
	// View space to OpenGL clip space.
	glm::mat4 ProjectionMatrix() const;

	// A world point as a screen point: x, y pixels, z the distance along the forward axis.
	glm::vec3 WorldToScreenPoint(const glm::vec3 &world) const;
	// The exact inverse: the world point at pixel (x, y) and distance z in front of the camera.
	glm::vec3 ScreenToWorldPoint(const glm::vec3 &screen) const;
	// The ray from the near plane through a pixel; its direction is unit length.
	Ray ScreenPointToRay(glm::vec2 screen) const;

	// Construction order of cameras: earlier cameras have smaller numbers.
	uint64_t CreationSerial() const { return serial; }
	// The camera reported as main, or null when there is none.
	static Camera *Main(World &world);

	// Command lists run by the render device after this camera's own drawing, in the order added.
	void AddCommandList(std::shared_ptr<CommandList> list);
	void RemoveAllCommandLists();
	const std::vector<std::shared_ptr<CommandList>> &CommandLists() const { return commandLists; }

	void OnCreate() override;
	// Reports clip planes, field of view or size the projection cannot use.
	void CheckContent(ContentCheck &check) const override;

private:
	// Pixel size and aspect as floats for the conversions.
	glm::vec2 PixelSizeF() const;
	// Half extents of the view at distance 1 (perspective) or in world units (orthographic).
	glm::vec2 HalfExtents() const;

	uint64_t serial;
	std::vector<std::shared_ptr<CommandList>> commandLists;
};

} // namespace eng

ENG_ENUM_NAMES(eng::CameraClear, {eng::CameraClear::SolidColor, "SolidColor"},
	{eng::CameraClear::DepthOnly, "DepthOnly"}, {eng::CameraClear::Nothing, "Nothing"})
