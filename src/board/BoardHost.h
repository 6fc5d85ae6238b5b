// BoardHost: what the board asks of the game controller: the level records
// (through LevelHost), the preset first board, the parameter the slide-out
// opens, the tallies and the reactions they start, the state the outcome
// sequences wait on, and the start of the next stage or level. The board
// knows the controller only through this interface, found in the board's
// world (Of); the controller implements it and publishes itself there.
#pragma once

#include "engine/core/Sequence.h"
#include "shared/LevelHost.h"
#include "shared/Type.h"

#include <array>
#include <string>
#include <vector>

namespace wl {

class Item;

class BoardHost : public LevelHost {
public:
	// The first board's tile kinds (_levelSetting) and the animator parameter
	// the slide-out of a cleared board opens (_levelParaName).
	virtual const std::vector<Type> &LevelSetting() const = 0;
	virtual const std::string &LevelParaName() const = 0;

	// The reaction flags the outcome sequences wait on.
	virtual std::array<bool, 3> &StartOver() = 0;
	virtual bool WinAnimOver() const = 0;
	// The tally of a slot (0, 1, 2), its display and judgement, and the reactions a tile starts.
	virtual int32_t &Tally(int slot) = 0;
	virtual void WinOrFailNumShow() = 0;
	virtual eng::Sequence PropAnimShow(Item *item) = 0;
	virtual eng::Sequence WinAnimShow() = 0;
	// The next stage's start sequence, and the step after a level's last stage.
	virtual eng::Sequence GameStart() = 0;
	virtual void NextLevel() = 0;

	// The host published in `world`; throws MissingReference when there is none.
	static BoardHost &Of(const eng::World &world) { return eng::WorldInstance<BoardHost>::Get(world); }
	// Publishes `host`, a component that is a BoardHost, in its world, also as its LevelHost.
	template <class C>
	static void Publish(C &host)
	{
		eng::WorldInstance<BoardHost>::Set(host);
		LevelHost::Publish(host);
	}
};

} // namespace wl
