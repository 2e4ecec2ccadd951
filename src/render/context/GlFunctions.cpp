/*
 * Checks that the current context offers framebuffer objects and still has the fixed-function
 * pipeline, then fills the entry-point table and reads the renderbuffer size and sample limits.
 * parseGlVersion turns GL_VERSION into the numbers that load tests. clearGlErrors empties the
 * error queue after load's limit queries, and callers use it before their own error checks. A
 * context must be current before load, because every lookup and query goes to it.
 */
#include "render/context/GlFunctions.h"

#include <EGL/egl.h>

#include <algorithm>

#include "render/context/EglDisplay.h"

namespace plimbo {

namespace {

// Casts the generic pointer from EGL to the member's own type. A non-null result proves nothing on
// its own, so load checks the version and extensions first.
template <typename Function>
void lookUp(Function& function, const char* name) {
    function = reinterpret_cast<Function>(eglGetProcAddress(name));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void clearGlErrors() {
    // Bounded: a lost context may keep reporting an error.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Example: "4.5 (Compatibility Profile) Mesa" reads 4, stops at '.', then reads 5 up to the space,
// giving {4, 5}. "4" with no dot, or "4.x", gives {0, 0}.
GlVersion parseGlVersion(const char* text) {
    GlVersion version;
    if (text == nullptr || !isDigit(text[0])) {
        return version;
    }
    const char* at = text;
    int major = 0;
    // Stops once the value reaches 1000, so it cannot overflow. A longer run of digits then leaves
    // a digit at `at`, which fails the '.' test below and gives {0, 0}.
    for (; isDigit(*at) && major < 1000; ++at) {
        major = major * 10 + (*at - '0');
    }
    if (*at != '.' || !isDigit(at[1])) {
        return version;
    }
    int minor = 0;
    for (++at; isDigit(*at) && minor < 1000; ++at) {
        minor = minor * 10 + (*at - '0');
    }
    version.major = major;
    version.minor = minor;
    return version;
}

bool GlFunctions::load(std::string& error) {
    *this = GlFunctions{};
    const GlVersion version =
        parseGlVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // OpenGL 3.0 and ARB_framebuffer_object both bring framebuffer objects
    // with multisample renderbuffers and blits under the core names.
    const bool core =
        version.major >= 3 || extensionListHas(extensions, "GL_ARB_framebuffer_object");
    if (!core) {
        error = "the OpenGL context has no framebuffer objects";
        return false;
    }
    // The drawing is fixed-function immediate mode: a core-only context
    // (3.1 without ARB_compatibility, or a 3.2+ core profile) cannot do it.
    bool compatible = version.major < 3 || (version.major == 3 && version.minor == 0);
    if (version.major == 3 && version.minor == 1) {
        compatible = extensionListHas(extensions, "GL_ARB_compatibility");
    } else if (!compatible) {
        GLint profile = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        compatible = (profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
    }
    if (!compatible) {
        error = "the OpenGL context is core-only and cannot draw in immediate mode";
        return false;
    }
    lookUp(genFramebuffers, "glGenFramebuffers");
    lookUp(deleteFramebuffers, "glDeleteFramebuffers");
    lookUp(bindFramebuffer, "glBindFramebuffer");
    lookUp(framebufferRenderbuffer, "glFramebufferRenderbuffer");
    lookUp(checkFramebufferStatus, "glCheckFramebufferStatus");
    lookUp(genRenderbuffers, "glGenRenderbuffers");
    lookUp(deleteRenderbuffers, "glDeleteRenderbuffers");
    lookUp(bindRenderbuffer, "glBindRenderbuffer");
    lookUp(renderbufferStorage, "glRenderbufferStorage");
    lookUp(getRenderbufferParameteriv, "glGetRenderbufferParameteriv");
    lookUp(renderbufferStorageMultisample, "glRenderbufferStorageMultisample");
    lookUp(blitFramebuffer, "glBlitFramebuffer");
    // The multisample entry point is left out here: it is optional, and it is dropped below when
    // the driver offers fewer than 2 samples.
    const bool complete = genFramebuffers && deleteFramebuffers && bindFramebuffer &&
                          framebufferRenderbuffer && checkFramebufferStatus && genRenderbuffers &&
                          deleteRenderbuffers && bindRenderbuffer && renderbufferStorage &&
                          getRenderbufferParameteriv && blitFramebuffer;
    if (!complete) {
        *this = GlFunctions{};
        error = "framebuffer object entry points are missing";
        return false;
    }
    // RenderTarget::create bounds width and height by this value, so a refused query (0) makes
    // every later create fail its size check.
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbufferSize);
    if (renderbufferStorageMultisample != nullptr) {
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    }
    // A query the driver refused leaves its value at 0 and only narrows
    // what is offered; its error must not fail the caller's next check.
    clearGlErrors();
    maxSamples = std::max(maxSamples, 0);
    // A limit of 1 means single-sample only, so hasMultisample() turns false and the table reports
    // 0 samples.
    if (maxSamples < 2) {
        renderbufferStorageMultisample = nullptr;
        maxSamples = 0;
    }
    return true;
}

}  // namespace plimbo
