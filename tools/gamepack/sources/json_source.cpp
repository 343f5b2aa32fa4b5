/*
 * Wraps json-c so that every read of a game source checks kind, range and presence. On failure it
 * throws PackError with the file name and a key path such as "options.show_cursor" or
 * "texture_groups[2]". JsonFile parses the whole text strictly, rejects trailing text and repeated
 * keys, and owns the json-c tree through a shared pointer; Root hands out a Value that borrows
 * from that tree. Values share one file-name string and each carries its own path. Fields wraps
 * one object and records each key read, and Done fails on any key left unread, so callers read
 * every allowed key before calling Done.
 */
#include "tools/gamepack/sources/json_source.h"

#include <json-c/json.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace gamepack::src {

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The root has an empty path, so a top-level key stands alone and a nested key is joined with a
// dot: "options" plus "show_cursor" gives "options.show_cursor".
std::string ChildPath(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

// Returns the value of one hex digit in either case, or -1 for anything else. Colour checks every
// digit before converting.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// An empty path is shown as "(file)" for errors about the file as a whole, e.g. "game.json:
// (file): cannot be read".
PackError::PackError(const std::string& file, const std::string& path, const std::string& message)
    : std::runtime_error(file + ": " + (path.empty() ? std::string("(file)") : path) + ": " + message) {}

// ---- Value -----------------------------------------------------------------

Value::Value(std::shared_ptr<const std::string> file, json_object* object, std::string path)
    : file_(std::move(file)), object_(object), path_(std::move(path)) {}

void Value::Fail(const std::string& message) const { throw PackError(*file_, path_, message); }

// json-c represents JSON null as a null json_object pointer, which is why this tests the pointer
// and why KindName reports "null" for it.
bool Value::IsNull() const { return object_ == nullptr; }
bool Value::IsString() const { return json_object_is_type(object_, json_type_string); }
bool Value::IsNumber() const {
    return json_object_is_type(object_, json_type_int) || json_object_is_type(object_, json_type_double);
}
bool Value::IsArray() const { return json_object_is_type(object_, json_type_array); }
bool Value::IsObject() const { return json_object_is_type(object_, json_type_object); }

std::string Value::KindName() const {
    switch (json_object_get_type(object_)) {
        case json_type_null: return "null";
        case json_type_boolean: return "a boolean";
        case json_type_double: return "a number";
        case json_type_int: return "an integer";
        case json_type_object: return "an object";
        case json_type_array: return "an array";
        case json_type_string: return "a string";
    }
    return "a value";
}

// Accepts an integer token, or a double with no fractional part: 60.0 reads as 60 but 60.5 fails.
// Doubles beyond 9e15 are refused so the cast to int64_t stays exact. The range check runs before
// narrowing to int32_t, so with the default bounds the result always fits.
int32_t Value::Int(int64_t min, int64_t max) const {
    int64_t v = 0;
    if (json_object_is_type(object_, json_type_int)) {
        v = json_object_get_int64(object_);
        // json-c clamps numbers beyond 64 bits; they are out of every range anyway.
    } else if (json_object_is_type(object_, json_type_double)) {
        const double d = json_object_get_double(object_);
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
            Fail("expected an integer, found " + std::string(json_object_to_json_string(object_)));
        v = static_cast<int64_t>(d);
    } else {
        Fail("expected an integer, found " + KindName());
    }
    if (v < min || v > max)
        Fail("expected an integer from " + std::to_string(min) + " to " + std::to_string(max) + ", found " +
             std::to_string(v));
    return static_cast<int32_t>(v);
}

// Integers count as numbers and are read as doubles. The message states only the finite bounds:
// min 1 and max 1000 give "from 1 to 1000", while an infinite max gives "of at least 1".
double Value::Number(double min, double max) const {
    if (!IsNumber()) Fail("expected a number, found " + KindName());
    const double d = json_object_get_double(object_);
    if (!std::isfinite(d) || d < min || d > max) {
        std::ostringstream range;
        range << "expected a number";
        if (std::isfinite(min) && std::isfinite(max))
            range << " from " << min << " to " << max;
        else if (std::isfinite(min))
            range << " of at least " << min;
        else if (std::isfinite(max))
            range << " of at most " << max;
        range << ", found " << json_object_to_json_string(object_);
        Fail(range.str());
    }
    return d;
}

bool Value::Bool() const {
    if (!json_object_is_type(object_, json_type_boolean)) Fail("expected a boolean, found " + KindName());
    return json_object_get_boolean(object_) != 0;
}

std::string Value::String() const {
    if (!IsString()) Fail("expected a string, found " + KindName());
    return std::string(json_object_get_string(object_), static_cast<size_t>(json_object_get_string_len(object_)));
}

// The message lists the accepted words quoted and separated by commas, e.g. "left", "right".
std::string Value::Word(std::initializer_list<const char*> words) const {
    std::string list;
    for (const char* w : words) list += (list.empty() ? "" : ", ") + Quoted(w);
    if (!IsString()) Fail("expected one of " + list + ", found " + KindName());
    const std::string s = String();
    for (const char* w : words)
        if (s == w) return s;
    Fail("expected one of " + list + ", found " + Quoted(s));
}

// Checks for a length of 7 or 9, a leading '#' and hex digits in every later position before
// converting. Each pair of digits becomes one byte: "#FF8000" gives r 255, g 128, b 0, and alpha
// defaults to 255.
Value::Rgba Value::Colour() const {
    if (!IsString()) Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + KindName());
    const std::string s = String();
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    for (size_t i = 1; ok && i < s.size(); ++i) ok = HexDigit(s[i]) >= 0;
    if (!ok) Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + Quoted(s));
    auto byte = [&s](size_t at) { return static_cast<uint8_t>(HexDigit(s[at]) * 16 + HexDigit(s[at + 1])); };
    Rgba c;
    c.r = byte(1);
    c.g = byte(3);
    c.b = byte(5);
    c.a = s.size() == 9 ? byte(7) : 255;
    return c;
}

