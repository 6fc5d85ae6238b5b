#include "app/Registration.h"

#include "engine/ContentLibrary.h"

void RegisterAllTypes()
{
	eng::RegisterContentTypes();
}
