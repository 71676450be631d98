/*
 * Company services: the currencies a company knows, its exchange rates and
 * its profile, kept in platform tables of the company database.
 *
 * Conventions
 *   - Currency codes are 3 letters, rate types 2 characters ("SP"); both are
 *     taken case-insensitively and stored in upper case.  Dates are yyyymmdd.
 *   - An exchange rate is a packed decimal of KV_RATE_SIZE bytes with
 *     KV_RATE_DECIMALS decimals (decimal.h), its operation 1 (multiply: home
 *     amount = source amount * rate) or 2 (divide: home = source / rate).
 *   - The rate in force on a date is the one with the latest effective date
 *     on or before it.  A currency converted to itself answers rate 1,
 *     operation 1, whether or not any rate is stored.
 *   - A look-up that finds nothing answers KV_NOT_FOUND (119) and leaves a
 *     text for dbLastError on the link saying what is missing and how to add
 *     it; nothing is written to the session's error list.
 *   - Routines never change the database; lxadmin and the platform tools
 *     maintain the tables.
 */
#ifndef KESTAV_COMPANY_H
#define KESTAV_COMPANY_H

#include <stddef.h>
#include <stdint.h>

#include "session.h"
#include "status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KV_RATE_SIZE 8
#define KV_RATE_DECIMALS 7

enum { KV_RATE_MULTIPLY = 1, KV_RATE_DIVIDE = 2 };

/* The number of decimals (0..4) of a currency's amounts. */
KvStatus kvCurrencyDecimals(KvLink link, const char* currency, int16_t* decimals);

/* The rate in force on yyyymmdd for converting sourceCurrency into
   homeCurrency under rateType.  rate (KV_RATE_SIZE bytes) and rateText (the
   rate with KV_RATE_DECIMALS decimals, "1.0850000"; at least 24 bytes) may
   each be null; operation receives 1 or 2. */
KvStatus kvExchangeRate(KvLink link, const char* homeCurrency, const char* rateType,
                        const char* sourceCurrency, int32_t yyyymmdd, void* rate, char* rateText,
                        size_t rateTextSize, int16_t* operation);

/* The company record of the link's company, NUL-terminated texts. */
typedef struct KvCompanyProfile {
    char company[7];            /* company ID */
    char name[61];              /* the company's name */
    char homeCurrency[4];       /* currency of its books */
    char rateType[3];           /* rate type its conversions use ("SP") */
    char functionalCurrency[4]; /* currency it reports in; the home currency unless set */
} KvCompanyProfile;

/* A company without a stored profile answers one made from the link: its
   ID as name, the link's home currency as home and functional currency,
   rate type "SP". */
KvStatus kvCompanyProfile(KvLink link, KvCompanyProfile* profile);

#ifdef __cplusplus
}
#endif
#endif
