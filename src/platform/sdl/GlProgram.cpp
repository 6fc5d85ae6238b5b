/*
 * Compiles a vertex and a fragment shader into one GL program, works out which uniforms it has,
 * and feeds the material-driven ones. Build makes the program and ends in Reflect, which sorts the
 * active uniforms by name: those starting with "u_" can only fill fixed locations in `standard`,
 * while others become `properties` under their own names. ApplyMaterial later walks `properties`
 * and looks each name up in a material. It relies on the texture units Reflect handed out, and on
 * the program being the one in use, because glUniform calls act on the current program.
 */
#include "platform/sdl/GlProgram.h"

#include "engine/render/Material.h"
#include "platform/sdl/GlTextureCache.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>

namespace sdl {

namespace {

// Returns a shader object that the caller must delete, or 0 with `error` filled in and nothing
// left to delete.
GLuint CompileStage(GLenum stage, const std::string &source, std::string &error)
{
	GLuint shader = glCreateShader(stage);
	const char *text = source.c_str();
	glShaderSource(shader, 1, &text, nullptr);
	glCompileShader(shader);
	GLint ok = GL_FALSE;
	glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
	if(ok == GL_TRUE)
		return shader;
	GLint length = 0;
	glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
	// The log length counts its terminating NUL and is 0 when there is no log, so the buffer holds
	// at least one character. Going through c_str() below drops the NUL from the message.
	std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
	glGetShaderInfoLog(shader, length, nullptr, log.data());
	error = (stage == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ") + std::string(log.c_str());
	glDeleteShader(shader);
	return 0;
}

bool StartsWith(const std::string &text, const char *prefix)
{
	// Searching backwards from position 0 can match only at the very start, so the rest of a long
	// name is not scanned.
	return text.rfind(prefix, 0) == 0;
}

bool EndsWith(const std::string &text, const char *suffix)
{
	const size_t n = std::strlen(suffix);
	return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

} // namespace

GlProgram::~GlProgram()
{
	if(id)
		glDeleteProgram(id);
}

// Replaces the program only once the new one has linked: on failure it returns false with the
// reason in `error`, and `id` still names the earlier program, if there was one.
bool GlProgram::Build(const std::string &vertex, const std::string &fragment, std::string &error)
{
	// These are plain text searches of the sources, so a mention inside a shader comment or an
	// unused branch counts too.
	readsPlace = vertex.find("gl_FragCoord") != std::string::npos || fragment.find("gl_FragCoord") != std::string::npos;
	timedVertices = vertex.find("u_Time") != std::string::npos;
	GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, error);
	if(!vs)
		return false;
	GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, error);
	if(!fs)
	{
		glDeleteShader(vs);
		return false;
	}
	GLuint program = glCreateProgram();
	glAttachShader(program, vs);
	glAttachShader(program, fs);
	// Attribute locations take effect at link time, so they must be bound before glLinkProgram.
	// Fixed numbers let one vertex layout serve every program built here.
	glBindAttribLocation(program, AttrPosition, "a_Position");
	glBindAttribLocation(program, AttrNormal, "a_Normal");
	glBindAttribLocation(program, AttrUV, "a_UV");
	glBindAttribLocation(program, AttrUV2, "a_UV2");
	glBindAttribLocation(program, AttrColor, "a_Color");
	glLinkProgram(program);
	// A linked program no longer needs its shader objects. Detaching first lets the deletes free
	// them at once, whether or not the link succeeded.
	glDetachShader(program, vs);
	glDetachShader(program, fs);
	glDeleteShader(vs);
	glDeleteShader(fs);
	GLint ok = GL_FALSE;
	glGetProgramiv(program, GL_LINK_STATUS, &ok);
	if(ok != GL_TRUE)
	{
		GLint length = 0;
		glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
		std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
		glGetProgramInfoLog(program, length, nullptr, log.data());
		error = "link: " + std::string(log.c_str());
		glDeleteProgram(program);
		return false;
	}
	if(id)
		glDeleteProgram(id);
	// Reflect queries through `id`, so it must be set first.
	id = program;
	Reflect();
	return true;
}

void GlProgram::Reflect()
{
	// Locations belong to one link of one program, so everything learned from an earlier build is
	// dropped before the new uniforms are read.
	standard = StandardUniforms();
	properties.clear();
	samplers = 0;
	GLint count = 0, longest = 0;
	glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
	glGetProgramiv(id, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
	std::string name(static_cast<size_t>(std::max(longest, 1)), '\0');
	// Sampler units are set with the program in use; the caller's program is
	// put back afterwards, since draws keep track of the program they bound.
	GLint previousProgram = 0;
	glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
	glUseProgram(id);
	std::vector<std::string> samplerNames;
	for(GLint i = 0; i < count; ++i)
	{
		GLsizei length = 0;
		GLint size = 0;
		GLenum type = 0;
		glGetActiveUniform(id, static_cast<GLuint>(i), longest, &length, &size, &type, name.data());
		std::string uniform(name.data(), static_cast<size_t>(length));
		if(StartsWith(uniform, "gl_"))
			continue;
		const GLint location = glGetUniformLocation(id, uniform.c_str());
		// GL reports an array as "_Weights[0]"; it is kept as "_Weights", the name a material is
		// searched for.
		if(const size_t bracket = uniform.find('['); bracket != std::string::npos)
			uniform.resize(bracket);
		if(StartsWith(uniform, "u_"))
		{
			const std::pair<const char *, GLint *> known[] = {{"u_Model", &standard.model}, {"u_View", &standard.view},
				{"u_Projection", &standard.projection}, {"u_ViewProjection", &standard.viewProjection},
				{"u_NormalMatrix", &standard.normalMatrix}, {"u_Tint", &standard.tint},
				{"u_CameraPosition", &standard.cameraPosition}, {"u_Time", &standard.time},
				{"u_ScreenSize", &standard.screenSize}, {"u_LightDirection", &standard.lightDirection},
				{"u_LightColor", &standard.lightColor}, {"u_AmbientColor", &standard.ambientColor},
				{"u_Round", &standard.round}, {"u_Mask", &standard.mask}, {"u_MaskTexel", &standard.maskTexel},
				{"u_MaskOffset", &standard.maskOffset}, {"u_Width", &standard.width},
				{"u_OutlineColor", &standard.outlineColor}};
			// A "u_" name missing from this table is dropped, so a material cannot set it.
			for(const auto &[known_name, slot] : known)
				if(uniform == known_name)
					*slot = location;
			continue;
		}
		if(uniform.size() > 11 && uniform.compare(uniform.size() - 11, 11, "_TexelSize") == 0)
			continue; // filled in beside its sampler below
		PropertyUniform p;
		p.name = uniform;
		p.location = location;
		p.type = type;
		p.count = size;
		if(type == GL_SAMPLER_2D)
		{
			// Units are dealt out in the order GL lists the samplers. With two property samplers
			// they get 0 and 1, `samplers` ends at 2, and the mask reads unit 2.
			p.textureUnit = samplers++;
			glUniform1i(location, p.textureUnit);
			p.texelSizeLocation = glGetUniformLocation(id, (uniform + "_TexelSize").c_str());
		}
		properties.push_back(std::move(p));
	}
	// The backend's own mask sampler takes the first unit after the properties'.
	if(standard.mask >= 0)
		glUniform1i(standard.mask, samplers);
	glUseProgram(static_cast<GLuint>(previousProgram));
}

// `material` may be null: each property is then treated as one the material does not set. A value
// of the wrong kind counts as unset as well.
void GlProgram::ApplyMaterial(const eng::Material *material, const eng::Texture *mainTexture,
	GlTextureCache &textures) const
{
	static const glm::mat4 identity(1.f);
	for(const PropertyUniform &p : properties)
	{
		const eng::MaterialValue *value = material ? material->Find(p.name) : nullptr;
		switch(p.type)
		{
			case GL_SAMPLER_2D:
			{
				const eng::Texture *texture = nullptr;
				// The draw's own texture wins over the material's, so many sprites can share a
				// material and differ only in "_MainTex".
				if(mainTexture && p.name == "_MainTex")
					texture = mainTexture;
				else if(value)
					if(const auto *t = std::get_if<std::shared_ptr<eng::Texture>>(value))
						texture = t->get();
				const glm::ivec2 size = textures.Bind(texture, p.textureUnit);
				if(p.texelSizeLocation >= 0)
					glUniform4f(p.texelSizeLocation, 1.f / static_cast<float>(size.x), 1.f / static_cast<float>(size.y),
						static_cast<float>(size.x), static_cast<float>(size.y));
				break;
			}
			case GL_FLOAT:
				if(p.count > 1)
				{
					const auto *a = value ? std::get_if<std::vector<float>>(value) : nullptr;
					// Uploads no more than both sides hold: 20 floats for an array of 16 send 16,
					// and 4 send only the first 4. A missing or empty array sends nothing.
					const GLsizei n =
						a ? static_cast<GLsizei>(std::min<size_t>(a->size(), static_cast<size_t>(p.count))) : 0;
					if(n > 0)
						glUniform1fv(p.location, n, a->data());
					break;
				}
				if(const float *f = value ? std::get_if<float>(value) : nullptr)
					glUniform1f(p.location, *f);
				else
					glUniform1f(p.location, 0.f);
				break;
			case GL_INT:
			case GL_BOOL:
			{
				const float *f = value ? std::get_if<float>(value) : nullptr;
				// Materials hold numbers as floats, and the cast cuts towards zero: 2.9 becomes 2.
				glUniform1i(p.location, f ? static_cast<GLint>(*f) : 0);
				break;
			}
			case GL_FLOAT_VEC2:
			case GL_FLOAT_VEC3:
			case GL_FLOAT_VEC4:
			{
				if(p.count > 1)
				{
					const auto *a = value ? std::get_if<std::vector<glm::vec4>>(value) : nullptr;
					const GLsizei n =
						a ? static_cast<GLsizei>(std::min<size_t>(a->size(), static_cast<size_t>(p.count))) : 0;
					// The stored elements are four floats each, a layout that only glUniform4fv
					// reads correctly, so vec2 and vec3 arrays are not uploaded.
					if(n > 0 && p.type == GL_FLOAT_VEC4)
						glUniform4fv(p.location, n, glm::value_ptr((*a)[0]));
					break;
				}
				// A colour the material does not set reads as white, any other vector as zero.
				glm::vec4 v = EndsWith(p.name, "Color") ? glm::vec4(1.f) : glm::vec4(0.f);
				if(value)
				{
					// A single float fills every component: 0.5 gives (0.5, 0.5, 0.5, 0.5), of
					// which a vec3 takes the first three.
					if(const auto *vec = std::get_if<glm::vec4>(value))
						v = *vec;
					else if(const float *f = std::get_if<float>(value))
						v = glm::vec4(*f);
				}
				if(p.type == GL_FLOAT_VEC4)
					glUniform4f(p.location, v.x, v.y, v.z, v.w);
				else if(p.type == GL_FLOAT_VEC3)
					glUniform3f(p.location, v.x, v.y, v.z);
				else
					glUniform2f(p.location, v.x, v.y);
				break;
			}
			case GL_FLOAT_MAT4:
			{
				if(p.count > 1)
				{
					const auto *a = value ? std::get_if<std::vector<glm::mat4>>(value) : nullptr;
					const GLsizei n =
						a ? static_cast<GLsizei>(std::min<size_t>(a->size(), static_cast<size_t>(p.count))) : 0;
					if(n > 0)
						glUniformMatrix4fv(p.location, n, GL_FALSE, glm::value_ptr((*a)[0]));
					break;
				}
				const glm::mat4 *m = value ? std::get_if<glm::mat4>(value) : nullptr;
				// An unset matrix becomes the identity, which leaves whatever it multiplies
				// unchanged.
				glUniformMatrix4fv(p.location, 1, GL_FALSE, glm::value_ptr(m ? *m : identity));
				break;
			}
			default: break; // other kinds have no material form
		}
	}
}

} // namespace sdl
