/*
 * Synthesises each named sound cue sample by sample and encodes it as WAV or MP3 bytes.
 * synthesizeCue finds the cue function for a file name. Each cue builds its own Mixer with a fixed
 * rate and length, adds overlapping tones, bells and mallets into the Mixer's buffer of doubles,
 * and returns the result as a Sound. toPcm16 scales that buffer to 16-bit samples, and encodeWav
 * or encodeMp3 wraps those samples. The encoders take the sample rate as a separate argument, so
 * callers pass the Sound's sampleRate along with the PCM.
 */
#include "SoundSynth.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "StableMath.h"
#include "sound/Descramble.h"

namespace plimbo::makedefault {

namespace {

// Equal-tempered note frequency, A4 = 440 Hz (semitones from A4).
double note(int semitones) {
    // Multiplies or divides by the twelfth root of two once per semitone instead of calling pow.
    // For example, kC5 = 3 gives 440 × 1.0595³ ≈ 523.25 Hz, and kC4 = -9 divides nine times to
    // about 261.6 Hz.
    double f = 440.0;
    const double up = 1.0594630943592953;
    for (int i = 0; i < std::abs(semitones); ++i) {
        f = semitones > 0 ? f * up : f / up;
    }
    return f;
}
// Semitones from A4 of some notes used below.
constexpr int kC5 = 3, kD5 = 5, kE5 = 7, kG5 = 10, kA5 = 12, kB5 = 14, kC6 = 15, kE6 = 19, kG6 = 22,
              kC7 = 27, kG4 = -2, kC4 = -9, kF5 = 8;

class Mixer {
  public:
    // The buffer length is rate × seconds, truncated, so 22050 × 0.4 gives 8820 samples. Anything
    // written past that end is dropped by tone's loop bound.
    Mixer(int rate, double seconds)
        : rate_(rate), samples_(static_cast<std::size_t>(rate * seconds), 0.0) {}

    // A partial with a short attack and an exponential decay; `glide` is the
    // frequency at the end of `glideTime` (the pitch moves linearly toward it).
    void tone(double at, double frequency, double amplitude, double decay, double length,
              double glideTo = 0.0, double glideTime = 0.0, double vibratoRate = 0.0,
              double vibratoDepth = 0.0) {
        // Converts times to sample counts by truncation. At 22050 Hz, at = 0.09 starts at sample
        // 1984, and the attack is 0.004 s, which is 88.2 samples.
        const auto begin = static_cast<std::size_t>(at * rate_);
        const auto count = static_cast<std::size_t>(length * rate_);
        const double attack = 0.004 * rate_;
        // This is the per-sample factor that makes the envelope fall by 1/e every `decay` seconds.
        // With decay 0.35 at 22050 Hz, the envelope reaches 1/e after about 7718 samples.
        const double fall = stableExp(-1.0 / (decay * rate_));
        double envelope = 1.0;
        double phase = 0.0;
        double vibratoPhase = 0.0;
        // Stops at `count` or at the buffer end, whichever comes first, so a partial that runs
        // past the Mixer's length is cut off without error.
        for (std::size_t i = 0; i < count && begin + i < samples_.size(); ++i) {
            const double t = static_cast<double>(i) / rate_;
            double f = frequency;
            if (glideTime > 0.0) {
                // The pitch moves linearly from `frequency` to `glideTo` over `glideTime`. Because
                // clamp01 caps the fraction, the pitch then stays at `glideTo` for the rest of the
                // partial.
                f = mix(frequency, glideTo, clamp01(t / glideTime));
            }
            if (vibratoDepth > 0.0) {
                // The vibrato depth is multiplied by the envelope, so the wobble fades as the
                // partial decays.
                f *= 1.0 + vibratoDepth * stableSin(vibratoPhase) * envelope;
                vibratoPhase += 2.0 * kPi * vibratoRate / rate_;
            }
            // Applies a linear rise over the attack samples and a linear fade over the last 200
            // samples, so every partial starts and ends at zero amplitude.
            const double rise = i < attack ? i / attack : 1.0;
            const double tail = count - i < 200 ? (count - i) / 200.0 : 1.0;
            // Adds into the buffer rather than overwriting it, so overlapping partials sum and may
            // exceed 1. toPcm16 rescales them later.
            samples_[begin + i] += amplitude * rise * tail * envelope * stableSin(phase);
            phase += 2.0 * kPi * f / rate_;
            // Wraps the phase by one cycle so it stays near [0, 2π] however long the partial
            // lasts.
            if (phase > 2.0 * kPi) {
                phase -= 2.0 * kPi;
            }
            envelope *= fall;
        }
    }
    // A bell: inharmonic partials that die away at different speeds.
    void bell(double at, double frequency, double amplitude, double length) {
        // Uses partials at 1, 2.76, 5.4 and 2 times the frequency, each with a shorter decay than
        // the fundamental. The 5.4× partial also lasts only 0.6 of `length`.
        tone(at, frequency, amplitude, length * 0.5, length);
        tone(at, frequency * 2.76, amplitude * 0.35, length * 0.22, length);
        tone(at, frequency * 5.4, amplitude * 0.15, length * 0.1, length * 0.6);
        tone(at, frequency * 2.0, amplitude * 0.2, length * 0.3, length);
    }
    // A soft mallet: bright at the stroke, then a round fundamental.
    void mallet(double at, double frequency, double amplitude, double length) {
        tone(at, frequency, amplitude, length * 0.35, length);
        // The 4× partial always has a 0.03 s decay and a 0.12 s length, so the bright stroke
        // sounds the same whatever `length` is.
        tone(at, frequency * 4.0, amplitude * 0.25, 0.03, 0.12);
    }

