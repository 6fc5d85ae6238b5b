// SortingGroup: moves everything drawn on its object and below it in the
// drawing order of its camera: sortingOrder is added to the sorting order of
// each sprite, line, particle emitter and transparent mesh under it (nested
// groups add up). With clipped = false its renderers are drawn outside any
// ClipArea above the group (a tile that flies off its board).
#pragma once

#include "engine/core/Component.h"

namespace eng {

class SortingGroup : public Component {
	ENG_COMPONENT(SortingGroup, Component)
public:
	int sortingOrder = 0;
	bool clipped = true;
};

} // namespace eng
