// Fills the built-in variable table: the instance variables, then the
// global ones, then the OS variables. Variable_Init empties it first.
#pragma once

void BuiltinVariables_RegisterAll();
