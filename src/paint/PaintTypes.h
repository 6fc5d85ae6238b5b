// The splat painting module: splat targets, painters and their demonstration components.
#pragma once

namespace wl {

// Registers the module's component types.
void RegisterPaintTypes();

} // namespace wl
