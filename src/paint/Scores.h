// Scores: shows the paint tally as percentages. At most once every
// updateSpeed seconds of real time (unaffected by the time scale) it tallies
// every target and writes each channel's share of the total, rounded to the
// nearest whole percent (halves to even), into player1 to player4 (channels
// 0 to 3; any may be absent). With nothing painted every text shows "0%".
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace wl {

class Scores : public eng::Component {
	ENG_COMPONENT(Scores, eng::Component)
public:
	float updateSpeed = 1.f;
	eng::Ref<eng::Text> player1;
	eng::Ref<eng::Text> player2;
	eng::Ref<eng::Text> player3;
	eng::Ref<eng::Text> player4;
	float nextUpdateTime = 0.f;

	void OnFrame() override;
	// Every present text shows "0%".
	void ClearScores();
};

} // namespace wl
