// RecordingGui: the headless immediate-mode GUI. Each pass writes down the
// widgets drawn, in order, with their labels and values; tests (and
// scripts) act on the next pass by label: a queued click presses a button
// or flips a toggle, a queued value moves a slider.
#pragma once

#include "engine/ui/ImmediateGui.h"

#include <string>
#include <vector>

namespace eng {

struct GuiItem {
	enum class Kind { Toggle, Button, Label, Slider, BeginBox, EndBox, BeginRow, EndRow, Texture } kind;
	std::string label;             // toggle, button, label text, slider id
	float value = 0;               // toggle (0 or 1), slider
	glm::vec2 min{0.f}, size{0.f}; // texture
	glm::vec4 color{0.f};          // texture: its texel (0, 0)
};

class RecordingGui : public ImmediateGui {
public:
	// Starts a pass: forgets the items of the last one.
	void BeginPass() { items.clear(); }
	const std::vector<GuiItem> &Items() const { return items; }
	// The first item of a kind with this label, or null.
	const GuiItem *Find(GuiItem::Kind kind, const std::string &label) const;
	// The labels of every label item, in order.
	std::vector<std::string> Labels() const;

	// The next pass clicks the button or toggle labelled so (once).
	void Click(const std::string &label) { clicks.push_back(label); }
	// The next pass sets the slider of this id.
	void Drag(const std::string &id, float value) { drags.push_back({id, value}); }

	bool Toggle(const std::string &label, bool value) override;
	bool Button(const std::string &label) override;
	void Label(const std::string &text) override;
	float Slider(const std::string &id, float value, float min, float max) override;
	void BeginBox() override;
	void EndBox() override;
	void BeginRow() override;
	void EndRow() override;
	void DrawTexture(const glm::vec2 &min, const glm::vec2 &size, const Texture &texture) override;

private:
	bool TakeClick(const std::string &label);

	std::vector<GuiItem> items;
	std::vector<std::string> clicks;
	std::vector<std::pair<std::string, float>> drags;
};

} // namespace eng
