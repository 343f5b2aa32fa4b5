#include "tools/gamepack/chunk_writers.h"

namespace gamepack {

uint32_t HeaderRoomOrderOffset(uint8_t version) {
    if (version >= 14) return 128;
    if (version == 13) return 124;
    if (version == 12) return 120;
    if (version == 11) return 112;
    if (version == 10) return 104;
    if (version >= 8) return 100;
    return 44;
}

void WriteGEN8(FormWriter& w, const HeaderDesc& h, const char* id) {
    w.BeginChunk(id);
    w.U8(h.debugOutputDisabled);
    w.U8(h.version);
    w.U16(0);
    w.StringRef(h.gameName);
    w.StringRef(h.configName);
    w.I32(h.lastInstanceId);
    w.I32(h.lastTileId);
    w.I32(h.gameId);
    w.Bytes(h.sixteen, 16);
    w.StringRef(h.projectName);
    if (h.version >= 8) {
        w.I32(h.majorVersion);
        w.Zeros(12);
        w.I32(h.windowWidth);
        w.I32(h.windowHeight);
        w.U32(h.infoFlags);
        w.Zeros(28);
        if (h.version >= 10) w.StringRef(h.displayName);
        if (h.version >= 11) w.U64(h.value104);
        if (h.version >= 12) w.U64(h.featureBits);
        if (h.version >= 13) w.U32(h.steamAppId);
        if (h.version >= 14) w.U32(h.debuggerPort);
    }
    w.U32(static_cast<uint32_t>(h.roomOrder.size()));
    for (int32_t r : h.roomOrder) w.I32(r);
    if (h.version >= 14) {
        w.Zeros(40);
        w.F32(h.gameSpeed);
    }
}

static void FirstRef(FormWriter& w, const std::vector<Label>& refs, bool keepTopBits) {
    if (refs.empty()) {
        w.U32(0);
        return;
    }
    w.LabelRef(refs.front());
    w.Chain(refs, keepTopBits);
}

void WriteVARI(FormWriter& w, const VariablesDesc& v, uint8_t version) {
    w.BeginChunk("VARI");
    if (version > 14) {
        w.I32(v.globals);
        w.I32(v.instances);
        w.I32(v.locals);
        for (const VariableDesc& e : v.entries) {
            w.StringRef(e.name);
            w.I32(e.instanceType);
            w.I32(e.id);
            w.U32(static_cast<uint32_t>(e.refs.size()));
            FirstRef(w, e.refs, true);
        }
    } else {
        for (const VariableDesc& e : v.entries) {
            w.StringRef(e.name);
            w.U32(static_cast<uint32_t>(e.refs.size()));
            FirstRef(w, e.refs, true);
        }
    }
}

void WriteFUNC(FormWriter& w, const std::vector<FunctionRefDesc>& functions, const std::vector<CodeLocalsDesc>& locals,
               uint8_t version) {
    w.BeginChunk("FUNC");
    if (version > 14) w.U32(static_cast<uint32_t>(functions.size()));
    for (const FunctionRefDesc& f : functions) {
        w.StringRef(f.name);
        w.U32(static_cast<uint32_t>(f.refs.size()));
        FirstRef(w, f.refs, false);
    }
    if (version > 14) {
        w.U32(static_cast<uint32_t>(locals.size()));
        for (const CodeLocalsDesc& c : locals) {
            w.U32(static_cast<uint32_t>(c.localNames.size()));
            w.StringRef(c.codeName);
            for (size_t j = 0; j < c.localNames.size(); ++j) {
                w.U32(static_cast<uint32_t>(j));
                w.StringRef(c.localNames[j]);
            }
        }
    }
}

void WriteCODE(FormWriter& w, const std::vector<CodeDesc>& code, uint8_t version) {
    w.BeginChunk("CODE");
    w.U32(static_cast<uint32_t>(code.size()));
    std::vector<Label> entries(code.size());
    for (auto& l : entries) {
        l = w.NewLabel();
        w.LabelRef(l);
    }
    auto writeBytecode = [&](const CodeDesc& c) {
        size_t wordIndex = 0;
        for (uint32_t word : c.bytecode) {
            for (const auto& [at, label] : c.labels)
                if (at == wordIndex) w.Place(label);
            w.U32(word);
            ++wordIndex;
        }
    };
    if (version > 14) {
        std::vector<Label> bytes(code.size());
        for (size_t i = 0; i < code.size(); ++i) {
            const CodeDesc& c = code[i];
            w.Place(entries[i]);
            w.StringRef(c.name);
            w.U32(static_cast<uint32_t>(c.bytecode.size() * 4));
            w.U32(static_cast<uint32_t>(c.locals) | (static_cast<uint32_t>(c.arguments) << 16));
            bytes[i] = w.NewLabel();
            w.RelativeRef(bytes[i]);
            w.U32(c.sharedOffset);
        }
        for (size_t i = 0; i < code.size(); ++i) {
            w.Place(bytes[i]);
            writeBytecode(code[i]);
        }
    } else {
        for (size_t i = 0; i < code.size(); ++i) {
            const CodeDesc& c = code[i];
            w.Place(entries[i]);
            w.StringRef(c.name);
            w.U32(static_cast<uint32_t>(c.bytecode.size() * 4));
            writeBytecode(c);
        }
    }
}

void WriteCodeIndexList(FormWriter& w, const char* id, const std::vector<int32_t>& indices) {
    w.BeginChunk(id);
    w.U32(static_cast<uint32_t>(indices.size()));
    for (int32_t i : indices) w.I32(i);
}

void WriteSCPT(FormWriter& w, const std::vector<ScriptDesc>& scripts) {
    w.BeginChunk("SCPT");
    w.U32(static_cast<uint32_t>(scripts.size()));
    std::vector<Label> records(scripts.size());
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (scripts[i].present) {
            records[i] = w.NewLabel();
            w.LabelRef(records[i]);
        } else {
            w.U32(0);
        }
    }
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (!scripts[i].present) continue;
        w.Place(records[i]);
        w.StringRef(scripts[i].name);
        w.I32(scripts[i].codeIndex);
    }
}

