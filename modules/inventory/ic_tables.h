// The tables of the inventory module: field numbers, schema rows, keys and
// schemas of ICITEM (items, IC0310), ICUNIT (item units, IC0750), ICPRIC
// (item prices, IC0480), ICILOC (item location costs, IC0290), ICADEH
// (adjustment headers, IC0120), ICADED (adjustment lines, IC0110), ICADEO
// (adjustment optional fields, IC0125) and ICADDO (adjustment line optional
// fields, IC0115).
//
// One constant schema per table, shared by the table's own view library, by
// the other inventory views that read or write it directly and by the
// internal API (ic_data.h).  Strings and list texts are module strings of
// application "IC" (resources/IC/ENG/strings.txt).  Every table names an
// item by its unformatted number (ICITEM field 7).  Layout and roles:
// docs/modules/inventory.md.
#pragma once

#include "schema_rows.h"
#include "view_def.h"

namespace ic {

using namespace kv::modules::tables;

// ---- lists --------------------------------------------------------------------------------

inline constexpr Presentation kNoYes = listOf(listValues<0, 1>, listTexts<9000, 9001>);
inline constexpr Presentation kYesNo = listOf(listValues<1, 0>, listTexts<9001, 9000>);
inline constexpr Presentation kCostMethod = listOf(listValues<1, 2, 3>, listTexts<9010, 9011, 9012>);

enum AdjustmentStatus : int16_t { kEntered = 1, kPosted = 2 };
inline constexpr Presentation kStatus = listOf(listValues<kEntered, kPosted>, listTexts<9020, 9021>);

// Header field 11, char 1: "1" posts the adjustment as it is inserted, "0" keeps it entered.
inline constexpr Presentation kPostNow = listOf(listValues<1, 0>, listTexts<9030, 9031>);

enum AdjustmentType : int16_t { kQuantityIncrease = 1, kQuantityDecrease = 2, kCostAdjustment = 3 };
inline constexpr Presentation kType =
    listOf(listValues<kCostAdjustment, kQuantityIncrease, kQuantityDecrease>, listTexts<9042, 9040, 9041>);

// ---- rights: everybody reads; the administrator or holders of inventory's
// maintain resource "ICMAINTAIN" change (landed-cost posting writes with
// it on behalf of a clerk who may post freight bills)
inline constexpr kv::vt::RightsLink kMaintain{"ICMAINTAIN", 31, nullptr};
inline constexpr const kv::vt::RightsLink* kRights[] = {&kv::vt::kReadAll, &kv::vt::kAdministrator, &kMaintain};

// ---- ICITEM, items (IC0310) ---------------------------------------------------------------------

namespace item {
enum Field : int {
    ITEMNO = 1, DESC = 2, CATEGORY = 3, ACCTSET = 4, INACTIVE = 5, DATEINACT = 6, UNFMTITEM = 7,
    STOCKITEM = 8, COSTMETHOD = 9, PICKINGSEQ = 10, STOCKUNIT = 11, UNITWGT = 12, WEIGHTUNIT = 13,
    DEFPRICLST = 14
};
inline constexpr FieldSpec kRows[] = {
    // name          type size dec descr check presentation
    {"ITEMNO",     C, 24, 0, 1001},
    {"DESC",       C, 60, 0, 1002},
    {"CATEGORY",   C,  6, 0, 1003},
    {"ACCTSET",    C,  6, 0, 1004},
    {"INACTIVE",   I,  2, 0, 1005, nullptr, &kNoYes},
    {"DATEINACT",  D,  5, 0, 1006},
    {"UNFMTITEM",  C, 24, 0, 1007},
    {"STOCKITEM",  I,  2, 0, 1008, nullptr, &kYesNo},
    {"COSTMETHOD", I,  2, 0, 1009, nullptr, &kCostMethod},
    {"PICKINGSEQ", C, 10, 0, 1010},
    {"STOCKUNIT",  C, 10, 0, 1011},
    {"UNITWGT",    N, 10, 4, 1012},
    {"WEIGHTUNIT", C, 10, 0, 1013},
    {"DEFPRICLST", C,  6, 0, 1014},
};
// Orders: 0 item number, 1 category, 2 description, 3 unformatted number.
inline constexpr ViewKey kOrders[] = {
    {15, 1, {ITEMNO}}, {16, 2, {CATEGORY, ITEMNO}}, {17, 2, {DESC, ITEMNO}}, {18, 1, {UNFMTITEM}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("ICITEM", 1, kRows, kOrders, 4);
}  // namespace item

// ---- ICUNIT, item units (IC0750) ------------------------------------------------------------------

namespace unit {
enum Field : int { ITEMNO = 1, UNIT = 2, CONVERSION = 3, DEFSELL = 4 };
inline constexpr FieldSpec kRows[] = {
    {"ITEMNO",     C, 24, 0, 2001},
    {"UNIT",       C, 10, 0, 2002},
    {"CONVERSION", N, 10, 6, 2003},
    {"DEFSELL",    I,  2, 0, 2004, nullptr, &kNoYes},
};
inline constexpr ViewKey kOrders[] = {{25, 2, {ITEMNO, UNIT}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("ICUNIT", 2, kRows, kOrders, 1);
}  // namespace unit

// ---- ICPRIC, item prices (IC0480) ------------------------------------------------------------------

namespace price {
enum Field : int {
    CURRENCY = 1, ITEMNO = 2, PRICELIST = 3, DESC = 4, DATELASTMN = 5, MARKUPCOST = 14, MARKUP = 30,
    UNITPRICE = 60, PRICEUNIT = 61
};
inline constexpr NumberedField kFields[] = {
    {1, {"CURRENCY", C, 3, 0, 3001}},       {2, {"ITEMNO", C, 24, 0, 3002}},
    {3, {"PRICELIST", C, 6, 0, 3003}},      {4, {"DESC", C, 60, 0, 3004}},
    {5, {"DATELASTMN", D, 5, 0, 3005}},     {14, {"MARKUPCOST", N, 10, 6, 3014}},
    {30, {"MARKUP", N, 8, 5, 3030}},        {60, {"UNITPRICE", N, 10, 6, 3060}},
    {61, {"PRICEUNIT", C, 10, 0, 3061}},
};
inline constexpr auto kRows = kv::modules::withReserved<61>(kFields);
inline constexpr ViewKey kOrders[] = {{35, 3, {CURRENCY, ITEMNO, PRICELIST}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("ICPRIC", 3, kRows.rows, kOrders, 1);
}  // namespace price

// ---- ICILOC, item location costs (IC0290) -------------------------------------------------------------

namespace location {
enum Field : int {
    ITEMNO = 1, LOCATION = 2, QTYONHAND = 3, TOTALCOST = 4, DATELASTAD = 5, STDCOST = 20, RECENTCOST = 28,
    LASTCOST = 29, AVGCOST = 30, REPLCOST = 31
};
inline constexpr NumberedField kFields[] = {
    {1, {"ITEMNO", C, 24, 0, 4001}},        {2, {"LOCATION", C, 6, 0, 4002}},
    {3, {"QTYONHAND", N, 10, 4, 4003}},     {4, {"TOTALCOST", N, 10, 3, 4004}},
    {5, {"DATELASTAD", D, 5, 0, 4005}},     {20, {"STDCOST", N, 10, 6, 4020}},
    {28, {"RECENTCOST", N, 10, 6, 4028}},   {29, {"LASTCOST", N, 10, 6, 4029}},
    {30, {"AVGCOST", N, 10, 6, 4030}},      {31, {"REPLCOST", N, 10, 6, 4031}},
};
inline constexpr auto kRows = kv::modules::withReserved<31>(kFields);
inline constexpr ViewKey kOrders[] = {{45, 2, {ITEMNO, LOCATION}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("ICILOC", 2, kRows.rows, kOrders, 1);
}  // namespace location

// ---- ICADEH, adjustment headers (IC0120) -------------------------------------------------------------

namespace adjustment {
enum Field : int {
    SEQUENCENO = 1, TRANSDATE = 2, DOCNUM = 3, HDRDESC = 4, STATUS = 5, POSTDATE = 6, CNTLINES = 7,
    REFERENCE = 8, TOTALCOST = 9, DATEBUS = 10, POSTNOW = 11
};
inline constexpr FieldSpec kRows[] = {
    {"SEQUENCENO", N,  5, 0, 5001},
    {"TRANSDATE",  D,  5, 0, 5002},
    {"DOCNUM",     C, 22, 0, 5003},
    {"HDRDESC",    C, 60, 0, 5004},
    {"STATUS",     I,  2, 0, 5005, nullptr, &kStatus},
    {"POSTDATE",   D,  5, 0, 5006},
    {"CNTLINES",   N,  5, 0, 5007, nullptr, nullptr, 0, kv::vt::kAttrCalculated},
    {"REFERENCE",  C, 60, 0, 5008},
    {"TOTALCOST",  N, 10, 3, 5009, nullptr, nullptr, 0, kv::vt::kAttrCalculated},
    {"DATEBUS",    D,  5, 0, 5010},
    {"POSTNOW",    C,  1, 0, 5011, nullptr, &kPostNow},
};
inline constexpr ViewKey kOrders[] = {{55, 1, {SEQUENCENO}}, {56, 1, {DOCNUM}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("ICADEH", 1, kRows, kOrders, 2);
}  // namespace adjustment

// ---- ICADED, adjustment lines (IC0110) ------------------------------------------------------------------

namespace line {
enum Field : int {
    SEQUENCENO = 1, LINENO = 2, ITEMNO = 3, ITEMDESC = 4, LOCATION = 5, TRANSTYPE = 6, QUANTITY = 7,
    UNIT = 8, REFERENCE = 9, EXTCOST = 10, COMMENTS = 11, GLACCT = 12
};
inline constexpr FieldSpec kRows[] = {
    {"SEQUENCENO", N,  5, 0, 6001},
    {"LINENO",     N,  5, 0, 6002},
    {"ITEMNO",     C, 24, 0, 6003},
    {"ITEMDESC",   C, 60, 0, 6004},
    {"LOCATION",   C,  6, 0, 6005},
    {"TRANSTYPE",  I,  2, 0, 6006, nullptr, &kType},
    {"QUANTITY",   N, 10, 4, 6007},
    {"UNIT",       C, 10, 0, 6008},
    {"REFERENCE",  C, 60, 0, 6009},
    {"EXTCOST",    N, 10, 3, 6010},
    {"COMMENTS",   C, 60, 0, 6011},
    {"GLACCT",     C, 45, 0, 6012},
};
inline constexpr ViewKey kOrders[] = {{65, 2, {SEQUENCENO, LINENO}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("ICADED", 2, kRows, kOrders, 1);
}  // namespace line

// ---- ICADEO, adjustment optional fields (IC0125) ----------------------------------------------------------

namespace adjustmentOptional {
enum Field : int { SEQUENCENO = 1, OPTFIELD = 2, VALUE = 3 };
inline constexpr FieldSpec kRows[] = {
    {"SEQUENCENO", N,  5, 0, 7001},
    {"OPTFIELD",   C, 12, 0, 7002},
    {"VALUE",      C, 60, 0, 7003},
};
inline constexpr ViewKey kOrders[] = {{75, 2, {SEQUENCENO, OPTFIELD}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("ICADEO", 2, kRows, kOrders, 1);
}  // namespace adjustmentOptional

// ---- ICADDO, adjustment line optional fields (IC0115) -------------------------------------------------------

namespace lineOptional {
enum Field : int { SEQUENCENO = 1, LINENO = 2, OPTFIELD = 3, VALUE = 4 };
inline constexpr FieldSpec kRows[] = {
    {"SEQUENCENO", N,  5, 0, 8001},
    {"LINENO",     N,  5, 0, 8002},
    {"OPTFIELD",   C, 12, 0, 8003},
    {"VALUE",      C, 60, 0, 8004},
};
inline constexpr ViewKey kOrders[] = {{85, 3, {SEQUENCENO, LINENO, OPTFIELD}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("ICADDO", 3, kRows, kOrders, 1);
}  // namespace lineOptional

// Every table of the module, in the order activation creates them.
inline constexpr const Schema* kAllTables[] = {
    &item::kSchema,       &unit::kSchema, &price::kSchema,
    &location::kSchema,   &adjustment::kSchema, &line::kSchema,
    &adjustmentOptional::kSchema, &lineOptional::kSchema};

}  // namespace ic
