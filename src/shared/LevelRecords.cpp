/*
 * Registers the fields of a stage record and of its slot records under the names content uses for
 * them. The two nest: a ClearCondition holds a list of AnimParameters, each described by its own
 * Describe.
 */
#include "shared/AnimParameters.h"
#include "shared/ClearCondition.h"

namespace wl {

void AnimParameters::Describe(eng::TypeBuilder<AnimParameters> &t)
{
	t.Field("_paSgame", &AnimParameters::_paSgame);
	t.Field("_endAniminLast", &AnimParameters::_endAniminLast);
	t.Field("_gotoRole", &AnimParameters::_gotoRole);
	t.Field("_persistentEnd", &AnimParameters::_persistentEnd);
	t.Field("_startParaName", &AnimParameters::_startParaName);
	t.Field("_middleParaName", &AnimParameters::_middleParaName);
	t.Field("_endParaName", &AnimParameters::_endParaName);
	t.Field("_changeMesh", &AnimParameters::_changeMesh);
	t.Field("_material", &AnimParameters::_material);
	t.Field("_propAnim", &AnimParameters::_propAnim);
	t.Field("_startLevelAnim", &AnimParameters::_startLevelAnim);
	t.Field("_endLevelAnim", &AnimParameters::_endLevelAnim);
	t.Field("_itemImage", &AnimParameters::_itemImage);
	t.Field("_itemBgImage", &AnimParameters::_itemBgImage);
	t.Field("_showEffect", &AnimParameters::_showEffect);
	t.Field("_color", &AnimParameters::_color);
}

void ClearCondition::Describe(eng::TypeBuilder<ClearCondition> &t)
{
	t.Field("_usePropAnim", &ClearCondition::_usePropAnim);
	// This name has no leading underscore, unlike the other fields; the paths built in the level
	// checks spell it the same way, so the two must change together.
	t.Field("animParameters", &ClearCondition::animParameters);
}

} // namespace wl
