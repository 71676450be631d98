// lxadmin activate, and company create --activate: run the module's
// initialization view (LX0100) for a company, with its progress on the
// terminal, and report what it raised.
#include <cstdlib>
#include <iostream>

#include "commands.h"
#include "company_db.h"
#include "kestav/rv.h"
#include "kestav/session.h"
#include "view_client.h"

namespace lxadmin {

int activateCompany(const std::string& siteDir, const std::string& companyId) {
    std::unique_ptr<kv::site::Site> site;
    kv::site::Outcome o = kv::site::Site::open(siteDir, site);
    if (!o.ok()) return finish(o, "");
    kv::site::CompanyRecord company;
    o = site->findCompany(upper(companyId), company);
    if (!o.ok()) return finish(o, "");
    std::vector<kv::site::Activation> acts;
    o = readActivations(*site, company, acts);
    if (!o.ok()) return finish(o, "");
    for (const auto& a : acts)
        if (a.app == "LX")
            return finish({}, "The landed-cost module is already active in company " + company.id +
                                  " (version " + a.version + "); nothing to do.");
    site.reset();

    // The site administrator activates; a password of ADMIN comes from the
    // environment, never from the command line.
    KvSession* session = nullptr;
    const char* password = std::getenv("KESTAV_PASSWORD");
    if (kvSignOn(siteDir.c_str(), company.id.c_str(), "ADMIN", password, &session) != KV_OK)
        return finish({KV_NO_RIGHT, std::string(kvLastSignOnError())}, "");
    KvBoundView* init = viewBind("LX0100", "LX");
    if (!init) {
        kvSignOff(session);
        return finish({KV_VIEW_NOT_BOUND, std::string("The module's initialization view cannot be loaded: ") +
                                              kvViewBindError()},
                      "");
    }
    void* instance = nullptr;
    KvStatus status = viewOpen(init, session, session->companyLink, -1, &instance);
    if (status == KV_OK) {
        KvCallBlock b{};
        b.op = KV_OP_PROCESS;
        b.instance = instance;
        b.context = session;
        status = viewOp(viewRoto(init), &b);
        viewCloseInstance(init, instance);
    }
    viewRelease(init);
    if (status != KV_OK) printErrors(session);
    kvSignOff(session);
    if (status != KV_OK)
        return finish({status, "The landed-cost module could not be activated in company " + company.id +
                                   " (status " + std::to_string(status) + "); nothing of it was left behind."},
                      "");
    return finish({}, "Activated the landed-cost module (version 55A) in company " + company.id +
                          ": its tables and a default options record are in place.");
}

int companyActivate(const Invocation& inv) { return activateCompany(inv.site, inv.operands[0]); }

}  // namespace lxadmin
