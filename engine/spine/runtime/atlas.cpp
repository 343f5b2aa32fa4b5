/*
 * Parses atlas text into one linked list of pages and one of regions, both in file order.
 * AtlasText walks the text line by line and splits "key: values" lines. Atlas_Create takes each
 * name line as a new page when no page is open, else as a region, then hands the reader to
 * ReadPageProperties or ReadRegionProperties, which consume the following property lines in a
 * fixed order. Each page's texture is made through SkeletonHook_CreatePageTexture once its
 * properties are read, and released in AtlasPage_Dispose. A malformed block disposes the partly
 * built atlas and gives null.
 */
#include "engine/spine/runtime/atlas.h"

#include <cstring>

#include "engine/spine/runtime/extension.h"

namespace {

// A piece of the atlas text: [begin, end), never past the text's end.
struct Span {
    const char* begin;
    const char* end;
    int32_t Length() const { return static_cast<int32_t>(end - begin); }
};

// The six C white-space characters, tested directly. They trim the start of lines and both ends of
// values.
bool IsLeadingSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Strips leading white space but only carriage returns at the end, so trailing spaces on a name
// line stay part of the name: "  hero.png\r" becomes "hero.png".
Span TrimLine(Span s) {
    while (s.begin < s.end && IsLeadingSpace(*s.begin)) ++s.begin;
    while (s.end > s.begin && s.end[-1] == '\r') --s.end;
    return s;
}

// Values lose white space on both sides.
Span TrimValue(Span s) {
    s = TrimLine(s);
    while (s.end > s.begin && IsLeadingSpace(s.end[-1])) --s.end;
    return s;
}

// A forward-only cursor over [text, text + length). Every search is bounded by end_ through
// memchr, so the text needs no terminating zero.
class AtlasText {
public:
    // A length of zero or less gives an empty text, so the first ReadLine returns false.
    AtlasText(const char* text, int32_t length) : cursor_(text), end_(text + (length > 0 ? length : 0)) {}

    // The next trimmed line; false at the end of the text.
    bool ReadLine(Span* line) {
        if (cursor_ >= end_) return false;
        const char* start = cursor_;
        const char* stop = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(end_ - start)));
        if (!stop) stop = end_;
        // Moves past the line feed, so a text ending in "\n" yields no extra empty line: for "a\n"
        // the cursor lands exactly on end_.
        cursor_ = stop < end_ ? stop + 1 : end_;
        *line = TrimLine(Span{start, stop});
        return true;
    }

    // A property line with one value; false when the line (or the text) has
    // no colon.
    bool ReadValue(Span* value) {
        Span line;
        if (!ReadLine(&line)) return false;
        // Only the first colon splits, so the key is never checked (properties are recognised by
        // position) and the value may itself contain colons.
        const char* colon = static_cast<const char*>(std::memchr(line.begin, ':', static_cast<size_t>(line.Length())));
        if (!colon) return false;
        *value = TrimValue(Span{colon + 1, line.end});
        return true;
    }

    // A property line with one to four comma-separated values (the fourth
    // takes the rest of the line); the count, or -1 without a colon.
    int32_t ReadTuple(Span values[4]) {
        Span rest;
        if (!ReadValue(&rest)) return -1;
        // Slots left unfilled are empty spans at the value's end, so ToInt reads them as 0.
        for (int32_t i = 0; i < 4; ++i) values[i] = Span{rest.end, rest.end};
        int32_t count = 0;
        const char* p = rest.begin;
        // At most three commas are split on. For "split: 1, 2, 3, 4, 5" the fourth span is "4, 5",
        // which ToInt reads as 4. A value with no comma gives a count of 1.
        while (count < 3) {
            const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(rest.end - p)));
            if (!comma) break;
            values[count++] = TrimValue(Span{p, comma});
            p = comma + 1;
        }
        values[count++] = TrimValue(Span{p, rest.end});
        return count;
    }

private:
    const char* cursor_;
    const char* end_;
};

// Returns a new zero-terminated copy that the caller owns and releases with SPINE_FREE.
char* CopySpan(Span s) {
    char* copy = SPINE_MALLOC(char, s.Length() + 1);
    std::memcpy(copy, s.begin, static_cast<size_t>(s.Length()));
    copy[s.Length()] = '\0';
    return copy;
}

