// libbvxapi: the platform's database and general services.  The routines
// live in the components beside this file (decimal, filter, storage,
// changeset, site); this file only gives the shared library its identity.
extern "C" const char* kvPlatformVersion() { return "55A"; }
