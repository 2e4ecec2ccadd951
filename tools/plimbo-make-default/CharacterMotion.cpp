// The default character's repertoire on its one timeline: the idle loop, the
// random actions, the reactions to a poke on each pick proxy, the "new mail"
// surprise, the opening greeting and the stretches that "message.xml"
// sequences play. Every stretch starts and ends in the bind pose, so any
// action can follow any other without a jump.
#include <set>
#include <utility>

#include "Character.h"
#include "Format.h"
#include "StableMath.h"

namespace plimbo::makedefault {

namespace {

// Axis offsets within a group of three channels.
constexpr int kX = 0;
constexpr int kY = 1;
constexpr int kZ = 2;
using Axis = int;

// Keys of one stretch of the timeline, in frames relative to its start.
class Clip {
  public:
    Clip(Character& character, int start, int end)
        : character_(character), start_(start), end_(end) {}
    // Runs when the authoring function returns, so it sees every key the clip set. It adds rest
    // keys at the absolute start and end frames of each channel set through rotate, move or scale.
    // A key placed exactly on either end is kept, so a stretch may end away from rest on purpose.
    ~Clip() {
        // Channels touched here rest at both ends unless the clip keyed them.
        for (const auto& [joint, channel] : touched_) {
            Channel& c = character_.rig.joint(joint).channels[channel];
            if (!c.hasKey(start_)) {
                c.key(start_, c.rest());
            }
            if (!c.hasKey(end_)) {
                c.key(end_, c.rest());
            }
        }
    }
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    int start() const { return start_; }
    int end() const { return end_; }
    int length() const { return end_ - start_; }

    // The channel index is kRotateX plus the axis offset, so the three rotate channels are
    // addressed as consecutive indices; frame is relative to the clip start.
    void rotate(int joint, Axis axis, int frame, double degrees, Tangent t = Tangent::Flat) {
        set(joint, kRotateX + axis, frame, degrees, t);
    }
    // Translation relative to the joint's rest offset.
    void move(int joint, Axis axis, int frame, double delta, Tangent t = Tangent::Flat) {
        Channel& c = channel(joint, kTranslateX + axis);
        // Example: in jump, move(kHips, kY, 19, 8.0) keys the hips' Y channel at start + 19 to its
        // rest value plus 8.
        c.key(start_ + frame, c.rest() + delta, t);
        // Recorded like any other key so that the destructor also settles this channel at both
        // ends.
        touched_.insert({joint, kTranslateX + axis});
    }
    // Scale keys always use the Smooth tangent, so callers such as squash cannot choose one.
    void scale(int joint, Axis axis, int frame, double value) {
        set(joint, kScaleX + axis, frame, value, Tangent::Smooth);
    }
    // Squash (below 1) or stretch (above 1) of the body, keeping its volume.
    void squash(int frame, double height) {
        scale(kWaist, kY, frame, height);
        // The width grows by half of what the height loses. Example: height 0.86 gives width 1.07
        // on X and Z, and height 1.1 gives 0.95.
        const double width = 1.0 + (1.0 - height) * 0.5;
        scale(kWaist, kX, frame, width);
        scale(kWaist, kZ, frame, width);
    }
    // Both arms by the same angle (positive lowers, negative raises).
    void arms(int frame, double degrees, Tangent t = Tangent::Flat) {
        rotate(kArmL, kZ, frame, degrees, t);
        rotate(kArmR, kZ, frame, degrees, t);
    }

  private:
    // Gives raw access without recording the channel in touched_. Only move uses it, and move then
    // records the channel itself.
    Channel& channel(int joint, int index) { return character_.rig.joint(joint).channels[index]; }
    // Converts the relative frame to an absolute one and marks the channel so the destructor will
    // add its end keys.
    void set(int joint, int index, int frame, double value, Tangent t) {
        channel(joint, index).key(start_ + frame, value, t);
        touched_.insert({joint, index});
    }

    // The rig is reached through this reference in the destructor, so the character must outlive
    // the clip.
    Character& character_;
    int start_;
    int end_;
    // (joint, channel index) pairs. Keying the same channel many times stores it once, so each
    // channel gets its end keys only once.
    std::set<std::pair<int, int>> touched_;
};

// Curves on meshes and the blend shape, keyed on absolute frames.
struct Effects {
    // One set of curves is shared by every stretch in animate, so these keys pile up across the
    // whole timeline on absolute frames. Nothing here adds rest keys at stretch ends.
    Channel blink{0.0};
    Channel mouth{0.0};
    Channel mark{0.0};
    Channel hearts{0.0};
    // Starts at 0.45 rather than 0 because showHearts flickers the green component down from 0.45
    // to 0.3 and back.
    Channel heartsGreen{0.45};

