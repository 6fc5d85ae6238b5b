// GlProgram: one linked GLSL program and what the backend knows about its
// uniforms. Attributes are bound to fixed locations before linking (so
// shaders need no layout qualifiers); uniforms whose names start with "u_"
// are the backend's own (matrices, tint, camera, time, light) and are looked
// up once; every other uniform is a material property of the same name,
// set from the material at each draw (docs/shaders.md lists both).
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace eng {
class Material;
class Texture;
} // namespace eng

namespace sdl {

class GlTextureCache;

// Fixed attribute locations shared by every program and vertex layout.
enum GlAttribute : GLuint { AttrPosition = 0, AttrNormal = 1, AttrUV = 2, AttrUV2 = 3, AttrColor = 4 };

// The backend's own uniforms; -1 where a program does not use one.
struct StandardUniforms {
	GLint model = -1, view = -1, projection = -1, viewProjection = -1, normalMatrix = -1;
	GLint tint = -1, cameraPosition = -1, time = -1, screenSize = -1;
	GLint lightDirection = -1, lightColor = -1, ambientColor = -1;
	GLint round = -1, mask = -1, maskTexel = -1, maskOffset = -1, width = -1, outlineColor = -1;
};

// A material property uniform: a scalar, vector, matrix, sampler or an array of them.
struct PropertyUniform {
	std::string name; // without "[0]"
	GLint location = -1;
	GLenum type = 0;
	GLint count = 1;
	GLint textureUnit = -1;       // samplers
	GLint texelSizeLocation = -1; // samplers: "<name>_TexelSize" = (1/w, 1/h, w, h)
};

class GlProgram {
public:
	GlProgram() = default;
	~GlProgram();
	GlProgram(const GlProgram &) = delete;
	GlProgram &operator=(const GlProgram &) = delete;

	// Compiles both stages (sources with their #version line) and links them;
	// false with the driver's log in error.
	bool Build(const std::string &vertex, const std::string &fragment, std::string &error);
	bool IsValid() const { return id != 0; }
	GLuint Id() const { return id; }
	const StandardUniforms &Standard() const { return standard; }
	const std::vector<PropertyUniform> &Properties() const { return properties; }
	// Texture units 0 .. SamplerCount()-1 belong to property samplers; the backend's own samplers come after.
	GLint SamplerCount() const { return samplers; }
	// Whether a stage reads the fragment's place on the target (gl_FragCoord).
	bool ReadsFragmentPlace() const { return readsPlace; }
	// Whether the vertex stage reads the clock (so it may move vertices as time goes).
	bool MovesWithTime() const { return timedVertices; }

	// Sets every property uniform from the material (a missing property reads
	// as zero, the identity or the white texture). mainTexture, when given,
	// replaces the material's "_MainTex". The program must be in use.
	void ApplyMaterial(const eng::Material *material, const eng::Texture *mainTexture, GlTextureCache &textures) const;

private:
	void Reflect();

	GLuint id = 0;
	StandardUniforms standard;
	std::vector<PropertyUniform> properties;
	GLint samplers = 0;
	bool readsPlace = false;
	bool timedVertices = false;
};

} // namespace sdl
