// Trace lines of procedure and co-expression events, written to &errout while
// &trace is not zero. Each routine counts a positive &trace down by one.
#pragma once

#include "runtime/descriptor.h"
#include "runtime/static_data.h"

// &trace is not zero.
inline bool tracing() { return int_val(keyword_value(sdata.kw_trace)) != 0; }

// `ipc` of the register file locates the line: the instruction after a call
// for calls, the current instruction otherwise.
void trace_call(Addr proc_block, int nargs, Addr first_arg);
void trace_return(Addr proc_block, Descriptor result);
void trace_fail(Addr proc_block);
void trace_suspend(Addr proc_block, Descriptor value);
void trace_resume(Addr proc_block);
void trace_activation(Addr current, Descriptor transmitted, Addr activated);
void trace_coexpr_result(Addr current, Descriptor value, Addr activator);
void trace_coexpr_fail(Addr current, Addr activator);
