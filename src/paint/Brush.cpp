/*
 * Turns a brush's settings into the numbers a splat is stamped with: a channel mask and an atlas
 * cell. getTile may write splatIndex back, so it changes the brush, while getMask only reads it.
 */
#include "paint/Brush.h"

#include <algorithm>

namespace wl {

void Brush::Describe(eng::TypeBuilder<Brush> &t)
{
	t.Field("splatTexture", &Brush::splatTexture);
	t.Field("splatsX", &Brush::splatsX);
	t.Field("splatsY", &Brush::splatsY);
	t.Field("splatIndex", &Brush::splatIndex);
	t.Field("splatScale", &Brush::splatScale);
	t.Field("splatRandomScaleMin", &Brush::splatRandomScaleMin);
	t.Field("splatRandomScaleMax", &Brush::splatRandomScaleMax);
	t.Field("splatRotation", &Brush::splatRotation);
	t.Field("splatRandomRotation", &Brush::splatRandomRotation);
	t.Field("splatChannel", &Brush::splatChannel);
}

// The atlas is held by shared pointer, so both brushes then use the same texture.
void Brush::CopyBrush(const Brush &other)
{
	*this = other;
}

glm::vec4 Brush::getMask() const
{
	glm::vec4 mask(0.f);
	if(splatChannel >= 0 && splatChannel <= 3)
		mask[splatChannel] = 1.f;
	return mask;
}

glm::vec4 Brush::getTile(eng::Random &random)
{
	const int n = splatsX * splatsY;
	int index = splatIndex;
	if(splatIndex >= n)
	{
		splatIndex = 0;
		index = 0;
	}
	else if(splatIndex == -1)
		index = random.Range(0, std::max(n, 1));
	// Zero or negative atlas sizes count as 1 to keep the divisions valid.
	const int columns = std::max(splatsX, 1), rows = std::max(splatsY, 1);
	// Cells are numbered row by row: in a 4 x 2 atlas index 6 is row 1, column 2, giving (0.25,
	// 0.5, 0.5, 0.5).
	const int row = index / columns;
	const int column = index - row * columns;
	return {1.f / static_cast<float>(columns), 1.f / static_cast<float>(rows),
		static_cast<float>(column) / static_cast<float>(columns), static_cast<float>(row) / static_cast<float>(rows)};
}

} // namespace wl
