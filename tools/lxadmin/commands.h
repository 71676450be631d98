// The commands of lxadmin: the table that args.cpp parses against, and the
// handlers, one file per command group (cmd_site.cpp, cmd_user.cpp,
// cmd_group.cpp, cmd_company.cpp, cmd_activate.cpp, cmd_company_services.cpp,
// cmd_demo.cpp, cmd_show_posting.cpp).
#ifndef LXADMIN_COMMANDS_H
#define LXADMIN_COMMANDS_H

#include <memory>
#include <string>
#include <vector>

#include "args.h"
#include "site/site.h"

namespace lxadmin {

const std::vector<CommandSpec>& commandTable();
extern const CommandSpec kProfileAdd, kProfileList, kProfileAssign;  // cmd_profile.cpp

int siteCreate(const Invocation& inv);
int siteShow(const Invocation& inv);
int userAdd(const Invocation& inv);
int userAssign(const Invocation& inv);
int userPassword(const Invocation& inv);
int userRemove(const Invocation& inv);
int passwordsSet(const Invocation& inv);
int groupAdd(const Invocation& inv);
int securitySet(const Invocation& inv);
int companyCreate(const Invocation& inv);
int companyActivations(const Invocation& inv);
int companyActivate(const Invocation& inv);
int currencyAdd(const Invocation& inv);
int rateSet(const Invocation& inv);
int ratesList(const Invocation& inv);
int demoBuild(const Invocation& inv);
int showPosting(const Invocation& inv);
int postBill(const Invocation& inv);    // cmd_post.cpp
int reportBill(const Invocation& inv);  // cmd_report.cpp
// Runs the module's initialization for a company; answers the exit code.
// repair: complete what an interrupted create or activation left (keeps
// what is there).
int activateCompany(const std::string& siteDir, const std::string& companyId, bool repair = false);

// The user post, report and show act as: --user NAME (upper case), else ADMIN.
std::string commandUser(const Invocation& inv);

// Shared by the handlers: report an outcome (a refusal goes to standard
// error) and answer the exit code.
int finish(const kv::site::Outcome& outcome, const std::string& done);
// "YYYYMMDD" or "YYYY-MM-DD" as yyyymmdd; 0 when it is neither.
int32_t parseDateOperand(const std::string& text);
// A name as the site stores it (upper case), for messages.
std::string upper(std::string name);
// Opens the site of the invocation; on failure reports it and answers false.
bool openSite(const Invocation& inv, std::unique_ptr<kv::site::Site>& site, int& exitCode);

}  // namespace lxadmin

#endif
