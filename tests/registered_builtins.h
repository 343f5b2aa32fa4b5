// What the registrars put into the builtin registry, read back in order for
// the registrar tests: each entry's name and argument count.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/script/builtin_registry.h"

namespace test_support {

struct NameCount {
    std::string name;
    int32_t count;
    bool operator==(const NameCount&) const = default;
};

inline void PrintTo(const NameCount& n, std::ostream* os) { *os << '{' << n.name << ", " << n.count << '}'; }

// The registry's entries from index `first` on.
inline std::vector<NameCount> RegistryEntries(int32_t first = 0) {
    std::vector<NameCount> out;
    for (int32_t i = first; i < Function_Count(); ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(i, &entry, &fn, &argc);
        out.push_back({entry->name, argc});
    }
    return out;
}

// The entries a registrar call adds (the registry keeps what other tests
// registered; lookups find the first of equal names).
template <typename F>
std::vector<NameCount> AddedBy(F&& registrar) {
    const int32_t before = Function_Count();
    registrar();
    return RegistryEntries(before);
}

// The entries a registrar makes in an emptied registry; they stay registered.
inline std::vector<NameCount> RegisteredAlone(void (*registrar)()) {
    Function_FreeAll();
    registrar();
    return RegistryEntries();
}

inline std::vector<std::string> NamesOf(const std::vector<NameCount>& entries) {
    std::vector<std::string> names;
    for (const NameCount& e : entries) names.push_back(e.name);
    return names;
}

}  // namespace test_support