// A base-10 integer from the start of the value, with an optional sign;
// nothing readable gives 0.
int32_t ToInt(Span s) {
    const char* p = s.begin;
    bool negative = false;
    if (p < s.end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    // Accumulates in 64 bits and clamps at the end. "12px" gives 12, "-" gives 0, and
    // "-2147483649" gives INT32_MIN.
    int64_t n = 0;
    for (; p < s.end && *p >= '0' && *p <= '9'; ++p) {
        // Mended: a very long digit run overflowed the integer; it now stops
        // growing at the int32 range.
        if (n <= INT32_MAX) n = n * 10 + (*p - '0');
    }
    if (negative) n = -n;
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(n);
}

// True when text begins with the value (compared over the value's length).
bool BeginsWith(const char* text, Span value) {
    size_t n = static_cast<size_t>(value.Length());
    // The strlen check keeps memcmp from reading past a table name shorter than the value. The
    // value only has to be a prefix of text: BeginsWith("RGBA8888", "RGBA") is true.
    return std::strlen(text) >= n && std::memcmp(text, value.begin, n) == 0;
}

// Position of the value in a name table: searched from the last entry down
// to entry 1, the first entry that begins with the value; 0 when none does.
int32_t IndexOf(const char* const* names, int32_t count, Span value) {
    // The value is matched as a prefix of each name, and the first match from the top wins.
    // "Linear" gives 2, because no later name begins with it. Entry 0 is never compared, so an
    // unmatched value maps to the enumerators' 0, Unknown.
    for (int32_t i = count - 1; i > 0; --i)
        if (BeginsWith(names[i], value)) return i;
    return 0;
}

// Positions match the AtlasFormat and AtlasFilter enumerator values, which is why IndexOf's result
// can be cast straight to them.
const char* const kFormatNames[] = {"",       "Alpha",    "Intensity", "LuminanceAlpha",
                                    "RGB565", "RGBA4444", "RGB888",    "RGBA8888"};
const char* const kFilterNames[] = {"",
                                    "Nearest",
                                    "Linear",
                                    "MipMap",
                                    "MipMapNearestNearest",
                                    "MipMapLinearNearest",
                                    "MipMapNearestLinear",
                                    "MipMapLinearLinear"};

AtlasFilter FilterOf(Span value) { return static_cast<AtlasFilter>(IndexOf(kFilterNames, 8, value)); }

// A null directory counts as empty. "data" or "data/" with "hero.png" gives "data/hero.png"; an
// empty directory gives "hero.png". The caller frees the result.
char* PagePath(const char* directory, Span name) {
    if (!directory) directory = "";
    size_t dirLength = std::strlen(directory);
    bool needsSlash = dirLength > 0 && directory[dirLength - 1] != '/' && directory[dirLength - 1] != '\\';
    size_t total = dirLength + (needsSlash ? 1 : 0) + static_cast<size_t>(name.Length());
    char* path = SPINE_MALLOC(char, total + 1);
    std::memcpy(path, directory, dirLength);
    if (needsSlash) path[dirLength] = '/';
    std::memcpy(path + dirLength + (needsSlash ? 1 : 0), name.begin, static_cast<size_t>(name.Length()));
    path[total] = '\0';
    return path;
}

// Reads the property lines of a page; false on a line without a colon.
bool ReadPageProperties(AtlasText& text, AtlasPage* page) {
    Span tuple[4];
    int32_t count = text.ReadTuple(tuple);
    if (count < 0) return false;
    // A first line with exactly two values is taken as the size. Any other count makes it the
    // format line, and then width and height are not set here.
    if (count == 2) {
        page->width = ToInt(tuple[0]);
        page->height = ToInt(tuple[1]);
        if (text.ReadTuple(tuple) < 0) return false;
    }
    page->format = static_cast<AtlasFormat>(IndexOf(kFormatNames, 8, tuple[0]));

    if (text.ReadTuple(tuple) < 0) return false;
    // The filter line holds the minifying filter first, then the magnifying one.
    page->minFilter = FilterOf(tuple[0]);
    page->magFilter = FilterOf(tuple[1]);

    Span repeat;
    if (!text.ReadValue(&repeat)) return false;
    // Both axes start clamped. A value of "x" repeats u only, "y" repeats v only and "xy" repeats
    // both. "none", or any value that is a prefix of it, and every other value keep the clamp.
    page->uWrap = AtlasWrap::ClampToEdge;
    page->vWrap = AtlasWrap::ClampToEdge;
    if (!BeginsWith("none", repeat)) {
        if (repeat.Length() == 1 && *repeat.begin == 'x') {
            page->uWrap = AtlasWrap::Repeat;
        } else if (repeat.Length() == 1 && *repeat.begin == 'y') {
            page->vWrap = AtlasWrap::Repeat;
        } else if (BeginsWith("xy", repeat)) {
            page->uWrap = AtlasWrap::Repeat;
            page->vWrap = AtlasWrap::Repeat;
        }
    }
    return true;
}

// The returned four ints are owned by the region and freed in AtlasRegion_Dispose.
int32_t* FourInts(Span tuple[4]) {
    int32_t* values = SPINE_MALLOC(int32_t, 4);
    for (int32_t i = 0; i < 4; ++i) values[i] = ToInt(tuple[i]);
    return values;
}

// Reads the property lines of a region; false on a malformed line.
bool ReadRegionProperties(AtlasText& text, AtlasRegion* region) {
    const AtlasPage* page = region->page;
    Span value;
    if (!text.ReadValue(&value)) return false;
    // The value must be a prefix of "true", so "true" gives 1 and "false" gives 0.
    region->rotate = BeginsWith("true", value) ? 1 : 0;

    Span tuple[4];
    // The xy and size lines must each have exactly two values, or the whole atlas is rejected.
    if (text.ReadTuple(tuple) != 2) return false;
    region->x = ToInt(tuple[0]);
    region->y = ToInt(tuple[1]);
    if (text.ReadTuple(tuple) != 2) return false;
    region->width = ToInt(tuple[0]);
    region->height = ToInt(tuple[1]);

    // Mended: the far edge added two numbers from the file as int32 and could
    // overflow; it is summed in 64 bits.
    const float pageWidth = static_cast<float>(page->width), pageHeight = static_cast<float>(page->height);
    const int64_t x = region->x, y = region->y;
    // A rotated region is stored turned on the page, so its extent across is its height. On a
    // 1024x512 page, a rotated 100x50 region at 0,0 gets u2 = 50/1024 and v2 = 100/512.
    const int64_t across = region->rotate ? region->height : region->width;
    const int64_t down = region->rotate ? region->width : region->height;
    region->u = static_cast<float>(region->x) / pageWidth;
    region->v = static_cast<float>(region->y) / pageHeight;
    region->u2 = static_cast<float>(x + across) / pageWidth;
    region->v2 = static_cast<float>(y + down) / pageHeight;

    // Up to two four-value lines may follow, split first and then pad. A pad line is looked for
    // only after a split line. The first line that does not have four values is taken as orig.
    int32_t count = text.ReadTuple(tuple);
    if (count < 0) return false;
    if (count == 4) {
        region->splits = FourInts(tuple);
        count = text.ReadTuple(tuple);
        if (count < 0) return false;
        if (count == 4) {
            region->pads = FourInts(tuple);
            if (text.ReadTuple(tuple) < 0) return false;
        }
    }
    region->originalWidth = ToInt(tuple[0]);
    region->originalHeight = ToInt(tuple[1]);

    // The offset line's value count is not checked; a line without a colon
    // gives offsets 0.
    for (Span& t : tuple) t = Span{nullptr, nullptr};
    text.ReadTuple(tuple);
    region->offsetX = ToInt(tuple[0]);
    region->offsetY = ToInt(tuple[1]);

    // The index line closes the region, and its value may be negative.
    if (!text.ReadValue(&value)) return false;
    region->index = ToInt(value);
    return true;
}

}  // namespace

