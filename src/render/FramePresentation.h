// The last step of every frame: the finished image goes to the window when
// it changed. The read-back is the expensive part, so a frame whose joint
// pass evaluated nothing and that no refresh was asked for keeps the
// window's previous image.
#pragma once

#include <cstdint>

#include "platform/FramePresenter.h"
#include "render/SceneState.h"
#include "viewer/MouseState.h"
#include "viewer/ViewerSettings.h"

namespace plimbo {

// Constant alpha of the window: opaque, or the "alpha" (translucent) setting.
inline constexpr std::uint8_t kOpaqueWindowAlpha = 255;
inline constexpr std::uint8_t kTranslucentWindowAlpha = 160;

// Finishes the GL work, then, when the scene's deformNeeded or the mouse
// state's refresh is set, clears refresh, reads the frame back into the
// record's buffer (BGRA, bottom row first, premultiplied) and hands it to
// `presenter` (when there is one) with the constant alpha of the settings.
// Returns whether a frame was read back; nothing happens without a context.
bool presentFrame(SceneState& scene, MouseState& mouse, const ViewerSettings& settings,
                  platform::FramePresenter* presenter);

// The same for a frame whose picture the frame cache already put into the
// record's buffer: no GL work, the same rule for when it goes to the window.
void presentKeptFrame(SceneState& scene, MouseState& mouse, const ViewerSettings& settings,
                      platform::FramePresenter* presenter);

}  // namespace plimbo
