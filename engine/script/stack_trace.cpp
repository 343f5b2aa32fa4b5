/*
 * Holds the head of the process-wide script call-stack list.
 */
#include "engine/script/stack_trace.h"

StackTraceRecord* g_StackTraceHead = nullptr;