// The name is copied, so the caller may free its own string, as Atlas_Create does right after this
// call.
AtlasPage* AtlasPage_Create(Atlas* atlas, const char* name) {
    AtlasPage* self = SPINE_NEW(AtlasPage);
    self->atlas = atlas;
    self->name = SPINE_COPY_STRING(name);
    return self;
}

void AtlasPage_Dispose(AtlasPage* self) {
    // The texture hook runs before the name is freed, so it can still read page->name.
    SkeletonHook_DisposePageTexture(self);
    SPINE_FREE(self->name);
    SPINE_FREE(self);
}

AtlasRegion* AtlasRegion_Create() { return SPINE_NEW(AtlasRegion); }

void AtlasRegion_Dispose(AtlasRegion* self) {
    SPINE_FREE(self->name);
    SPINE_FREE(self->splits);
    SPINE_FREE(self->pads);
    SPINE_FREE(self);
}

Atlas* Atlas_Create(const char* text, int32_t length, const char* directory, void* rendererObject) {
    Atlas* self = SPINE_NEW(Atlas);
    self->rendererObject = rendererObject;
    AtlasText reader(text, length);
    // page is the open page, null between page blocks. lastPage and lastRegion are the list tails,
    // so each append keeps file order without walking the list.
    AtlasPage* page = nullptr;
    AtlasPage* lastPage = nullptr;
    AtlasRegion* lastRegion = nullptr;
    Span line;
    while (reader.ReadLine(&line)) {
        // An empty line closes the page, so the next non-empty line is read as a new page name.
        // Repeated empty lines change nothing.
        if (line.Length() == 0) {
            page = nullptr;
        } else if (!page) {
            // AtlasPage_Create expects a zero-terminated name, and the span is not terminated.
            char* name = CopySpan(line);
            page = AtlasPage_Create(self, name);
            SPINE_FREE(name);
            // The page is linked before its properties are read, so Atlas_Dispose also frees it
            // when reading fails.
            if (lastPage)
                lastPage->next = page;
            else
                self->pages = page;
            lastPage = page;
            if (!ReadPageProperties(reader, page)) {
                Atlas_Dispose(self);
                return nullptr;
            }
            // The texture is made only after the properties are read, so the hook can use the
            // page's format, filters and wrap modes.
            char* path = PagePath(directory, line);
            SkeletonHook_CreatePageTexture(page, path);
            SPINE_FREE(path);
        } else {
            AtlasRegion* region = AtlasRegion_Create();
            // The region is linked before its properties are read, so a failure frees it along
            // with the rest of the atlas.
            if (lastRegion)
                lastRegion->next = region;
            else
                self->regions = region;
            lastRegion = region;
            region->page = page;
            region->name = CopySpan(line);
            if (!ReadRegionProperties(reader, region)) {
                Atlas_Dispose(self);
                return nullptr;
            }
        }
    }
    return self;
}

