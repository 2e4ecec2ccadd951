#!/usr/bin/python3
"""Rewrites a 16-bit PCM WAVE file with wider integer samples using Python's
own wave module, which writes plain WAVE_FORMAT_PCM (tag 1) headers at any
width, as many small tools do.

Usage: widen_pcm_wave.py IN.wav OUT.wav BYTES_PER_SAMPLE
"""
import sys
import wave


def main():
    source, target, width = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with wave.open(source, "rb") as reader:
        if reader.getsampwidth() != 2:
            raise SystemExit("expected 16-bit samples")
        channels = reader.getnchannels()
        rate = reader.getframerate()
        frames = reader.readframes(reader.getnframes())
    widened = bytearray()
    for i in range(0, len(frames), 2):
        widened += bytes(width - 2) + frames[i:i + 2]  # sample in the top bytes
    with wave.open(target, "wb") as writer:
        writer.setnchannels(channels)
        writer.setsampwidth(width)
        writer.setframerate(rate)
        writer.writeframes(bytes(widened))


if __name__ == "__main__":
    main()
