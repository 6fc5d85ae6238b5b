// StageProgress: the HUD's level and stage indicator. It names the level in
// play ("Level 2") and shows one dot per stage: filled for the stages won,
// lit for the stage in play, dim for those still to come. A stage's dot
// fills the moment its wanted tally reaches ten and pops as it does. It only
// reads the game controller; it changes nothing the game depends on.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace wl {

class StageProgress : public eng::Component {
	ENG_COMPONENT(StageProgress, eng::Component)
public:
	eng::Ref<eng::Text> _levelText;
	std::string _levelWord = "Level";
	std::vector<eng::Ref<eng::Image>> _dots;
	eng::Color _wonColor{1.f, 0.8f, 0.2f, 1.f};
	eng::Color _playingColor{1.f, 1.f, 1.f, 1.f};
	eng::Color _aheadColor{1.f, 1.f, 1.f, 0.35f};
	float _popScale = 1.6f;   // a newly won dot starts this large...
	float _popSeconds = 0.4f; // ...and shrinks back to its size in this time

	void OnFrame() override;

	// The number of dots shown filled after the last frame.
	int Filled() const { return filled; }

private:
	int wonAt = -1;  // the stage whose wanted tally reached ten, while it stays there
	int filled = -1; // -1 until the first frame
	int popping = -1;
	float popTime = 0.f;
};

} // namespace wl
