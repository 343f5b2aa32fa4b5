// The json-c wrapper the object runtime and the data builtins share: the
// holder's ownership, the parse with its stopping point and depth limit, and
// the text of reals.
#include <gtest/gtest.h>

#include <json-c/json.h>

#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "engine/js/json_tree.h"

namespace js_json_tree_test {

namespace {

TEST(JsonTreeTest, HolderOwnsOneReferenceAndMovesIt) {
    json_object* node = json_object_new_array();
    json_object_get(node);  // the test's own reference, to watch the count
    {
        JsonTree first(node);
        JsonTree second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), node);
        JsonTree third;
        third = std::move(second);
        EXPECT_STREQ(third.Text(), "[ ]");
    }
    // The holder released its reference: ours is the last, and put frees it.
    EXPECT_EQ(json_object_put(node), 1);

    JsonTree held(json_object_new_int(5));
    json_object* taken = held.release();
    EXPECT_FALSE(held);
    EXPECT_STREQ(held.Text(), "null");
    EXPECT_EQ(json_object_put(taken), 1);
}

TEST(JsonTreeTest, ParseStopsAfterOneValue) {
    struct Case {
        const char* text;
        bool parsed;
        size_t end;
        const char* written;  // the tree's text when parsed
    } cases[] = {
        {"{\"a\":[1,2.5,true]}", true, 18, "{ \"a\": [ 1, 2.5, true ] }"},
        // The tokener takes the white space after a closed value and stops
        // at the next character.
        {"[1] ", true, 4, "[ 1 ]"},
        {"[1]  x", true, 5, "[ 1 ]"},
        // A value that only the end of the text completes.
        {"123", true, 3, "123"},
        {"-0.5e1", true, 6, "-0.5e1"},
        {"true", true, 4, "true"},
        {"null", true, 4, "null"},
        {"", false, 0, nullptr},
        {"   ", false, 3, nullptr},
        {"[1,", false, 3, nullptr},
        {"{\"a\" 1}", false, 5, nullptr},
        {"tru", false, 3, nullptr},
    };
    for (const Case& c : cases) {
        const JsonParse parse = Json_Parse(c.text, std::strlen(c.text));
        EXPECT_EQ(parse.parsed, c.parsed) << c.text;
        EXPECT_EQ(parse.end, c.end) << c.text;
        if (c.parsed) {
            EXPECT_STREQ(parse.tree.Text(), c.written) << c.text;
        } else {
            EXPECT_FALSE(parse.tree) << c.text;
        }
    }
}

TEST(JsonTreeTest, ParseRefusesNestingBeyondTheLimit) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    for (const int limit : {kJsonMaxDepth, 32}) {
        const std::string fits = nested(limit), deeper = nested(limit + 1);
        EXPECT_TRUE(Json_Parse(fits.c_str(), fits.size(), limit).parsed) << limit;
        EXPECT_FALSE(Json_Parse(deeper.c_str(), deeper.size(), limit).parsed) << limit;
    }
    const std::string far = nested(100000);
    EXPECT_FALSE(Json_Parse(far.c_str(), far.size()).parsed);
}

TEST(JsonTreeTest, RealsWriteSixDecimalsUnlessThatLosesTheNumber) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.000000"},
        {1.5, "1.500000"},
        {-2.0, "-2.000000"},
        {0.1, "0.100000"},
        {0.1234567, "0.1234567"},  // "0.123457" would be another number
        {1.0 / 3.0, "0.3333333333333333"},
        {1e-7, "1e-07"},
        {123456789.125, "123456789.125000"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) {
        const JsonTree tree(Json_NewReal(c.value));
        EXPECT_STREQ(tree.Text(), c.text) << c.value;
    }
}

}  // namespace

}  // namespace js_json_tree_test
