/*
 * Sessions, module strings and messages, security, application data and the
 * small memory and text helpers of the platform.
 *
 * A session is one signed-on user of one company of a site.  Its C record,
 * KvSession, is what the `context` member of a call block points at and what
 * the views pass back to the platform routines.  Layout (64-bit):
 *
 *   offset  size  member
 *        0     4  size          sizeof(KvSession), for versioning
 *        4     9  user          signed-on user, upper case, NUL-terminated
 *       13     7  company       company ID, NUL-terminated
 *       20     4  language      language code ("ENG"), NUL-terminated
 *       24     4  sessionDate   yyyymmdd
 *       28     2  companyLink   the session's own database link to its company
 *       30     2  (padding)
 *       32     8  platform      platform-private state (site, error list, links)
 *
 * The error list of a session collects the messages raised while it works
 * (number, severity, text, source); tools print it, the UI shows it.
 *
 * A site is a folder holding the system database (users, groups, companies,
 * profiles, per-user settings) and the company databases.
 */
#ifndef KESTAV_SESSION_H
#define KESTAV_SESSION_H

#include <stddef.h>
#include <stdint.h>

#include "status.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t KvLink;

typedef struct KvSession {
    uint32_t size;
    char user[9];
    char company[7];
    char language[4];
    int32_t sessionDate;
    KvLink companyLink;
    void* platform;
} KvSession;

/* ---- sign-on and links ----------------------------------------------------------- */

/* Sign a user on to a company of the site in siteDir.  password may be null
   for a user without a password.  Answers KV_NO_RIGHT for an unknown user, a
   wrong password or a user not assigned to the company (when its security is
   on); the text of the refusal is in kvLastSignOnError. */
KvStatus kvSignOn(const char* siteDir, const char* company, const char* user,
                  const char* password, KvSession** out);
const char* kvLastSignOnError(void);
void kvSignOff(KvSession* session);

/* Another independent database link to the session's company. */
KvStatus kvLinkOpen(KvSession* session, KvLink* link);
KvStatus kvLinkClose(KvLink link);
/* The session a link belongs to, or null. */
KvSession* kvLinkSession(KvLink link);

/* ---- error list ------------------------------------------------------------------- */

enum { KV_SEVERITY_INFO = 1, KV_SEVERITY_WARNING = 2, KV_SEVERITY_ERROR = 3 };

int32_t kvErrorCount(const KvSession* session);
/* Entry index (0-based): its message number, severity, text and source. */
KvStatus kvErrorAt(const KvSession* session, int32_t index, int32_t* number, int16_t* severity,
                   char* text, size_t textSize, char* source, size_t sourceSize);
void kvErrorAdd(KvSession* session, int16_t severity, int32_t number, const char* text,
                const char* source);
void kvErrorClear(KvSession* session);

/* ---- module strings and messages ---------------------------------------------------- */

/* Load string number of application app ("LX") in the session's language into
   buf (NUL-terminated, cut to size).  Answers the text's length, 0 when absent. */
int32_t moduleString(const KvSession* session, const char* app, int32_t number, char* buf,
                     int32_t size);

/* Raise message number of app onto the session's error list.  Each argument
   below 65536 is a module string number of app; larger values are pointers to
   NUL-terminated texts; 0 means no argument.  The message text names its
   arguments %1, %2, %3.  Answers 0. */
KvStatus raiseMessage(KvSession* session, const char* app, int32_t number, uintptr_t arg1,
                      uintptr_t arg2, uintptr_t arg3);

/* Raise a database or platform failure for a view: the view's name string,
   the error category and code (from dbLastError or a filter step), and the
   status.  errorRecord may be null.  Answers status.
   Category 0 names a platform error by its number in code (1 table does not
   match its definition, 109 change set attached, 114 too many nested
   transactions, 227 no open transaction); categories 1 to 5 are those of
   KvDbError, 4 with a filter step code.  The entry on the error list has
   source "KV" and the number of the platform message used. */
KvStatus raiseError(KvSession* session, const char* app, int32_t nameString, int16_t category,
                    int32_t code, KvStatus status, const void* errorRecord);

/* ---- security ------------------------------------------------------------------------- */

/* Nonzero when security is on for the link's company. */
int securityActive(KvLink link);
/* Nonzero when the link's user is not subject to security checks. */
int securityExempt(KvLink link);
/* Nonzero when the session's user holds resource (10 characters, blank padded
   or shorter) for application app ("PO") in the link's company: granted by
   one of the user's groups there, or lent by a posting run under way.  The
   administrator's resource "**ADMIN**" counts whichever application a group
   grants it for. */
int securityHasAppResource(const KvSession* session, KvLink link, const char* app, const char* resource);
/* The same for application "LX". */
int securityHasResource(const KvSession* session, KvLink link, const char* resource);

/* A posting run of application app ("LX"): the module writes into the other
   modules' views on behalf of a user who may post, without that user holding
   their maintain resources.  securityBeginPosting answers KV_NO_RIGHT when
   the user may not post for app (for "LX": holds no "LXFBC", while the
   company's security is on and the user is not exempt); otherwise, until the
   matching securityEndPosting, the session holds what app's posting writes
   with (for "LX": "POMAINTAIN", "ICMAINTAIN" and "APMAINTAIN" of purchasing,
   inventory and payables).  Runs may nest; KV_NOT_FOUND for an application
   that does not post. */
KvStatus securityBeginPosting(KvSession* session, const char* app);
void securityEndPosting(KvSession* session);

/* ---- application data (activation records) ---------------------------------------------- */

typedef struct KvAppData KvAppData;
KvStatus appDataOpen(KvLink link, KvAppData** out);
/* Write one application record (at least 12 bytes: application code at 0..1,
   version at record[size-5..size-3] as laid out by the caller). */
KvStatus appDataWrite(KvAppData* data, const void* record, int16_t size);
KvStatus appDataClose(KvAppData* data);

/* ---- reading another view's field ---------------------------------------------------------- */

/* Read field number of the first record of view viewId (in its order 0) into buf.
   Nonzero when the value was read. */
int viewReadField(KvSession* session, KvLink link, const char* viewId, int32_t field, void* buf,
                  int32_t size);

/* ---- view registration ---------------------------------------------------------------------- */

/* Register an open view under its view ID; answers the token that identifies
   the instance in observer events (unique within the process). */
int32_t viewRegister(const char* viewId);

/* ---- memory and text ------------------------------------------------------------------------ */

void* memAlloc(size_t size); /* zero-filled; null when memory runs out */
void memFree(void* p);
void memCopy(void* dst, const void* src, size_t n);
void memFill(void* dst, int byte, size_t n);
int memCompare(const void* a, const void* b, size_t n);
/* Copy src into a blank-padded field of size bytes (no NUL written). */
void textCopyPadded(char* dst, size_t size, const char* src);
/* Append src to the NUL-terminated dst of capacity size; answers the new length. */
size_t textAppend(char* dst, size_t size, const char* src);
size_t textLength(const char* s);
size_t textCopy(char* dst, size_t size, const char* src);
/* Remove trailing blanks in place; answers the new length. */
size_t textTrim(char* s);
/* Free a text the platform allocated (filterSplit and friends). */
void textFree(char* text);

#ifdef __cplusplus
}
#endif
#endif
