// The script, timeline and object resource builtins.
#pragma once

void InitScriptResourceFunctions();
void InitTimelineResourceFunctions();
void InitObjectResourceFunctions();
