// Script builtins over the digests and base64: base64_encode,
// base64_decode, md5_string_unicode, md5_string_utf8, md5_file,
// sha1_string_unicode, sha1_string_utf8 and sha1_file (one argument each).
#pragma once

class CInstance;
struct ScriptValue;

void F_Base64Encode(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_Base64Decode(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_Md5StringUnicode(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_Md5StringUtf8(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_Md5File(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_Sha1StringUnicode(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_Sha1StringUtf8(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_Sha1File(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Registers the eight builtins above, in that order, one argument each.
void Digest_RegisterBuiltins();
