// The OpenGL entry points beyond 1.1 that the off-screen framebuffers need,
// looked up through EGL for the current context. The lookup alone proves
// nothing (the dispatch library answers for every name), so `load` also
// checks that the context's version or extensions promise them.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace plimbo {

struct GlFunctions {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLGETRENDERBUFFERPARAMETERIVPROC getRenderbufferParameteriv = nullptr;
    // Null when the context has no multisample framebuffers.
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    // Largest sample count a multisample renderbuffer may ask for; 0
    // without multisample framebuffers.
    GLint maxSamples = 0;
    // Largest width and height of a renderbuffer.
    GLint maxRenderbufferSize = 0;

    // Fills the table for the current context. False, with the reason in
    // `error`, when the context has no framebuffer objects at all or is a
    // core-only context without the fixed-function pipeline.
    bool load(std::string& error);
    bool hasMultisample() const { return renderbufferStorageMultisample != nullptr; }
};

// The major and minor number at the start of a GL_VERSION string such as
// "4.5 (Compatibility Profile) Mesa 22.3.6"; {0, 0} when it does not start
// with one.
struct GlVersion {
    int major = 0;
    int minor = 0;
};
GlVersion parseGlVersion(const char* text);

// Empties the current context's error queue.
void clearGlErrors();

}  // namespace plimbo
