// A company of a real importer's size for the benchmarks, made once per run:
// the demo site (`lxadmin demo`, company DEMO with its options, vendors and
// tables) with `items` items more, G0000001 and up, each with its units,
// two prices, a location cost, landed-cost rates and two price lists to
// update; purchase orders GEN<n> of n lines (line k on item k, cycling over
// the items), and unposted freight bills FBG<n> over them, entered through
// the screen's calculations (every landed-cost figure filled, the bill adding
// up).
//
// Every site of the run lives under one temporary folder that a small
// watcher process removes when the run ends, however it ends (a crash or a
// kill included).
#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The folder that holds every site of this run (made on first use, in the
// temporary folder: $TMPDIR, else /tmp).
const std::filesystem::path& runFolder();

// Runs a program (output discarded); answers its exit status.  When cpuSeconds
// is given it receives the CPU time (user + system) the child used.
int runChild(const std::vector<std::string>& args, double* cpuSeconds = nullptr);

class GeneratedCompany {
public:
    // A site named `name` under the run folder with the items and, per size
    // in billLines, order GEN<n> and bill FBG<n>.  Throws std::runtime_error.
    GeneratedCompany(const std::string& name, int items, const std::vector<int>& billLines);

    const std::filesystem::path& site() const { return site_; }
    static QString billOf(int lines) { return QStringLiteral("FBG%1").arg(lines); }
    static QString orderOf(int lines) { return QStringLiteral("GEN%1").arg(lines); }
    // The item of line k (from 1) of every generated order.
    QString itemOfLine(int k) const;
    int items() const { return items_; }
    // A copy of the site to change (posting), replaced at each call.
    std::filesystem::path freshCopy() const;

private:
    std::filesystem::path site_;
    int items_;
};

}  // namespace bench
