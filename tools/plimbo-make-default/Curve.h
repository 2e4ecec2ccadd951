// An animation curve as the data file stores it: keys (frame, value) with an
// outgoing tangent angle in degrees per key. The generator authors curves as
// Channel key maps; Curve is what gets written and what the preview evaluates
// the way the viewer does (Bezier baking for baked channels, linear key
// interpolation for the others).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace plimbo::makedefault {

struct CurveKey {
    double time = 0.0;
    double value = 0.0;
    double outAngle = 0.0;  // degrees, in the (frame, value) plane
};

struct Curve {
    std::vector<CurveKey> keys;

    // The value at an integer frame from the keys alone (linear in between).
    double evaluateKeys(int frame) const;
    // The table the viewer bakes from frame 0 to lastFrame.
    std::vector<double> bake(int firstFrame, int lastFrame) const;
};

// How a key's tangent is chosen.
enum class Tangent {
    Flat,    // zero slope: the motion eases in and out of the key
    Smooth,  // slope through the neighbouring keys (for small, gentle motion)
};

// Keys by integer frame while a channel is being authored.
class Channel {
  public:
    explicit Channel(double rest = 0.0) : rest_(rest) { key(1, rest); }

    void key(int frame, double value, Tangent tangent = Tangent::Flat);
    // Keys from `from` to `to` every `step` frames (and at `to`) from a function.
    template <typename F>
    void sample(int from, int to, int step, F function) {
        for (int frame = from; frame < to; frame += step) {
            key(frame, function(frame), Tangent::Smooth);
        }
        key(to, function(to), Tangent::Smooth);
    }
    bool hasKey(int frame) const { return keys_.count(frame) != 0; }
    double rest() const { return rest_; }
    bool animated() const { return keys_.size() > 1; }

    // `valueScale` converts the authored value into the written one (degrees
    // to radians for rotations); tangent angles stay in authored units per frame.
    Curve toCurve() const;

  private:
    struct Key {
        double value = 0.0;
        Tangent tangent = Tangent::Flat;
    };
    double rest_;
    std::map<int, Key> keys_;
};

// "N t v ... a b c d ..." as read by the data file's curve reader, values
// multiplied by valueScale.
std::string formatCurve(const Curve& curve, double valueScale = 1.0);

}  // namespace plimbo::makedefault
