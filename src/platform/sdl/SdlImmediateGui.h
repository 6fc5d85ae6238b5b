// SdlImmediateGui: the engine's immediate-mode GUI drawn with Dear ImGui,
// inside the ImGui frame the debug overlay opens. The game's panels sit in
// one borderless window near the bottom left; boxes are bordered child regions,
// rows put their widgets on one line, textures are drawn over the screen
// (a 1 × 1 texture as a square of its colour).
#pragma once

#include "engine/ui/ImmediateGui.h"

#include <glm/glm.hpp>

namespace sdl {

class SdlImmediateGui : public eng::ImmediateGui {
public:
	// screenHeight: the drawable's height in pixels (ImGui counts y downwards).
	explicit SdlImmediateGui(float screenHeight) : screenHeight(screenHeight) {}

	bool Toggle(const std::string &label, bool value) override;
	bool Button(const std::string &label) override;
	void Label(const std::string &text) override;
	float Slider(const std::string &id, float value, float min, float max) override;
	void BeginBox() override;
	void EndBox() override;
	void BeginRow() override;
	void EndRow() override;
	void DrawTexture(const glm::vec2 &min, const glm::vec2 &size, const eng::Texture &texture) override;

private:
	// Keeps the widgets of a row on one line.
	void NextItem();

	float screenHeight;
	bool inRow = false;
	bool firstInRow = true;
	int boxes = 0;
	int toggles = 0; // ids for toggles without a label
};

} // namespace sdl
