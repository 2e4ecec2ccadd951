#include "render/MeshDrawing.h"

#include <GL/gl.h>

#include <array>
#include <optional>

#include "render/PickColor.h"
#include "scene/ANIM.h"
#include "scene/ElementAt.h"
#include "scene/MeshArrays.h"

namespace plimbo {

namespace {

void drawTriangles(const MeshArrays& arrays) {
    if (!arrays.triangles.empty()) {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(arrays.triangles.size()), GL_UNSIGNED_INT,
                       arrays.triangles.data());
    }
}

// The outline: every face pushed out along its corner normals, flat grey,
// writing no depth, so the mesh drawn next covers it except along the
// silhouette.
void drawOutline(MESH& mesh) {
    fillMeshOutline(mesh, mesh.edgeLevel);
    glDepthMask(GL_FALSE);
    glColor3f(kOutlineGrey, kOutlineGrey, kOutlineGrey);
    glVertexPointer(3, GL_FLOAT, 0, mesh.arrays.outline.data());
    drawTriangles(mesh.arrays);
    glDepthMask(GL_TRUE);
}

// The GL state the pass has set so far: a capability, texture binding or
// material is set only when it differs from what the mesh before left, since
// each change makes the driver re-derive its pipeline for the next draw.
// Starts unknown at every pass, as other code may change any of it between.
class PassState {
  public:
    void set(GLenum capability, bool on, std::optional<bool>& known) {
        if (known != on) {
            on ? glEnable(capability) : glDisable(capability);
            known = on;
        }
    }
    void cull(bool on) { set(GL_CULL_FACE, on, cull_); }
    void lighting(bool on) { set(GL_LIGHTING, on, lighting_); }
    void texturing(bool on) { set(GL_TEXTURE_2D, on, texturing_); }
    void blending(bool on) { set(GL_BLEND, on, blending_); }

    void bindTexture(GLuint name, GLint filter) {
        if (textureKnown_ && name == texture_ && filter == filter_) {
            return;
        }
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        textureKnown_ = true;
        texture_ = name;
        filter_ = filter;
    }

    struct Material {
        FloatColor specular;
        float shininess;
        FloatColor diffuse;
        FloatColor ambient;
        FloatColor emission;
        bool operator==(const Material&) const = default;
    };
    void material(const Material& m) {
        if (material_ == m) {
            return;
        }
        glMaterialfv(GL_FRONT, GL_SPECULAR, m.specular.data());
        glMaterialf(GL_FRONT, GL_SHININESS, m.shininess);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, m.diffuse.data());
        glMaterialfv(GL_FRONT, GL_AMBIENT, m.ambient.data());
        glMaterialfv(GL_FRONT, GL_EMISSION, m.emission.data());
        material_ = m;
    }

  private:
    std::optional<bool> cull_;
    std::optional<bool> lighting_;
    std::optional<bool> texturing_;
    std::optional<bool> blending_;
    bool textureKnown_ = false;
    GLuint texture_ = 0;
    GLint filter_ = 0;
    std::optional<Material> material_;
};

// Texturing on with the mesh's texture, or off when it has none; returns
// whether it is on.
bool bindTexture(const MESH& mesh, const TextureNames& textureNames, PassState& state) {
    if (mesh.textureIndex < 0 ||
        static_cast<std::size_t>(mesh.textureIndex) >= textureNames.size()) {
        state.texturing(false);
        return false;
    }
    state.texturing(true);
    state.bindTexture(textureNames[static_cast<std::size_t>(mesh.textureIndex)],
                      mesh.textureFilter > 0 ? GL_LINEAR : GL_NEAREST);
    return true;
}

struct MeshColour {
    FloatColor colour;
    double alphaFactor;  // scales the alpha of the vertex colours
};

