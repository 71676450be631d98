// The other modules' tables that the screen's views open, made in the
// company of a temporary site (a demo site has them already).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ap_data.h"
#include "ic_data.h"
#include "po_data.h"

namespace screentest {

// Call as ASSERT_NO_FATAL_FAILURE(createModuleTables(link)).
inline void createModuleTables(KvLink link) {
    std::string problem;
    ASSERT_EQ(0, po::createPurchasingTables(link));
    ASSERT_EQ(0, ap::createTables(link, &problem)) << problem;
    ASSERT_EQ(0, ic::createTables(link, &problem)) << problem;
}

}  // namespace screentest
