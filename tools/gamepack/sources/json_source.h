// Strict reading of the game's JSON sources over json-c. Every read names the
// file and the key path, and every mistake (a missing required key, a key the
// schema does not list, a value of the wrong kind, a repeated key) stops the
// pack with a PackError "<file>: <key path>: <what is wrong>".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

struct json_object;

namespace gamepack::src {

// What stops the pack. what() is "<file>: <path>: <message>".
class PackError : public std::runtime_error {
public:
    PackError(const std::string& file, const std::string& path, const std::string& message);
};

class Fields;

// One value of a source, with the file it came from and its key path.
class Value {
public:
    Value(std::shared_ptr<const std::string> file, json_object* object, std::string path);

    const std::string& File() const { return *file_; }
    const std::string& Path() const { return path_; }
    [[noreturn]] void Fail(const std::string& message) const;

    bool IsNull() const;
    bool IsString() const;
    bool IsNumber() const;
    bool IsArray() const;
    bool IsObject() const;
    // "a string", "an integer", "a number", "a boolean", "an array", "an object", "null".
    std::string KindName() const;

    int32_t Int(int64_t min = std::numeric_limits<int32_t>::min(),
                int64_t max = std::numeric_limits<int32_t>::max()) const;
    double Number(double min = -std::numeric_limits<double>::infinity(),
                  double max = std::numeric_limits<double>::infinity()) const;
    bool Bool() const;
    std::string String() const;
    // One of the given words.
    std::string Word(std::initializer_list<const char*> words) const;
    // "#RRGGBB" or "#RRGGBBAA" as red, green, blue, alpha bytes.
    struct Rgba {
        uint8_t r = 0, g = 0, b = 0, a = 255;
    };
    Rgba Colour() const;
    // The colour as the engine's word: 0xAABBGGRR.
    uint32_t ColourWord() const;
    // An array with a size in [minSize, maxSize].
    std::vector<Value> Array(size_t minSize = 0, size_t maxSize = std::numeric_limits<size_t>::max()) const;
    // An object, read key by key.
    Fields Object() const;

private:
    std::shared_ptr<const std::string> file_;
    json_object* object_;
    std::string path_;
    friend class Fields;
    friend class JsonFile;
};

// The keys of one JSON object. Take each key the schema allows, then call
// Done(): a key that nobody took is an error.
class Fields {
public:
    explicit Fields(const Value& object);

    const Value& Self() const { return self_; }
    bool Has(const char* key) const;
    std::optional<Value> Optional(const char* key);
    Value Required(const char* key);

    int32_t Int(const char* key, int32_t fallback, int64_t min = std::numeric_limits<int32_t>::min(),
                int64_t max = std::numeric_limits<int32_t>::max());
    int32_t RequiredInt(const char* key, int64_t min = std::numeric_limits<int32_t>::min(),
                        int64_t max = std::numeric_limits<int32_t>::max());
    double Number(const char* key, double fallback, double min = -std::numeric_limits<double>::infinity(),
                  double max = std::numeric_limits<double>::infinity());
    double RequiredNumber(const char* key, double min = -std::numeric_limits<double>::infinity(),
                          double max = std::numeric_limits<double>::infinity());
    bool Bool(const char* key, bool fallback);
    std::string String(const char* key, const std::string& fallback);
    std::string RequiredString(const char* key);
    std::string Word(const char* key, const char* fallback, std::initializer_list<const char*> words);
    uint32_t ColourWord(const char* key, const char* fallback);

    // Every key with its value, in file order (all count as taken).
    std::vector<std::pair<std::string, Value>> All();

    // Fails on the first key that was not taken.
    void Done();

private:
    Value self_;
    std::set<std::string> taken_;
};

// A parsed source file; Root() stays valid while the file lives.
class JsonFile {
public:
    // `shown` is the name errors give the file (e.g. "gamedata/rooms/Title.json").
    static JsonFile Load(const std::filesystem::path& path, const std::string& shown);
    static JsonFile Parse(const std::string& text, const std::string& shown);
    Value Root() const;

private:
    std::shared_ptr<const std::string> name_;
    std::shared_ptr<json_object> root_;
};

// The first key that appears twice in one object of a text json-c accepted
// ("" when there is none); `path` gets its key path.
std::string FindRepeatedKey(const std::string& text, std::string* path);

}  // namespace gamepack::src
