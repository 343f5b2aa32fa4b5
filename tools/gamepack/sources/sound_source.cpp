// gamedata/sounds.json: one synthesised sound per entry of sounds.def, stored
// as WAV data in its audio group (group 0 in game.unx, the others in their
// audiogroup<N>.dat files).
#include <cctype>
#include <filesystem>

#include "tools/gamepack/sources/json_source.h"
#include "tools/gamepack/sources/pack_context.h"
#include "tools/gamepack/sources/synth.h"
#include "tools/gamepack/sound_writer.h"

namespace gamepack::src {

namespace {

Wave ReadWave(Fields& f, const char* fallback) {
    // Without a "wave" field, the caller's fallback is used: sine for effects, triangle for music.
    const std::string w = f.Word("wave", fallback, {"sine", "square", "triangle", "saw", "noise"});
    return w == "sine" ? Wave::Sine : w == "square" ? Wave::Square : w == "triangle" ? Wave::Triangle
                                                   : w == "saw"    ? Wave::Saw
                                                                   : Wave::Noise;
}

// The noise seed of a sound: one fixed seed, mixed with the sound's name so
// two noisy sounds differ.
uint32_t Seed(const std::string& name) {
    // This is FNV-1a over the name's bytes. Casting to uint8_t keeps negative char values from
    // sign-extending, so a given name always yields the same seed and the output repeats from run
    // to run.
    uint32_t h = 2166136261u;
    for (char ch : name) h = (h ^ static_cast<uint8_t>(ch)) * 16777619u;
    // A fixed constant is mixed in after hashing.
    return h ^ 0x5EEDu;
}

}  // namespace

void ReadSounds(PackContext& c) {
    const auto& list = c.id.Lists().sounds;
    const std::string shown = c.Shown("sounds.json");
    std::vector<SoundDesc> sounds(list.size());
    std::vector<std::vector<uint8_t>> data(list.size());
    std::vector<bool> seen(list.size(), false);
    // The file is read whenever sounds.def lists a sound. If sounds.def lists none but the file
    // exists, it is read anyway so that its entries are still checked against the empty list.
    if (!list.empty() || std::filesystem::exists(c.dir / "sounds.json")) {
        const JsonFile file = JsonFile::Load(c.dir / "sounds.json", shown);
        Fields all = file.Root().Object();
        for (auto& [name, value] : all.All()) {
            const int32_t index = c.id.Sound(name);
            // An entry whose key is not in sounds.def is reported at that entry.
            if (index < 0) value.Fail("unknown sound \"" + name + "\" (not in sounds.def)");
            seen[static_cast<size_t>(index)] = true;
            Fields f = value.Object();
            SoundDesc& s = sounds[static_cast<size_t>(index)];
            s.name = name;
            const std::string kind = f.Required("kind").Word({"effect", "music"});
            // Without "group", the sound belongs to group 0, whose data goes into game.unx rather
            // than a separate file.
            s.groupId = 0;
            if (std::optional<Value> group = f.Optional("group")) {
                s.groupId = IndexOf(c.audioGroups, group->String());
                if (s.groupId < 0)
                    group->Fail("unknown audio group \"" + group->String() + "\" (not in game.json audio_groups)");
            }
            // Volume is stored on the sound entry. Gain, with a default of 0.5, is passed to the
            // synthesiser for both kinds.
            s.volume = static_cast<float>(f.Number("volume", 1.0, 0.0, 1.0));
            const double gain = f.Number("gain", 0.5, 0.0, 1.0);
            std::vector<int16_t> samples;
            if (kind == "effect") {
                EffectRecipe r;
                r.wave = ReadWave(f, "sine");
                r.gain = gain;
                r.duration = f.RequiredNumber("duration", 0.01, 10.0);
                r.frequency = f.Number("frequency", 440.0, 1.0, 20000.0);
                // By default the end frequency equals the start frequency, so an effect only
                // sweeps when "frequency_end" is given.
                r.frequencyEnd = f.Number("frequency_end", r.frequency, 1.0, 20000.0);
                r.attack = f.Number("attack", 0.005, 0.0, 10.0);
                r.release = f.Number("release", 0.05, 0.0, 10.0);
                samples = SynthesiseEffect(r, Seed(name));
            } else {
                MusicRecipe r;
                r.wave = ReadWave(f, "triangle");
                r.gain = gain;
                for (const Value& chord : f.Required("chords").Array(1)) {
                    std::vector<double> notes;
                    for (const Value& note : chord.Array(1)) {
                        double hz = 0.0;
                        // Note names are turned into hertz. A name NoteFrequency rejects fails at
                        // that note and shows the text it found.
                        if (!NoteFrequency(note.String(), &hz))
                            note.Fail("expected a note such as \"C4\", \"F#3\" or \"Bb2\", found \"" + note.String() +
                                      "\"");
                        notes.push_back(hz);
                    }
                    r.chords.push_back(std::move(notes));
                }
                r.chordSeconds = f.RequiredNumber("chord_seconds", 0.05, 10.0);
                // The chord sequence plays between 1 and 16 times, once by default.
                r.repeats = f.Int("repeats", 1, 1, 16);
                samples = SynthesiseMusic(r, Seed(name));
            }
            f.Done();
            // The WAV data is stored by sounds.def index, so later steps use list order rather
            // than JSON key order.
            data[static_cast<size_t>(index)] = WavFile(samples);
            s.flags = 0;
            s.extension = ".wav";
            s.fileName = name + ".wav";
            // The whole file name is lowercased, for example "Snd_Click" becomes "snd_click.wav".
            for (char& ch : s.fileName) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
    }
    // This check runs after all entries are read, so it catches any sounds.def entry with no JSON
    // entry.
    for (size_t i = 0; i < list.size(); ++i)
        if (!seen[i]) throw PackError(shown, list[i].name, "missing (every sound of sounds.def needs an entry)");

    // Each group's table in sound order; group 0 goes into AUDO.
    std::vector<std::vector<std::vector<uint8_t>>> groups(c.audioGroups.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        auto& table = groups[static_cast<size_t>(sounds[i].groupId)];
        // audioId is the sound's position within its own group, assigned in sounds.def order. For
        // example, sounds in groups 0, 1, 0 get audioIds 0, 0, 1.
        sounds[i].audioId = static_cast<int32_t>(table.size());
        table.push_back(std::move(data[i]));
    }
    c.game.sounds = std::move(sounds);
    c.game.audioData = std::move(groups[0]);
    // Each group from 1 upwards becomes audiogroup<g>.dat, named by its index, even when no sound
    // uses it.
    for (size_t g = 1; g < groups.size(); ++g)
        c.files.push_back({"audiogroup" + std::to_string(g) + ".dat", WriteAudioGroupFile(groups[g])});
}

}  // namespace gamepack::src
