// Registration of the render room: renderers, mesh filters, line renderers,
// particle emitters, outlines and sprites, and the asset kinds "mesh",
// "material" and "shader".
#pragma once

#include <memory>
#include <string>

namespace eng {

class ContentLibrary;
class Shader;

// Registers the module's component types and its asset loaders.
void RegisterRenderTypes();

// The shader with this name from content ("Hidden/PaintBlit" is read from
// shaders/Hidden/PaintBlit.shader.json); null (and an error in the library)
// when it is missing or names itself otherwise.
std::shared_ptr<Shader> FindShader(ContentLibrary &library, const std::string &name);

} // namespace eng
