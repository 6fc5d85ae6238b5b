/*
 * Runs one Dear ImGui frame over the game's frame, layering debug shapes, content notes, the
 * game's own panels and the inspector window. The constructor sets up the context and both
 * backends, and unless both start nothing is drawn or taken from the game. Draw opens the frame,
 * fills it and renders it. Events fed in between draws are judged by ImGui's capture flags and by
 * what the last Draw learned about game panels. The object picked in the tree feeds the details
 * below it and stays picked in later frames.
 */
#include "platform/sdl/SdlDebugOverlay.h"

#include "engine/content/StateDump.h"
#include "engine/core/Component.h"
#include "engine/core/DebugShapes.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/ImmediateGui.h"
#include "platform/sdl/SdlImmediateGui.h"
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace sdl {

SdlDebugOverlay::SdlDebugOverlay(SdlWindow &window) : window(window)
{
	IMGUI_CHECKVERSION();
	ImGui::CreateContext();
	ImGuiIO &io = ImGui::GetIO();
	io.IniFilename = nullptr; // the overlay keeps no layout file
	ImGui::StyleColorsDark();
	const char *version = window.Dialect() == GlslDialect::Es300 ? "#version 300 es" : "#version 330 core";
	ready = ImGui_ImplSDL2_InitForOpenGL(window.Handle(), window.Context()) && ImGui_ImplOpenGL3_Init(version);
	if(!ready)
		eng::Log::Error("SdlDebugOverlay: Dear ImGui did not start; F1 shows nothing");
}

SdlDebugOverlay::~SdlDebugOverlay()
{
	if(ready)
	{
		// The backends go down in reverse order of their start, and before the context they keep
		// their state in.
		ImGui_ImplOpenGL3_Shutdown();
		ImGui_ImplSDL2_Shutdown();
	}
	ImGui::DestroyContext();
}

// Relies on gameGui from the last Draw, so the game's panels get input even while the inspector is
// hidden. Button releases, key releases and motion fall to the default and still reach the game,
// so something pressed before the pointer came over a panel is not left held.
bool SdlDebugOverlay::HandleEvent(const SDL_Event &event)
{
	if(!ready || (!shown && !gameGui))
		return false;
	ImGui_ImplSDL2_ProcessEvent(&event);
	const ImGuiIO &io = ImGui::GetIO();
	switch(event.type)
	{
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEWHEEL: return io.WantCaptureMouse;
		case SDL_KEYDOWN:
		case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
		default: return false;
	}
}

// Rounds to halves by doubling, rounding and halving: a short side of 720 gives 1.33, doubled
// 2.67, rounded 3, so 1.5; 1080 gives 2, and 400 is raised to 1.
float SdlDebugOverlay::ScaleFor(int width, int height)
{
	const float side = static_cast<float>(std::min(width, height));
	return std::max(1.f, std::round(side / 540.f * 2.f) / 2.f);
}

bool SdlDebugOverlay::Draw(eng::World &world)
{
	// Refreshed before the early return, since HandleEvent reads it even after a call that draws
	// nothing.
	gameGui = world.System<eng::GuiSystem>().HasClients();
	if(!ready || (!shown && notes.empty() && !gameGui))
		return false;
	// In the window's logical pixels: on a high-DPI display the backend already draws at the display's density.
	int width = 0, height = 0;
	SDL_GetWindowSize(window.Handle(), &width, &height);
	// The scale starts at 0 and ScaleFor gives at least 1, so the first drawn frame always sets
	// the style.
	if(const float wanted = ScaleFor(width, height); wanted != scale)
	{
		// Sizes are scaled from the unscaled style each time, so changes never compound.
		ImGuiStyle style;
		ImGui::StyleColorsDark(&style);
		style.ScaleAllSizes(wanted);
		ImGui::GetStyle() = style;
		ImGui::GetIO().FontGlobalScale = wanted;
		scale = wanted;
	}
	ImGui_ImplOpenGL3_NewFrame();
	ImGui_ImplSDL2_NewFrame();
	// The backend polls the global mouse state, which lags behind injected events: take the window's.
	int x = 0, y = 0;
	// This must stand between the backend's NewFrame, which writes its own mouse position, and
	// ImGui's, which works out hovering from it.
	SDL_GetMouseState(&x, &y);
	ImGui::GetIO().MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
	ImGui::NewFrame();
	// Needs the frame already open, because the shapes go into ImGui's background draw list.
	DrawShapes(world);

	if(!notes.empty())
	{
		ImGui::SetNextWindowPos(ImVec2(8, 540), ImGuiCond_FirstUseEver);
		ImGui::SetNextWindowSize(ImVec2(480, 240), ImGuiCond_FirstUseEver);
		ImGui::SetNextWindowBgAlpha(0.9f);
		if(ImGui::Begin("Content errors (the game goes on as it was)"))
			for(const std::string &line : notes)
			{
				ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.f, 0.45f, 0.4f, 1.f));
				// The line is passed as an argument, not as the format, so a percent sign in an
				// error message prints as it is.
				ImGui::TextWrapped("%s", line.c_str());
				ImGui::PopStyleColor();
			}
		// ImGui wants End after each Begin, even one that returned false for a collapsed window;
		// the child regions below follow the same rule.
		ImGui::End();
	}
	if(gameGui)
	{
		// The game's own panels, in one borderless window near the bottom left
		// (above the corner the panels draw their squares in), at phone size.
		const float height = static_cast<float>(window.DrawableSize().y);
		// The pivot (0, 1) pins the window's bottom left corner 48 above the bottom edge, so it
		// grows upwards as panels add widgets.
		ImGui::SetNextWindowPos(ImVec2(8.f, height - 48.f), ImGuiCond_Always, ImVec2(0.f, 1.f));
		ImGui::SetNextWindowBgAlpha(0.55f);
		const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
			ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
		if(ImGui::Begin("##game", nullptr, flags))
		{
			// Text keeps its size up to a height of 960 and then grows with it: 1920 doubles it.
			ImGui::SetWindowFontScale(std::max(1.f, height / 960.f));
			SdlImmediateGui panel(height);
			world.System<eng::GuiSystem>().Run(panel);
		}
		ImGui::End();
	}
	if(!shown)
	{
		// The frame is already open, so it must be rendered here too, with the notes, panels and
		// shapes drawn so far.
		ImGui::Render();
		ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
		return true;
	}
	ImGui::SetNextWindowPos(ImVec2(8 * scale, 8 * scale), ImGuiCond_FirstUseEver);
	ImGui::SetNextWindowSize(ImVec2(360 * scale, 520 * scale), ImGuiCond_FirstUseEver);
	ImGui::SetNextWindowBgAlpha(0.85f);
	if(ImGui::Begin("Scene (F1)"))
	{
		ImGui::Text("frame %llu   time %.2f s   screen %d x %d", static_cast<unsigned long long>(world.FrameCount()),
			world.Time(), world.ScreenSize().x, world.ScreenSize().y);
		ImGui::Separator();
		if(ImGui::BeginChild("tree", ImVec2(0, ImGui::GetContentRegionAvail().y * 0.45f), true))
			for(const eng::SceneObject *root : world.Roots())
				DrawTree(*root);
		ImGui::EndChild();
		DrawSelection(world);
	}
	ImGui::End();
	ImGui::Render();
	ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
	return true;
}

