/*
 * Records widgets as items instead of drawing them, and lets queued input act on them as they are
 * submitted. BeginPass must open each pass or the items pile up. It clears the items alone: a
 * queued click or drag waits, over several passes if need be, until a widget with its label takes
 * it.
 */
#include "platform/headless/RecordingGui.h"

#include <algorithm>

namespace eng {

const GuiItem *RecordingGui::Find(GuiItem::Kind kind, const std::string &label) const
{
	for(const GuiItem &i : items)
		if(i.kind == kind && i.label == label)
			return &i;
	return nullptr;
}

std::vector<std::string> RecordingGui::Labels() const
{
	std::vector<std::string> out;
	for(const GuiItem &i : items)
		if(i.kind == GuiItem::Kind::Label)
			out.push_back(i.label);
	return out;
}

bool RecordingGui::TakeClick(const std::string &label)
{
	auto it = std::find(clicks.begin(), clicks.end(), label);
	if(it == clicks.end())
		return false;
	// Removes one click only, so two queued clicks on the same label serve two separate widget
	// calls.
	clicks.erase(it);
	return true;
}

bool RecordingGui::Toggle(const std::string &label, bool value)
{
	// The click is applied before recording, so the item shows the new value.
	if(TakeClick(label))
		value = !value;
	items.push_back({GuiItem::Kind::Toggle, label, value ? 1.f : 0.f});
	return value;
}

bool RecordingGui::Button(const std::string &label)
{
	items.push_back({GuiItem::Kind::Button, label});
	return TakeClick(label);
}

void RecordingGui::Label(const std::string &text)
{
	items.push_back({GuiItem::Kind::Label, text});
}

float RecordingGui::Slider(const std::string &id, float value, float min, float max)
{
	for(auto it = drags.begin(); it != drags.end(); ++it)
		if(it->first == id)
		{
			// A drag to 5 on a slider from 0 to 1 gives 1. A value that was not dragged passes
			// through unclamped.
			value = std::clamp(it->second, min, max);
			drags.erase(it);
			// The erase invalidated the iterator, so the loop must end here. A second drag for
			// this id waits for the next call.
			break;
		}
	items.push_back({GuiItem::Kind::Slider, id, value});
	return value;
}

void RecordingGui::BeginBox()
{
	items.push_back({GuiItem::Kind::BeginBox, ""});
}

void RecordingGui::EndBox()
{
	items.push_back({GuiItem::Kind::EndBox, ""});
}

void RecordingGui::BeginRow()
{
	items.push_back({GuiItem::Kind::BeginRow, ""});
}

void RecordingGui::EndRow()
{
	items.push_back({GuiItem::Kind::EndRow, ""});
}

void RecordingGui::DrawTexture(const glm::vec2 &min, const glm::vec2 &size, const Texture &texture)
{
	// The path serves as the label, so Find can look up a texture by it.
	GuiItem item{GuiItem::Kind::Texture, texture.Path()};
	item.min = min;
	item.size = size;
	item.color = texture.GetPixel(0, 0);
	items.push_back(item);
}

} // namespace eng
