// The runtime's diagnostic trace: one line per view call and per nonzero step
// status on standard error, switched on by KESTAV_TRACE=1 in the environment
// or by kvTraceEnable.  Line format (one write per line, so lines of several
// threads never interleave):
//   kestav: <what happened>
#ifndef KV_RV_TRACE_H
#define KV_RV_TRACE_H

namespace kv::rv {

// True while tracing is on.  The environment is read once, on first use;
// kvTraceEnable overrides it from then on.
bool traceOn();

// Write one trace line (printf format, no newline needed).  Callers check
// traceOn() first so that formatting costs nothing when tracing is off.
void traceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kv::rv

#endif