// Sets the colour and front material of a visible mesh at frame f.
MeshColour applyMaterial(const MESH& mesh, std::int32_t f, PassState& state) {
    FloatColor colour = mesh.color;
    // Without a diffuse curve a colour curve gives 0.
    const double d = evaluateOr(mesh.diffuse.get(), f, 0.0);
    if (mesh.colorRed != nullptr) {
        colour[0] = static_cast<float>(mesh.colorRed->evaluate(f) * d);
    }
    if (mesh.colorGreen != nullptr) {
        colour[1] = static_cast<float>(mesh.colorGreen->evaluate(f) * d);
    }
    if (mesh.colorBlue != nullptr) {
        colour[2] = static_cast<float>(mesh.colorBlue->evaluate(f) * d);
    }
    double alphaFactor = 1.0;
    if (mesh.alpha != nullptr) {
        alphaFactor = mesh.alpha->evaluate(f);
        colour[3] = static_cast<float>(colour[3] * alphaFactor);
    }
    if (mesh.alphaOffset != nullptr) {
        colour[3] = static_cast<float>(colour[3] + mesh.alphaOffset->evaluate(f));
    }
    glColor4fv(colour.data());
    // Colour material tracking stays off: lit, the material decides; unlit,
    // the current colour does.
    state.material(
        {mesh.specularColor, mesh.cosinePower, colour, mesh.ambientColor, mesh.incandescence});
    return {colour, alphaFactor};
}

// The faces from the mesh's arrays. Vertex colours, where the mesh has them,
// start from `current`, the colour the faces would otherwise take.
void drawFaces(MESH& mesh, const FloatColor& current, double alphaFactor) {
    MeshArrays& arrays = mesh.arrays;
    glVertexPointer(3, GL_FLOAT, 0, arrays.positions.data());
    glNormalPointer(GL_FLOAT, 0, arrays.normals.data());
    glTexCoordPointer(2, GL_FLOAT, 0, arrays.textureCoordinates.data());
    if (arrays.perCorner) {
        fillMeshColours(mesh, current, alphaFactor);
        glColorPointer(4, GL_FLOAT, 0, arrays.colours.data());
        glEnableClientState(GL_COLOR_ARRAY);
    }
    drawTriangles(arrays);
    if (arrays.perCorner) {
        glDisableClientState(GL_COLOR_ARRAY);
    }
}

}  // namespace

void drawMeshes(CharacterModel& model, DrawMode mode, std::int32_t f,
                const TextureNames& textureNames, bool lightingOn) {
    const bool shownPass = mode == DrawMode::kShown;
    PassState state;
    // Both off before the first mesh and after each: the outline is drawn
    // unlit and untextured, and so is everything the frame draws after.
    state.lighting(false);
    state.texturing(false);
    glEnable(GL_DEPTH_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (shownPass) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    for (std::size_t k = 0; k < model.meshes.size(); ++k) {
        MESH& mesh = *model.meshes[k];
        if (mesh.shown != shownPass) {
            continue;
        }
        if (mesh.visibility != nullptr && mesh.visibility->evaluate(f) == 0.0) {
            continue;
        }
        refreshMeshArrays(mesh);
        fillMeshPositions(mesh);
        state.cull(mesh.doubleSided == 0);
        MeshColour current{{0.5f, 0.5f, 0.5f, 1.0f}, 1.0};
        if (shownPass) {
            if (mesh.edgeLevel > 0.0) {
                state.lighting(false);
                state.texturing(false);
                // The hull's alpha is 1, where blending gives the source
                // colour unchanged: the rasteriser is spared the reads.
                state.blending(false);
                drawOutline(mesh);
            }
            state.lighting(lightingOn);
            const bool textured = bindTexture(mesh, textureNames, state);
            current = applyMaterial(mesh, f, state);
            // Likewise a mesh whose every fragment has alpha 1: no texture,
            // no vertex colours and a material alpha of exactly 1.
            state.blending(textured || mesh.arrays.perCorner || current.colour[3] != 1.0f);
        } else {
            const PickColor pick = pickColorOf(static_cast<std::int32_t>(k));
            glColor3ub(pick.red, pick.green, pick.blue);
            current.colour = {pick.red / 255.0f, pick.green / 255.0f, pick.blue / 255.0f, 1.0f};
        }
        drawFaces(mesh, current.colour, current.alphaFactor);
    }
    state.lighting(false);
    state.texturing(false);
    // The frame blends whatever it draws after the meshes.
    state.blending(true);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

}  // namespace plimbo
