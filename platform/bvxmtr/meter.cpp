// The progress meter routines of meter.h.  A meter keeps the sink that was in
// force when it opened, so that installing another sink never sends half of a
// meter's events elsewhere.  Percentages outside 0..100 are clamped.
#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "default_sink.h"
#include "kestav/meter.h"

struct KvMeter {
    KvMeterSink sink = nullptr;
    void* user = nullptr;
    int16_t percent = 0;
    std::string text;  // the last text shown
    std::unique_ptr<kv::mtr::DefaultSinkState> defaultState;  // set when the default sink is in use
};

namespace {

std::mutex sinkMutex;
KvMeterSink installedSink = nullptr;  // null: the default sink
void* installedUser = nullptr;

}  // namespace

extern "C" void meterSetSink(KvMeterSink sink, void* user) {
    std::lock_guard lock(sinkMutex);
    installedSink = sink;
    installedUser = sink ? user : nullptr;
}

extern "C" KvMeter* meterOpen(KvSession*, const char* title) {
    try {
        auto meter = std::make_unique<KvMeter>();
        {
            std::lock_guard lock(sinkMutex);
            meter->sink = installedSink;
            meter->user = installedUser;
        }
        if (meter->sink == nullptr) {
            meter->defaultState = std::make_unique<kv::mtr::DefaultSinkState>();
            meter->defaultState->terminal = kv::mtr::stderrIsTerminal();
            meter->sink = &kv::mtr::defaultSink;
            meter->user = meter->defaultState.get();
        }
        meter->sink(meter->user, KV_METER_OPEN, 0, title ? title : "");
        return meter.release();
    } catch (...) {
        return nullptr;  // out of memory: the caller goes on without a meter
    }
}

extern "C" KvStatus meterPercent(KvMeter* meter, int16_t percent) {
    if (meter == nullptr) return KV_INVALID_ARGUMENT;
    meter->percent = std::clamp<int16_t>(percent, 0, 100);
    try {
        meter->sink(meter->user, KV_METER_PERCENT, meter->percent, meter->text.c_str());
    } catch (...) {
        return KV_MEMORY;
    }
    return KV_OK;
}

extern "C" KvStatus meterText(KvMeter* meter, const char* text) {
    if (meter == nullptr) return KV_INVALID_ARGUMENT;
    try {
        meter->text = text ? text : "";
        meter->sink(meter->user, KV_METER_TEXT, meter->percent, meter->text.c_str());
    } catch (...) {
        return KV_MEMORY;
    }
    return KV_OK;
}

extern "C" KvStatus meterClose(KvMeter* meter) {
    if (meter == nullptr) return KV_INVALID_ARGUMENT;
    try {
        meter->sink(meter->user, KV_METER_CLOSE, meter->percent, meter->text.c_str());
    } catch (...) {
        // The meter is freed all the same.
    }
    delete meter;
    return KV_OK;
}
