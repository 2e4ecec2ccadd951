/*
 * Finds the first attribute line whose leading word equals the keyword and parses it into the
 * curve's keys; later lines with the same keyword are never read.
 */
#include "MeshCurves.h"

#include <sstream>

namespace plimbo::makedefault {

bool meshCurve(const MeshData& mesh, const std::string& keyword, Curve& curve) {
    for (const auto& line : mesh.curveLines) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word != keyword) {
            continue;
        }
        std::size_t count = 0;
        in >> count;
        curve.keys.assign(count, {});
        for (auto& key : curve.keys) {
            in >> key.time >> key.value;
        }
        // Second pass over the same keys: four numbers follow per key, and only the third is kept,
        // as the out angle.
        for (auto& key : curve.keys) {
            double ignored = 0.0;
            in >> ignored >> ignored >> key.outAngle >> ignored;
        }
        if (keyword == "transparencyR:") {
            for (auto& key : curve.keys) {
                key.value = 1.0 - key.value;
            }
        }
        return true;
    }
    return false;
}

}  // namespace plimbo::makedefault
