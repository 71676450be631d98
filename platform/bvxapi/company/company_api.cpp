// The C routines of kestav/company.h over the company services' C++
// interface.  A refusal leaves its message for dbLastError on the link; no
// exception leaves a routine.
#include <cstring>

#include "company/company_tables.h"
#include "kestav/decimal.h"
#include "storage/link.h"

using namespace kv::company;

namespace {

// Record the refusal on the link for dbLastError and answer its status.
KvStatus answer(KvLink handle, const Outcome& o) {
    // A refusal is recorded only when the handle still names a link; its status is answered either
    // way.
    if (o.ok()) return KV_OK;
    if (kv::storage::Link* link = kv::storage::findLink(handle))
        link->fail(o.status, kv::storage::kStorage, 0, o.message);
    return o.status;
}

// guarded is noexcept and catches everything, so no exception reaches a C caller. Any exception,
// whatever its kind, is answered as KV_MEMORY.
template <typename F>
KvStatus guarded(KvLink link, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return answer(link, {KV_MEMORY, "The company services ran out of memory."});
    }
}

void copyText(char* dst, size_t size, const std::string& s) {
    // The text is truncated to size - 1 and always terminated. For example, size 4 with "EURO"
    // copies "EUR" and a terminator.
    const size_t n = s.size() < size - 1 ? s.size() : size - 1;
    std::memcpy(dst, s.data(), n);
    dst[n] = '\0';
}

// Null texts are passed to the services as empty strings.
const char* orEmpty(const char* s) { return s ? s : ""; }

}  // namespace

extern "C" KvStatus kvCurrencyDecimals(KvLink link, const char* currency, int16_t* decimals) {
    // A null output is refused at once, with no message left on the link.
    if (!decimals) return KV_INVALID_ARGUMENT;
    return guarded(link, [&]() -> KvStatus {
        Currency c;
        Outcome o = findCurrency(link, orEmpty(currency), c);
        // decimals is written only when the currency is found.
        if (o.ok()) *decimals = c.decimals;
        return answer(link, o);
    });
}

extern "C" KvStatus kvExchangeRate(KvLink link, const char* homeCurrency, const char* rateType,
                                   const char* sourceCurrency, int32_t yyyymmdd, void* rate,
                                   char* rateText, size_t rateTextSize, int16_t* operation) {
    // operation is required. rate and rateText are optional, but a given rateText must hold at
    // least 24 bytes.
    if (!operation || (rateText && rateTextSize < 24)) return KV_INVALID_ARGUMENT;
    return guarded(link, [&]() -> KvStatus {
        ExchangeRate r;
        Outcome o = rateInForce(link, orEmpty(homeCurrency), orEmpty(rateType), orEmpty(sourceCurrency),
                                yyyymmdd, r);
        if (!o.ok()) return answer(link, o);
        // The stored rate text is turned into a decimal of KV_RATE_SIZE bytes with
        // KV_RATE_DECIMALS. Text that will not convert answers KV_BAD_VALUE.
        if (rate && decFromText(rate, KV_RATE_SIZE, KV_RATE_DECIMALS, r.rate.c_str()) != KV_OK)
            return answer(link, {KV_BAD_VALUE, "The stored rate " + r.rate + " cannot be read back."});
        if (rateText) copyText(rateText, rateTextSize, r.rate);
        *operation = r.operation;
        return KV_OK;
    });
}

extern "C" KvStatus kvCompanyProfile(KvLink link, KvCompanyProfile* profile) {
    if (!profile) return KV_INVALID_ARGUMENT;
    return guarded(link, [&]() -> KvStatus {
        Profile p;
        Outcome o = readProfile(link, p);
        if (!o.ok()) return answer(link, o);
        // The profile is cleared only after a successful read, so a failure leaves it untouched.
        // Bytes past each copied text are zero.
        std::memset(profile, 0, sizeof *profile);
        copyText(profile->company, sizeof profile->company, p.company);
        copyText(profile->name, sizeof profile->name, p.name);
        copyText(profile->homeCurrency, sizeof profile->homeCurrency, p.homeCurrency);
        copyText(profile->rateType, sizeof profile->rateType, p.rateType);
        copyText(profile->functionalCurrency, sizeof profile->functionalCurrency, p.functionalCurrency);
        return KV_OK;
    });
}
