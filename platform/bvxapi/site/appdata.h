// Activation records of a company: which applications have their data set up
// in the company database, at which version and since when.  They live in the
// platform table KVAPPS of the company database, created through the db.h
// routines on first use; one record per application (key: application code).
//
// Table KVAPPS, record length 36:
//   APPID     char 2   offset 0   application code ("LX")
//   DATALEVEL char 2   offset 2   data level from the activation record ("00")
//   VERSION   char 3   offset 4   version ("55A")
//   DATEWRIT  date 5   offset 7   session date when the record was written
//   AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG (stamped by the platform)
#ifndef KV_SITE_APPDATA_H
#define KV_SITE_APPDATA_H

#include <cstdint>
#include <string>
#include <vector>

#include "kestav/session.h"
#include "site/site.h"

namespace kv::site {

struct Activation {
    std::string app;
    std::string dataLevel;
    std::string version;
    int32_t dateWritten = 0;  // yyyymmdd
    std::string writtenBy;    // user who wrote it
};

// The activation records of the link's company, by application code; none
// when the table was never created.
Outcome listActivations(KvLink link, std::vector<Activation>& out);

}  // namespace kv::site

#endif
