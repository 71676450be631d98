// lxadmin activate, and company create --activate: run the module's
// initialization view (LX0100) for a company, with its progress on the
// terminal, and report what it raised.
//
// The initialization runs in one transaction of the company database, so a
// refusal or a killed process leaves the company as it was.  Before it runs,
// the company is inspected: a company that holds the module's tables without
// the activation record (left by older versions, or tables dropped later) is
// refused with the command that repairs it, `lxadmin activate --repair`,
// which completes what is missing and keeps what is there.
#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "commands.h"
#include "company_db.h"
#include "kestav/rv.h"
#include "kestav/session.h"
#include "storage/links.h"
#include "view_client.h"

namespace lxadmin {

namespace {

// The tables of the module's views, in the order LX0100 creates them.
constexpr const char* kModuleTables[] = {"LXOPT", "LXDUTY", "LXFBC", "LXFBH", "LXFBD", "LXPRLST"};

// What of the module a company holds.
struct ModuleState {
    bool activated = false;
    std::string version;
    std::vector<std::string> present, missing;
};

std::string listed(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
    return out;
}

kv::site::Outcome inspect(kv::site::Site& site, const kv::site::CompanyRecord& company, ModuleState& out) {
    out = {};
    KvLink link = 0;
    kv::site::Outcome o = openCompanyLink(site, company, link);
    if (!o.ok()) return o;
    std::vector<kv::site::Activation> acts;
    o = kv::site::listActivations(link, acts);
    for (const auto& a : acts)
        if (a.app == "LX") {
            out.activated = true;
            out.version = a.version;
        }
    for (const char* name : kModuleTables) {
        if (!o.ok()) break;
        KvTableHeader header{};
        std::string padded = std::string(name) + "        ";
        std::copy_n(padded.begin(), sizeof header.name, header.name);
        KvFile file = 0;
        KvStatus st = dbOpenTable(link, &header, 0, &file);
        if (st == KV_OK) {
            dbCloseTable(link, file);
            out.present.push_back(name);
        } else if (st == KV_TABLE_MISSING) {
            out.missing.push_back(name);
        } else {
            o = {st, "The tables of company " + company.id + " could not be inspected: " + lastError(link)};
        }
    }
    kv::storage::closeLink(link);
    return o;
}

// What a company holds of the module, in words.
std::string described(const ModuleState& s) {
    if (!s.activated && s.present.empty()) return "no table of the module and no activation record";
    std::string out = s.present.empty() ? "no table of the module" : "the module's tables " + listed(s.present);
    return out + (s.activated ? " and its activation record" : " but no activation record");
}

// Runs Process of LX0100 for the company as ADMIN; number 1 completes.
KvStatus runInitialization(const std::string& siteDir, const std::string& companyId, int32_t number,
                           kv::site::Outcome& refused) {
    // The site administrator activates; a password of ADMIN comes from the
    // environment, never from the command line.
    KvSession* session = nullptr;
    const char* password = std::getenv("KESTAV_PASSWORD");
    if (kvSignOn(siteDir.c_str(), companyId.c_str(), "ADMIN", password, &session) != KV_OK) {
        refused = {KV_NO_RIGHT, std::string(kvLastSignOnError())};
        return KV_NO_RIGHT;
    }
    KvBoundView* init = viewBind("LX0100", "LX");
    if (!init) {
        kvSignOff(session);
        refused = {KV_VIEW_NOT_BOUND,
                   std::string("The module's initialization view cannot be loaded: ") + kvViewBindError()};
        return KV_VIEW_NOT_BOUND;
    }
    void* instance = nullptr;
    KvStatus status = viewOpen(init, session, session->companyLink, -1, &instance);
    if (status == KV_OK) {
        KvCallBlock b{};
        b.op = KV_OP_PROCESS;
        b.instance = instance;
        b.context = session;
        b.number = number;
        status = viewOp(viewRoto(init), &b);
        viewCloseInstance(init, instance);
    }
    viewRelease(init);
    if (status != KV_OK) printErrors(session);
    kvSignOff(session);
    return status;
}

}  // namespace

int activateCompany(const std::string& siteDir, const std::string& companyId, bool repair) {
    std::unique_ptr<kv::site::Site> site;
    kv::site::Outcome o = kv::site::Site::open(siteDir, site);
    if (!o.ok()) return finish(o, "");
    kv::site::CompanyRecord company;
    o = site->findCompany(upper(companyId), company);
    if (!o.ok()) return finish(o, "");
    if (repair) {
        bool completed = false;
        o = completeCompanyCreation(*site, company, completed);
        if (!o.ok()) return finish(o, "");
        if (completed) std::cout << "Completed the interrupted creation of company " << company.id << ".\n";
    }
    ModuleState before;
    o = inspect(*site, company, before);
    if (!o.ok()) return finish(o, "");
    site.reset();
    const std::string repairCommand = "\"lxadmin activate --repair " + siteDir + " " + company.id + "\"";
    if (before.activated && before.missing.empty())
        return finish({}, std::string(repair ? "Nothing to repair: the" : "The") +
                              " landed-cost module is active in company " + company.id + " (version " +
                              before.version + ") with all its tables; nothing to do.");
    if (!repair && before.activated)
        return finish({KV_TABLE_MISSING, "The landed-cost module is active in company " + company.id +
                                             ", but its tables " + listed(before.missing) +
                                             " are missing. Create them again with " + repairCommand + "."},
                      "");
    if (!repair && !before.present.empty())
        return finish({KV_TABLE_EXISTS, "Company " + company.id + " holds " + described(before) +
                                            ": an earlier activation did not finish. Complete it with " +
                                            repairCommand + "."},
                      "");

    kv::site::Outcome refused;
    KvStatus status = runInitialization(siteDir, company.id, repair ? 1 : 0, refused);
    if (status == KV_OK)
        return finish({}, repair ? "Repaired the landed-cost module in company " + company.id + ": created " +
                                       (before.missing.empty() ? std::string("no table") : listed(before.missing)) +
                                       ", kept " + (before.present.empty() ? std::string("nothing") : listed(before.present)) +
                                       "; the activation record and the options record are in place."
                                 : "Activated the landed-cost module (version 55A) in company " + company.id +
                                       ": its tables and a default options record are in place.");
    if (!refused.message.empty()) return finish(refused, "");
    // The initialization ran in one transaction: say what the company holds
    // now, as seen afresh, rather than what should be there.
    std::string now = "could not be read";
    ModuleState after;
    if (kv::site::Site::open(siteDir, site).ok() && inspect(*site, company, after).ok()) now = described(after);
    const bool unchanged = now == described(before);
    std::string message = "The landed-cost module could not be " + std::string(repair ? "repaired" : "activated") +
                          " in company " + company.id + " (status " + std::to_string(status) + "). ";
    if (unchanged && before.present.empty() && !before.activated)
        message += "Nothing of it was left behind: the company holds no table of the module. Correct the cause "
                   "above and activate again.";
    else if (unchanged)
        message += "The company is as it was: it holds " + now + ". Correct the cause above and run " +
                   repairCommand + " again.";
    else
        message += "The company now holds " + now + ". Complete it with " + repairCommand + ".";
    return finish({status, message}, "");
}

int companyActivate(const Invocation& inv) {
    return activateCompany(inv.site, inv.operands[0], inv.has("--repair"));
}

}  // namespace lxadmin