    // Returns the rate together with the buffer as it stands.
    Sound sound() const { return {rate_, samples_}; }

  private:
    int rate_;
    std::vector<double> samples_;
};

Sound breath() {
    // The idle loop's cue: a barely there "puni", it plays every few seconds.
    Mixer m(22050, 0.4);
    // Plays a C5 mallet, then a quieter G5 mallet 0.09 s later. Both finish within the 0.4 s
    // buffer.
    m.mallet(0.0, note(kC5), 0.5, 0.25);
    m.mallet(0.09, note(kG5), 0.35, 0.3);
    return m.sound();
}

Sound waveCue() {
    Mixer m(22050, 0.7);
    const int notes[] = {kE5, kG5, kC6};
    for (int i = 0; i < 3; ++i) {
        // Plays E5, G5 and C6 mallets 0.12 s apart. The last starts at 0.24 s and ends at 0.54 s,
        // inside 0.7 s.
        m.mallet(0.12 * i, note(notes[i]), 0.6, 0.3);
    }
    return m.sound();
}

Sound boing() {
    Mixer m(22050, 0.8);
    // Glides from 170 Hz to 520 Hz in 0.25 s with 18 Hz vibrato. The second partial glides from
    // 340 Hz to 1040 Hz with the same timing, so the two stay an octave apart.
    m.tone(0.0, 170.0, 0.8, 0.35, 0.8, 520.0, 0.25, 18.0, 0.09);
    m.tone(0.0, 340.0, 0.2, 0.2, 0.6, 1040.0, 0.25, 18.0, 0.09);
    return m.sound();
}

Sound nodCue() {
    Mixer m(22050, 0.6);
    for (int i = 0; i < 2; ++i) {
        // Makes two clicks 0.27 s apart. Each is a 760 Hz partial with a faint 1850 Hz partial,
        // both with very short decays.
        m.tone(0.27 * i, 760.0, 0.7, 0.035, 0.2);
        m.tone(0.27 * i, 1850.0, 0.25, 0.015, 0.08);
    }
    return m.sound();
}

Sound lookCue() {
    Mixer m(22050, 0.8);
    // A rising glide from 620 Hz to 880 Hz is followed 0.38 s later by the mirror glide back down.
    m.tone(0.0, 620.0, 0.5, 0.12, 0.22, 880.0, 0.16);
    m.tone(0.38, 880.0, 0.5, 0.12, 0.22, 620.0, 0.16);
    return m.sound();
}

Sound danceTune() {
    // Eight bars' worth of a little marimba tune at 120 beats per minute,
    // with a soft bass on the beats.
    Mixer m(44100, 4.2);
    const int melody[] = {kC5, kE5, kG5, kE5, kF5, kA5,      kG5, kE5,
                          kD5, kF5, kE5, kC5, kD5, kB5 - 12, kC5, kG5};
    // Sixteen notes 0.25 s apart fill 4 s. The last note starts at 3.75 s and ends at 4.1 s,
    // inside the 4.2 s buffer.
    for (int i = 0; i < 16; ++i) {
        m.mallet(0.25 * i, note(melody[i]), 0.5, 0.35);
    }
    // kG4 - 12 is -14 (G3) and kC4 + 5 is -4 (F4). The bass loop plays one note each 0.5 s and
    // cycles through these four notes twice.
    const int bass[] = {kC4, kG4 - 12, kC4 + 5, kG4 - 12};
    for (int i = 0; i < 8; ++i) {
        m.tone(0.5 * i, note(bass[i % 4]), 0.35, 0.25, 0.45);
    }
    // The closing bell starts at 3.95 s and its 0.2 s length ends at 4.15 s.
    m.bell(4.0 - 0.05, note(kC6), 0.3, 0.2);
    return m.sound();
}

Sound spinCue() {
    Mixer m(22050, 1.1);
    // A slow rising glide from 300 Hz to 1400 Hz runs over 0.7 s. The sparkle bells start at 0.62
    // s, while it is still rising. The last bell starts at 0.80 s with a 0.4 s length, so its tone
    // stops where the 1.1 s buffer ends.
    m.tone(0.0, 300.0, 0.45, 0.5, 0.8, 1400.0, 0.7, 9.0, 0.03);
    const int sparkle[] = {kC6, kE6, kG6, kC7};
    for (int i = 0; i < 4; ++i) {
        m.bell(0.62 + 0.06 * i, note(sparkle[i]), 0.25, 0.4);
    }
    return m.sound();
}

Sound jiggleCue() {
    Mixer m(22050, 1.2);
    // A slight downward glide from 260 Hz to 240 Hz runs over a full second, with a wide 11 Hz
    // vibrato at 12% depth. The octave partial moves in step.
    m.tone(0.0, 260.0, 0.7, 0.4, 1.2, 240.0, 1.0, 11.0, 0.12);
    m.tone(0.0, 520.0, 0.2, 0.25, 1.0, 480.0, 1.0, 11.0, 0.12);
    return m.sound();
}

Sound patCue() {
    Mixer m(22050, 1.2);
    // Plays an E6 bell, then a G6 bell 0.16 s later.
    m.bell(0.0, note(kE6), 0.5, 0.9);
    m.bell(0.16, note(kG6), 0.45, 1.0);
    return m.sound();
}

Sound pokeCue() {
    Mixer m(22050, 0.7);
    // The pitch falls from 150 Hz to 105 Hz over 0.4 s. The octave partial falls in step but has
    // no vibrato.
    m.tone(0.0, 150.0, 0.85, 0.25, 0.7, 105.0, 0.4, 14.0, 0.06);
    m.tone(0.0, 300.0, 0.25, 0.12, 0.4, 210.0, 0.4);
    return m.sound();
}

Sound tickleCue() {
    Mixer m(22050, 0.5);
    // Makes two short upward chirps 0.17 s apart. The second starts slightly higher.
    m.tone(0.0, 900.0, 0.5, 0.08, 0.14, 1400.0, 0.1);
    m.tone(0.17, 950.0, 0.5, 0.08, 0.14, 1500.0, 0.1);
    return m.sound();
}

Sound mailCue() {
    Mixer m(22050, 1.5);
    // A quick upward swoop leads into a B5 bell and then a G5 bell.
    m.tone(0.0, 400.0, 0.5, 0.12, 0.18, 1100.0, 0.15);
    m.bell(0.22, note(kB5), 0.5, 0.9);
    m.bell(0.52, note(kG5), 0.5, 1.0);
    return m.sound();
}

Sound greetingCue() {
    Mixer m(44100, 1.8);
    const int arpeggio[] = {kC6, kE6, kG6, kC7};
    for (int i = 0; i < 4; ++i) {
        // Four bells, C6 E6 G6 C7, start 0.09 s apart over a held C5 tone at the higher 44100 Hz
        // rate.
        m.bell(0.09 * i, note(arpeggio[i]), 0.45, 1.2);
    }
    m.tone(0.0, note(kC5), 0.25, 0.5, 1.4);
    return m.sound();
}

}  // namespace

Sound synthesizeCue(const std::string& fileName) {
    struct Entry {
        const char* name;
        Sound (*make)();
    };
    // The lookup is an exact, case-sensitive comparison of the whole name, including the
    // extension. A name that is not in the table throws invalid_argument.
    static const Entry entries[] = {
        {"breath.wav", breath},        {"wave.wav", waveCue},       {"boing.waz", boing},
        {"nod.wav", nodCue},           {"lookaround.wav", lookCue}, {"dance.mp3", danceTune},
        {"spin.wav", spinCue},         {"jiggle.waz", jiggleCue},   {"pat.wav", patCue},
        {"poke.wav", pokeCue},         {"tickle.wav", tickleCue},   {"mail.wav", mailCue},
        {"greeting.mp3", greetingCue},
    };
    for (const Entry& entry : entries) {
        if (fileName == entry.name) {
            return entry.make();
        }
    }
    throw std::invalid_argument("no cue for sound " + fileName);
}

std::vector<std::int16_t> toPcm16(const Sound& sound, double peak) {
    double loudest = 0.0;
    for (double s : sound.samples) {
        loudest = std::max(loudest, std::fabs(s));
    }
    // The gain maps the loudest absolute sample to `peak`. A silent or empty sound gets gain 0
    // instead of a division by zero, which gives all-zero output. For example, loudest 1.6 with
    // peak 0.9 gives gain 0.5625.
    const double gain = loudest > 0.0 ? peak / loudest : 0.0;
    std::vector<std::int16_t> pcm;
    pcm.reserve(sound.samples.size());
    for (double s : sound.samples) {
        // The clamp keeps a peak above 1 from overflowing int16. Values are rounded to nearest, so
        // 0.9 × 32767 becomes 29490.
        const double v = std::clamp(s * gain, -1.0, 1.0) * 32767.0;
        pcm.push_back(static_cast<std::int16_t>(std::lround(v)));
    }
    return pcm;
}

namespace {
// Writes little-endian, as RIFF headers and 16-bit samples require.
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
}  // namespace

std::string encodeWav(const std::vector<std::int16_t>& pcm, int sampleRate, bool scrambleSamples) {
    std::string data;
    for (std::int16_t s : pcm) {
        // The samples are serialised first, so scrambling covers only the sample bytes and leaves
        // every header byte unchanged.
        put16(data, static_cast<std::uint16_t>(s));
    }
    if (scrambleSamples) {
        // The same XOR the loader undoes for files whose name ends in "z".
        descramble(reinterpret_cast<std::uint8_t*>(data.data()), data.size());
    }
    std::string out = "RIFF";
    // The RIFF size counts "WAVE" (4), the fmt chunk header (8), its body (16) and the data chunk
    // header (8), plus the sample bytes. For example, 8820 samples give 17640 + 36 = 17676.
    put32(out, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + data.size()));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<std::uint32_t>(sampleRate));
    // For mono 16-bit audio the byte rate is rate × 2, and each block is 2 bytes.
    put32(out, static_cast<std::uint32_t>(sampleRate * 2));
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, static_cast<std::uint32_t>(data.size()));
    out += data;
    return out;
}

