// Calls the module tests make on a view outside a composed screen, with
// what they check: ComposedIds asked of the view's rotoEntry without an
// instance (as the platform asks before it composes a screen's views), and
// an Insert into a fresh instance whose fields are put as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "view_harness.h"

namespace vtest {

struct ComposedIds {
    int32_t status = -1;           // the view's answer to the call
    std::vector<std::string> ids;  // in slot order, "" for an empty place; empty unless status is 0
};

inline ComposedIds composedIds(const View& view, KvSession* session) {
    char ids[7 * 8] = {};  // an instance keeps at most eight slots of six characters and a NUL
    int16_t n = 0;
    KvCallBlock b{};
    b.op = KV_OP_COMPOSED_IDS;
    b.data = ids;
    b.data2 = &n;
    b.context = session;
    ComposedIds out;
    out.status = view.routine()(&b, sizeof b);
    if (out.status != 0) return out;
    for (int i = 0; i < n; ++i) out.ids.emplace_back(ids + 7 * i);
    return out;
}

// One Insert into a fresh instance of view, with values put unverified.
struct InsertCase {
    const char* view;
    std::vector<std::pair<const char*, const char*>> values;  // field name, text
    int16_t status;                                           // Insert's answer
    std::vector<std::string> messages;                        // raised, as "number text"
};

// Runs the case; a failure names the view and the values.
inline void expectInsert(KvSession* session, const InsertCase& c) {
    View v(session, c.view);
    std::string name = c.view;
    for (const auto& [field, value] : c.values) {
        v.put(field, value, false);
        name += std::string(" ") + field + "=" + value;
    }
    EXPECT_EQ(c.status, v.op(KV_OP_INSERT)) << name;
    EXPECT_EQ(c.messages, TempSite::takeMessages(session)) << name;
}

}  // namespace vtest