// Packs alpha into the high byte and red into the low byte, so "#FF8000" gives 0xFF0080FF.
uint32_t Value::ColourWord() const {
    const Rgba c = Colour();
    return static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.b) << 16 | static_cast<uint32_t>(c.g) << 8 | c.r;
}

// The size is checked before any child is made, and the message reads "at least n" when there is
// no maximum. Each element gets the shared file name and a path with its index appended, e.g.
// "texture_groups[0]".
std::vector<Value> Value::Array(size_t minSize, size_t maxSize) const {
    if (!IsArray()) Fail("expected an array, found " + KindName());
    const size_t n = json_object_array_length(object_);
    if (n < minSize || n > maxSize) {
        std::string want = maxSize == std::numeric_limits<size_t>::max()
                               ? "at least " + std::to_string(minSize)
                               : (minSize == maxSize ? std::to_string(minSize)
                                                     : std::to_string(minSize) + " to " + std::to_string(maxSize));
        Fail("expected an array of " + want + " elements, found " + std::to_string(n));
    }
    std::vector<Value> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        out.emplace_back(file_, json_object_array_get_idx(object_, i), path_ + "[" + std::to_string(i) + "]");
    return out;
}

// Only checks the kind; keys are then read one by one through the returned Fields.
Fields Value::Object() const {
    if (!IsObject()) Fail("expected an object, found " + KindName());
    return Fields(*this);
}

// ---- Fields ----------------------------------------------------------------

Fields::Fields(const Value& object) : self_(object) {}

bool Fields::Has(const char* key) const {
    json_object* v = nullptr;
    return json_object_object_get_ex(self_.object_, key, &v);
}

