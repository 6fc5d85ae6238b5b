/*
 * Maps the engine's widget calls onto ImGui calls within the window the caller has open. Each
 * widget or box first passes through NextItem, which decides whether it continues the current row.
 */
#include "platform/sdl/SdlImmediateGui.h"

#include <imgui.h>

#include <string>

namespace sdl {

void SdlImmediateGui::NextItem()
{
	// The first item of a row starts a new line; the later ones are pulled up beside it.
	if(inRow && !firstInRow)
		ImGui::SameLine();
	firstInRow = false;
}

bool SdlImmediateGui::Toggle(const std::string &label, bool value)
{
	NextItem();
	// Unlabelled toggles are numbered in call order, so their ids match between frames only while
	// that order holds.
	const std::string id = label.empty() ? "##toggle" + std::to_string(toggles++) : label;
	ImGui::Checkbox(id.c_str(), &value);
	return value;
}

bool SdlImmediateGui::Button(const std::string &label)
{
	NextItem();
	return ImGui::Button(label.c_str());
}

void SdlImmediateGui::Label(const std::string &text)
{
	NextItem();
	ImGui::TextUnformatted(text.c_str());
}

float SdlImmediateGui::Slider(const std::string &id, float value, float min, float max)
{
	NextItem();
	ImGui::SetNextItemWidth(220.f);
	ImGui::SliderFloat(("##" + id).c_str(), &value, min, max, "%.2f");
	return value;
}

void SdlImmediateGui::BeginBox()
{
	NextItem();
	ImGui::BeginGroup();
	ImGui::PushID(boxes++);
	ImGui::Indent(6.f);
}

void SdlImmediateGui::EndBox()
{
	ImGui::Unindent(6.f);
	ImGui::PopID();
	ImGui::EndGroup();
	// EndGroup makes the whole group the last item, so its rectangle spans the box's contents.
	const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
	ImGui::GetWindowDrawList()->AddRect(ImVec2(lo.x - 2.f, lo.y - 2.f), ImVec2(hi.x + 4.f, hi.y + 2.f),
		ImGui::GetColorU32(ImGuiCol_Border), 4.f);
}

void SdlImmediateGui::BeginRow()
{
	NextItem();
	inRow = true;
	firstInRow = true;
}

void SdlImmediateGui::EndRow()
{
	inRow = false;
}

void SdlImmediateGui::DrawTexture(const glm::vec2 &min, const glm::vec2 &size, const eng::Texture &texture)
{
	const glm::vec4 c = texture.GetPixel(0, 0);
	// Flips y: at screen height 1000, min.y 10 and height 20 give 970 to 990.
	const ImVec2 lo(min.x, screenHeight - min.y - size.y), hi(min.x + size.x, screenHeight - min.y);
	ImGui::GetForegroundDrawList()->AddRectFilled(lo, hi, ImGui::GetColorU32(ImVec4(c.x, c.y, c.z, 1.f)));
}

} // namespace sdl