std::string encodeMp3(const std::vector<std::int16_t>& pcm, int sampleRate) {
    // The deleter calls lame_close when the function returns or throws.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) {
        throw std::runtime_error("lame_init failed");
    }
    // Equal input and output rates mean no resampling. The encoder is set to a constant 96 kbit/s,
    // with no VBR tag frame and no automatic ID3 tag.
    lame_set_in_samplerate(lame.get(), sampleRate);
    lame_set_out_samplerate(lame.get(), sampleRate);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), 96);
    lame_set_quality(lame.get(), 2);
    lame_set_bWriteVbrTag(lame.get(), 0);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) {
        throw std::runtime_error("lame_init_params failed");
    }
    // Copies the samples into shorts because lame_encode_buffer takes short pointers. The same
    // array is passed for both channel arguments.
    std::vector<short> samples(pcm.begin(), pcm.end());
    // The buffer is sized from the sample count with fixed margins, and one buffer holds both the
    // encoded frames and the flush output.
    std::vector<unsigned char> buffer(samples.size() * 5 / 4 + 7200 + 16384);
    const int written = lame_encode_buffer(lame.get(), samples.data(), samples.data(),
                                           static_cast<int>(samples.size()), buffer.data(),
                                           static_cast<int>(buffer.size()));
    if (written < 0) {
        throw std::runtime_error("lame_encode_buffer failed");
    }
    // The flush writes its remaining frames right after the `written` bytes, into the space that
    // is left.
    const int flushed = lame_encode_flush(lame.get(), buffer.data() + written,
                                          static_cast<int>(buffer.size()) - written);
    if (flushed < 0) {
        throw std::runtime_error("lame_encode_flush failed");
    }
    // Returns exactly the encoded plus flushed bytes.
    return std::string(reinterpret_cast<const char*>(buffer.data()),
                       static_cast<std::size_t>(written + flushed));
}

}  // namespace plimbo::makedefault