// A present key is marked taken, which is what lets Done accept it. A key whose value is JSON null
// counts as present and comes back as a null Value, not as nullopt.
std::optional<Value> Fields::Optional(const char* key) {
    json_object* v = nullptr;
    if (!json_object_object_get_ex(self_.object_, key, &v)) return std::nullopt;
    taken_.insert(key);
    return Value(self_.file_, v, ChildPath(self_.path_, key));
}

Value Fields::Required(const char* key) {
    std::optional<Value> v = Optional(key);
    // Thrown directly rather than through Fail, because there is no child Value here to carry the
    // key path.
    if (!v) throw PackError(self_.File(), ChildPath(self_.Path(), key), "missing (the key is required)");
    return *v;
}

int32_t Fields::Int(const char* key, int32_t fallback, int64_t min, int64_t max) {
    const std::optional<Value> v = Optional(key);
    return v ? v->Int(min, max) : fallback;
}
int32_t Fields::RequiredInt(const char* key, int64_t min, int64_t max) { return Required(key).Int(min, max); }
double Fields::Number(const char* key, double fallback, double min, double max) {
    const std::optional<Value> v = Optional(key);
    return v ? v->Number(min, max) : fallback;
}
double Fields::RequiredNumber(const char* key, double min, double max) { return Required(key).Number(min, max); }
bool Fields::Bool(const char* key, bool fallback) {
    const std::optional<Value> v = Optional(key);
    return v ? v->Bool() : fallback;
}
std::string Fields::String(const char* key, const std::string& fallback) {
    const std::optional<Value> v = Optional(key);
    return v ? v->String() : fallback;
}
std::string Fields::RequiredString(const char* key) { return Required(key).String(); }
std::string Fields::Word(const char* key, const char* fallback, std::initializer_list<const char*> words) {
    const std::optional<Value> v = Optional(key);
    return v ? v->Word(words) : std::string(fallback);
}
// An absent key runs the fallback text through the same colour parser by wrapping it in a
// temporary json-c string. That string is released with json_object_put after the word is
// computed.
uint32_t Fields::ColourWord(const char* key, const char* fallback) {
    const std::optional<Value> v = Optional(key);
    if (v) return v->ColourWord();
    json_object* text = json_object_new_string(fallback);
    const uint32_t word = Value(self_.file_, text, "").ColourWord();
    json_object_put(text);
    return word;
}

// Uses json-c's object iteration and marks every key as taken.
std::vector<std::pair<std::string, Value>> Fields::All() {
    std::vector<std::pair<std::string, Value>> out;
    json_object_object_foreach(self_.object_, key, value) {
        taken_.insert(key);
        out.emplace_back(key, Value(self_.file_, value, ChildPath(self_.path_, key)));
    }
    return out;
}

// Throws on the first untaken key in iteration order, so each call reports at most one unknown
// key.
void Fields::Done() {
    json_object_object_foreach(self_.object_, key, value) {
        (void)value;
        if (taken_.count(key) != 0) continue;
        throw PackError(self_.File(), ChildPath(self_.Path(), key), "unknown key");
    }
}

// ---- JsonFile --------------------------------------------------------------

