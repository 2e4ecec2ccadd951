#include "render/MeshDrawing.h"

#include <GL/gl.h>

#include <array>

#include "render/PickColor.h"
#include "scene/ANIM.h"
#include "scene/ElementAt.h"

namespace plimbo {

namespace {

std::int32_t indexAt(const std::vector<std::int32_t>& indices, std::size_t corner) {
    return corner < indices.size() ? indices[corner] : -1;
}

// The outline: every face pushed out along its corner normals, flat grey,
// writing no depth, so the mesh drawn next covers it except along the
// silhouette.
void drawOutline(const MESH& mesh) {
    const double e = mesh.edgeLevel;
    glDepthMask(GL_FALSE);
    glColor3f(kOutlineGrey, kOutlineGrey, kOutlineGrey);
    for (const FACE& face : mesh.faces) {
        glBegin(GL_POLYGON);
        for (std::size_t c = 0; c < face.vertexIndices.size(); ++c) {
            const VERTEX* vertex = elementAt(mesh.vertices, face.vertexIndices[c]);
            const VERTEX* normal = elementAt(mesh.normals, indexAt(face.normalIndices, c));
            if (vertex == nullptr) {
                continue;
            }
            // A corner without a normal is not pushed out.
            const Vector4& p = vertex->position;
            const Vector4 n = normal != nullptr ? normal->position : Vector4{0.0, 0.0, 0.0, 0.0};
            glVertex3d(p.x + e * n.x, p.y + e * n.y, p.z + e * n.z);
        }
        glEnd();
    }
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

// Sets the colour and front material of a visible mesh at frame f and
// returns the factor that scales its vertex colours' alpha.
double applyMaterial(const MESH& mesh, std::int32_t f) {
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
    return alphaFactor;
}

void drawFaces(const MESH& mesh, double alphaFactor) {
    const bool coloured = !mesh.vertexColors.empty();
    for (const FACE& face : mesh.faces) {
        glBegin(GL_POLYGON);
        for (std::size_t c = 0; c < face.vertexIndices.size(); ++c) {
            const std::int32_t vertexIndex = face.vertexIndices[c];
            const VERTEX* vertex = elementAt(mesh.vertices, vertexIndex);
            const VERTEX* normal = elementAt(mesh.normals, indexAt(face.normalIndices, c));
            if (vertex == nullptr) {
                continue;
            }
            if (coloured) {
                // A negative red means "no colour here": the current one stays.
                const COLOR* colour = elementAt(mesh.vertexColors, vertexIndex);
                if (colour != nullptr && colour->red >= 0.0) {
                    glColor4d(colour->red, colour->green, colour->blue,
                              alphaFactor * colour->alpha);
                }
            }
            if (const UVST* uv =
                    elementAt(mesh.textureCoordinates, indexAt(face.textureCoordinateIndices, c))) {
                glTexCoord2d(uv->u, uv->v);
            }
            // Faces written without normals ("f 1 2 3") are still drawn; their
            // corners keep the current normal.
            if (normal != nullptr) {
                glNormal3d(normal->position.x, normal->position.y, normal->position.z);
            }
            glVertex3d(vertex->position.x, vertex->position.y, vertex->position.z);
        }
        glEnd();
    }
}

}  // namespace

void drawMeshes(const CharacterModel& model, DrawMode mode, std::int32_t f,
                const TextureNames& textureNames, bool lightingOn) {
    const bool shownPass = mode == DrawMode::kShown;
    if (shownPass) {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
    }
    for (std::size_t k = 0; k < model.meshes.size(); ++k) {
        const MESH& mesh = *model.meshes[k];
        if (mesh.shown != shownPass) {
            continue;
        }
        if (mesh.visibility != nullptr && mesh.visibility->evaluate(f) == 0.0) {
            continue;
        }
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
        double alphaFactor = 1.0;
        if (shownPass) {
            alphaFactor = applyMaterial(mesh, f);
        } else {
            const PickColor pick = pickColorOf(static_cast<std::int32_t>(k));
            glColor3ub(pick.red, pick.green, pick.blue);
        }
        drawFaces(mesh, alphaFactor);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
    }
}

}  // namespace plimbo
