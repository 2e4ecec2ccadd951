/*
 * Makes and releases the rendering context held in scene.gl. createContext fills the record and
 * makes the context with a zeroed RGBA read-back buffer. initContextState sets state once, and
 * onCreateContext chains both with texture loading. releaseContext undoes them, textures first.
 * The steps after creation check hasContext, so a failed creation leaves the program running with
 * no GL work.
 */
#include "render/RenderContext.h"

#include <GL/gl.h>

#include <vector>

namespace plimbo {

bool createContext(SceneState& scene, std::int32_t width, std::int32_t height,
                   std::int32_t pixelFormat, platform::WindowHandle* window) {
    GlContextRecord& gl = scene.gl;
    gl.width = width;
    gl.height = height;
    gl.window = window;
    gl.bound = true;
    ++gl.generation;
    // A failed attempt would otherwise leave an earlier context in use.
    gl.context.release();
    // Swapping with an empty vector frees the old capacity, which clear alone would keep.
    std::vector<std::uint8_t>().swap(gl.frameBytes);
    if (!gl.context.create(width, height, pixelFormat)) {
        return false;
    }
    // Four bytes per pixel, computed in size_t so width * height cannot overflow int: 240 x 320
    // gives 307200 bytes.
    gl.frameBytes.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    return true;
}

void initContextState(SceneState& scene) {
    GlContextRecord& gl = scene.gl;
    if (!gl.hasContext()) {
        return;
    }
    gl.context.initContextState();
    gl.aspect = gl.context.aspect();
}

bool onCreateContext(SceneState& scene, std::int32_t width, std::int32_t height,
                     std::int32_t pixelFormat, platform::WindowHandle* window,
                     platform::MessageBoxService& messageBox, std::FILE* diagnostics) {
    if (!createContext(scene, width, height, pixelFormat, window)) {
        platform::MessageBoxRequest request;
        request.owner = window;
        request.text = kContextFailedMessage;
        messageBox.show(request);
    }
    // Runs even after a failure; without a context it returns at once, and the texture step below
    // is skipped too.
    initContextState(scene);
    if (scene.gl.hasContext() && scene.gl.context.makeCurrent()) {
        loadTextures(scene.model, scene.textureNames, diagnostics);
    }
    return scene.gl.hasContext();
}

void releaseContext(SceneState& scene, platform::MessageBoxService& messageBox) {
    GlContextRecord& gl = scene.gl;
    const auto report = [&](const char* text) {
        platform::MessageBoxRequest request;
        request.owner = gl.window;
        request.text = text;
        request.caption = kReleaseFailedCaption;
        messageBox.show(request);
    };
    // Deleting texture names needs their context current, so this comes before the context is
    // released.
    if (gl.hasContext() && gl.context.makeCurrent()) {
        releaseTextures(scene.textureNames);
    } else {
        // The names died with their context, if there ever was one.
        scene.textureNames.fill(0);
    }
    if (gl.hasContext()) {
        gl.context.release();
        std::vector<std::uint8_t>().swap(gl.frameBytes);
    } else {
        report(kReleaseContextFailedMessage);
    }
    if (gl.bound) {
        gl.bound = false;
    } else {
        report(kReleaseWindowFailedMessage);
    }
    // Cleared whether or not a window was bound.
    gl.window = nullptr;
}

}  // namespace plimbo
