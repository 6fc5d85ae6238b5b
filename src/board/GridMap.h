// GridMap: the board map from grid positions (row, column as floats holding
// whole numbers) to tiles. Two keys are equal when both components are
// exactly equal. The state dump shows it as a list of cells; content never
// sets it.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

#include <glm/glm.hpp>

#include <map>
#include <utility>

namespace wl {

class Item;

struct GridKeyLess {
	bool operator()(const glm::vec2 &a, const glm::vec2 &b) const { return a.x != b.x ? a.x < b.x : a.y < b.y; }
};

using GridMap = std::map<glm::vec2, eng::Ref<Item>, GridKeyLess>;

} // namespace wl

template <>
struct eng::FieldTraits<wl::GridMap> {
	static std::string Name() { return "map<vec2, ref(Item)>"; }
	static void Load(wl::GridMap &, const Json &, LoadContext &ctx, const std::string &p)
	{
		ctx.Error(p, "nothing: the board map is built by the game, not by content");
	}
	static Json Dump(const wl::GridMap &v, const DumpContext &ctx);
	static void Remap(wl::GridMap &v, const CloneMap &map);
};
