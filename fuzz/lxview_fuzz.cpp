// Fuzz target: the lxview script reader.  Each input is a script, read line
// by line as lxview reads it (tokenized, then run as a command) against a
// temporary company; a script error ends the script as it ends lxview.
// Scripts may open, compose and drive any view, sign on other sessions and
// nest transactions; they must never crash lxview or the views.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands.h"
#include "script_state.h"
#include "temp_company.h"
#include "tokenizer.h"

namespace {

kvfuzz::TempCompany* company = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    company = &kvfuzz::TempCompany::forProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    lxview::Settings settings;
    settings.site = company->dir();
    settings.company = "TEST";
    lxview::ScriptState state(settings);
    if (!state.signOn("main", "ADMIN").empty()) return 0;
    state.takeMessages();
    std::string_view script(reinterpret_cast<const char*>(data), size);
    int line = 0;
    while (!script.empty() && line < 200) {
        const std::size_t end = script.find('\n');
        const std::string text(script.substr(0, end));
        script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
        ++line;
        const lxview::TokenizeResult t = lxview::tokenize(text);
        if (!t.error.empty()) break;
        if (t.tokens.empty()) continue;
        lxview::CommandResult result;
        result.line = line;
        result.command = text;
        const auto failure = lxview::runCommand(state, t.tokens, result);
        state.takeMessages();
        (void)lxview::formatText(result);
        (void)lxview::formatJson(result);
        if (failure) break;
    }
    return 0;
}