namespace {
// Draws debug shapes behind the overlay's windows, seen through the main camera.
class OverlayShapes : public eng::DebugDraw {
public:
	// Takes the ratio of ImGui's display size to the world's screen size, so projected points land
	// correctly when the two differ: 800 over 1600 gives 0.5.
	OverlayShapes(const eng::Camera &camera, glm::vec2 screen)
		: camera(camera), screen(screen), list(*ImGui::GetBackgroundDrawList())
	{
		const ImVec2 display = ImGui::GetIO().DisplaySize;
		scale = {display.x / screen.x, display.y / screen.y};
	}
	void Sphere(const glm::vec3 &centre, float radius, const eng::Color &color) override
	{
		const glm::vec3 c = camera.WorldToScreenPoint(centre);
		// A centre at or behind the camera has no usable projection, so the sphere is left out.
		if(c.z <= 0.f)
			return;
		// The radius on screen comes from projecting a second point, one radius along the camera's
		// right axis. An edge 40 screen pixels away at scale 0.5 gives 20, and tiny spheres keep a
		// radius of 1 so they stay visible.
		const glm::vec3 edge = camera.WorldToScreenPoint(centre + camera.Object().Right() * radius);
		const float r = std::max(1.f, glm::length(glm::vec2(edge - c)) * scale.x);
		// The world's screen counts y upwards and ImGui downwards, hence the flip.
		list.AddCircleFilled(ImVec2(c.x * scale.x, (screen.y - c.y) * scale.y), r,
			ImGui::GetColorU32(ImVec4(color.r, color.g, color.b, color.a)));
	}

private:
	const eng::Camera &camera;
	glm::vec2 screen;
	glm::vec2 scale{1.f};
	ImDrawList &list;
};

void VisitShapes(const eng::SceneObject &object, eng::DebugDraw &draw)
{
	// Returning here skips the whole subtree below an inactive object.
	if(!object.ActiveInHierarchy())
		return;
	for(const auto &component : object.Components())
		if(auto *shapes = dynamic_cast<const eng::DebugShapes *>(component.get()); shapes && component->Enabled())
			shapes->DrawDebugShapes(draw);
	for(const eng::SceneObject *child : object.Children())
		VisitShapes(*child, draw);
}
} // namespace

