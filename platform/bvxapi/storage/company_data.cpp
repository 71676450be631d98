// What makes a database a company's: which company of which site it holds
// (one row of table kv_company, recorded when the company is created and
// compared by every open of an existing database, so that a file of another
// company, a wrong backup put in place, is refused instead of being taken
// for this one), and the tables it holds, for a create that undoes itself.
#include "storage/api.h"
#include "storage/links.h"
#include "storage/table_def.h"

namespace kv::storage {

// Answers KV_OK when the database records no identity (no table, or a table with no row) or when
// its first row matches the link's owner. Otherwise it answers KV_DEFINITION_MISMATCH and puts the
// reason in why, or KV_DB_ERROR when the table cannot be read.
KvStatus checkCompanyIdentity(Link& link, const std::string& where, std::string& why) {
    bool exists = false;
    if (tableExists(link, kIdentityTable, &exists) != KV_OK) {
        why = "The company database " + where + " cannot be read: " + link.conn().lastError().message + ".";
        return KV_DB_ERROR;
    }
    if (!exists) return KV_OK;  // made before companies recorded themselves
    StatementUse st(link.conn().statement("SELECT company, site_id, site FROM " + link.dialect().table(kIdentityTable)));
    // A statement that fails to prepare counts as a failed step, so it is reported with the same
    // read error.
    const Step r = st ? st->step() : Step::Error;
    if (r == Step::Error) {
        why = "The company database " + where + " cannot be read: " + link.conn().lastError().message + ".";
        return KV_DB_ERROR;
    }
    // A table without a row is treated like a missing table: there is nothing to compare.
    if (r == Step::Done) return KV_OK;
    const std::string company(st->columnText(0)), siteId(st->columnText(1)), site(st->columnText(2));
    const LinkOwner& owner = link.owner();
    // Company names are compared through upperName, so an owner "samltd" matches a recorded
    // "SAMLTD".
    const bool otherCompany = upperName(company) != upperName(owner.company);
    // An owner with an empty siteId compares the company only; otherwise the site ids must be
    // equal byte for byte.
    const bool otherSite = !owner.siteId.empty() && siteId != owner.siteId;
    if (!otherCompany && !otherSite) return KV_OK;
    // The recorded site's location is named only when the site differs, for example "of the site
    // in /srv/sites/main".
    const std::string ofSite = otherSite ? "of the site in " + site : "of this site";
    // When both company and site differ, the other-company text is the one given.
    if (otherCompany)
        why = "The company database " + where + " holds company " + company + " " + ofSite + ", not company " +
              owner.company + ": another company's database was put in its place. Put the database of " +
              owner.company + " back from its backup; it is not opened as " + owner.company + ".";
    else
        why = "The company database " + where + " holds company " + company + " " + ofSite +
              ", not this site's company " + owner.company + ": another site's database was put in its place. "
              "Put this site's database of " + owner.company + " back from its backup.";
    return KV_DEFINITION_MISMATCH;
}

// Leaves exactly one identity row: creates the table if it is missing, deletes every earlier row
// and inserts this one. All steps run inside one link.atomically call.
KvStatus recordCompanyIdentity(KvLink handle, const CompanyIdentity& identity) {
    return withLink(handle, [&](Link& link) -> KvStatus {
        const Dialect& d = link.dialect();
        const std::string table = d.table(kIdentityTable);
        return link.atomically([&]() -> KvStatus {
            if (!link.conn().execute("CREATE TABLE IF NOT EXISTS " + table +
                                     " (company TEXT NOT NULL, site_id TEXT NOT NULL, site TEXT NOT NULL)") ||
                !link.conn().execute("DELETE FROM " + table))
                return link.failBackend("Recording the company of the database");
            // Placeholders come from the dialect, so the same statement text serves each engine.
            StatementUse st(link.conn().statement("INSERT INTO " + table + " (company, site_id, site) VALUES (" +
                                                  d.placeholder(0) + ", " + d.placeholder(1) + ", " +
                                                  d.placeholder(2) + ")"));
            if (!st) return link.failBackend("Recording the company of the database");
            st->bindText(0, identity.company.data(), identity.company.size());
            st->bindText(1, identity.siteId.data(), identity.siteId.size());
            st->bindText(2, identity.site.data(), identity.site.size());
            // Only Step::Error counts as failure; any other result of the insert's step is
            // success.
            if (st->step() == Step::Error) return link.failBackend("Recording the company of the database");
            return KvStatus{KV_OK};
        });
    });
}

// Clears names first, so on a failed step it still holds the names read before the error. Names
// come from the catalog table, sorted by name.
KvStatus listCompanyTables(KvLink handle, std::vector<std::string>& names) {
    names.clear();
    return withLink(handle, [&](Link& link) -> KvStatus {
        StatementUse st(link.conn().statement("SELECT name FROM " + link.dialect().table(kCatalogTable) +
                                              " ORDER BY name"));
        if (!st) return link.failBackend("Listing the tables of the company database");
        // The loop ends only on Step::Done; each other step adds the first column of one row.
        for (Step r; (r = st->step()) != Step::Done;) {
            if (r == Step::Error) return link.failBackend("Listing the tables of the company database");
            names.emplace_back(st->columnText(0));
        }
        return KvStatus{KV_OK};
    });
}

KvStatus dropCompanyTables(KvLink handle) {
    std::vector<std::string> names;
    // The list is read in its own withLink call, before the drops start. A failed listing is
    // returned without dropping anything.
    if (KvStatus s = listCompanyTables(handle, names); s != KV_OK) return s;
    return withLink(handle, [&](Link& link) -> KvStatus {
        return link.atomically([&]() -> KvStatus {
            // Each listed table goes through dropTable; the first failure ends the loop and
            // answers its status.
            for (const std::string& name : names)
                if (KvStatus s = dropTable(link, name); s != KV_OK) return s;
            // The platform's own tables, the catalog last.
            for (const char* name : {kIdentityTable, kNumbersTable, kCatalogTable})
                if (!link.conn().execute("DROP TABLE IF EXISTS " + link.dialect().table(name)))
                    return link.failBackend(std::string("Dropping table ") + name);
            // After the numbers table is dropped, the link is told it no longer has one.
            link.setNumbersTable(false);
            return KvStatus{KV_OK};
        });
    });
}

}  // namespace kv::storage