void WriteTMLN(FormWriter& w, const std::vector<TimelineDesc>& timelines) {
    w.BeginChunk("TMLN");
    w.U32(static_cast<uint32_t>(timelines.size()));
    std::vector<Label> records(timelines.size());
    for (size_t i = 0; i < timelines.size(); ++i) {
        if (timelines[i].present) {
            records[i] = w.NewLabel();
            w.LabelRef(records[i]);
        } else {
            w.U32(0);
        }
    }
    for (size_t i = 0; i < timelines.size(); ++i) {
        const TimelineDesc& t = timelines[i];
        if (!t.present) continue;
        w.Place(records[i]);
        w.StringRef(t.name);
        w.U32(static_cast<uint32_t>(t.moments.size()));
        auto hasEvent = [](const MomentDesc& m) { return m.codeIndex >= 0 || !m.eventRecord.empty(); };
        std::vector<Label> events(t.moments.size());
        for (size_t k = 0; k < t.moments.size(); ++k) {
            w.I32(t.moments[k].time);
            if (!hasEvent(t.moments[k])) {
                w.U32(0);
            } else {
                events[k] = w.NewLabel();
                w.LabelRef(events[k]);
            }
        }
        for (size_t k = 0; k < t.moments.size(); ++k) {
            const MomentDesc& m = t.moments[k];
            if (!hasEvent(m)) continue;
            w.Place(events[k]);
            if (m.codeIndex >= 0) {
                // {event number, one action, its offset}; the action holds the
                // code index 32 bytes in.
                w.I32(0);
                w.U32(1);
                Label action = w.NewLabel();
                w.LabelRef(action);
                w.Place(action);
                w.Zeros(32);
                w.I32(m.codeIndex);
            } else {
                w.Bytes(m.eventRecord.data(), m.eventRecord.size());
            }
        }
    }
}

static void OptionText(FormWriter& w, const OptionsDesc& o) {
    if (o.optionText)
        w.StringRef(*o.optionText);
    else
        w.U32(0);
}

static void Constants(FormWriter& w, const OptionsDesc& o) {
    w.I32(static_cast<int32_t>(o.constants.size()));
    for (const auto& [name, value] : o.constants) {
        w.StringRef(name);
        w.StringRef(value);
    }
}

void WriteOPTN(FormWriter& w, const OptionsDesc& o) {
    w.BeginChunk("OPTN");
    if (o.flagLayout) {
        w.I32(static_cast<int32_t>(0x80000000u));
        w.I32(o.layoutVersion);
        w.U64(o.flags);
        w.I32(o.values[0]);  // A
        w.I32(o.windowColour);
        for (int i = 1; i <= 5; ++i) w.I32(o.values[i]);  // B..F
        w.Zeros(8);
        OptionText(w, o);
        w.I32(o.values[6]);  // G
        Constants(w, o);
    } else {
        // Words at offsets 0..136; offset 104 (word 26) is the option text.
        for (size_t i = 0; i < 35; ++i) {
            if (i == 26) {
                OptionText(w, o);
                continue;
            }
            w.I32(i < o.flatWords.size() ? o.flatWords[i] : 0);
        }
        Constants(w, o);
    }
}

void WriteLANG(FormWriter& w, const LanguagesDesc& l) {
    w.BeginChunk("LANG");
    w.U32(1);
    w.I32(static_cast<int32_t>(l.languages.size()));
    w.I32(static_cast<int32_t>(l.textNames.size()));
    for (const std::string& n : l.textNames) w.StringRef(n);
    for (const LanguageDesc& lang : l.languages) {
        w.StringRef(lang.name);
        w.StringRef(lang.region);
        for (size_t t = 0; t < l.textNames.size(); ++t) {
            if (t < lang.texts.size())
                w.StringRef(lang.texts[t]);
            else
                w.U32(0);
        }
    }
}

}  // namespace gamepack
