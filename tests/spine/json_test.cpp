/*
 * Exercises the JSON reader: Json_Create builds a tree of Json nodes linked by child and next, the
 * getters look members up by name, Json_Dispose frees the tree, and Json_GetError reports where a
 * failed parse stopped. Every text goes through an exactly sized heap copy. Tests end by checking
 * that g_LiveBlocks, counted by the CountingAllocTest fixture, is back to zero, so a leak on
 * success or failure fails the test. The error position is shared state, so it is read right after
 * the failing call.
 */
#include "engine/spine/runtime/json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/spine/spine_runtime_support.h"

namespace spine_json_test {

namespace {

using spine_test_support::CountingAllocTest;
using spine_test_support::g_LiveBlocks;

class SpineJson : public CountingAllocTest {};

// Parses from a heap block holding exactly the text and its zero byte, so a
// read past the end shows under the sanitizers.
Json* Parse(const std::string& text) {
    std::vector<char> exact(text.begin(), text.end());
    exact.push_back('\0');
    // The vector is freed on return, yet the tests read node names and strings afterwards, so they
    // rely on the tree holding its own copies of them.
    return Json_Create(exact.data());
}

// The bytes of the string value of the only element of a one-element array.
std::string StringOf(const std::string& text) {
    Json* root = Parse(text);
    // A marker instead of a crash when the text does not parse, so the failing case still prints a
    // readable mismatch.
    if (!root) return "(failed)";
    // Reads the root node's own string, since the texts given below are bare strings; a root with
    // no string value gives the marker "(none)".
    std::string value = root->valueString ? root->valueString : "(none)";
    Json_Dispose(root);
    return value;
}

TEST_F(SpineJson, NestedObjectsAndArraysKeepTextOrderNamesAndSizes) {
    // The text after the closing brace is never read: the parse is expected to succeed and keep
    // only the object.
    Json* root = Parse(
        " {\"skeleton\": {\"spine\": \"3.8\", \"width\": 10},\n"
        "  \"Bones\": [ {\"name\": \"root\"}, {\"name\": \"arm\", \"parent\": \"root\"}, [] , {} ],\n"
        "  \"flags\": [true, false, null], \"dup\": 1, \"DUP\": 2 } trailing words");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->type, JsonType::Object);
    // Five members, since dup and DUP are both kept as separate members.
    EXPECT_EQ(root->size, 5);
    // Only members of an object are named; the root and the array elements carry a null name.
    EXPECT_EQ(root->name, nullptr);

    Json* skeleton = Json_GetItem(root, "skeleton");
    ASSERT_NE(skeleton, nullptr);
    EXPECT_STREQ(skeleton->name, "skeleton");
    EXPECT_STREQ(Json_GetString(skeleton, "spine", "?"), "3.8");
    EXPECT_EQ(Json_GetFloat(skeleton, "width", -1), 10);

    // Case-blind lookup finds the member written "Bones".
    Json* bones = Json_GetItem(root, "bones");
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(bones->type, JsonType::Array);
    EXPECT_EQ(bones->size, 4);
    std::vector<JsonType> kinds;
    for (Json* b = bones->child; b; b = b->next) {
        kinds.push_back(b->type);
        EXPECT_EQ(b->name, nullptr);
    }
    EXPECT_EQ(kinds, (std::vector<JsonType>{JsonType::Object, JsonType::Object, JsonType::Array, JsonType::Object}));
    Json* arm = bones->child->next;
    // Getter lookups are case-blind too: NAME finds the member written name.
    EXPECT_STREQ(Json_GetString(arm, "NAME", nullptr), "arm");
    EXPECT_STREQ(Json_GetString(arm, "parent", nullptr), "root");
    // The empty array and the empty object both report size 0, and the array has no child.
    EXPECT_EQ(bones->child->next->next->size, 0);
    EXPECT_EQ(bones->child->next->next->child, nullptr);
    EXPECT_EQ(bones->child->next->next->next->size, 0);

