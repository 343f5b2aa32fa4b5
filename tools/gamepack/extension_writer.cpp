/*
 * Serialises extension packages into the EXTN chunk as a three-level tree. The chunk holds a
 * package count and offset table; each package holds its texts and a file count and offset table;
 * each file holds a function count and offset table. OffsetList writes one label reference per
 * entry, or 0 when the entry's present flag is false, and returns the labels. Each caller then
 * places each present label just before writing that record, and the FormWriter resolves the
 * tables when the file is finished.
 */
#include "tools/gamepack/extension_writer.h"

namespace gamepack {

namespace {

// An unset text becomes a literal 0 rather than a string reference, whereas a set but empty string
// is still interned and referenced.
void Text(FormWriter& w, const std::optional<std::string>& text) {
    if (text)
        w.StringRef(*text);
    else
        w.U32(0);
}

// Offsets of the present entries (labels), 0 for the others.
template <typename T>
std::vector<Label> OffsetList(FormWriter& w, const std::vector<T>& entries) {
    // Labels start invalid (id -1) and only present entries get a real one, so callers must skip
    // absent entries instead of placing their labels.
    std::vector<Label> labels(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].present) {
            labels[i] = w.NewLabel();
            w.LabelRef(labels[i]);
        } else {
            w.U32(0);
        }
    }
    return labels;
}

void WriteFunction(FormWriter& w, const ExtensionFunctionDesc& f) {
    Text(w, f.name);
    w.I32(f.id);
    w.I32(f.kind);
    w.I32(f.returnType);
    Text(w, f.externalName);
    // argumentCount overrides only the count: with argumentCount 5 and two types, 5 is written
    // followed by just two type words.
    w.I32(f.argumentCount ? *f.argumentCount : static_cast<int32_t>(f.argumentTypes.size()));
    for (int32_t type : f.argumentTypes) w.I32(type);
}

void WriteFile(FormWriter& w, const ExtensionFileDesc& file) {
    Text(w, file.fileName);
    Text(w, file.finalFunction);
    Text(w, file.initFunction);
    w.I32(file.kind);
    w.U32(static_cast<uint32_t>(file.functions.size()));
    const std::vector<Label> functions = OffsetList(w, file.functions);
    for (size_t k = 0; k < file.functions.size(); ++k) {
        if (!file.functions[k].present) continue;
        w.Place(functions[k]);
        WriteFunction(w, file.functions[k]);
    }
}

}  // namespace

void WriteEXTN(FormWriter& w, const std::vector<ExtensionPackageDesc>& packages) {
    w.BeginChunk("EXTN");
    w.U32(static_cast<uint32_t>(packages.size()));
    const std::vector<Label> packageLabels = OffsetList(w, packages);
    for (size_t i = 0; i < packages.size(); ++i) {
        const ExtensionPackageDesc& p = packages[i];
        if (!p.present) continue;
        w.Place(packageLabels[i]);
        Text(w, p.name);
        Text(w, p.secondText);
        Text(w, p.thirdText);
        w.U32(static_cast<uint32_t>(p.files.size()));
        const std::vector<Label> files = OffsetList(w, p.files);
        for (size_t j = 0; j < p.files.size(); ++j) {
            if (!p.files[j].present) continue;
            w.Place(files[j]);
            WriteFile(w, p.files[j]);
        }
    }
}

}  // namespace gamepack
