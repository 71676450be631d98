// The view manager: binds a view ID to its view library through the catalog.
//
// A library is loaded once per process (dlopen RTLD_NOW | RTLD_LOCAL, keyed by
// its canonical path) and never unloaded: views may keep pointers into each
// other's code (composition pairs hold rotoEntry), so unloading would be
// unsafe, and the process loads a few dozen libraries at most.  Each viewBind
// hands out its own small KvBoundView; the library counts its binds.  A
// refusal leaves its reason in kvViewBindError() for the calling thread.
#include "view_manager.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>

#include "catalog.h"
#include "kestav/rv.h"
#include "trace.h"

namespace kv::rv {

struct LoadedLibrary {
    std::string path;
    KvRotoEntry roto = nullptr;
    KvIdentifyEntry identify = nullptr;
    int binds = 0;            // live KvBoundView handles on this library
    std::string firstViewId;  // for trace lines
};

}  // namespace kv::rv

struct KvBoundView {
    std::string viewId;
    kv::rv::LoadedLibrary* library;
};

namespace kv::rv {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<LoadedLibrary>> libraries;  // by canonical path
    std::set<const KvBoundView*> live;  // handles not yet released
};

// Never destroyed: views may still be released while the process exits.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

thread_local std::string bindError;
thread_local std::string catalogDirText;

// Read and parse the catalog file, or explain why it cannot be read.
bool readCatalog(const std::filesystem::path& file, Catalog& out, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "The view catalog " + file.string() +
              " cannot be read. Set KESTAV_VIEWS to the folder that holds catalog.txt, or reinstall the "
              "platform's view libraries.";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    out = parseCatalog(text.str());
    return true;
}

std::string unknownViewReason(const std::string& viewId, const std::filesystem::path& file,
                              const Catalog& catalog) {
    std::string why = "View " + viewId + " is not listed in the view catalog " + file.string() + ".";
    if (!catalog.problems.empty()) {
        const auto& p = catalog.problems.front();
        why += " Line " + std::to_string(p.line) + " of the catalog is unusable: " + p.reason + ".";
    }
    why += " Check the view ID, or install the module that provides the view.";
    return why;
}

// Load (or find loaded) the library at path; null with the reason in why.
LoadedLibrary* loadLibrary(Registry& r, const std::string& viewId, const std::filesystem::path& path,
                           std::string& why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        why = "The library " + path.filename().string() + " of view " + viewId + " is missing from " +
              path.parent_path().string() + ". Reinstall the module that provides the view.";
        return nullptr;
    }
    const std::string key = std::filesystem::weakly_canonical(path, ec).string();
    const std::string& name = key.empty() ? path.string() : key;
    if (auto it = r.libraries.find(name); it != r.libraries.end()) return it->second.get();

    dlerror();
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* detail = dlerror();
        why = "The library " + name + " of view " + viewId + " cannot be loaded (" +
              (detail ? detail : "unknown loader error") + "). Reinstall the module that provides the view.";
        return nullptr;
    }
    auto roto = reinterpret_cast<KvRotoEntry>(dlsym(handle, "rotoEntry"));
    auto identify = reinterpret_cast<KvIdentifyEntry>(dlsym(handle, "identifyEntry"));
    if (roto == nullptr || identify == nullptr) {
        // Not a view library: nothing may call into it, so it is unloaded again.
        dlclose(handle);
        why = "The library " + name + " of view " + viewId +
              " is not a view library: it does not export rotoEntry and identifyEntry. Check the view "
              "catalog entry, or reinstall the module that provides the view.";
        return nullptr;
    }
    auto lib = std::make_unique<LoadedLibrary>();
    lib->path = name;
    lib->roto = roto;
    lib->identify = identify;
    lib->firstViewId = viewId;
    LoadedLibrary* raw = lib.get();
    r.libraries.emplace(name, std::move(lib));
    return raw;
}

KvBoundView* bind(const char* viewIdText) {
    if (viewIdText == nullptr || viewIdText[0] == '\0') {
        bindError = "No view ID was given to bind.";
        return nullptr;
    }
    const std::string viewId = viewIdText;
    const std::filesystem::path folder = catalogFolder();
    const std::filesystem::path file = folder / "catalog.txt";

    Catalog catalog;
    std::string why;
    if (!readCatalog(file, catalog, why)) {
        bindError = why;
        return nullptr;
    }
    const CatalogEntry* entry = catalog.find(viewId);
    if (entry == nullptr) {
        bindError = unknownViewReason(viewId, file, catalog);
        return nullptr;
    }

    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    LoadedLibrary* lib = loadLibrary(r, viewId, folder / entry->libraryFile, why);
    if (lib == nullptr) {
        bindError = why;
        return nullptr;
    }
    auto view = std::make_unique<KvBoundView>(KvBoundView{viewId, lib});
    ++lib->binds;
    r.live.insert(view.get());
    bindError.clear();
    return view.release();
}

}  // namespace

std::string viewIdOfRoutine(KvRotoEntry routine) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& [path, lib] : r.libraries) {
        if (lib->roto == routine) return lib->firstViewId;
    }
    return {};
}

}  // namespace kv::rv

using kv::rv::bindError;

extern "C" KvBoundView* viewBind(const char* viewId, const char* app) {
    try {
        KvBoundView* view = kv::rv::bind(viewId);
        if (kv::rv::traceOn()) {
            if (view != nullptr) {
                kv::rv::traceLine("bind %s (%s) -> %s", viewId, app ? app : "-", view->library->path.c_str());
            } else {
                kv::rv::traceLine("bind %s (%s) refused: %s", viewId ? viewId : "(null)", app ? app : "-",
                                  bindError.c_str());
            }
        }
        return view;
    } catch (...) {
        // Only memory can run out here (strings, maps).
        bindError = "Out of memory while binding a view library. Close other programs and try again.";
        return nullptr;
    }
}

extern "C" void viewRelease(KvBoundView* view) {
    if (view == nullptr) return;
    auto& r = kv::rv::registry();
    std::lock_guard lock(r.mutex);
    // A handle released twice (or never bound) is ignored rather than freed again.
    if (r.live.erase(view) == 0) return;
    --view->library->binds;
    if (kv::rv::traceOn()) {
        kv::rv::traceLine("release %s (%d binds left on %s)", view->viewId.c_str(), view->library->binds,
                          view->library->path.c_str());
    }
    delete view;
}

extern "C" KvRotoEntry viewRoto(const KvBoundView* view) { return view ? view->library->roto : nullptr; }

extern "C" KvIdentifyEntry viewIdentify(const KvBoundView* view) {
    return view ? view->library->identify : nullptr;
}

extern "C" const char* kvViewBindError(void) { return bindError.c_str(); }

extern "C" const char* viewCatalogDir(void) {
    try {
        kv::rv::catalogDirText = kv::rv::catalogFolder();
    } catch (...) {
        kv::rv::catalogDirText.clear();
    }
    return kv::rv::catalogDirText.c_str();
}