std::string FindRepeatedKey(const std::string& text, std::string* path) {
    // The text is valid JSON (json-c read it); only the nesting, the strings
    // and the keys matter here.
    struct Frame {
        // Whether this level was opened by '{' (an object) or by '[' (an array).
        bool object;
        // Set when an object opens and after each comma inside it, so the next string read is a
        // key; any other string is a value.
        bool expectKey = false;
        // The element position in an array, advanced at each comma and used only to build the
        // path.
        size_t index = 0;
        std::string key;
        std::set<std::string> keys;
    };
    // Holds one frame per open brace or bracket. Braces and brackets inside strings never reach
    // the stack, because the string branch consumes them.
    std::vector<Frame> stack;
    // Builds the path from the outer frames and skips the innermost one, because the caller
    // appends the repeated key. For {"a":[{"x":1,"x":2}]} the path is "a[0]", and the reported
    // path is "a[0].x".
    auto where = [&stack]() {
        std::string p;
        for (const Frame& f : stack) {
            if (&f == &stack.back()) break;
            p = f.object ? ChildPath(p, f.key) : p + "[" + std::to_string(f.index) + "]";
        }
        return p;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '[') {
            stack.push_back(Frame{c == '{', c == '{', 0, {}, {}});
        } else if ((c == '}' || c == ']') && !stack.empty()) {
            stack.pop_back();
        } else if (c == ',' && !stack.empty()) {
            if (stack.back().object)
                stack.back().expectKey = true;
            else
                ++stack.back().index;
        } else if (c == '"') {
            std::string s;
            // Copies up to the closing quote, keeping a backslash together with the character
            // after it so an escaped quote does not end the string. Escapes are not decoded, so
            // keys are compared as written.
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) s += text[i++];
                s += text[i];
            }
            if (!stack.empty() && stack.back().object && stack.back().expectKey) {
                Frame& f = stack.back();
                f.expectKey = false;
                // A key already seen in the same object stops the scan and is returned.
                if (!f.keys.insert(s).second) {
                    *path = ChildPath(where(), s);
                    return s;
                }
                f.key = s;
            }
        }
    }
    return "";
}

// The tokener runs in strict mode. json_tokener_continue means the text ended inside a value, so
// it is reported as an unexpected end.
JsonFile JsonFile::Parse(const std::string& text, const std::string& shown) {
    JsonFile f;
    f.name_ = std::make_shared<const std::string>(shown);
    json_tokener* tok = json_tokener_new();
    if (tok == nullptr) throw PackError(shown, "", "out of memory");
    json_tokener_set_flags(tok, JSON_TOKENER_STRICT);
    json_object* root = json_tokener_parse_ex(tok, text.c_str(), static_cast<int>(text.size()));
    json_tokener_error err = json_tokener_get_error(tok);
    // The parse end is read before the tokener is freed. It marks where reading stopped and is
    // used both for the error line and for the trailing-text check.
    const size_t end = json_tokener_get_parse_end(tok);
    if (err == json_tokener_continue) err = json_tokener_error_parse_eof;
    json_tokener_free(tok);
    if (err != json_tokener_success) {
        json_object_put(root);
        // The line of the failure, counted up to where the reader stopped.
        size_t line = 1;
        for (size_t i = 0; i < end && i < text.size(); ++i) line += text[i] == '\n' ? 1 : 0;
        throw PackError(shown, "", "not valid JSON (line " + std::to_string(line) + ": " +
                                       json_tokener_error_desc(err) + ")");
    }
    // The deleter drops json-c's reference when the last copy of this JsonFile goes away. Values
    // taken from Root hold raw pointers into the tree, so they depend on that.
    f.root_ = std::shared_ptr<json_object>(root, [](json_object* o) { json_object_put(o); });
    // Only whitespace may follow the value, because the tokener stops after one complete value and
    // leaves the rest unread.
    for (size_t i = end; i < text.size(); ++i)
        if (text[i] != ' ' && text[i] != '\n' && text[i] != '\r' && text[i] != '\t')
            throw PackError(shown, "", "not valid JSON (text after the value)");
    std::string path;
    // Runs only after json-c has accepted the text, which FindRepeatedKey relies on.
    const std::string repeated = FindRepeatedKey(text, &path);
    if (!repeated.empty()) throw PackError(shown, path, "repeated key");
    return f;
}

// Binary mode passes the bytes through unchanged. A file that cannot be opened, or that fails
// partway through reading, gives "cannot be read".
JsonFile JsonFile::Load(const std::filesystem::path& path, const std::string& shown) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PackError(shown, "", "cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw PackError(shown, "", "cannot be read");
    return Parse(ss.str(), shown);
}

// The root Value shares the file name but holds a raw pointer into root_, with an empty path.
Value JsonFile::Root() const { return Value(name_, root_.get(), ""); }

}  // namespace gamepack::src
