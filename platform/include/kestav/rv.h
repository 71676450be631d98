/*
 * The view runtime (libbvxrv): status hooks, the view manager and calls into
 * other views.
 *
 * The view manager finds a view library by view ID through the catalog
 * (catalog.txt beside the libraries, or the folder named by KESTAV_VIEWS):
 * one line per view, "VIEWID LIBRARYFILE", '#' starts a comment.  A library
 * is loaded once per process and shared by every caller.
 *
 * Status hooks: every step of a view passes its status through statusByOp,
 * statusByLink or statusByStep with a tag; they answer the status unchanged.
 * With KESTAV_TRACE=1 in the environment (or kvTraceEnable) every view call
 * and every nonzero step status is written to standard error.
 */
#ifndef KESTAV_RV_H
#define KESTAV_RV_H

#include <stdint.h>

#include "session.h"
#include "status.h"
#include "view.h"

#ifdef __cplusplus
extern "C" {
#endif

KvStatus statusByOp(int32_t op, KvStatus status);
KvStatus statusByLink(int32_t tag, KvStatus status);
KvStatus statusByStep(int32_t tag, KvStatus status);
void kvTraceEnable(int on);

typedef struct KvBoundView KvBoundView;

/* Bind the library of viewId for application app ("LX"); null when the
   catalog has no such view or its library cannot be loaded. */
KvBoundView* viewBind(const char* viewId, const char* app);
void viewRelease(KvBoundView* view);
/* Why the calling thread's last viewBind answered null (empty after a
   successful bind): a sentence the user can act on. */
const char* kvViewBindError(void);
KvRotoEntry viewRoto(const KvBoundView* view);
KvIdentifyEntry viewIdentify(const KvBoundView* view);

/* Open an instance of a bound view (op 0, or op -10000 with flags >= 0). */
KvStatus viewOpen(KvBoundView* view, KvSession* session, KvLink link, int32_t flags,
                  void** instance);
/* Close an instance (op 1). */
KvStatus viewCloseInstance(KvBoundView* view, void* instance);
/* The static create (op 28) and drop (op 32) of a bound view. */
KvStatus viewCreateTables(KvBoundView* view, KvSession* session, KvLink link);
KvStatus viewDropTables(KvBoundView* view, KvSession* session, KvLink link);

/* One operation of another view's instance: routine is that view's rotoEntry
   (as handed over in a composition pair), block a call block whose instance is
   that view's.  Answers the status. */
KvStatus viewOp(KvRotoEntry routine, KvCallBlock* block);

/* Composition pair handed to op 3, one per slot. */
typedef struct KvComposePair {
    KvRotoEntry routine;
    void* instance;
} KvComposePair;

/* The catalog folder in use (where the view libraries live). */
const char* viewCatalogDir(void);

#ifdef __cplusplus
}
#endif
#endif
