/*
 * Renders one frame of the character in software into a supersampled colour and depth buffer, then
 * averages it down to the image. renderPreview gathers the textures (the two generated TGA files,
 * then the character's own textures, which replace any of the same name), builds lights and a
 * perspective projection from the character's camera, and for each drawn mesh deforms its vertices
 * by blend shape and skinning, lights them per vertex and hands fan-split triangles to Raster.
 * Raster tests and writes depth and blends each pixel over what is already stored, so meshes are
 * drawn in the character's mesh order and a translucent mesh blends over whatever was drawn before
 * it.
 */
#include "PreviewRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

#include "MeshCurves.h"
#include "render/TgaReader.h"

namespace plimbo::makedefault {

namespace {

// Each pixel packs four 8-bit channels; channel k of a sample comes from byte k, counting from the
// low byte.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // premultiplied, bottom row first

    // Texel centres sit at half-pixel offsets: with width 4, u = 0.125 gives x = 0, so the first
    // texel gets full weight, while u = 0 gives x = -0.5, blending the last and first texels
    // equally through the wrap.
    Rgba sample(double u, double v) const {
        // Bilinear with repeat, as GL_LINEAR and GL_REPEAT do.
        const double x = u * width - 0.5;
        const double y = v * height - 0.5;
        const double fx = std::floor(x);
        const double fy = std::floor(y);
        const double tx = x - fx;
        const double ty = y - fy;
        Rgba out{0, 0, 0, 0};
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                // C++ % keeps the sign of the left operand, so a negative index stays negative
                // here and is moved into range on the next two lines.
                int px = (static_cast<int>(fx) + i) % width;
                int py = (static_cast<int>(fy) + j) % height;
                px = px < 0 ? px + width : px;
                py = py < 0 ? py + height : py;
                const std::uint32_t p = pixels[static_cast<std::size_t>(py) * width + px];
                const double w = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
                for (int c = 0; c < 4; ++c) {
                    out[c] += w * ((p >> (8 * c)) & 0xFF) / 255.0;
                }
            }
        }
        return out;
    }
};

// z is the depth the raster compares; w is kept so texture coordinates can be interpolated
// perspective-correctly, while colour and depth are interpolated linearly in screen space.
struct ScreenVertex {
    double x, y, z;  // window pixels, depth 0..1
    double w;        // clip w for perspective-correct interpolation
    Rgba color;
    double u, v;
};

// The colour buffer starts fully transparent and holds colour premultiplied by coverage, with
// coverage in alpha; depth starts at 1, the far plane, so any fragment nearer than that passes the
// first test.
class Raster {
  public:
    Raster(int width, int height)
        : width_(width),
          height_(height),
          color_(static_cast<std::size_t>(width) * height),
          depth_(static_cast<std::size_t>(width) * height, 1.0) {
        for (auto& c : color_) {
            c = {0.0, 0.0, 0.0, 0.0};
        }
    }

