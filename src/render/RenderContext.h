// The life of the main window's rendering context: making it when the window
// is created (with the state set once and the textures loaded), and
// releasing it with the textures when the window goes. Without a context
// the program runs on and every GL path of the renderer does nothing.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/MessageBox.h"
#include "render/SceneState.h"

namespace plimbo::platform {
class WindowHandle;
}

namespace plimbo {

// Message of a context that could not be made (empty caption).
inline constexpr const char* kContextFailedMessage = "レンダリングコンテキスト作成失敗";
// Messages of a release that finds nothing to release (caption "ERROR").
inline constexpr const char* kReleaseContextFailedMessage = "Release HGLRC Failed....";
inline constexpr const char* kReleaseWindowFailedMessage = "Release HDC Failed....";
inline constexpr const char* kReleaseFailedCaption = "ERROR";

// Stores the size and window, binds the record to the window and makes a
// context of width x height pixels with the anti-aliasing mode
// `pixelFormat` (an AntialiasMode identifier), current, with its read-back
// buffer sized. False, without a context (and an empty buffer), on failure.
bool createContext(SceneState& scene, std::int32_t width, std::int32_t height,
                   std::int32_t pixelFormat, platform::WindowHandle* window);

// The state set once: aspect = width / height, unpack alignment 1, the
// viewport. Nothing without a context.
void initContextState(SceneState& scene);

// The context steps of the main window's creation, in order: createContext
// (on failure "レンダリングコンテキスト作成失敗" in a box owned by the window,
// and the program carries on), initContextState, then the textures of the
// model (missing ones reported to `diagnostics`). True when a context exists
// afterwards.
bool onCreateContext(SceneState& scene, std::int32_t width, std::int32_t height,
                     std::int32_t pixelFormat, platform::WindowHandle* window,
                     platform::MessageBoxService& messageBox, std::FILE* diagnostics = stderr);

// Deletes the texture names (zeroing them), then the context, then unbinds
// the window. With no context "Release HGLRC Failed....", with no window
// bound "Release HDC Failed....", each in a box with caption "ERROR". The
// read-back buffer goes with the context.
void releaseContext(SceneState& scene, platform::MessageBoxService& messageBox);

}  // namespace plimbo
