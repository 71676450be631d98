/*
 * Progress meter (libbvxmtr).  A meter shows a title, a percentage and a
 * line of text on its sink.  The default sink draws a bar on a terminal and
 * writes plain lines otherwise; tools and the UI may install their own sink.
 */
#ifndef KESTAV_METER_H
#define KESTAV_METER_H

#include <stdint.h>

#include "session.h"
#include "status.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KvMeter KvMeter;

KvMeter* meterOpen(KvSession* session, const char* title);
KvStatus meterPercent(KvMeter* meter, int16_t percent);
KvStatus meterText(KvMeter* meter, const char* text);
KvStatus meterClose(KvMeter* meter);

/* A sink receives every meter event. kind: 0 open (text = title), 1 percent,
   2 text, 3 close.  Every event carries the meter's current percentage
   (0..100, clamped) and, after open, its current text (never null). */
enum KvMeterEvent { KV_METER_OPEN = 0, KV_METER_PERCENT = 1, KV_METER_TEXT = 2, KV_METER_CLOSE = 3 };
typedef void (*KvMeterSink)(void* user, int kind, int16_t percent, const char* text);
/* Install a sink for meters opened afterwards (null restores the default). */
void meterSetSink(KvMeterSink sink, void* user);

#ifdef __cplusplus
}
#endif
#endif