void SdlDebugOverlay::DrawShapes(eng::World &world)
{
	const eng::Camera *camera = eng::Camera::Main(world);
	if(!camera)
		return;
	// A size of zero is raised to 1, as OverlayShapes divides by it.
	OverlayShapes draw(*camera, glm::vec2(glm::max(world.ScreenSize(), glm::ivec2(1))));
	for(const eng::SceneObject *root : world.Roots())
		VisitShapes(*root, draw);
}

void SdlDebugOverlay::DrawTree(const eng::SceneObject &object)
{
	ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
	if(object.Children().empty())
		flags |= ImGuiTreeNodeFlags_Leaf;
	if(selected.Get() == &object)
		flags |= ImGuiTreeNodeFlags_Selected;
	const bool active = object.ActiveInHierarchy();
	if(!active)
		ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	// The object's address serves as the node's id, so siblings of the same name open and close
	// separately.
	const bool open = ImGui::TreeNodeEx(static_cast<const void *>(&object), flags, "%s", object.Name().c_str());
	// Popped before the children are drawn, so each child chooses its own colour.
	if(!active)
		ImGui::PopStyleColor();
	// A click on the arrow only opens or closes the node; a click elsewhere on the row picks the
	// object.
	if(ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen())
		selected = const_cast<eng::SceneObject *>(&object);
	if(open)
	{
		for(const eng::SceneObject *child : object.Children())
			DrawTree(*child);
		// Due only when the node was open, since TreeNodeEx pushes nothing otherwise.
		ImGui::TreePop();
	}
}

void SdlDebugOverlay::DrawSelection(eng::World &world)
{
	const eng::SceneObject *object = selected.Get();
	if(!object)
	{
		ImGui::TextDisabled("Pick an object in the tree.");
		return;
	}
	ImGui::TextUnformatted(object->Path().c_str());
	const glm::vec3 p = object->LocalPosition(), s = object->LocalScale();
	const glm::vec3 r = eng::StateDump::EulerDegrees(object->LocalRotation());
	ImGui::Text("active %s  layer %s", object->ActiveSelf() ? "yes" : "no", world.LayerName(object->Layer()).c_str());
	ImGui::Text("position %.3f %.3f %.3f", p.x, p.y, p.z);
	ImGui::Text("rotation %.1f %.1f %.1f", r.x, r.y, r.z);
	ImGui::Text("scale    %.3f %.3f %.3f", s.x, s.y, s.z);
	const eng::StateDump dump;
	if(ImGui::BeginChild("fields", ImVec2(0, 0), true))
		for(const auto &component : object->Components())
		{
			if(component->IsDestroyed())
				continue;
			const eng::TypeInfo &type = component->GetTypeInfo();
			// Two components of the same type share a header label; the component's address keeps
			// their ids apart.
			ImGui::PushID(component.get());
			if(ImGui::CollapsingHeader(type.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen))
			{
				ImGui::Text("enabled %s", component->Enabled() ? "yes" : "no");
				for(const eng::FieldInfo *field : type.AllFields())
				{
					// A field whose type offers no dump function is still listed, with a question
					// mark for its value.
					std::string value = "?";
					if(field->dump)
					{
						eng::Json json = field->dump(component.get(), dump);
						eng::StateDump::Tidy(json);
						value = json.dump();
					}
					ImGui::TextWrapped("%s: %s", field->name.c_str(), value.c_str());
				}
			}
			ImGui::PopID();
		}
	ImGui::EndChild();
}

} // namespace sdl