Atlas* Atlas_CreateFromFile(const char* path, void* rendererObject) {
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const char* separator = slash > backslash ? slash : backslash;
    size_t dirLength = 0;
    // The directory is everything before the last separator: "assets/hero.atlas" gives "assets"
    // and "/hero.atlas" gives "/". A path with no separator gives an empty directory.
    if (separator) dirLength = separator == path ? 1 : static_cast<size_t>(separator - path);
    char* directory = SPINE_MALLOC(char, dirLength + 1);
    std::memcpy(directory, path, dirLength);
    directory[dirLength] = '\0';

    Atlas* atlas = nullptr;
    int32_t length = 0;
    char* data = SkeletonHook_ReadFile(path, &length);
    // When the file cannot be read the result is null. The data and the directory are freed in
    // either case.
    if (data) atlas = Atlas_Create(data, length, directory, rendererObject);
    SPINE_FREE(data);
    SPINE_FREE(directory);
    return atlas;
}

AtlasRegion* Atlas_FindRegion(const Atlas* self, const char* name) {
    for (AtlasRegion* region = self->regions; region; region = region->next)
        if (std::strcmp(region->name, name) == 0) return region;
    return nullptr;
}

// Pages go first, then regions. A region only points at its page and never frees it.
void Atlas_Dispose(Atlas* self) {
    AtlasPage* page = self->pages;
    while (page) {
        AtlasPage* next = page->next;
        AtlasPage_Dispose(page);
        page = next;
    }
    AtlasRegion* region = self->regions;
    while (region) {
        AtlasRegion* next = region->next;
        AtlasRegion_Dispose(region);
        region = next;
    }
    SPINE_FREE(self);
}
