// The tables of the payables module: field numbers, schema rows, keys and
// schemas of APVEN (vendors, AP0015), APBTA (invoice batches, AP0020), APIBH
// (invoice headers, AP0021), APIBD (invoice distributions, AP0022), APIBS
// (payment schedules, AP0023), APIBDO (distribution optional fields, AP0401)
// and APIBHO (invoice optional fields, AP0402).
//
// One constant schema per table, shared by the table's own view library, by
// the other payables views that read or write the table directly, and by the
// internal API (ap_data.h).  Strings and list texts are module strings of
// application "AP" (resources/AP/ENG/strings.txt).  Field layout and roles:
// docs/modules/payables.md.
#pragma once

#include "schema_rows.h"
#include "view_def.h"

namespace ap {

using namespace kv::modules::tables;

// ---- lists --------------------------------------------------------------------------------

inline constexpr Presentation kNoYes = listOf(listValues<0, 1>, listTexts<8000, 8001>);
inline constexpr Presentation kActive = listOf(listValues<1, 0>, listTexts<8002, 8003>);

enum BatchStatus : int16_t { kBatchOpen = 1, kBatchPosted = 3, kBatchReady = 7 };
inline constexpr Presentation kBatchStatus =
    listOf(listValues<kBatchOpen, kBatchReady, kBatchPosted>, listTexts<8010, 8011, 8012>);

inline constexpr Presentation kBatchType = listOf(listValues<1, 2, 3>, listTexts<8020, 8021, 8022>);
inline constexpr Presentation kEntryType = listOf(listValues<1, 2>, listTexts<8030, 8031>);

enum DocumentType : int16_t { kInvoice = 4, kDebitNote = 5, kCreditNote = 6 };
inline constexpr Presentation kDocType =
    listOf(listValues<kInvoice, kDebitNote, kCreditNote>, listTexts<8040, 8041, 8042>);

// ---- rights: everybody reads; the administrator or holders of payables's
// maintain resource "APMAINTAIN" change (landed-cost posting writes with
// it on behalf of a clerk who may post freight bills)
inline constexpr kv::vt::RightsLink kMaintain{"APMAINTAIN", 31, nullptr};
inline constexpr const kv::vt::RightsLink* kRights[] = {&kv::vt::kReadAll, &kv::vt::kAdministrator, &kMaintain};

// ---- APVEN, vendors (AP0015) ----------------------------------------------------------------

namespace vendor {
enum Field : int {
    VENDORID = 1, VENDNAME = 2, SHORTNAME = 3, SWACTV = 4, DATEINAC = 5, DATELASTMN = 6, IDGRP = 7,
    SWHOLD = 8, DATESTART = 9, TEXTSTRE1 = 10, NAMECITY = 14, CURNCODE = 22, TERMSCODE = 23,
    CTACEMAIL = 122, CTACFAX = 125
};
inline constexpr NumberedField kFields[] = {
    {1, {"VENDORID", C, 12, 0, 1001}},     {2, {"VENDNAME", C, 60, 0, 1002}},
    {3, {"SHORTNAME", C, 10, 0, 1003}},    {4, {"SWACTV", I, 2, 0, 1004, nullptr, &kActive}},
    {5, {"DATEINAC", D, 5, 0, 1005}},      {6, {"DATELASTMN", D, 5, 0, 1006}},
    {7, {"IDGRP", C, 6, 0, 1007}},         {8, {"SWHOLD", I, 2, 0, 1008, nullptr, &kNoYes}},
    {9, {"DATESTART", D, 5, 0, 1009}},     {10, {"TEXTSTRE1", C, 60, 0, 1010}},
    {11, {"TEXTSTRE2", C, 60, 0, 1011}},   {12, {"TEXTSTRE3", C, 60, 0, 1012}},
    {13, {"TEXTSTRE4", C, 60, 0, 1013}},   {14, {"NAMECITY", C, 30, 0, 1014}},
    {15, {"CODESTTE", C, 30, 0, 1015}},    {16, {"CODEPSTL", C, 20, 0, 1016}},
    {17, {"CODECTRY", C, 30, 0, 1017}},    {18, {"NAMECTAC", C, 60, 0, 1018}},
    {19, {"TEXTPHON1", C, 30, 0, 1019}},   {20, {"TEXTPHON2", C, 30, 0, 1020}},
    {21, {"EMAIL", C, 50, 0, 1021}},       {22, {"CURNCODE", C, 3, 0, 1022}},
    {23, {"TERMSCODE", C, 6, 0, 1023}},    {24, {"IDTAXREG", C, 20, 0, 1024}},
    {25, {"AMTCRLIMIT", N, 10, 3, 1025}},  {26, {"IDACCTSET", C, 6, 0, 1026}},
    {121, {"WEBSITE", C, 50, 0, 1121}},    {122, {"CTACEMAIL", C, 50, 0, 1122}},
    {124, {"CTACPHONE", C, 30, 0, 1124}},  {125, {"CTACFAX", C, 30, 0, 1125}},
};
inline constexpr auto kRows = kv::modules::withReserved<125>(kFields);
inline constexpr ViewKey kOrders[] = {{15, 1, {VENDORID}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("APVEN", 1, kRows.rows, kOrders, 1);
}  // namespace vendor

// ---- APBTA, invoice batches (AP0020) ---------------------------------------------------------

namespace batch {
enum Field : int {
    CNTBTCH = 1, DATEBTCH = 2, BTCHDESC = 3, BTCHTYPE = 4, BTCHSTTS = 5, INVCTYPE = 6, CNTINVCENT = 7,
    AMTENTR = 8, DATELSTEDT = 9
};
inline constexpr FieldSpec kRows[] = {
    // name          type size dec descr check presentation
    {"CNTBTCH",    N,  5, 0, 2001},
    {"DATEBTCH",   D,  5, 0, 2002},
    {"BTCHDESC",   C, 60, 0, 2003},
    {"BTCHTYPE",   I,  2, 0, 2004, nullptr, &kBatchType},
    {"BTCHSTTS",   I,  2, 0, 2005, nullptr, &kBatchStatus},
    {"INVCTYPE",   I,  2, 0, 2006, nullptr, &kEntryType},
    {"CNTINVCENT", N,  5, 0, 2007, nullptr, nullptr, 0, kv::vt::kAttrCalculated},
    {"AMTENTR",    N, 10, 3, 2008, nullptr, nullptr, 0, kv::vt::kAttrCalculated},
    {"DATELSTEDT", D,  5, 0, 2009},
};
inline constexpr ViewKey kOrders[] = {{25, 1, {CNTBTCH}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("APBTA", 1, kRows, kOrders, 1);
}  // namespace batch

// ---- APIBH, invoice headers (AP0021) -----------------------------------------------------------

namespace invoice {
enum Field : int {
    CNTBTCH = 1, CNTITEM = 2, IDVEND = 3, INVCDESC = 4, DATEINVC = 5, DATEDUE = 6, DATEBUS = 7,
    CODECURN = 8, IDGRP = 9, TERMSCODE = 10, IDINVC = 11, PONBR = 12, ORDRNBR = 13, SWSEPCHK = 32,
    AMTGROSDOC = 98, AMTDISC = 100, TEXTTRX = 126, SWREMIT = 153
};
inline constexpr NumberedField kFields[] = {
    {1, {"CNTBTCH", N, 5, 0, 3001}},      {2, {"CNTITEM", N, 5, 0, 3002}},
    {3, {"IDVEND", C, 12, 0, 3003}},      {4, {"INVCDESC", C, 60, 0, 3004}},
    {5, {"DATEINVC", D, 5, 0, 3005}},     {6, {"DATEDUE", D, 5, 0, 3006}},
    {7, {"DATEBUS", D, 5, 0, 3007}},      {8, {"CODECURN", C, 3, 0, 3008}},
    {9, {"IDGRP", C, 6, 0, 3009}},        {10, {"TERMSCODE", C, 6, 0, 3010}},
    {11, {"IDINVC", C, 30, 0, 3011}},     {12, {"PONBR", C, 22, 0, 3012}},
    {13, {"ORDRNBR", C, 22, 0, 3013}},    {32, {"SWSEPCHK", I, 2, 0, 3032, nullptr, &kNoYes}},
    {98, {"AMTGROSDOC", N, 10, 3, 3098}}, {100, {"AMTDISC", N, 10, 3, 3100}},
    {126, {"TEXTTRX", I, 2, 0, 3126, nullptr, &kDocType}},
    {153, {"SWREMIT", I, 2, 0, 3153, nullptr, &kNoYes}},
};
inline constexpr auto kRows = kv::modules::withReserved<153>(kFields);
// Order 0: batch and entry; order 1: vendor and document number (unique).
inline constexpr ViewKey kOrders[] = {{35, 2, {CNTBTCH, CNTITEM}}, {36, 2, {IDVEND, IDINVC}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("APIBH", 2, kRows.rows, kOrders, 2);
}  // namespace invoice

// ---- APIBD, invoice distributions (AP0022) ----------------------------------------------------

namespace detail {
enum Field : int {
    CNTBTCH = 1, CNTITEM = 2, CNTLINE = 3, TEXTDESC = 4, IDDIST = 5, TEXTREF = 6, IDGLACCT = 34,
    AMTDIST = 37
};
inline constexpr NumberedField kFields[] = {
    {1, {"CNTBTCH", N, 5, 0, 4001}},   {2, {"CNTITEM", N, 5, 0, 4002}},
    {3, {"CNTLINE", N, 5, 0, 4003}},   {4, {"TEXTDESC", C, 60, 0, 4004}},
    {5, {"IDDIST", C, 6, 0, 4005}},    {6, {"TEXTREF", C, 60, 0, 4006}},
    {34, {"IDGLACCT", C, 45, 0, 4034}}, {37, {"AMTDIST", N, 10, 3, 4037}},
};
inline constexpr auto kRows = kv::modules::withReserved<37>(kFields);
inline constexpr ViewKey kOrders[] = {{45, 3, {CNTBTCH, CNTITEM, CNTLINE}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("APIBD", 3, kRows.rows, kOrders, 1);
}  // namespace detail

// ---- APIBS, invoice payment schedules (AP0023) --------------------------------------------------

namespace schedule {
enum Field : int { CNTBTCH = 1, CNTITEM = 2, CNTPAYM = 3, DATEDUE = 4, AMTDUE = 5, DATEDISC = 6, AMTDISC = 7 };
inline constexpr FieldSpec kRows[] = {
    {"CNTBTCH",  N,  5, 0, 5001},
    {"CNTITEM",  N,  5, 0, 5002},
    {"CNTPAYM",  N,  5, 0, 5003},
    {"DATEDUE",  D,  5, 0, 5004},
    {"AMTDUE",   N, 10, 3, 5005},
    {"DATEDISC", D,  5, 0, 5006},
    {"AMTDISC",  N, 10, 3, 5007},
};
inline constexpr ViewKey kOrders[] = {{55, 3, {CNTBTCH, CNTITEM, CNTPAYM}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("APIBS", 3, kRows, kOrders, 1);
}  // namespace schedule

// ---- APIBDO, distribution optional fields (AP0401) --------------------------------------------

namespace detailOptional {
enum Field : int { CNTBTCH = 1, CNTITEM = 2, CNTLINE = 3, OPTFIELD = 4, VALUE = 5 };
inline constexpr FieldSpec kRows[] = {
    {"CNTBTCH",  N,  5, 0, 6001},
    {"CNTITEM",  N,  5, 0, 6002},
    {"CNTLINE",  N,  5, 0, 6003},
    {"OPTFIELD", C, 12, 0, 6004},
    {"VALUE",    C, 60, 0, 6005},
};
inline constexpr ViewKey kOrders[] = {{65, 4, {CNTBTCH, CNTITEM, CNTLINE, OPTFIELD}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("APIBDO", 4, kRows, kOrders, 1);
}  // namespace detailOptional

// ---- APIBHO, invoice optional fields (AP0402) -----------------------------------------------------

namespace invoiceOptional {
enum Field : int { CNTBTCH = 1, CNTITEM = 2, OPTFIELD = 3, VALUE = 4 };
inline constexpr FieldSpec kRows[] = {
    {"CNTBTCH",  N,  5, 0, 7001},
    {"CNTITEM",  N,  5, 0, 7002},
    {"OPTFIELD", C, 12, 0, 7003},
    {"VALUE",    C, 60, 0, 7004},
};
inline constexpr ViewKey kOrders[] = {{75, 3, {CNTBTCH, CNTITEM, OPTFIELD}}};
inline constexpr Schema kSchema = kv::vt::makeSchema("APIBHO", 3, kRows, kOrders, 1);
}  // namespace invoiceOptional

// Every table of the module, in the order activation creates them.
inline constexpr const Schema* kAllTables[] = {&vendor::kSchema,   &batch::kSchema,          &invoice::kSchema,
                                               &detail::kSchema,   &schedule::kSchema,       &detailOptional::kSchema,
                                               &invoiceOptional::kSchema};

}  // namespace ap
