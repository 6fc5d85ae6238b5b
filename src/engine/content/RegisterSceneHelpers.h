// Registration of the small content helpers: CameraFit (an orthographic view
// that keeps its width on tall screens) and ObjectSwitch (content events that
// show, hide and toggle objects).
#pragma once

namespace eng {

void RegisterSceneHelperTypes();

} // namespace eng
