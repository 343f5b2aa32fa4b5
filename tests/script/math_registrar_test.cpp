/*
 * Checks the builtin table that InitMathFunctions fills. Every registered builtin must match
 * kExpected in index order, with its declared argument count, and aliases must share one function
 * pointer. A builtin looked up by name must also run through Function_CallByIndex and report
 * argument errors under its own name. Function_Find maps a name to an index, and Function_GetEntry
 * reads back the entry, function and count stored at that index.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/builtins/math_registrar.h"
#include "engine/script/builtin_registry.h"
#include "tests/engine_fixture.h"
#include "tests/script/value_test_support.h"

namespace script_math_registrar_test {

namespace {

// Adds nothing to EngineTest; each test calls InitMathFunctions itself.
class MathRegistrarTest : public EngineTest {
protected:
};

// Compiled game code calls these builtins by index: the order and the
// declared arities are fixed.
const char* const kExpected =
    "is_bool 1,is_real 1,is_string 1,is_array 1,is_undefined 1,is_int32 1,is_int64 1,is_ptr 1,is_vec3 1,"
    "is_vec4 1,is_matrix 1,is_nan 1,is_infinity 1,typeof 1,array_length_1d 1,array_length_2d 2,"
    "array_height_2d 1,array_get 2,array_set 3,array_set_pre 3,array_set_post 3,array_get_2D 3,array_set_2D 4,"
    "array_set_2D_pre 4,array_set_2D_post 4,array_equals 2,array_create -1,array_copy 5,random 1,random_range 2,"
    "irandom 1,irandom_range 2,random_use_old_version 1,random_set_seed 1,random_get_seed 0,randomize 0,"
    "randomise 0,abs 1,round 1,floor 1,ceil 1,sign 1,frac 1,sqrt 1,sqr 1,exp 1,ln 1,log2 1,log10 1,sin 1,cos 1,"
    "tan 1,arcsin 1,arccos 1,arctan 1,arctan2 2,dsin 1,dcos 1,dtan 1,darcsin 1,darccos 1,darctan 1,darctan2 2,"
    "degtorad 1,radtodeg 1,power 2,logn 2,min -1,max -1,min3 3,max3 3,mean -1,median -1,choose -1,clamp 3,"
    "lerp 3,real 1,bool 1,string 1,int64 1,ptr 1,string_format 3,chr 1,ansi_char 1,ord 1,string_length 1,"
    "string_pos 2,string_copy 3,string_char_at 2,string_ord_at 2,string_byte_length 1,string_byte_at 2,"
    "string_set_byte_at 3,string_delete 3,string_insert 3,string_lower 1,string_upper 1,string_repeat 2,"
    "string_letters 1,string_digits 1,string_lettersdigits 1,string_replace 3,string_replace_all 3,"
    "string_count 2,string_hash_to_newline 1,point_distance 4,point_direction 4,lengthdir_x 2,lengthdir_y 2,"
    "point_distance_3d 6,dot_product 4,dot_product_normalised 4,dot_product_normalized 4,dot_product_3d 6,"
    "dot_product_3d_normalised 6,dot_product_3d_normalized 6,math_set_epsilon 1,math_get_epsilon 0,"
    "angle_difference 2";

// Returns the function registered under name, or null when no builtin has that name. The entry and
// count outputs are passed as null because only the function is wanted.
BuiltinFunction FunctionOf(const char* name) {
    int32_t id = -1;
    if (!Function_Find(name, &id)) return nullptr;
    BuiltinFunction fn = nullptr;
    Function_GetEntry(id, nullptr, &fn, nullptr);
    return fn;
}

TEST_F(MathRegistrarTest, RegistersEveryBuiltinInIndexOrder) {
    InitMathFunctions();
    std::string actual;
    for (int32_t i = 0; i < Function_Count(); ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t count = 0;
        Function_GetEntry(i, &entry, &fn, &count);
        // entry->name is read for this message and again below, so an entry must come back for
        // every index below Function_Count.
        EXPECT_NE(fn, nullptr) << entry->name;
        if (i > 0) actual += ",";
        // Rebuilds the same comma-separated form as kExpected, so a single string comparison
        // checks order, names and arities together.
        actual += std::string(entry->name) + " " + std::to_string(count);
    }
    EXPECT_EQ(actual, kExpected);
    EXPECT_EQ(Function_Count(), 119);
}

TEST_F(MathRegistrarTest, AliasesShareOneFunction) {
    InitMathFunctions();
    // Each pair names one builtin under two spellings. The lookups must return the same pointer,
    // not two equal implementations.
    EXPECT_EQ(FunctionOf("randomize"), FunctionOf("randomise"));
    EXPECT_EQ(FunctionOf("dot_product_normalised"), FunctionOf("dot_product_normalized"));
    EXPECT_EQ(FunctionOf("dot_product_3d_normalised"), FunctionOf("dot_product_3d_normalized"));
}

TEST_F(MathRegistrarTest, BuiltinsRunThroughTheGenericCall) {
    InitMathFunctions();
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("point_distance", &id));
    ScriptValue a[] = {ScriptValue::Real(0), ScriptValue::Real(0), ScriptValue::Real(6), ScriptValue::Real(8)};
    ScriptValue* args[] = {&a[0], &a[1], &a[2], &a[3]};
    ScriptValue result = ScriptValue::Undefined();
    // Four real arguments: the distance from (0, 0) to (6, 8) is sqrt(36 + 64) = 10.
    Function_CallByIndex(nullptr, nullptr, &result, 4, id, args);
    ASSERT_TRUE(result.is(ValueKind::Real));
    EXPECT_EQ(result.real, 10.0);

    // A getter's refusal names the builtin it ran in.
    valuetest::ErrorCapture capture;
    ASSERT_TRUE(Function_Find("sqr", &id));
    ScriptValue undefinedArg = ScriptValue::Undefined();
    ScriptValue* one[] = {&undefinedArg};
    // Passing an undefined argument where sqr reads a number must produce exactly one message.
    Function_CallByIndex(nullptr, nullptr, &result, 1, id, one);
    ASSERT_EQ(capture.messages().size(), 1u);
    // rfind at position 0 is a prefix test: the message must start with the builtin name and the
    // argument number.
    EXPECT_EQ(capture.messages()[0].rfind("sqr argument 1", 0), 0u) << capture.joined();
}

}  // namespace

}  // namespace script_math_registrar_test
