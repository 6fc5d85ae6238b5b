/*
 * Polls the clock each frame and, when an update is due, has PaintTarget refresh its shared static
 * scores, then turns them into percentage texts.
 */
#include "paint/Scores.h"

#include "engine/core/World.h"
#include "paint/PaintTarget.h"

#include <cmath>
#include <string>

namespace wl {

void Scores::Describe(eng::TypeBuilder<Scores> &t)
{
	t.Field("updateSpeed", &Scores::updateSpeed);
	t.Field("player1", &Scores::player1);
	t.Field("player2", &Scores::player2);
	t.Field("player3", &Scores::player3);
	t.Field("player4", &Scores::player4);
}
ENG_DEFINE_COMPONENT(Scores)

void Scores::OnFrame()
{
	eng::World &world = GetWorld();
	const double now = world.RealTime();
	if(now < nextUpdateTime)
		return;
	nextUpdateTime = static_cast<float>(now + updateSpeed);
	// The tally must run before scores is read, or the texts would show the previous result.
	PaintTarget::TallyScore(world);
	const glm::vec4 s = PaintTarget::scores;
	const double total = static_cast<double>(s.x) + s.y + s.z + s.w;
	// Leaving here keeps the division below from having a zero divisor.
	if(total == 0.0)
	{
		ClearScores();
		return;
	}
	// Scores of 1, 3, 4 and 0 total 8, so 12.5 shows as "12%", 37.5 as "38%", then "50%" and "0%".
	eng::Text *texts[4] = {player1.Get(), player2.Get(), player3.Get(), player4.Get()};
	for(int i = 0; i < 4; ++i)
		if(texts[i])
			texts[i]->text =
				std::to_string(static_cast<int>(std::nearbyint(static_cast<double>(s[i]) / total * 100.0))) + "%";
}

void Scores::ClearScores()
{
	for(eng::Text *t : {player1.Get(), player2.Get(), player3.Get(), player4.Get()})
		if(t)
			t->text = "0%";
}

} // namespace wl
