#include "platform/sdl/GlPass.h"

#include "platform/sdl/GlTextureCache.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace sdl {

namespace {
uint64_t drawCalls = 0;

void SetBlend(BlendMode mode)
{
	if(mode == BlendMode::Off)
	{
		glDisable(GL_BLEND);
		return;
	}
	glEnable(GL_BLEND);
	if(mode == BlendMode::Max)
	{
		glBlendEquation(GL_MAX);
		glBlendFunc(GL_ONE, GL_ONE);
	}
	else
	{
		glBlendEquation(GL_FUNC_ADD);
		glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
	}
}
} // namespace

GlPass::GlPass(GlTextureCache &textures) : textures(textures) {}

uint64_t GlPass::DrawCalls()
{
	return drawCalls;
}

void GlPass::Begin(const PassView &value)
{
	view = value;
	runs.clear();
	batch.Clear();
}

void GlPass::BeginGeometry(const RunState &state)
{
	if(!runs.empty())
	{
		Run &last = runs.back();
		if(last.op == Run::Op::Batch && last.state == state && last.first + last.count == batch.IndexCount())
			return;
	}
	Run run;
	run.op = Run::Op::Batch;
	run.state = state;
	run.first = batch.IndexCount();
	runs.push_back(run);
}

void GlPass::EndGeometry()
{
	Run &last = runs.back();
	last.count = batch.IndexCount() - last.first;
}

void GlPass::AddMesh(const RunState &state, const GlMesh &mesh, int submesh, const glm::mat4 &model)
{
	Run run;
	run.op = Run::Op::Mesh;
	run.state = state;
	run.mesh = &mesh;
	run.submesh = submesh;
	run.model = model;
	runs.push_back(run);
}

void GlPass::MaskBegin(const glm::ivec4 &rect, glm::ivec2 at, int margin)
{
	Run run;
	run.op = Run::Op::MaskBegin;
	run.scissor = rect;
	run.slot = {at.x - margin, at.y - margin, rect.z + 2 * margin, rect.w + 2 * margin};
	runs.push_back(run);
}

void GlPass::MaskEnd()
{
	Run run;
	run.op = Run::Op::MaskEnd;
	runs.push_back(run);
}

void GlPass::Execute(GLuint maskFramebuffer, GLuint maskTexture, glm::ivec2 maskSize, const SceneLight &light)
{
	batch.Upload();
	glDisable(GL_CULL_FACE);
	glDepthFunc(GL_LEQUAL);
	StateCache cache;

	// First every outline mask, each in its own slot of the mask.
	bool masks = false;
	for(size_t i = 0; i < runs.size(); ++i)
	{
		const Run &begin = runs[i];
		if(begin.op != Run::Op::MaskBegin)
			continue;
		if(!masks)
		{
			glBindFramebuffer(GL_FRAMEBUFFER, maskFramebuffer);
			glEnable(GL_SCISSOR_TEST);
			glClearColor(0, 0, 0, 0);
			masks = true;
		}
		glScissor(begin.slot.x, begin.slot.y, begin.slot.z, begin.slot.w);
		glClear(GL_COLOR_BUFFER_BIT);
		// The camera's view moved so that the rectangle lands in the slot.
		const glm::ivec2 shift =
			glm::ivec2(begin.slot) + (begin.slot.z - begin.scissor.z) / 2 - glm::ivec2(begin.scissor);
		glViewport(shift.x, shift.y, view.size.x, view.size.y);
		for(++i; i < runs.size() && runs[i].op != Run::Op::MaskEnd; ++i)
			Draw(runs[i], light, cache, maskTexture, maskSize);
	}
	if(masks)
		glDisable(GL_SCISSOR_TEST);

	// Then everything else, in order, into the target.
	glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
	glViewport(0, 0, view.size.x, view.size.y);
	glDisable(GL_SCISSOR_TEST);
	bool inMask = false;
	for(const Run &run : runs)
	{
		if(run.op == Run::Op::MaskBegin || run.op == Run::Op::MaskEnd)
			inMask = run.op == Run::Op::MaskBegin;
		else if(!inMask)
			Draw(run, light, cache, maskTexture, maskSize);
	}
	glDisable(GL_CULL_FACE);
	glDisable(GL_SCISSOR_TEST);
	glBindVertexArray(0);
}

void GlPass::Draw(const Run &run, const SceneLight &light, StateCache &cache, GLuint maskTexture, glm::ivec2 maskSize)
{
	if(!run.state.program || !run.state.program->IsValid())
		return;
	if(run.op == Run::Op::Batch)
	{
		if(run.count == 0)
			return;
		Apply(run, view, textures, light, cache, maskTexture, maskSize);
		batch.Draw(run.first, run.count);
	}
	else
	{
		Apply(run, view, textures, light, cache, maskTexture, maskSize);
		GlMeshCache::Draw(*run.mesh, run.submesh);
	}
	++drawCalls;
}

