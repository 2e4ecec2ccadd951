#include "render/MeshDrawing.h"

#include <GL/gl.h>

#include <array>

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

void bindTexture(const MESH& mesh, const TextureNames& textureNames) {
    if (mesh.textureIndex < 0 ||
        static_cast<std::size_t>(mesh.textureIndex) >= textureNames.size()) {
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureNames[static_cast<std::size_t>(mesh.textureIndex)]);
    const GLint filter = mesh.textureFilter > 0 ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

struct MeshColour {
    FloatColor colour;
    double alphaFactor;  // scales the alpha of the vertex colours
};

// Sets the colour and front material of a visible mesh at frame f.
MeshColour applyMaterial(const MESH& mesh, std::int32_t f) {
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
    glMaterialfv(GL_FRONT, GL_SPECULAR, mesh.specularColor.data());
    glMaterialf(GL_FRONT, GL_SHININESS, mesh.cosinePower);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colour.data());
    glMaterialfv(GL_FRONT, GL_AMBIENT, mesh.ambientColor.data());
    glMaterialfv(GL_FRONT, GL_EMISSION, mesh.incandescence.data());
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
    if (shownPass) {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
    }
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
        if (mesh.doubleSided != 0) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
        }
        if (shownPass && mesh.edgeLevel > 0.0) {
            drawOutline(mesh);
        }
        if (shownPass && lightingOn) {
            glEnable(GL_LIGHTING);
        }
        glEnable(GL_DEPTH_TEST);
        glColor3f(0.5f, 0.5f, 0.5f);
        if (shownPass) {
            bindTexture(mesh, textureNames);
        }
        MeshColour current{{0.5f, 0.5f, 0.5f, 1.0f}, 1.0};
        if (shownPass) {
            current = applyMaterial(mesh, f);
        } else {
            const PickColor pick = pickColorOf(static_cast<std::int32_t>(k));
            glColor3ub(pick.red, pick.green, pick.blue);
            current.colour = {pick.red / 255.0f, pick.green / 255.0f, pick.blue / 255.0f, 1.0f};
        }
        drawFaces(mesh, current.colour, current.alphaFactor);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

}  // namespace plimbo
