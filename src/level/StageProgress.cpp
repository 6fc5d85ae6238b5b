/*
 * Redraws the level text and stage dots every frame from the game controller's level index, stage
 * and wanted tally. It compares the new filled count with the last one to notice a fresh win, then
 * plays the pop on that dot over the next frames.
 */
#include "level/StageProgress.h"

#include "engine/core/World.h"
#include "level/GameManager.h"

#include <algorithm>

namespace wl {

void StageProgress::Describe(eng::TypeBuilder<StageProgress> &t)
{
	t.Field("_levelText", &StageProgress::_levelText);
	t.Field("_levelWord", &StageProgress::_levelWord);
	t.Field("_dots", &StageProgress::_dots);
	t.Field("_wonColor", &StageProgress::_wonColor);
	t.Field("_playingColor", &StageProgress::_playingColor);
	t.Field("_aheadColor", &StageProgress::_aheadColor);
	t.Field("_popScale", &StageProgress::_popScale);
	t.Field("_popSeconds", &StageProgress::_popSeconds);
}
ENG_DEFINE_COMPONENT(StageProgress)

void StageProgress::OnFrame()
{
	const GameManager *game = GameManager::THIS(GetWorld()).Get();
	if(!game || !game->_nowlevel)
		return;
	const int stage = game->_nowlevel->_leveNum;
	// The stage counts as won from the frame its tally reaches ten, before the level moves on to the next one.
	if(game->_winNum >= 10)
	{
		// Remembers only the first stage seen at ten; if the stage number moves on before the
		// tally is reset, the next stage is not counted as won.
		if(wonAt < 0)
			wonAt = stage;
	}
	else
		wonAt = -1;
	// With stage 1 in play and its tally at ten, wonAt + 1 gives 2, so dots 0 and 1 are filled.
	// When the level then moves to stage 2 the result is still 2 and nothing pops twice.
	const int now = std::max(stage, wonAt + 1);
	// On the first frame filled is -1, so stages already won do not pop.
	if(filled >= 0 && now > filled)
	{
		popping = now - 1;
		popTime = 0.f;
	}
	filled = now;

	if(_levelText)
		_levelText->text = _levelWord + " " + std::to_string(game->_levelNum + 1);
	for(size_t i = 0; i < _dots.size(); ++i)
	{
		eng::Image *dot = _dots[i].Get();
		if(!dot)
			continue;
		const int n = static_cast<int>(i);
		dot->color = n < filled ? _wonColor : n == filled ? _playingColor : _aheadColor;
		float scale = 1.f;
		if(n == popping)
		{
			// Shrinks linearly: 0.2 s into a 0.4 s pop, t is 0.5 and a start scale of 1.6 gives
			// 1.3.
			const float t = std::min(popTime / _popSeconds, 1.f);
			scale = _popScale + (1.f - _popScale) * t;
		}
		dot->Object().SetLocalScale({scale, scale, 1.f});
	}
	if(popping >= 0)
	{
		popTime += GetWorld().DeltaTime();
		if(popTime >= _popSeconds)
			popping = -1;
	}
}

} // namespace wl