    void triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                  const Texture* texture, bool writeDepth) {
        // Bounding box of the triangle, clamped to the buffer; each pixel inside it is tested at
        // its centre.
        const double minX = std::max(0.0, std::floor(std::min({a.x, b.x, c.x})));
        const double maxX = std::min(width_ - 1.0, std::ceil(std::max({a.x, b.x, c.x})));
        const double minY = std::max(0.0, std::floor(std::min({a.y, b.y, c.y})));
        const double maxY = std::min(height_ - 1.0, std::ceil(std::max({a.y, b.y, c.y})));
        // Twice the signed screen area. Dividing by it makes the barycentric weights come out
        // positive inside for either winding, so the raster itself culls nothing; degenerate
        // triangles are dropped.
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::fabs(area) < 1e-12) {
            return;
        }
        for (int y = static_cast<int>(minY); y <= static_cast<int>(maxY); ++y) {
            for (int x = static_cast<int>(minX); x <= static_cast<int>(maxX); ++x) {
                const double px = x + 0.5;
                const double py = y + 0.5;
                double w0 = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
                double w1 = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
                double w2 = 1.0 - w0 - w1;
                // A pixel whose centre lies outside the triangle is skipped; a centre exactly on
                // an edge has a zero weight and counts as inside.
                if (w0 < 0 || w1 < 0 || w2 < 0) {
                    continue;
                }
                const double z = w0 * a.z + w1 * b.z + w2 * c.z;
                const std::size_t index = static_cast<std::size_t>(y) * width_ + x;
                // The test is strict, so a fragment at exactly the stored depth is rejected and,
                // of two coplanar surfaces, the one drawn first stays.
                if (z >= depth_[index]) {
                    continue;
                }
                Rgba color;
                for (int k = 0; k < 4; ++k) {
                    color[k] = w0 * a.color[k] + w1 * b.color[k] + w2 * c.color[k];
                }
                if (texture != nullptr) {
                    // u/w, v/w and 1/w vary linearly in screen space; dividing the interpolated
                    // u/w and v/w by the interpolated 1/w recovers perspective-correct u and v.
                    const double q = w0 / a.w + w1 / b.w + w2 / c.w;
                    const double u = (w0 * a.u / a.w + w1 * b.u / b.w + w2 * c.u / c.w) / q;
                    const double v = (w0 * a.v / a.w + w1 * b.v / b.w + w2 * c.v / c.w) / q;
                    const Rgba t = texture->sample(u, v);
                    for (int k = 0; k < 4; ++k) {
                        // The texture modulates every channel of the vertex colour, alpha
                        // included.
                        color[k] *= t[k];
                    }
                }
                const double alpha = std::clamp(color[3], 0.0, 1.0);
                Rgba& dst = color_[index];
                for (int k = 0; k < 3; ++k) {
                    // Source-over blending with the clamped alpha: e.g. red at alpha 0.5 over an
                    // empty pixel stores (0.5, 0, 0, 0.5), which is why the stored colour is
                    // premultiplied by coverage.
                    dst[k] = std::clamp(color[k], 0.0, 1.0) * alpha + dst[k] * (1.0 - alpha);
                }
                dst[3] = alpha + dst[3] * (1.0 - alpha);
                // With writeDepth false the fragment is still depth-tested and blended but leaves
                // the depth buffer unchanged.
                if (writeDepth) {
                    depth_[index] = z;
                }
            }
        }
    }

    // Box filter of factor x factor samples per image pixel; each sample's premultiplied colour is
    // first composited over the opaque background, so every result pixel has alpha 1. Integer
    // division drops any leftover samples at the right and top edges.
    Image resolve(int factor, const Rgba& background) const {
        Image image(width_ / factor, height_ / factor);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                Rgba sum{0, 0, 0, 0};
                for (int j = 0; j < factor; ++j) {
                    for (int i = 0; i < factor; ++i) {
                        // Window rows run top down, image rows bottom up.
                        const int sy = height_ - 1 - (y * factor + j);
                        const Rgba& c =
                            color_[static_cast<std::size_t>(sy) * width_ + x * factor + i];
                        for (int k = 0; k < 3; ++k) {
                            sum[k] += c[k] + background[k] * (1.0 - c[3]);
                        }
                    }
                }
                const double n = factor * factor;
                image.at(x, y) = {sum[0] / n, sum[1] / n, sum[2] / n, 1.0};
            }
        }
        return image;
    }

  private:
    int width_;
    int height_;
    std::vector<Rgba> color_;
    std::vector<double> depth_;
};

struct Light {
    Vec3 direction;
    Rgb ambient{0, 0, 0};
    Rgb diffuse{0, 0, 0};
    Rgb specular{0, 0, 0};
};

}  // namespace