    Json* flags = Json_GetItem(root, "flags");
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->child->type, JsonType::True);
    EXPECT_EQ(flags->child->valueInt, 1);
    EXPECT_EQ(flags->child->next->type, JsonType::False);
    EXPECT_EQ(flags->child->next->next->type, JsonType::Null);

    // Duplicate keys are all kept; lookups find the first.
    EXPECT_EQ(Json_GetInt(root, "Dup", 0), 1);
    // A null name finds nothing here, because every member of an object has a name.
    EXPECT_EQ(Json_GetItem(root, nullptr), nullptr);
    // A none name finds the first unnamed child.
    EXPECT_EQ(Json_GetItem(bones, nullptr), bones->child);
    Json_Dispose(root);
    EXPECT_EQ(g_LiveBlocks, 0);
}

TEST_F(SpineJson, GettersFallBackOnlyWhenTheMemberIsMissing) {
    Json* root = Parse("{\"n\": 2.5, \"s\": \"text\", \"nothing\": null, \"yes\": true, \"neg\": -2.5}");
    ASSERT_NE(root, nullptr);
    struct Case {
        const char* name;
        const char* string;
        float number;
        int32_t integer;
    };
    // Present members of another type give zero or null, not the fallback: the string reads as
    // number 0, null reads as nothing, and true reads as integer 1 but float 0. Integers truncate
    // toward zero, so 2.5 gives 2 and -2.5 gives -2.
    const Case cases[] = {
        {"n", nullptr, 2.5f, 2},    {"neg", nullptr, -2.5f, -2}, {"s", "text", 0, 0},
        {"nothing", nullptr, 0, 0}, {"yes", nullptr, 0, 1},      {"missing", "default", 9.5f, 9},
    };
    for (const Case& c : cases) {
        const char* s = Json_GetString(root, c.name, "default");
        EXPECT_EQ(s ? std::string(s) : "(none)", c.string ? c.string : "(none)") << c.name;
        EXPECT_EQ(Json_GetFloat(root, c.name, 9.5f), c.number) << c.name;
        EXPECT_EQ(Json_GetInt(root, c.name, 9), c.integer) << c.name;
    }
    Json_Dispose(root);
    EXPECT_EQ(g_LiveBlocks, 0);
}

TEST_F(SpineJson, NumbersAreReadLeniently) {
    struct Case {
        const char* text;
        float number;
        int32_t integer;
    };
    // A lone minus reads as 0, and a trailing dot or bare exponent letter is ignored. Leading
    // zeros are allowed, and reading stops at the first character that cannot continue the number
    // while the parse still succeeds. The float keeps values past the int32 range, while valueInt
    // is clamped to INT32_MAX or INT32_MIN.
    const Case cases[] = {
        {"2.5", 2.5f, 2},
        {"-2.5", -2.5f, -2},
        {"1e3", 1000, 1000},
        {"1E+2", 100, 100},
        {"25e-1", 2.5f, 2},
        {"-1.5e1", -15, -15},
        {"007", 7, 7},
        {"-", 0, 0},
        {"1.", 1, 1},
        {"1e", 1, 1},
        {"0.1", 0.1f, 0},
        {"123456789012", 123456789012.0f, INT32_MAX},
        {"-1e30", -1e30f, INT32_MIN},
        {"3.75xyz", 3.75f, 3},
    };
    for (const Case& c : cases) {
        Json* root = Parse(c.text);
        ASSERT_NE(root, nullptr) << c.text;
        EXPECT_EQ(root->type, JsonType::Number) << c.text;
        // FLOAT_EQ allows a few units of rounding, which 0.1 and 25e-1 need.
        EXPECT_FLOAT_EQ(root->valueFloat, c.number) << c.text;
        EXPECT_EQ(root->valueInt, c.integer) << c.text;
        Json_Dispose(root);
    }
    EXPECT_EQ(g_LiveBlocks, 0);
}

