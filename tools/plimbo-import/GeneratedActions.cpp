/*
 * Builds the plan of each generated action as plain data: a number, a frame count, and functions
 * of progress 0..1 that give bone turns in degrees, a root lift and expression weights. The
 * shaping helpers bump, ease and hold keep every curve here at zero at progress 0 and 1. A
 * non-humanoid gets three actions with nothing in them.
 */
#include "GeneratedActions.h"

#include <cmath>
#include <numbers>

namespace plimbo::import {

namespace {

// Half a sine wave: 0 at t = 0 and t = 1, and 1 at t = 0.5.
double bump(double t) {
    return std::sin(std::numbers::pi * t);
}
// Smoothstep between from and to, flat at 0 before and at 1 after, with zero slope at both ends.
// Halfway, u = 0.5 gives 0.5.
double ease(double t, double from, double to) {
    if (t <= from) {
        return 0.0;
    }
    if (t >= to) {
        return 1.0;
    }
    const double u = (t - from) / (to - from);
    return u * u * (3 - 2 * u);
}
// Up, hold, down: 0 at both ends, 1 in the middle stretch.
double hold(double t) {
    // For example, t = 0.125 gives 0.5, the stretch 0.25..0.75 gives 1, and t = 0.875 gives 0.5
    // again.
    return ease(t, 0.0, 0.25) * (1.0 - ease(t, 0.75, 1.0));
}

}  // namespace

std::vector<GeneratedAction> generatedActions(bool humanoid, bool hasChest) {
    std::vector<GeneratedAction> plans;
    const Vec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};
    // The bone that body turns use.
    const std::string spine = hasChest ? "chest" : "spine";
    // Numbers 0, 99 and 98 with no turns, lift or expressions.
    if (!humanoid) {
        plans.push_back({0, "idle", 60, {}, nullptr, {}});
        plans.push_back({99, "greeting", 30, {}, nullptr, {}});
        plans.push_back({98, "body", 30, {}, nullptr, {}});
        return plans;
    }
    constexpr double kTau = 2 * std::numbers::pi;
    // Idle: two slow breaths and a blink in the middle.
    plans.push_back({0,
                     "idle",
                     120,
                     {{spine, kX, [=](double t) { return 2.0 * std::sin(kTau * 2 * t); }},
                      {"head", kZ, [=](double t) { return 1.5 * std::sin(kTau * t); }}},
                     nullptr,
                     {{"blink", [](double t) { return t > 0.5 && t < 0.56 ? 1.0 : 0.0; }}}});
    // Waving: the right arm up, the forearm swinging.
    auto wave = [&](int number, const std::string& name) {
        // At full hold the upper arm reaches -(65 + 40) = -105°. The forearm swings about -20° by
        // ±25°, three times.
        return GeneratedAction{
            number,
            name,
            90,
            {{"rightUpperArm", kZ, [](double t) { return -(kArmsDown + 40.0) * hold(t); }},
             {"rightLowerArm", kZ,
              [=](double t) { return hold(t) * (-20.0 + 25.0 * std::sin(kTau * 3 * t)); }},
             {"head", kZ, [](double t) { return -6.0 * hold(t); }}},
            nullptr,
            {{"happy", [](double t) { return 0.8 * hold(t); }}}};
    };
    // One plan serves both the greeting 99 and the wave 1.
    plans.push_back(wave(99, "greeting"));
    plans.push_back(wave(1, "wave"));
    // bump(2t)² equals sin²(2πt), which peaks at 18° at t = 0.25 and t = 0.75: two nods.
    plans.push_back({2,
                     "nod",
                     60,
                     {{"head", kX, [=](double t) { return 18.0 * std::pow(bump(2 * t), 2); }}},
                     nullptr,
                     {}});
    plans.push_back({3,
                     "lookaround",
                     120,
                     {{"head", kY, [=](double t) { return 40.0 * std::sin(kTau * t) * hold(t); }},
                      {spine, kY, [=](double t) { return 10.0 * std::sin(kTau * t) * hold(t); }}},
                     nullptr,
                     {}});
    // The arms turn with opposite signs about z, and the root rises 0.12 of the height at t = 0.5.
    plans.push_back({4,
                     "hop",
                     45,
                     {{"leftUpperArm", kZ, [](double t) { return 25.0 * bump(t); }},
                      {"rightUpperArm", kZ, [](double t) { return -25.0 * bump(t); }}},
                     [](double t) { return 0.12 * bump(t); },
                     {}});
    plans.push_back({5,
                     "bow",
                     90,
                     {{spine, kX, [](double t) { return 30.0 * hold(t); }},
                      {"head", kX, [](double t) { return 10.0 * hold(t); }}},
                     nullptr,
                     {}});
    plans.push_back({97,
                     "head",
                     60,
                     {{"head", kZ, [](double t) { return 18.0 * hold(t); }}},
                     nullptr,
                     {{"happy", [](double t) { return hold(t); }},
                      {"blink", [](double t) { return 0.6 * hold(t); }}}});
    plans.push_back(
        {98,
         "body",
         60,
         {{spine, kY, [=](double t) { return 15.0 * std::sin(kTau * 2 * t) * bump(t); }},
          {"head", kX, [](double t) { return -8.0 * bump(t); }}},
         nullptr,
         {}});
    return plans;
}

}  // namespace plimbo::import