Image renderPreview(const Character& character, const std::map<std::string, std::string>& files,
                    const PreviewOptions& options) {
    // Samples per pixel along each axis, e.g. a 200 x 300 window at scale 2 is rasterised at 1200
    // x 1800 and resolved to 400 x 600.
    constexpr int kSupersample = 3;
    const int width = character.windowWidth * options.scale * kSupersample;
    const int height = character.windowHeight * options.scale * kSupersample;
    Raster raster(width, height);
    const int frame = options.frame;
    Rig rig = character.rig;
    // The rig is a local copy, so preparing it leaves the character's own rig untouched; the
    // character's first frame serves as the bind pose of the skin matrices.
    rig.prepare(character.lastFrame);
    const auto skin = rig.skinMatrices(frame, character.firstFrame);

    std::map<std::string, Texture> textures;
    for (const char* name : {"face.tga", "plate.tga"}) {
        // files.at throws when either TGA file is missing; a file that fails to decode is left
        // out, and a material naming it then fails at textures.at below.
        const std::string& bytes = files.at(name);
        auto result =
            readTgaFromMemory({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        if (result.image) {
            textures[name] = {result.image->width, result.image->height, result.image->pixels};
        }
    }
    // Inserted after the generated files, so a character texture replaces a generated file of the
    // same name.
    for (const auto& t : character.textures) {
        textures[t.name] = {t.width, t.height, t.pixels};
    }

    std::vector<Light> lights;
    for (const LightSetup& plan : character.lights) {
        Light light;
        // The rotation is Z·Y·X applied to +z, so the light's x rotation acts on the direction
        // first.
        const Matrix r = multiply(multiply(rotationZ(plan.rotation.z), rotationY(plan.rotation.y)),
                                  rotationX(plan.rotation.x));
        light.direction = transformDirection(r, {0.0, 0.0, 1.0});
        const Rgb color{plan.color[0] * plan.intensity, plan.color[1] * plan.intensity,
                        plan.color[2] * plan.intensity};
        // Any kind other than "ambient" lights as a directional light: the scaled colour becomes
        // its diffuse part, with a fixed specular of 0.8 grey.
        if (plan.kind == "ambient") {
            light.ambient = color;
        } else {
            light.diffuse = color;
            light.specular = {0.8, 0.8, 0.8};
        }
        lights.push_back(light);
    }

    // Projection: gluPerspective, then the camera's inverse rotation and position.
    const CameraSetup& camera = character.camera;
    const double aspect = static_cast<double>(character.windowWidth) / character.windowHeight;
    // f is the cotangent of half the vertical field of view, e.g. 60 degrees gives f = 1 / tan 30°
    // ≈ 1.732.
    const double f = 1.0 / std::tan(camera.verticalFieldOfView * 3.14159265358979 / 360.0);
    // The near plane lies 200 units below the camera's z, at least 1, and the far plane 600 beyond
    // it: a camera at z = 500 gives near 300 and far 900.
    const double near = std::max(1.0, std::trunc(camera.position.z - 200.0));
    const double far = near + 600.0;
    // The view undoes only the camera's x rotation and its position; the user's yaw is applied to
    // the vertices below, not to the camera.
    const Matrix view =
        multiply(rotationX(-camera.rotation.x), translation(camera.position * -1.0));
    const Matrix yaw = rotationY(options.yawDegrees);
    // Maps a world point to window pixels: eye-space -z becomes the clip w, x and y are divided by
    // it and mapped from -1..1 to pixels with y flipped, and z gets the OpenGL depth mapped from
    // -1..1 to 0..1.
    auto project = [&](Vec3 p) {
        const Vec3 e = transformPoint(view, p);
        const double w = -e.z;
        const double zc = ((far + near) / (near - far)) * e.z + (2 * far * near) / (near - far);
        ScreenVertex s{};
        s.x = (f / aspect * e.x / w * 0.5 + 0.5) * width;
        s.y = (1.0 - (f * e.y / w * 0.5 + 0.5)) * height;
        s.z = (zc / w) * 0.5 + 0.5;
        s.w = w;
        return s;
    };

    const MeshData* base = character.findMesh(character.blend.base);
    for (const MeshData& mesh : character.meshes) {
        // Pick proxies are drawn only when their picking is "none"; the BBX mesh and any mesh the
        // options hide are skipped as well.
        if (!mesh.picking.empty() && mesh.picking != "none") {
            continue;
        }
        if (mesh.name == "BBX" || options.hidden.count(mesh.name) != 0) {
            continue;
        }
        Curve curve;
        // Visibility is evaluated from the raw keys at the frame, and only a value of exactly 0
        // hides the mesh.
        if (meshCurve(mesh, "visibility:", curve) && curve.evaluateKeys(frame) == 0.0) {
            continue;
        }
        double alpha = 1.0;
        // The transparencyR lookup runs only when alphaGain is absent, so alphaGain wins when both
        // exist; each baked table is indexed directly by the frame number, so the frame must fall
        // inside the baked range.
        if (meshCurve(mesh, "alphaGain:", curve) || meshCurve(mesh, "transparencyR:", curve)) {
            alpha = curve.bake(1, character.lastFrame)[static_cast<std::size_t>(frame)];
        }
        // alphaOffset adds to whichever alpha was found, or to 1.
        if (meshCurve(mesh, "alphaOffset:", curve)) {
            alpha += curve.bake(1, character.lastFrame)[static_cast<std::size_t>(frame)];
        }
        Rgb diffuseColor = mesh.material.color;
        // Only the green channel of the diffuse colour can be animated.
        if (meshCurve(mesh, "colorG:", curve)) {
            diffuseColor[1] = curve.bake(1, character.lastFrame)[static_cast<std::size_t>(frame)];
        }
        // Deform: blend shape first, then skinning.
        std::vector<Vec3> positions(mesh.positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            Vec3 p = mesh.positions[i];
            // Blend targets act only on the base mesh: each adds its difference from the base,
            // scaled by its weight at this frame, so every target needs at least as many vertices
            // as the base.
            if (&mesh == base) {
                for (std::size_t k = 0; k < character.blend.targets.size(); ++k) {
                    const MeshData* target = character.findMesh(character.blend.targets[k]);
                    const double w = character.blend.weights[k].toCurve().evaluateKeys(frame);
                    p = p + (target->positions[i] - mesh.positions[i]) * w;
                }
            }
            Vec3 skinned;
            // Skinning sums each influencing joint's skin matrix applied to the point, times its
            // weight, with the weights used as given; a vertex with no influences keeps its
            // blended position.
            for (const auto& w : mesh.weights[i]) {
                skinned = skinned + transformPoint(skin[w.joint], p) * w.weight;
            }
            // The yaw turns the deformed position about the world y axis.
            positions[i] = transformPoint(yaw, mesh.weights[i].empty() ? p : skinned);
        }
        const Material& m = mesh.material;
        // Per-vertex lighting: incandescence plus a fifth of the material ambient, then each
        // light's ambient term, Lambert diffuse, and a Blinn specular with the half vector taken
        // toward a fixed +z view, counted only on lit sides; each channel is clamped to 0..1.
        auto lit = [&](Vec3 normal) {
            Rgba c{m.incandescence[0], m.incandescence[1], m.incandescence[2], 0.0};
            for (int k = 0; k < 3; ++k) {
                c[k] += 0.2 * m.ambient[k];
            }
            const Vec3 n = normalized(normal);
            for (const Light& light : lights) {
                const double d = std::max(0.0, dot(n, light.direction));
                const Vec3 h = normalized(light.direction + Vec3{0.0, 0.0, 1.0});
                const double s = d > 0.0 ? std::pow(std::max(0.0, dot(n, h)), m.cosinePower) : 0.0;
                for (int k = 0; k < 3; ++k) {
                    c[k] += light.ambient[k] * m.ambient[k] +
                            d * light.diffuse[k] * diffuseColor[k] +
                            s * light.specular[k] * m.specular[k];
                }
            }
            for (int k = 0; k < 3; ++k) {
                c[k] = std::clamp(c[k], 0.0, 1.0);
            }
            c[3] = alpha;
            return c;
        };
        // textures.at throws if the material names a texture that was not loaded.
        const Texture* texture = m.texture.empty() ? nullptr : &textures.at(m.texture);
        // With outline true, each corner is pushed out along its unyawed normal by edgeLevel after
        // skinning and yaw, and drawn flat grey, untextured, without writing depth.
        auto drawFaces = [&](bool outline) {
            for (const auto& face : mesh.faces) {
                std::vector<ScreenVertex> corners;
                for (const Corner& corner : face) {
                    Vec3 p = positions[corner.vertex];
                    const Vec3 n = transformDirection(yaw, mesh.normals[corner.normal]);
                    if (outline) {
                        p = p + mesh.normals[corner.normal] * m.edgeLevel;
                    }
                    ScreenVertex s = project(p);
                    s.color = outline ? Rgba{0.2, 0.2, 0.2, alpha} : lit(n);
                    // A negative uv index, or a mesh with no uvs, leaves u and v at 0.
                    if (corner.uv >= 0 && !mesh.uvs.empty()) {
                        s.u = mesh.uvs[corner.uv].u;
                        s.v = mesh.uvs[corner.uv].v;
                    }
                    corners.push_back(s);
                }
                // Back faces (clockwise in the window, whose y runs down) are culled.
                double signedArea = 0.0;
                // Shoelace sum over the projected polygon: corners (0,0), (1,0), (0,1) give 0 + 1
                // + 0 = 1, positive, so that face is culled unless the material is double-sided.
                for (std::size_t i = 0; i < corners.size(); ++i) {
                    const auto& a = corners[i];
                    const auto& b = corners[(i + 1) % corners.size()];
                    signedArea += a.x * b.y - b.x * a.y;
                }
                if (m.doubleSided == 0 && signedArea > 0.0) {
                    continue;
                }
                // Each polygon is split into a fan around its first corner, which covers convex
                // faces exactly.
                for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
                    raster.triangle(corners[0], corners[i], corners[i + 1],
                                    outline ? nullptr : texture, !outline);
                }
            }
        };
        // The outline is drawn first and writes no depth, so the mesh drawn next can cover it
        // wherever the two overlap.
        if (m.edgeLevel > 0.0) {
            drawFaces(true);
        }
        drawFaces(false);
    }
    // The opaque blue-grey background shows through wherever a pixel's coverage is below 1.
    return raster.resolve(kSupersample, {0.55, 0.62, 0.7, 1.0});
}

}  // namespace plimbo::makedefault