TEST_F(SpineJson, StringEscapesAndUnicodeBecomeUtf8) {
    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {R"("plain")", "plain"},
        {R"("a\u00e9b")",
         "a\xC3\xA9"
         "b"},
        {R"("\u20AC")", "\xE2\x82\xAC"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("x\uDC00y")", "xy"},
        {R"("x\u0000y")", "xy"},
        {R"("x\uD83Dy")", "xy"},        // high unit not followed by a low one
        {R"("x\uD83D\u0041y")", "xy"},  // followed by an escape that is not low: both consumed
        {R"("\"q\" \\ \/ \b\f\n\r\t \z")", "\"q\" \\ / \b\f\n\r\t z"},
        {"\"open to the end", "open to the end"},
        {R"("\u00)", ""},  // cut short by the end of the text
        {"\"ends in a backslash\\", "ends in a backslash"},
        {R"("\u")", ""},
        {R"("\u"abc")", ""},  // the quote ends the string, not the escape
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringOf(c.text), c.bytes) << c.text;
        EXPECT_EQ(g_LiveBlocks, 0) << c.text;
    }
}

TEST_F(SpineJson, MalformedTextFailsAtTheOffendingCharacter) {
    struct Case {
        std::string text;
        ptrdiff_t errorAt;  // -1: no position
    };
    // Each position is the offset of the character where reading stopped: 7 in [1, 2, ] is the ]
    // after the comma, 7 in {"a": 1 is the end of the text, and 16 in the nested case is the f of
    // fals. A partial literal points at its own start. Six hundred brackets fail at offset 513,
    // the 514th opening bracket.
    const Case cases[] = {
        {"[1, 2, ]", 7},
        {"{\"a\" 1}", 5},
        {"{\"a\": 1,}", 8},
        {"{a: 1}", 1},
        {"[1 2]", 3},
        {"{\"a\": 1", 7},
        {"[", 1},
        {"+1", 0},
        {".5", 0},
        {"nul", 0},
        {"tru", 0},
        {"", 0},
        {"  ", 2},
        {"{\"k\": [1, {\"x\": fals}]}", 16},
        {std::string(600, '[') + std::string(600, ']'), 513},
    };
    for (const Case& c : cases) {
        std::vector<char> exact(c.text.begin(), c.text.end());
        exact.push_back('\0');
        EXPECT_EQ(Json_Create(exact.data()), nullptr) << c.text;
        const char* at = Json_GetError();
        ASSERT_NE(at, nullptr) << c.text;
        // The error points into the caller's block, so the difference is taken while exact is
        // still alive.
        EXPECT_EQ(at - exact.data(), c.errorAt) << c.text;
        // A failed parse must free every node it had already built.
        EXPECT_EQ(g_LiveBlocks, 0) << c.text;
    }

    // Nesting up to the limit still reads.
    Json* deep = Parse(std::string(400, '[') + std::string(400, ']'));
    ASSERT_NE(deep, nullptr);
    Json_Dispose(deep);
    EXPECT_EQ(g_LiveBlocks, 0);

    // A success and a none text clear the position; so does the reset.
    Json_Dispose(Parse("[]"));
    // The success clears the position left by the last failed case.
    EXPECT_EQ(Json_GetError(), nullptr);
    EXPECT_EQ(Parse("{"), nullptr);
    EXPECT_EQ(Json_Create(nullptr), nullptr);
    // The failure on { sets the position again; a null text then returns null and clears it.
    EXPECT_EQ(Json_GetError(), nullptr);
    EXPECT_EQ(Parse("}"), nullptr);
    ResetAreas();
    // ResetAreas, from the test support code, clears the position set by the failure on }.
    EXPECT_EQ(Json_GetError(), nullptr);
}

}  // namespace

}  // namespace spine_json_test
