"""Sound recipes: every effect and the menu music synthesised with numpy, written as WAV, encoded by lame."""
import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100
EFFECT_PEAK = 10 ** (-3 / 20)      # -3 dBFS
# Every effect is levelled to one loudness: the mean, in dB, of its RMS over the whole sound and of
# its loudest 50 ms. The whole-sound RMS alone would favour short knocks over a pop with a long quiet
# tail, the loudest 50 ms alone the reverse; held to the mean of both, both stay close.
EFFECT_LOUDNESS_DB = -14.5
MUSIC_PEAK = 10 ** (-7 / 20)


def t_axis(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def band_noise(rng, seconds, low, high):
    """White noise limited to [low, high] Hz by a soft spectral mask."""
    n = int(seconds * RATE)
    spec = np.fft.rfft(rng.standard_normal(n))
    f = np.fft.rfftfreq(n, 1 / RATE)
    mask = 1 / (1 + (low / np.maximum(f, 1)) ** 4) / (1 + (f / high) ** 4)
    out = np.fft.irfft(spec * mask, n)
    return out / (np.max(np.abs(out)) + 1e-12)


def resonator(freqs, decays, gains, seconds, phase=0.0):
    """Sum of exponentially decaying sines (modal synthesis)."""
    t = t_axis(seconds)
    out = np.zeros_like(t)
    for f, d, g in zip(freqs, decays, gains):
        out += g * np.sin(2 * np.pi * f * t + phase) * np.exp(-t / d)
    return out


def attack(x, ms):
    n = max(1, int(ms * RATE / 1000))
    x = x.copy()
    x[:n] *= np.linspace(0, 1, n)
    return x


def fades(x, ms=5.0):
    """5 ms fade in and out so no sound starts or ends with a click."""
    n = int(ms * RATE / 1000)
    x = x.copy()
    ramp = np.linspace(0, 1, n)
    x[:n] *= ramp
    x[-n:] *= ramp[::-1]
    return x


def place(buf, sound, at):
    i = int(at * RATE)
    j = min(len(buf), i + len(sound))
    if j > i:
        buf[i:j] += sound[: j - i]


def loudest_rms(x, window=0.05):
    n = int(window * RATE)
    if len(x) <= n:
        return float(np.sqrt(np.mean(x ** 2)))
    c = np.concatenate([[0], np.cumsum(x ** 2)])
    return float(np.sqrt(np.max(c[n:] - c[:-n]) / n))


def db(v):
    return 20 * np.log10(max(v, 1e-12))


def loudness_db(x):
    """The effects' common loudness measure: mean of the whole-sound and loudest-50-ms RMS, in dB."""
    return (db(np.sqrt(np.mean(x ** 2))) + db(loudest_rms(x))) / 2


def _running(x, n, reduce):
    """Centred running max or min over n samples, edges padded with the end values."""
    pad = np.pad(x, (n // 2, n - 1 - n // 2), mode="edge")
    return reduce(np.lib.stride_tricks.sliding_window_view(pad, n), axis=1)


def limit(x, ceiling, ms=3.0):
    """A smooth peak limiter: no sample above ceiling; the gain dips over a few ms around each peak."""
    n = max(3, int(ms * RATE / 1000)) | 1
    need = np.minimum(1.0, ceiling / np.maximum(_running(np.abs(x), n, np.max), 1e-12))
    # every gain in the average window is at most the gain its centre needs, so nothing overshoots
    gain = np.convolve(_running(need, n, np.min), np.ones(n) / n, mode="same")
    return x * np.minimum(gain, need)


def level(x, loudness, ceiling):
    """Scaled so its loudness (loudness_db) reaches `loudness` dB, peaks limited to `ceiling`."""
    x = x / (np.max(np.abs(x)) + 1e-12)
    lo, hi = 1e-3, 1e3
    for _ in range(40):  # the limited loudness grows with the gain: bisect on a log scale
        g = np.sqrt(lo * hi)
        if loudness_db(limit(x * g, ceiling)) < loudness:
            lo = g
        else:
            hi = g
    return limit(x * np.sqrt(lo * hi), ceiling)


def normalise_effect(x, loudness, ceiling=EFFECT_PEAK):
    """Even loudness, peaks at most at the ceiling, 5 ms fades."""
    return fades(level(x, loudness, ceiling))


# --- effects --------------------------------------------------------------------------------

def sound_btn(rng):
    """A wooden tap: a short knock of damped wood modes over a tiny noise click."""
    body = resonator([620, 1180, 1950, 3100], [0.03, 0.016, 0.007, 0.004], [1.0, 0.6, 0.35, 0.2], 0.12)
    click = band_noise(rng, 0.12, 1500, 6000) * np.exp(-t_axis(0.12) / 0.003) * 0.5
    return attack(body + click, 1.0)


def sound_clear(rng):
    """A bright bell-like pluck at 660 Hz, 0.25 s."""
    f0 = 660.0
    partials = [(1.0, 1.0, 0.11), (2.0, 0.45, 0.06), (3.01, 0.22, 0.035), (4.2, 0.12, 0.02), (5.43, 0.06, 0.012)]
    t = t_axis(0.25)
    out = np.zeros_like(t)
    for ratio, gain, decay in partials:
        out += gain * np.sin(2 * np.pi * f0 * ratio * t) * np.exp(-t / decay)
    out += band_noise(rng, 0.25, 3000, 9000) * np.exp(-t / 0.004) * 0.15
    return attack(out, 2.0)


def sound_landing(rng):
    """A soft tile clack: two close knocks of a small hard body and a low thump."""
    clack = resonator([1750, 2900, 4300], [0.018, 0.010, 0.005], [1.0, 0.5, 0.25], 0.16)
    thump = resonator([190], [0.05], [0.8], 0.16)
    noise = band_noise(rng, 0.16, 800, 5000) * np.exp(-t_axis(0.16) / 0.004) * 0.4
    one = attack(clack + thump + noise, 0.6)
    out = np.zeros(int(0.16 * RATE))
    place(out, one, 0.0)
    place(out, one * 0.35, 0.018)
    return out


def sound_fire(rng, boom_hz, crackle_len, crackle_rate):
    """A distant firework: a muffled pop rolling away as an echo, and a tail of crackles."""
    seconds = 0.25 + crackle_len
    t = t_axis(seconds)
    pop = band_noise(rng, seconds, 40, boom_hz * 6) * np.exp(-t / 0.13)
    pop += np.sin(2 * np.pi * boom_hz * t * (1 - 0.3 * t)) * np.exp(-t / 0.16) * 0.8
    pop += band_noise(rng, seconds, 600, 5000) * np.exp(-t / 0.004) * 2.0   # the crack of the shell
    pop = attack(pop, 1.0)
    # the bang's echo off far walls: low noise swelling in and dying away under the crackles
    pop += band_noise(rng, seconds, 60, 900) * np.minimum(1, t / 0.05) * np.exp(-t / (crackle_len * 0.4)) * 0.6
    tail = np.zeros_like(t)
    count = int(crackle_len * crackle_rate)
    times = np.sort(rng.uniform(0.12, 0.12 + crackle_len, count))
    tick_t = t_axis(0.02)
    for when in times:
        tick = band_noise(rng, 0.02, 1200, 8000) * np.exp(-tick_t / 0.004)
        fade = np.exp(-(when - 0.12) / (crackle_len * 0.7))
        place(tail, tick * fade * rng.uniform(0.4, 1.0), when)
    return pop + tail


def clap(rng):
    t = t_axis(0.03)
    return band_noise(rng, 0.03, 700, 3500) * np.exp(-t / 0.006)


def sound_crowd_claps(rng, seconds, claps_per_s, swell):
    """Applause: many hand claps at random times under a swelling and fading density."""
    out = np.zeros(int(seconds * RATE))
    n = int(seconds * claps_per_s)
    for _ in range(n):
        # a density that rises quickly and dies away (rejection sampling over the envelope)
        while True:
            when = rng.uniform(0, seconds - 0.05)
            env = min(1.0, when / swell) * np.exp(-max(0.0, when - swell) / (seconds * 0.45))
            if rng.uniform() < env:
                break
        place(out, clap(rng) * rng.uniform(0.3, 1.0) * env, when)
    bed = band_noise(rng, seconds, 500, 5000) * 0.08
    t = t_axis(seconds)
    bed *= np.minimum(1, t / swell) * np.exp(-np.maximum(0, t - swell) / (seconds * 0.4))
    return out + bed


def formant_voice(rng, seconds, f0):
    """One voice of a cheering crowd: a gliding buzz through two vowel formants."""
    t = t_axis(seconds)
    glide = f0 * (1 + 0.25 * np.sin(np.pi * np.minimum(t / seconds, 1.0)))
    vib = 1 + 0.02 * np.sin(2 * np.pi * rng.uniform(4.5, 6.5) * t)
    phase = 2 * np.pi * np.cumsum(glide * vib) / RATE
    buzz = np.zeros_like(t)
    for k in range(1, 16):
        buzz += np.sin(k * phase) / k
    spec = np.fft.rfft(buzz)
    f = np.fft.rfftfreq(len(buzz), 1 / RATE)
    f1, f2 = rng.uniform(600, 850), rng.uniform(1100, 1500)
    shape = np.exp(-((f - f1) / 160) ** 2) + 0.6 * np.exp(-((f - f2) / 220) ** 2)
    voice = np.fft.irfft(spec * shape, len(buzz))
    env = np.sin(np.pi * np.minimum(t / seconds, 1.0)) ** 0.7
    return voice * env / (np.max(np.abs(voice)) + 1e-12)


def sound_cheers(rng):
    """A short cheer: a dozen voices shouting 'yay' at scattered moments, over crowd noise."""
    seconds = 1.6
    out = np.zeros(int(seconds * RATE))
    for _ in range(14):
        length = rng.uniform(0.5, 1.0)
        place(out, formant_voice(rng, length, rng.uniform(220, 480)) * rng.uniform(0.4, 1.0),
              rng.uniform(0.0, seconds - length))
    t = t_axis(seconds)
    hush = band_noise(rng, seconds, 300, 3000) * 0.25 * np.sin(np.pi * t / seconds)
    return out + hush + sound_crowd_claps(rng, seconds, 40, 0.25) * 0.5


# --- music ----------------------------------------------------------------------------------

PENTATONIC = [0, 2, 4, 7, 9]  # D major pentatonic degrees, in semitones


def note_hz(degree, octave):
    semis = PENTATONIC[degree % 5] + 12 * (octave + degree // 5)
    return 293.66 * 2 ** (semis / 12)  # D4 = degree 0, octave 0


def guzheng(rng, freq, seconds=2.4):
    """A plucked string: decaying partials, brighter at the start, with a slight press bend."""
    t = t_axis(seconds)
    bend = 1 + 0.006 * np.exp(-t / 0.08)
    phase = 2 * np.pi * np.cumsum(freq * bend) / RATE
    out = np.zeros_like(t)
    for k in range(1, 9):
        inharm = 1 + 0.0008 * k * k
        out += (1 / k ** 1.1) * np.sin(k * inharm * phase) * np.exp(-t * (1.1 + 0.9 * k))
    out += band_noise(rng, seconds, 2000, 7000) * np.exp(-t / 0.006) * 0.12
    return attack(out, 2.0)


def pad(freqs, seconds):
    """A soft sustained chord: detuned sine pairs with a slow swell and release."""
    t = t_axis(seconds)
    out = np.zeros_like(t)
    for f in freqs:
        out += np.sin(2 * np.pi * f * t) + 0.6 * np.sin(2 * np.pi * f * 1.003 * t + 1.0)
        out += 0.2 * np.sin(2 * np.pi * 2 * f * t)
    env = np.minimum(1, t / 1.2) * np.minimum(1, (seconds - t) / 1.2)
    return out * np.clip(env, 0, 1) / len(freqs)


def music_bg(rng, bars=12, beat=0.5):
    """The menu loop: 12 bars of 4 beats at 120 bpm (24 s), melody over a pad, seamless."""
    bar = 4 * beat
    length = bars * bar
    n = int(round(length * RATE))
    left = np.zeros(n + RATE * 4)
    right = np.zeros(n + RATE * 4)
    chords = [[-5, 0, 2], [-3, 1, 4], [-5, 0, 3], [-4, 0, 2]]  # pentatonic degree triads
    for b in range(bars):
        chord = chords[b % 4]
        p = pad([note_hz(d, -1) for d in chord], bar + 1.2) * 0.22
        place(left, p, b * bar)
        place(right, p, b * bar + 0.011)
    phrase = [
        [(0, 4), (1, 2), (2, 2), (4, 4), (2, 2), (1, 2)],
        [(2, 4), (4, 2), (5, 2), (4, 6), (2, 2)],
        [(1, 4), (2, 2), (1, 2), (0, 4), (-1, 2), (0, 2)],
        [(-3, 4), (-1, 2), (0, 2), (1, 8)],
    ]
    for b in range(bars):
        at = b * bar
        for degree, halves in phrase[b % 4]:
            if not (b >= 8 and b % 2 == 1 and degree < 0):
                s = guzheng(rng, note_hz(degree + (5 if b in (4, 5, 6, 7) else 0), 0)) * 0.5
                pan = 0.5 + 0.25 * np.sin(degree)
                place(left, s * (1 - pan) * 1.4, at)
                place(right, s * pan * 1.4, at)
            at += halves * beat / 2
        # a low drone pluck on every bar
        low = guzheng(rng, note_hz(chords[b % 4][0], -1), 3.0) * 0.35
        place(left, low, b * bar)
        place(right, low, b * bar)
    # fold everything that rings past the loop end back onto its start: a seamless loop
    for ch in (left, right):
        ch[: len(ch) - n] += ch[n:]
    stereo = np.stack([left[:n], right[:n]], axis=1)
    return stereo * (MUSIC_PEAK / np.max(np.abs(stereo)))


# --- output ---------------------------------------------------------------------------------

def write_wav(path, samples):
    data = np.clip(np.rint(samples * 32767), -32768, 32767).astype("<i2")
    channels = 1 if data.ndim == 1 else data.shape[1]
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def encode(samples, out_path, bitrate):
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, samples)
        mode = "m" if samples.ndim == 1 else "j"
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", mode, "-b", str(bitrate),
                        "--resample", "44.1", "-q", "2", wav, out_path], check=True)


EFFECTS = {
    "btn": lambda rng: sound_btn(rng),
    "clear": lambda rng: sound_clear(rng),
    "landing": lambda rng: sound_landing(rng),
    "fire1": lambda rng: sound_fire(rng, 70, 0.9, 45),
    "fire2": lambda rng: sound_fire(rng, 95, 1.1, 70),
    "fire3": lambda rng: sound_fire(rng, 55, 0.7, 30),
    "applause": lambda rng: sound_crowd_claps(rng, 1.6, 260, 0.25),
    "applause1": lambda rng: sound_crowd_claps(rng, 2.0, 320, 0.35),
    "cheers": lambda rng: sound_cheers(rng),
}


def decode(path):
    """The samples lame decodes from an MP3 (mono mix), as the game will hear them."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "out.wav")
        subprocess.run(["lame", "--quiet", "--decode", path, wav], check=True)
        with wave.open(wav) as w:
            data = np.frombuffer(w.readframes(w.getnframes()), "<i2").astype(np.float64) / 32768
            return data.reshape(-1, w.getnchannels()).mean(axis=1)


def encode_effect(raw, out_path, passes=4):
    """Levels, encodes and re-measures an effect. The encoder moves peaks and loudness a little, so
    the targets are corrected by what the decoded file shows until it lands on them."""
    loudness, ceiling = EFFECT_LOUDNESS_DB, EFFECT_PEAK
    for _ in range(passes):
        encode(normalise_effect(raw, loudness, ceiling), out_path, 64)
        heard = decode(out_path)
        loudness += EFFECT_LOUDNESS_DB - loudness_db(heard)
        ceiling *= EFFECT_PEAK / max(np.max(np.abs(heard)), EFFECT_PEAK * 0.5)


def build(res):
    for i, (name, recipe) in enumerate(sorted(EFFECTS.items())):
        rng = np.random.default_rng(1000 + i)
        encode_effect(recipe(rng), f"{res}/Music/{name}.mp3")
    encode(music_bg(np.random.default_rng(7)), f"{res}/Music/bgMain.mp3", 96)