    // The lid closes over two frames, holds, then opens over two. Example: closeEyes(start + 6,
    // start + 30, 0.9) reaches 0.9 at +8, holds to +28 and is 0 again at +30. Keys stay in order
    // only when to - from is at least 4.
    void closeEyes(int from, int to, double amount = 1.0) {
        blink.key(from, 0.0);
        blink.key(from + 2, amount);
        blink.key(to - 2, amount);
        blink.key(to, 0.0);
    }
    // A five-frame blink: fully shut at +2 and +3, open again at +5.
    void blinkAt(int frame) {
        blink.key(frame, 0.0);
        blink.key(frame + 2, 1.0);
        blink.key(frame + 3, 1.0);
        blink.key(frame + 5, 0.0);
    }
    // Visibility changes on whole frames only: 0 exactly hides a mesh.
    static void show(Channel& channel, int from, int to) {
        channel.key(from - 1, 0.0);
        channel.key(from, 1.0);
        channel.key(to, 1.0);
        channel.key(to + 1, 0.0);
    }
    void openMouth(int from, int to) { show(mouth, from, to); }
    // Mouth opening and closing as if speaking.
    void talk(int from, int to) {
        // One opening every nine frames, each open for five frames and then shut for four.
        // Example: talk(start + 8, start + 100) opens at +8, +17, ... and +89, ten times, because
        // the next one, at +98, would end after to.
        for (int f = from; f + 4 <= to; f += 9) {
            show(mouth, f, f + 4);
        }
    }
    // Grows the effect joint's load from small to a little too big and back
    // to its size, and shrinks it away at the end. Effects pop rather than
    // fade: a half-transparent mesh would show its own dark outline through.
    static void pop(Character& character, int joint, int from, int to) {
        // Loops over the scale channels by index from kScaleX to kScaleZ, so all three axes get
        // the same keys.
        for (int axis = kScaleX; axis <= kScaleZ; ++axis) {
            Channel& scale = character.rig.joint(joint).channels[axis];
            // Full size one frame before the start, while the mesh is still hidden, so the squeeze
            // to 0.2 happens on the first visible frame. The key at to + 1 restores the size once
            // it is hidden again. Keys stay in order only when to - from is at least 12.
            scale.key(from - 1, 1.0);
            scale.key(from, 0.2);
            scale.key(from + 4, 1.18);
            scale.key(from + 7, 1.0);
            scale.key(to - 5, 1.0);
            scale.key(to - 2, 1.1);
            scale.key(to, 0.2);
            scale.key(to + 1, 1.0);
        }
    }
    void showHearts(Character& character, int from, int to) {
        show(hearts, from, to);
        pop(character, kFx, from, to);
        // Green dips to 0.3 at the middle of each eight-frame cycle. The last cycle starts no
        // later than to - 8.
        for (int f = from; f + 8 <= to; f += 8) {
            heartsGreen.key(f, 0.45);
            heartsGreen.key(f + 4, 0.3);
        }
        // The effect joint climbs 4 units above rest over the whole range. At to + 1 it drops back
        // at once, which is hidden because show has turned the mesh off by then.
        Channel& rise = character.rig.joint(kFx).channels[kTranslateY];
        rise.key(from - 1, rise.rest());
        rise.key(from, rise.rest());
        rise.key(to, rise.rest() + 4.0);
        rise.key(to + 1, rise.rest());
    }
    void showMark(Character& character, int from, int to) {
        show(mark, from, to);
        pop(character, kMarkFx, from, to);
    }
};

// A loop of 90 frames for the 10 to 99 stretch. With period = end - start + 1, phase is 0 at start
// and exactly 2π at end + 1, so every sine below returns to its start value.
void idle(Character& character, Effects& fx, int start, int end) {
    // One breath per loop; every channel is zero at the loop's first frame and
    // again one frame after its last, so the loop closes without a seam.
    const int period = end - start + 1;
    Clip clip(character, start, end + 1);
    auto phase = [&](int frame) { return 2.0 * kPi * (frame - start) / period; };
    Channel* waist = character.rig.joint(kWaist).channels.data();
    // Height rises by 3.4% while width and depth fall by half that, so the body swells up and
    // thins as it breathes in. The last argument to sample is 3 here and 5 for the sways.
    waist[kScaleY].sample(start, end + 1, 3,
                          [&](int f) { return 1.0 + 0.034 * stableSin(phase(f)); });
    waist[kScaleX].sample(start, end + 1, 3,
                          [&](int f) { return 1.0 - 0.017 * stableSin(phase(f)); });
    waist[kScaleZ].sample(start, end + 1, 3,
                          [&](int f) { return 1.0 - 0.017 * stableSin(phase(f)); });
    // The second term completes two cycles per breath. Example: kTop uses only that term, so it
    // rocks twice for each breath.
    auto sway = [&](int joint, Axis axis, double amplitude, double doubled) {
        Channel& c = character.rig.joint(joint).channels[kRotateX + axis];
        c.sample(start, end + 1, 5, [&](int f) {
            return amplitude * stableSin(phase(f)) + doubled * stableSin(2.0 * phase(f));
        });
    };
    sway(kBelly, kZ, 1.3, 0.0);
    sway(kHead, kZ, -0.8, 0.5);
    sway(kHead, kX, 1.0, 0.0);
    sway(kTop, kZ, 0.0, 1.6);
    sway(kArmL, kZ, 2.5, 0.0);
    sway(kArmR, kZ, 2.5, 0.0);
    // One blink per loop, on absolute frames start + 58 to start + 63.
    fx.blinkAt(start + 58);
}

void wave(Character& c, Effects& fx, int start, int end) {
    Clip clip(c, start, end);
    // Out to the side rather than straight up, where the body would hide it.
    clip.rotate(kArmL, kZ, 12, -102.0);
    clip.rotate(kArmL, kZ, 66, -102.0);
    for (int k = 0; k < 3; ++k) {
        clip.rotate(kElbowL, kZ, 20 + 16 * k, -32.0);
        clip.rotate(kElbowL, kZ, 28 + 16 * k, 22.0);
    }
    clip.rotate(kElbowL, kZ, 12, 0.0);
    clip.rotate(kElbowL, kZ, 66, 0.0);
    clip.rotate(kHead, kZ, 12, -7.0);
    clip.rotate(kHead, kZ, 66, -7.0);
    clip.rotate(kBelly, kZ, 12, 4.5);
    clip.rotate(kBelly, kZ, 66, 4.5);
    clip.rotate(kArmR, kZ, 12, 8.0);
    clip.rotate(kArmR, kZ, 66, 8.0);
    fx.openMouth(start + 14, start + 62);
    fx.blinkAt(start + 40);
}

void jump(Character& c, Effects& fx, int start, int end) {
    Clip clip(c, start, end);
    // The jump in order: a crouch at 6 (height 0.86), a stretch on take-off at 10, the top of the
    // hop at 19 (hips +8), landing at 28, and a squash of 0.84 at 29 that settles by 46.
    clip.squash(0, 1.0);
    clip.squash(6, 0.86);
    clip.squash(10, 1.1);
    clip.squash(20, 1.02);
    clip.squash(27, 1.0);
    clip.squash(29, 0.84);
    clip.squash(34, 1.06);
    clip.squash(40, 0.98);
    clip.squash(46, 1.0);
    // Smooth at take-off and landing, the default Flat at the apex of 19.
    clip.move(kHips, kY, 10, 0.0, Tangent::Smooth);
    clip.move(kHips, kY, 19, 8.0);
    clip.move(kHips, kY, 28, 0.0, Tangent::Smooth);
    // A second ground key after landing holds the hips down through the rebound squashes.
    clip.move(kHips, kY, 34, 0.0);
    clip.arms(6, 15.0);
    clip.arms(18, -70.0);
    clip.arms(30, 10.0);
    clip.arms(42, 0.0);
    clip.rotate(kFootL, kX, 10, 0.0);
    clip.rotate(kFootL, kX, 18, 20.0);
    clip.rotate(kFootL, kX, 27, 0.0);
    clip.rotate(kFootR, kX, 10, 0.0);
    clip.rotate(kFootR, kX, 18, 20.0);
    clip.rotate(kFootR, kX, 27, 0.0);
    clip.rotate(kTop, kX, 28, 0.0);
    clip.rotate(kTop, kX, 32, -5.0);
    clip.rotate(kTop, kX, 37, 4.0);
    clip.rotate(kTop, kX, 43, -2.0);
    clip.rotate(kTop, kX, 49, 0.0);
    fx.openMouth(start + 10, start + 28);
}

void nod(Character& c, Effects& fx, int start, int end) {
    Clip clip(c, start, end);
    // Pairs of {relative frame, head degrees}. The belly follows each pose at a quarter of the
    // angle. Example: 15° on the head gives 3.75° on the belly.
    const int keys[][2] = {{8, 15}, {16, -3}, {24, 14}, {32, -2}, {42, 0}};
    for (const auto& k : keys) {
        clip.rotate(kHead, kX, k[0], k[1]);
        clip.rotate(kBelly, kX, k[0], k[1] * 0.25);
    }
    fx.closeEyes(start + 6, start + 30, 0.9);
}

void lookAround(Character& c, Effects& fx, int start, int end) {
    Clip clip(c, start, end);
    // The whole pudding turns on its feet and the head a little further:
    // turning the head alone would wring the body like a towel.
    for (const auto& [joint, degrees] : {std::pair{kHips, 16.0}, {kBelly, 6.0}, {kHead, 16.0}}) {
        // The turn is held from 14 to 38 on one side and from 52 to 74 on the other, and is back
        // to 0 at 88, inside the clip's length of 99.
        clip.rotate(joint, kY, 14, degrees);
        clip.rotate(joint, kY, 38, degrees);
        clip.rotate(joint, kY, 52, -degrees);
        clip.rotate(joint, kY, 74, -degrees);
        clip.rotate(joint, kY, 88, 0.0);
    }
    clip.rotate(kHead, kZ, 14, -8.0);
    clip.rotate(kHead, kZ, 38, -8.0);
    clip.rotate(kHead, kZ, 52, 8.0);
    clip.rotate(kHead, kZ, 74, 8.0);
    clip.rotate(kHead, kZ, 88, 0.0);
    clip.rotate(kTop, kZ, 18, 3.0);
    clip.rotate(kTop, kZ, 24, -1.5);
    clip.rotate(kTop, kZ, 56, -3.0);
    clip.rotate(kTop, kZ, 62, 1.5);
    clip.rotate(kTop, kZ, 70, 0.0);
    fx.blinkAt(start + 44);
}

void dance(Character& c, Effects& fx, int start, int end) {
    Clip clip(c, start, end);
    // Seven beats, k from 0 to 6, fall on relative frames 6, 21, ..., 96. The side switches on
    // each beat, and so do which arm and foot lift.
    const int beat = 15;
    const int first = 6;
    for (int k = 0; k <= 6; ++k) {
        const int f = first + beat * k;
        const double side = (k % 2 == 0) ? 1.0 : -1.0;
        clip.rotate(kHips, kY, f, 18.0 * side);
        clip.rotate(kBelly, kZ, f, 7.0 * side);
        clip.rotate(kHead, kZ, f, -5.0 * side);
        clip.rotate(kArmL, kZ, f, side > 0 ? -95.0 : -15.0);
        clip.rotate(kArmR, kZ, f, side > 0 ? -15.0 : -95.0);
        clip.rotate(kElbowL, kZ, f, side > 0 ? -20.0 : 0.0);
        clip.rotate(kElbowR, kZ, f, side > 0 ? 0.0 : -20.0);
        clip.squash(f, 0.93);
        // beat / 2 is integer division, 7. Example: the beat at 21 squashes to 0.93 and peaks at
        // 1.03 with the hips 1.6 up at 28.
        clip.squash(f + beat / 2, 1.03);
        clip.move(kHips, kY, f, 0.0);
        clip.move(kHips, kY, f + beat / 2, 1.6);
        clip.rotate(kFootL, kX, f, side > 0 ? -18.0 : 0.0);
        clip.rotate(kFootR, kX, f, side > 0 ? 0.0 : -18.0);
    }
    clip.squash(0, 1.0);
    // Relative frame 106 brings the squash back to 1.0 after the last half-beat stretch at 103.
    clip.squash(first + beat * 6 + 10, 1.0);
    // Relative frame 104 is one frame after the last hip lift at 96 + 7 = 103. It grounds the hips
    // before the destructor's rest key at the end.
    clip.move(kHips, kY, first + beat * 6 + beat / 2 + 1, 0.0);
    fx.closeEyes(start + first + beat * 2, start + first + beat * 4, 1.0);
    fx.openMouth(start + first + beat * 2, start + first + beat * 4);
}

void spin(Character& c, Effects& fx, int start, int end) {
    Clip clip(c, start, end);
    // A whole turn lands on the bind pose; the curve steps back from 360 to 0
    // between the last frame and the next, where the pose is the same.
    // Quick: the back is lit as if it still faced away, so it should only
    // flash by.
    clip.rotate(kHips, kY, 8, -20.0);
    // A wind-up to -20 at 8, then a full turn to 360 by 26.
    clip.rotate(kHips, kY, 26, 360.0);
    // The key at the clip's own end keeps the destructor from putting a rest key (0) there, which
    // would unwind the turn backwards.
    clip.rotate(kHips, kY, clip.length(), 360.0);
    // Keyed directly on the channel, one frame past the clip, so the Clip keeps no record of it.
    c.rig.joint(kHips).channels[kRotateY].key(end + 1, 0.0);
    clip.move(kHips, kY, 8, 0.0, Tangent::Smooth);
    clip.move(kHips, kY, 18, 4.0);
    clip.move(kHips, kY, 28, 0.0, Tangent::Smooth);
    clip.squash(0, 1.0);
    clip.squash(6, 0.9);
    clip.squash(12, 1.06);
    clip.squash(28, 1.0);
    clip.squash(31, 0.9);
    clip.squash(38, 1.03);
    clip.squash(44, 1.0);
    clip.arms(6, 10.0);
    clip.arms(14, -12.0);
    clip.arms(30, -12.0);
    clip.arms(44, 0.0);
    clip.rotate(kTop, kZ, 30, 0.0);
    clip.rotate(kTop, kZ, 34, 6.0);
    clip.rotate(kTop, kZ, 39, -4.0);
    clip.rotate(kTop, kZ, 45, 2.0);
    clip.rotate(kTop, kZ, 51, 0.0);
    fx.closeEyes(start + 10, start + 32, 1.0);
}

// A decaying wobble of the whole pudding.
void jiggleKeys(Clip& clip, int from, int to, double strength) {
    // Squash keys every two frames follow a sine with an eight-frame period, scaled by exp(-t/18).
    // Example: at t = 2, sin is 1 and the decay is about 0.895, so the height is about 1.072. At t
    // = 4 the sine is 0 and the height is 1.
    for (int f = from; f <= to; f += 2) {
        const double t = f - from;
        const double decay = stableExp(-t / 18.0) * strength;
        const double wave = stableSin(2.0 * kPi * t / 8.0);
        clip.squash(f, 1.0 + 0.08 * decay * wave);
    }
    // Sways are keyed every four frames and alternate side on each key. Belly and top lean one way
    // while the head leans the other.
    for (int f = from; f <= to; f += 4) {
        const double t = f - from;
        const double decay = stableExp(-t / 18.0) * strength;
        const double side = ((f - from) / 4) % 2 == 0 ? 1.0 : -1.0;
        clip.rotate(kBelly, kZ, f, 3.0 * decay * side);
        clip.rotate(kHead, kZ, f, -3.5 * decay * side);
        clip.rotate(kTop, kZ, f, 5.0 * decay * side);
    }
}

void jiggle(Character& c, Effects& fx, int start, int end) {
    Clip clip(c, start, end);
    clip.squash(0, 1.0);
    clip.squash(5, 0.88);
    // Wobble keys run from 8 to 63 of the clip's 69 frames. The squash back to 1.0 at 67 lands
    // after the last one.
    jiggleKeys(clip, 8, clip.length() - 6, 1.0);
    clip.squash(clip.length() - 2, 1.0);
    clip.arms(8, -30.0);
    clip.arms(40, -30.0);
    clip.arms(56, 0.0);
    fx.closeEyes(start + 8, start + 48, 1.0);
}

void pokeHead(Character& c, Effects& fx, int start, int end) {
    Clip clip(c, start, end);
    clip.rotate(kHead, kZ, 8, 9.0);
    clip.rotate(kHead, kZ, 22, 4.0);
    clip.rotate(kHead, kZ, 36, 9.0);
    clip.rotate(kHead, kZ, 50, 0.0);
    clip.rotate(kHead, kX, 8, 6.0);
    clip.rotate(kHead, kX, 44, 6.0);
    clip.squash(0, 1.0);
    clip.squash(6, 0.92);
    clip.squash(14, 1.02);
    clip.squash(22, 1.0);
    clip.arms(10, -25.0);
    clip.arms(44, -25.0);
    fx.closeEyes(start + 4, start + 46, 1.0);
    // The hearts run from +4 to +56. That is long enough for the pop keys, which need at least 12
    // frames, and the hearts are hidden again at +57, inside the 59-frame clip.
    fx.showHearts(c, start + 4, start + 56);
}

void pokeBelly(Character& c, Effects& fx, int start, int end) {
    Clip clip(c, start, end);
    clip.rotate(kBelly, kX, 4, -7.0);
    clip.rotate(kBelly, kX, 16, 2.0);
    clip.rotate(kBelly, kX, 26, 0.0);
    clip.arms(5, -30.0);
    clip.arms(34, -30.0);
    clip.rotate(kElbowL, kZ, 5, 30.0);
    clip.rotate(kElbowL, kZ, 34, 30.0);
    clip.rotate(kElbowR, kZ, 5, 30.0);
    clip.rotate(kElbowR, kZ, 34, 30.0);
    clip.squash(0, 1.0);
    clip.squash(4, 0.86);
    // A milder wobble at 0.8 strength, ending at 44. The squash key at 50 settles it to 1.0.
    jiggleKeys(clip, 8, 44, 0.8);
    clip.squash(50, 1.0);
    fx.closeEyes(start + 6, start + 40, 1.0);
    fx.openMouth(start + 4, start + 40);
}

// Four flaps, at 4/8, 12/16, 20/24 and 28/32, then arm and elbow return to 0 at 40. lean is -5 for
// the left hand and 5 for the right, and the head leans 1.2 times as far. Example: 5 gives 6°.
void pokeHand(Character& c, Effects& fx, int start, int end, int arm, int elbow, double lean) {
    Clip clip(c, start, end);
    for (int k = 0; k < 4; ++k) {
        clip.rotate(arm, kZ, 4 + 8 * k, -55.0);
        clip.rotate(arm, kZ, 8 + 8 * k, -20.0);
        clip.rotate(elbow, kZ, 4 + 8 * k, -25.0);
        clip.rotate(elbow, kZ, 8 + 8 * k, 5.0);
    }
    clip.rotate(arm, kZ, 40, 0.0);
    clip.rotate(elbow, kZ, 40, 0.0);
    clip.rotate(kBelly, kZ, 6, lean);
    clip.rotate(kBelly, kZ, 34, lean);
    clip.rotate(kHead, kZ, 6, lean * 1.2);
    clip.rotate(kHead, kZ, 34, lean * 1.2);
    fx.openMouth(start + 8, start + 30);
    fx.closeEyes(start + 6, start + 34, 1.0);
}

void mail(Character& c, Effects& fx, int start, int end) {
    Clip clip(c, start, end);
    clip.squash(0, 1.0);
    clip.squash(3, 0.9);
    clip.squash(7, 1.08);
    clip.squash(13, 0.95);
    clip.squash(18, 1.0);
    // A small hop of 3.5 peaking at 8, with Smooth keys on take-off and landing and a ground hold
    // at 16.
    clip.move(kHips, kY, 3, 0.0, Tangent::Smooth);
    clip.move(kHips, kY, 8, 3.5);
    clip.move(kHips, kY, 13, 0.0, Tangent::Smooth);
    clip.move(kHips, kY, 16, 0.0);
    clip.arms(6, -100.0);
    clip.arms(30, -100.0);
    clip.arms(42, 0.0);
    clip.rotate(kElbowL, kZ, 6, -30.0);
    clip.rotate(kElbowL, kZ, 30, -30.0);
    clip.rotate(kElbowR, kZ, 6, -30.0);
    clip.rotate(kElbowR, kZ, 30, -30.0);
    // After the surprise, the head turns 22° from 50 to 76 and nods twice on X, at 62 and 74. From
    // its last key the Y turn eases back to the rest key that the destructor adds at the clip's
    // end.
    clip.rotate(kHead, kY, 40, 0.0);
    clip.rotate(kHead, kY, 50, 22.0);
    clip.rotate(kHead, kY, 76, 22.0);
    clip.rotate(kHead, kX, 56, 0.0);
    clip.rotate(kHead, kX, 62, 10.0);
    clip.rotate(kHead, kX, 68, 0.0);
    clip.rotate(kHead, kX, 74, 10.0);
    clip.rotate(kHead, kX, 80, 0.0);
    clip.rotate(kTop, kX, 12, 0.0);
    clip.rotate(kTop, kX, 16, -5.0);
    clip.rotate(kTop, kX, 21, 3.0);
    clip.rotate(kTop, kX, 27, 0.0);
    // The mark pops from +4 to +62, leaving the remaining frames of the 89-frame clip for the head
    // turn to settle.
    fx.showMark(c, start + 4, start + 62);
    fx.openMouth(start + 4, start + 30);
}

void greeting(Character& c, Effects& fx, int start, int end) {
    Clip clip(c, start, end);
    // A little bow, then a wave with the other hand.
    clip.rotate(kHead, kX, 10, 0.0);
    clip.rotate(kHead, kX, 22, 16.0);
    clip.rotate(kHead, kX, 30, 16.0);
    clip.rotate(kHead, kX, 40, 0.0);
    clip.rotate(kBelly, kX, 10, 0.0);
    clip.rotate(kBelly, kX, 22, 9.0);
    clip.rotate(kBelly, kX, 30, 9.0);
    clip.rotate(kBelly, kX, 40, 0.0);
    clip.rotate(kArmR, kZ, 40, 0.0);
    // The right arm is held up from 50 to 100. The elbow flaps three times, at 58/65, 72/79 and
    // 86/93, and is straight at 50 and 100.
    clip.rotate(kArmR, kZ, 50, -102.0);
    clip.rotate(kArmR, kZ, 100, -102.0);
    clip.rotate(kArmR, kZ, 112, 0.0);
    clip.rotate(kElbowR, kZ, 50, 0.0);
    for (int k = 0; k < 3; ++k) {
        clip.rotate(kElbowR, kZ, 58 + 14 * k, -32.0);
        clip.rotate(kElbowR, kZ, 65 + 14 * k, 22.0);
    }
    clip.rotate(kElbowR, kZ, 100, 0.0);
    clip.rotate(kHead, kZ, 48, 7.0);
    clip.rotate(kHead, kZ, 100, 7.0);
    clip.rotate(kHead, kZ, 110, 0.0);
    fx.closeEyes(start + 14, start + 34, 1.0);
    fx.openMouth(start + 44, start + 64);
    // The hearts run from +48 to +104, inside the 119-frame clip.
    fx.showHearts(c, start + 48, start + 104);
}

void chat(Character& c, Effects& fx, int start, int end) {
    Clip clip(c, start, end);
    // The head tilts on a slow 30-frame rhythm while the mouth keeps talk's nine-frame cycle from
    // +8 to +100.
    clip.rotate(kHead, kZ, 10, 6.0);
    clip.rotate(kHead, kZ, 40, -5.0);
    clip.rotate(kHead, kZ, 70, 6.0);
    clip.rotate(kHead, kZ, 100, 0.0);
    clip.rotate(kArmL, kZ, 14, -35.0);
    clip.rotate(kArmL, kZ, 30, -10.0);
    clip.rotate(kArmL, kZ, 46, -35.0);
    clip.rotate(kArmL, kZ, 66, 0.0);
    clip.rotate(kArmR, kZ, 50, 0.0);
    clip.rotate(kArmR, kZ, 64, -30.0);
    clip.rotate(kArmR, kZ, 84, -5.0);
    clip.rotate(kArmR, kZ, 100, 0.0);
    fx.talk(start + 8, start + 100);
    fx.blinkAt(start + 56);
}

void tickle(Character& c, Effects& fx, int start, int end) {
    Clip clip(c, start, end);
    clip.squash(0, 1.0);
    clip.squash(4, 0.86);
    // The strongest wobble, at 1.2 strength, from 6 to 77 of the clip's 89 frames. The squash back
    // to 1.0 at 83 follows it.
    jiggleKeys(clip, 6, clip.length() - 12, 1.2);
    clip.squash(clip.length() - 6, 1.0);
    clip.arms(6, -60.0);
    clip.arms(60, -60.0);
    clip.arms(76, 0.0);
    clip.rotate(kElbowL, kZ, 6, -45.0);
    clip.rotate(kElbowL, kZ, 60, -45.0);
    clip.rotate(kElbowR, kZ, 6, -45.0);
    clip.rotate(kElbowR, kZ, 60, -45.0);
    fx.closeEyes(start + 4, start + 70, 1.0);
    fx.talk(start + 6, start + 66);
}

void sleepy(Character& c, Effects& fx, int start, int end) {
    Clip clip(c, start, end);
    // A big stretch and a yawn, then nodding off and waking up again.
    clip.arms(10, 0.0);
    clip.arms(28, -120.0);
    clip.arms(44, -120.0);
    clip.arms(58, 0.0);
    clip.squash(0, 1.0);
    clip.squash(28, 1.08);
    clip.squash(44, 1.08);
    clip.squash(58, 1.0);
    clip.rotate(kHead, kX, 56, 0.0);
    // The head droops in two dips, to 14° at 70 and to 16° from 90 to 100. It then jerks up to -4°
    // at 106, and the top bobs from 104 to 115 as the character wakes.
    clip.rotate(kHead, kX, 70, 14.0);
    clip.rotate(kHead, kX, 80, 9.0);
    clip.rotate(kHead, kX, 90, 16.0);
    clip.rotate(kHead, kX, 100, 16.0);
    clip.rotate(kHead, kX, 106, -4.0);
    clip.rotate(kHead, kX, 114, 0.0);
    clip.rotate(kTop, kX, 104, 0.0);
    clip.rotate(kTop, kX, 107, -4.0);
    clip.rotate(kTop, kX, 111, 2.0);
    clip.rotate(kTop, kX, 115, 0.0);
    fx.openMouth(start + 22, start + 46);
    fx.closeEyes(start + 20, start + 50, 1.0);
    // A second, longer closing that covers the dozing, separate from the yawn's closing from +20
    // to +50.
    fx.closeEyes(start + 60, start + 102, 1.0);
}

std::string curveLine(const char* keyword, const Channel& channel) {
    // Each line starts with two spaces, then the keyword, a space and the formatted curve.
    return std::string("  ") + keyword + ' ' + formatCurve(channel.toCurve());
}

}  // namespace

void animate(Character& character) {
    // A single Effects object is passed to every author so that all stretches key the same mesh
    // and blend curves.
    Effects fx;
    struct Stretch {
        // Stretches start ten frames after the previous one ends, and each author leaves its
        // stretch at rest at both ends.
        int number;  // -1: a stretch for "message.xml" sequences only
        const char* name;
        int start;
        int end;
        const char* sound;
        void (*author)(Character&, Effects&, int, int);
    };
    // Random actions are 1 to 7; pokes, mail and greeting lie outside that range.
    static const Stretch stretches[] = {
        {0, "idle", 10, 99, "breath.wav", idle},
        {1, "wave", 110, 199, "wave.wav", wave},
        {2, "jump", 210, 269, "boing.waz", jump},
        {3, "nod", 280, 339, "nod.wav", nod},
        {4, "lookaround", 350, 449, "lookaround.wav", lookAround},
        {5, "dance", 460, 579, "dance.mp3", dance},
        {6, "spin", 590, 649, "spin.wav", spin},
        {7, "jiggle", 660, 729, "jiggle.waz", jiggle},
        {20, "head", 740, 799, "pat.wav", pokeHead},
        {21, "belly", 810, 869, "poke.wav", pokeBelly},
        {22, "arm_L", 880, 929, "tickle.wav", nullptr},
        {23, "arm_R", 940, 989, "tickle.wav", nullptr},
        {98, "mail", 1000, 1089, "mail.wav", mail},
        {99, "greeting", 1100, 1219, "greeting.mp3", greeting},
        {-1, "chat", 1230, 1349, "", chat},
        {-1, "tickle", 1360, 1449, "", tickle},
        {-1, "sleepy", 1460, 1579, "", sleepy},
    };
    // Both hand pokes have no author and go to pokeHand. Number 22 gets the left arm and a lean of
    // -5; any other null author gets the right arm and 5.
    for (const Stretch& s : stretches) {
        if (s.author != nullptr) {
            s.author(character, fx, s.start, s.end);
        } else if (s.number == 22) {
            pokeHand(character, fx, s.start, s.end, kArmL, kElbowL, -5.0);
        } else {
            pokeHand(character, fx, s.start, s.end, kArmR, kElbowR, 5.0);
        }
        if (s.number >= 0) {
            // The fifth value is true only for number 0, so only idle is marked this way.
            character.actions.push_back({s.number, s.name, s.start, s.end, s.number == 0, s.sound});
        } else {
            // Number -1 stretches go to a separate list holding only a name and a frame range,
            // with no sound.
            character.stretches.push_back({s.name, s.start, s.end});
        }
    }
    // The last stretch ends at 1579, so the range reaches past it.
    character.firstFrame = 1;
    character.lastFrame = 1590;

    // The blink curve becomes the blend shape's only weight.
    character.blend.weights = {fx.blink};
    auto& mouth = *character.findMesh("mouth_open");
    // The same visibility curve goes on mouth_open and on tongue, so both show and hide together.
    mouth.curveLines.push_back(curveLine("visibility:", fx.mouth));
    character.findMesh("tongue")->curveLines.push_back(curveLine("visibility:", fx.mouth));
    auto& mark = *character.findMesh("mark");
    mark.curveLines.push_back(curveLine("visibility:", fx.mark));
    auto& hearts = *character.findMesh("hearts");
    hearts.curveLines.push_back(curveLine("visibility:", fx.hearts));
    // Diffuse and the red and blue components are constant curves built from a rest value. Only
    // green changes, taken from heartsGreen.
    hearts.curveLines.push_back(curveLine("diffuse:", Channel(1.0)));
    hearts.curveLines.push_back(curveLine("colorR:", Channel(1.0)));
    hearts.curveLines.push_back(curveLine("colorG:", fx.heartsGreen));
    hearts.curveLines.push_back(curveLine("colorB:", Channel(0.62)));
}

}  // namespace plimbo::makedefault