void GlPass::DrawNow(const Run &run, const PassView &view, GlTextureCache &textures, const SceneLight &light)
{
	if(!run.mesh || !run.state.program || !run.state.program->IsValid())
		return;
	StateCache cache;
	glDisable(GL_CULL_FACE);
	glDisable(GL_SCISSOR_TEST);
	glDepthFunc(GL_LEQUAL);
	Apply(run, view, textures, light, cache, 0, {1, 1});
	GlMeshCache::Draw(*run.mesh, run.submesh);
	++drawCalls;
	glBindVertexArray(0);
}

void GlPass::Apply(const Run &run, const PassView &view, GlTextureCache &textures, const SceneLight &light,
	StateCache &cache, GLuint maskTexture, glm::ivec2 maskSize)
{
	static const glm::mat4 identity(1.f);
	const RunState &s = run.state;
	const GlProgram &program = *s.program;
	if(cache.program != &program)
	{
		glUseProgram(program.Id());
		cache.program = &program;
	}
	if(cache.blend != static_cast<int>(s.blend))
	{
		SetBlend(s.blend);
		cache.blend = static_cast<int>(s.blend);
	}
	if(cache.depthTest != static_cast<int>(s.depthTest))
	{
		if(s.depthTest)
			glEnable(GL_DEPTH_TEST);
		else
			glDisable(GL_DEPTH_TEST);
		cache.depthTest = s.depthTest;
	}
	if(cache.depthWrite != static_cast<int>(s.depthWrite))
	{
		glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
		cache.depthWrite = s.depthWrite;
	}
	if(cache.cull != static_cast<int>(s.cull))
	{
		if(s.cull == CullMode::Off)
			glDisable(GL_CULL_FACE);
		else
		{
			glEnable(GL_CULL_FACE);
			glCullFace(GL_BACK);
			glFrontFace((s.cull == CullMode::Clockwise) != view.upsideDown ? GL_CCW : GL_CW);
		}
		cache.cull = static_cast<int>(s.cull);
	}
	if(cache.clip != s.clip)
	{
		// Outline masks keep their slots' scissor: their runs never carry a clip.
		if(s.clip.z < 0)
			glDisable(GL_SCISSOR_TEST);
		else
		{
			glEnable(GL_SCISSOR_TEST);
			glScissor(s.clip.x, s.clip.y, s.clip.z, s.clip.w);
		}
		cache.clip = s.clip;
	}

	const StandardUniforms &u = program.Standard();
	const glm::vec2 size(view.size);
	glm::mat4 viewMatrix = identity, projection = identity;
	if(s.space == Space::Camera)
	{
		viewMatrix = view.view;
		projection = view.projection;
	}
	else if(s.space == Space::Pixels)
		projection = glm::ortho(0.f, size.x, 0.f, size.y, -1000.f, 1000.f);
	const glm::mat4 viewProjection = s.space == Space::Camera ? view.viewProjection : projection;
	if(u.model >= 0)
		glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(run.model));
	if(u.view >= 0)
		glUniformMatrix4fv(u.view, 1, GL_FALSE, glm::value_ptr(viewMatrix));
	if(u.projection >= 0)
		glUniformMatrix4fv(u.projection, 1, GL_FALSE, glm::value_ptr(projection));
	if(u.viewProjection >= 0)
		glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
	if(u.normalMatrix >= 0)
	{
		const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(run.model)));
		glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
	}
	if(u.tint >= 0)
		glUniform4fv(u.tint, 1, glm::value_ptr(s.tint));
	if(u.cameraPosition >= 0)
		glUniform3fv(u.cameraPosition, 1, glm::value_ptr(view.cameraPosition));
	if(u.time >= 0)
		glUniform4f(u.time, view.time, view.deltaTime, 0.f, 0.f);
	if(u.screenSize >= 0)
		glUniform4f(u.screenSize, size.x, size.y, 1.f / size.x, 1.f / size.y);
	if(u.lightDirection >= 0)
		glUniform3fv(u.lightDirection, 1, glm::value_ptr(glm::normalize(light.direction)));
	if(u.lightColor >= 0)
		glUniform3fv(u.lightColor, 1, glm::value_ptr(light.color));
	if(u.ambientColor >= 0)
		glUniform3fv(u.ambientColor, 1, glm::value_ptr(light.ambient));
	if(u.round >= 0)
		glUniform1f(u.round, s.round);
	if(u.width >= 0)
		glUniform1f(u.width, s.outlineWidth);
	if(u.outlineColor >= 0)
		glUniform4fv(u.outlineColor, 1, glm::value_ptr(s.outlineColor));
	if(u.maskOffset >= 0)
		glUniform2f(u.maskOffset, s.maskOffset.x, s.maskOffset.y);
	if(u.maskTexel >= 0)
		glUniform4f(u.maskTexel, 1.f / static_cast<float>(maskSize.x), 1.f / static_cast<float>(maskSize.y),
			static_cast<float>(maskSize.x), static_cast<float>(maskSize.y));

	if(s.material)
		program.ApplyMaterial(s.material, s.mainTexture, textures);
	else
	{
		glActiveTexture(GL_TEXTURE0);
		glBindTexture(GL_TEXTURE_2D, s.texture);
	}
	if(u.mask >= 0)
	{
		glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(program.SamplerCount()));
		glBindTexture(GL_TEXTURE_2D, maskTexture);
	}
}

} // namespace sdl
