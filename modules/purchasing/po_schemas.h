// The tables of the purchasing module: field numbers, rows, keys and the
// laid-out schemas, shared by the module's view libraries and by the direct
// table routines (po_records, po_receiving, po_data), so that a view and
// the code that writes its table beside it cannot disagree.
//
// Strings: each view has a base B (view k of docs/modules/purchasing.md has
// B = 1000 * k): B is its description, B + 1 its name, B + 2.. its key
// names, and B + 100 + f the description of field f.  Reserved fields share
// string 90.
#pragma once

#include "po_rows.h"

namespace po {

using kv::vt::makeSchema;
using kv::vt::Presentation;
using kv::vt::Schema;
using kv::vt::ViewKey;

inline constexpr uint16_t C = KV_TYPE_CHAR, N = KV_TYPE_DECIMAL, D = KV_TYPE_DATE, I = KV_TYPE_INT16;
inline constexpr uint32_t CALC = kv::vt::kAttrCalculated;

inline constexpr int16_t kNoYes[] = {0, 1};
inline constexpr uint16_t kNoYesTexts[] = {50, 51};
inline constexpr int16_t kRateOps[] = {1, 2};
inline constexpr uint16_t kRateOpTexts[] = {52, 53};
inline constexpr Presentation kYesNo{'L', 2, kNoYes, kNoYesTexts};
inline constexpr Presentation kRateOp{'L', 2, kRateOps, kRateOpTexts};

// ---- rights: everybody reads; the administrator or holders of purchasing's
// maintain resource "POMAINTAIN" change (landed-cost posting writes with
// it on behalf of a clerk who may post freight bills)
inline constexpr kv::vt::RightsLink kMaintain{"POMAINTAIN", 31, nullptr};
inline constexpr const kv::vt::RightsLink* kRights[] = {&kv::vt::kReadAll, &kv::vt::kAdministrator, &kMaintain};

// ---- POPORH (PO0620): purchase order headers ---------------------------------------------------

namespace porh {
enum Field : int {
    PORHSEQ = 1, ONHOLD = 12, DATE = 15, PONUMBER = 16, VDCODE = 19, VDNAME = 21, DESC = 22,
    PORTYPE = 35, ISCOMPLETE = 36, LASTRCPNO = 37, LASTRCPDT = 38, CURRENCY = 57, RATE = 58,
    RATEOPER = 63
};
constexpr uint16_t S = 1100;
inline constexpr PlacedField kPlaced[] = {
    {PORHSEQ,    {"PORHSEQ",    N, 10, 0, S + 1}},   // order key, given at insert
    {ONHOLD,     {"ONHOLD",     I,  2, 0, S + 12, nullptr, &kYesNo}},
    {DATE,       {"DATE",       D,  5, 0, S + 15}},
    {PONUMBER,   {"PONUMBER",   C, 22, 0, S + 16}},
    {VDCODE,     {"VDCODE",     C, 12, 0, S + 19}},
    {VDNAME,     {"VDNAME",     C, 60, 0, S + 21}},
    {DESC,       {"DESC",       C, 60, 0, S + 22}},
    {PORTYPE,    {"PORTYPE",    C,  1, 0, S + 35}},
    {ISCOMPLETE, {"ISCOMPLETE", I,  2, 0, S + 36, nullptr, &kYesNo, 0, CALC}},
    {LASTRCPNO,  {"LASTRCPNO",  C, 22, 0, S + 37, nullptr, nullptr, 0, CALC}},
    {LASTRCPDT,  {"LASTRCPDT",  D,  5, 0, S + 38, nullptr, nullptr, 0, CALC}},
    {CURRENCY,   {"CURRENCY",   C,  3, 0, S + 57}},
    {RATE,       {"RATE",       N,  8, 7, S + 58}},
    {RATEOPER,   {"RATEOPER",   I,  2, 0, S + 63, nullptr, &kRateOp}},
};
inline constexpr auto kRows = placeFields<63>(kPlaced);
inline constexpr ViewKey kOrders[] = {{1002, 1, {PORHSEQ}}, {1003, 1, {PONUMBER}}};
inline constexpr Schema kSchema = makeSchema("POPORH", 1, kRows.rows, kOrders, 2);
}  // namespace porh

// ---- POPORL (PO0630): purchase order lines --------------------------------------------------------

namespace porl {
enum Field : int {
    PORHSEQ = 1, PORLREV = 2, ITEMNO = 16, LOCATION = 17, ITEMDESC = 18, VENDITEMNO = 20,
    ORDERUNIT = 22, CONVERSION = 23, OQOUTSTAND = 30, OQORDERED = 31, OQRECEIVED = 32,
    SQOUTSTAND = 36, UNITCOST = 43, EXTENDED = 44, COMPLETION = 158
};
constexpr uint16_t S = 2100;
inline constexpr PlacedField kPlaced[] = {
    {PORHSEQ,    {"PORHSEQ",    N, 10, 0, S + 1}},
    {PORLREV,    {"PORLREV",    N,  5, 0, S + 2}},   // line number within the order
    {ITEMNO,     {"ITEMNO",     C, 24, 0, S + 16}},
    {LOCATION,   {"LOCATION",   C,  6, 0, S + 17}},
    {ITEMDESC,   {"ITEMDESC",   C, 60, 0, S + 18}},
    {VENDITEMNO, {"VENDITEMNO", C, 24, 0, S + 20}},
    {ORDERUNIT,  {"ORDERUNIT",  C, 10, 0, S + 22}},
    {CONVERSION, {"CONVERSION", N, 10, 6, S + 23}},  // stocking units per order unit
    {OQOUTSTAND, {"OQOUTSTAND", N, 10, 4, S + 30, nullptr, nullptr, 0, CALC}},
    {OQORDERED,  {"OQORDERED",  N, 10, 4, S + 31}},
    {OQRECEIVED, {"OQRECEIVED", N, 10, 4, S + 32, nullptr, nullptr, 0, CALC}},
    {SQOUTSTAND, {"SQOUTSTAND", N, 10, 4, S + 36, nullptr, nullptr, 0, CALC}},
    {UNITCOST,   {"UNITCOST",   N, 10, 3, S + 43}},  // in the order's currency
    {EXTENDED,   {"EXTENDED",   N, 10, 3, S + 44, nullptr, nullptr, 0, CALC}},
    {COMPLETION, {"COMPLETION", I,  2, 0, S + 158, nullptr, &kYesNo, 0, CALC}},
};
inline constexpr auto kRows = placeFields<158>(kPlaced);
inline constexpr ViewKey kOrders[] = {{2002, 2, {PORHSEQ, PORLREV}}};
inline constexpr Schema kSchema = makeSchema("POPORL", 2, kRows.rows, kOrders, 1);
}  // namespace porl

// ---- PORCPH (PO0700): receipt headers ---------------------------------------------------------------

namespace rcph {
enum Field : int {
    RCPHSEQ = 1, RCPNUMBER = 2, DATE = 3, VDCODE = 26, PONUMBER = 42, PORHSEQ = 43, CURRENCY = 44,
    RATE = 45, RATEOPER = 46, LINES = 50, QTYRECVD = 51, EXTCOST = 52, ADDCOST = 53, TOTCOST = 54
};
constexpr uint16_t S = 3100;
inline constexpr PlacedField kPlaced[] = {
    {RCPHSEQ,   {"RCPHSEQ",   N, 10, 0, S + 1}},    // receipt key, given at Init
    {RCPNUMBER, {"RCPNUMBER", C, 22, 0, S + 2}},
    {DATE,      {"DATE",      D,  5, 0, S + 3}},
    {VDCODE,    {"VDCODE",    C, 12, 0, S + 26}},
    {PONUMBER,  {"PONUMBER",  C, 22, 0, S + 42}},
    {PORHSEQ,   {"PORHSEQ",   N, 10, 0, S + 43}},
    {CURRENCY,  {"CURRENCY",  C,  3, 0, S + 44}},
    {RATE,      {"RATE",      N,  8, 7, S + 45}},
    {RATEOPER,  {"RATEOPER",  I,  2, 0, S + 46, nullptr, &kRateOp}},
    {LINES,     {"LINES",     N,  5, 0, S + 50}},
    {QTYRECVD,  {"QTYRECVD",  N, 10, 4, S + 51}},
    {EXTCOST,   {"EXTCOST",   N, 10, 3, S + 52}},
    {ADDCOST,   {"ADDCOST",   N, 10, 3, S + 53}},
    {TOTCOST,   {"TOTCOST",   N, 10, 3, S + 54}},
};
inline constexpr auto kRows = placeFields<54>(kPlaced);
inline constexpr ViewKey kOrders[] = {{3002, 1, {RCPHSEQ}}};
inline constexpr Schema kSchema = makeSchema("PORCPH", 1, kRows.rows, kOrders, 1);
}  // namespace rcph

// ---- PORCPL (PO0710): receipt lines -------------------------------------------------------------------

namespace rcpl {
enum Field : int {
    RCPHSEQ = 1, RCPLREV = 2, PORHSEQ = 3, PORLREV = 4, COMPLETION = 12, ITEMNO = 14, LOCATION = 15,
    ITEMDESC = 16, VENDITEMNO = 17, RCPUNIT = 20, CONVERSION = 21, RQRECEIVED = 29, OQOUTSTAND = 30,
    SQRECEIVED = 39, UNITCOST = 67, EXTENDED = 68, EXTADDCOST = 115
};
constexpr uint16_t S = 4100;
inline constexpr PlacedField kPlaced[] = {
    {RCPHSEQ,    {"RCPHSEQ",    N, 10, 0, S + 1}},
    {RCPLREV,    {"RCPLREV",    N,  5, 0, S + 2}},
    {PORHSEQ,    {"PORHSEQ",    N, 10, 0, S + 3}},   // the order line received
    {PORLREV,    {"PORLREV",    N,  5, 0, S + 4}},
    {COMPLETION, {"COMPLETION", I,  2, 0, S + 12, nullptr, &kYesNo}},
    {ITEMNO,     {"ITEMNO",     C, 24, 0, S + 14}},
    {LOCATION,   {"LOCATION",   C,  6, 0, S + 15}},
    {ITEMDESC,   {"ITEMDESC",   C, 60, 0, S + 16}},
    {VENDITEMNO, {"VENDITEMNO", C, 24, 0, S + 17}},
    {RCPUNIT,    {"RCPUNIT",    C, 10, 0, S + 20}},
    {CONVERSION, {"CONVERSION", N, 10, 6, S + 21}},
    {RQRECEIVED, {"RQRECEIVED", N, 10, 4, S + 29}},
    {OQOUTSTAND, {"OQOUTSTAND", N, 10, 4, S + 30}},
    {SQRECEIVED, {"SQRECEIVED", N, 10, 4, S + 39, nullptr, nullptr, 0, CALC}},
    {UNITCOST,   {"UNITCOST",   N, 10, 3, S + 67}},
    {EXTENDED,   {"EXTENDED",   N, 10, 3, S + 68, nullptr, nullptr, 0, CALC}},
    {EXTADDCOST, {"EXTADDCOST", N, 10, 3, S + 115}},
};
inline constexpr auto kRows = placeFields<115>(kPlaced);
inline constexpr ViewKey kOrders[] = {{4002, 2, {RCPHSEQ, RCPLREV}}};
inline constexpr Schema kSchema = makeSchema("PORCPL", 2, kRows.rows, kOrders, 1);
}  // namespace rcpl

// ---- PORCPG (PO0699): the receipt process view, no table ----------------------------------------------

namespace rcpg {
enum Field : int { FUNCTION = 1, RCPHSEQ = 2, PONUMBER = 3, PORHSEQ = 4, LINES = 5, PROCESSCMD = 6 };
constexpr uint16_t S = 5100;
inline constexpr FieldSpec kRows[] = {
    {"FUNCTION",   I,  2, 0, S + 1},
    {"RCPHSEQ",    N, 10, 0, S + 2, nullptr, nullptr, 0, CALC},
    {"PONUMBER",   C, 22, 0, S + 3},
    {"PORHSEQ",    N, 10, 0, S + 4, nullptr, nullptr, 0, CALC},
    {"LINES",      N,  5, 0, S + 5, nullptr, nullptr, 0, CALC},
    {"PROCESSCMD", I,  2, 0, S + 6},
};
// No key: the entry only keeps the template's order table non-null.
inline constexpr ViewKey kOrders[] = {{0, 0, {}}};
inline constexpr Schema kSchema = makeSchema("PORCPG", -1, kRows, kOrders, 0, 2);
}  // namespace rcpg

// ---- the receipt's detail tables ---------------------------------------------------------------------------

// PORCPLA (PO0695): a receipt line's share of one additional cost.
namespace rcpla {
enum Field : int { RCPHSEQ = 1, RCPLREV = 2, ALLOCLINE = 3, VENDLINE = 4, COSTLINE = 5, AMOUNT = 6 };
constexpr uint16_t S = 6100;
inline constexpr FieldSpec kRows[] = {
    {"RCPHSEQ", N, 10, 0, S + 1}, {"RCPLREV", N, 5, 0, S + 2}, {"ALLOCLINE", N, 5, 0, S + 3},
    {"VENDLINE", N, 5, 0, S + 4}, {"COSTLINE", N, 5, 0, S + 5}, {"AMOUNT", N, 10, 3, S + 6},
};
inline constexpr ViewKey kOrders[] = {{6002, 3, {RCPHSEQ, RCPLREV, ALLOCLINE}}};
inline constexpr Schema kSchema = makeSchema("PORCPLA", 3, kRows, kOrders, 1);
}  // namespace rcpla

// PORCPAT (PO0696): the taxes of a receipt additional cost.
namespace rcpat {
enum Field : int { RCPHSEQ = 1, VENDLINE = 2, COSTLINE = 3, TAXAUTH = 4, TAXCLASS = 5, TAXBASE = 6, TAXAMOUNT = 7 };
constexpr uint16_t S = 7100;
inline constexpr FieldSpec kRows[] = {
    {"RCPHSEQ", N, 10, 0, S + 1}, {"VENDLINE", N, 5, 0, S + 2}, {"COSTLINE", N, 5, 0, S + 3},
    {"TAXAUTH", C, 12, 0, S + 4}, {"TAXCLASS", I, 2, 0, S + 5}, {"TAXBASE", N, 10, 3, S + 6},
    {"TAXAMOUNT", N, 10, 3, S + 7},
};
inline constexpr ViewKey kOrders[] = {{7002, 4, {RCPHSEQ, VENDLINE, COSTLINE, TAXAUTH}}};
inline constexpr Schema kSchema = makeSchema("PORCPAT", 4, kRows, kOrders, 1);
}  // namespace rcpat

// PORCPC (PO0703): comments of a receipt.
namespace rcpc {
enum Field : int { RCPHSEQ = 1, COMMENTNO = 2, COMMENT = 3 };
constexpr uint16_t S = 8100;
inline constexpr FieldSpec kRows[] = {
    {"RCPHSEQ", N, 10, 0, S + 1}, {"COMMENTNO", N, 5, 0, S + 2}, {"COMMENT", C, 80, 0, S + 3},
};
inline constexpr ViewKey kOrders[] = {{8002, 2, {RCPHSEQ, COMMENTNO}}};
inline constexpr Schema kSchema = makeSchema("PORCPC", 2, kRows, kOrders, 1);
}  // namespace rcpc

// PORCPO (PO0705): optional fields of a receipt.
namespace rcpo {
enum Field : int { RCPHSEQ = 1, OPTFIELD = 2, VALUE = 3 };
constexpr uint16_t S = 9100;
inline constexpr FieldSpec kRows[] = {
    {"RCPHSEQ", N, 10, 0, S + 1}, {"OPTFIELD", C, 12, 0, S + 2}, {"VALUE", C, 60, 0, S + 3},
};
inline constexpr ViewKey kOrders[] = {{9002, 2, {RCPHSEQ, OPTFIELD}}};
inline constexpr Schema kSchema = makeSchema("PORCPO", 2, kRows, kOrders, 1);
}  // namespace rcpo

// PORCPA (PO0714): additional costs billed by a receipt vendor.
namespace rcpa {
enum Field : int { RCPHSEQ = 1, VENDLINE = 2, COSTLINE = 3, COSTCODE = 4, DESC = 5, AMOUNT = 6, PRORATE = 7 };
constexpr uint16_t S = 10100;
inline constexpr int16_t kProrations[] = {0, 1, 2};
inline constexpr uint16_t kProrationTexts[] = {54, 55, 56};
inline constexpr Presentation kProration{'L', 3, kProrations, kProrationTexts};
inline constexpr FieldSpec kRows[] = {
    {"RCPHSEQ", N, 10, 0, S + 1}, {"VENDLINE", N, 5, 0, S + 2}, {"COSTLINE", N, 5, 0, S + 3},
    {"COSTCODE", C, 6, 0, S + 4}, {"DESC", C, 60, 0, S + 5}, {"AMOUNT", N, 10, 3, S + 6},
    {"PRORATE", I, 2, 0, S + 7, nullptr, &kProration},
};
inline constexpr ViewKey kOrders[] = {{10002, 3, {RCPHSEQ, VENDLINE, COSTLINE}}};
inline constexpr Schema kSchema = makeSchema("PORCPA", 3, kRows, kOrders, 1);
}  // namespace rcpa

// PORCPLC (PO0717): comments of a receipt line.
namespace rcplc {
enum Field : int { RCPHSEQ = 1, RCPLREV = 2, COMMENTNO = 3, COMMENT = 4 };
constexpr uint16_t S = 11100;
inline constexpr FieldSpec kRows[] = {
    {"RCPHSEQ", N, 10, 0, S + 1}, {"RCPLREV", N, 5, 0, S + 2}, {"COMMENTNO", N, 5, 0, S + 3},
    {"COMMENT", C, 80, 0, S + 4},
};
inline constexpr ViewKey kOrders[] = {{11002, 3, {RCPHSEQ, RCPLREV, COMMENTNO}}};
inline constexpr Schema kSchema = makeSchema("PORCPLC", 3, kRows, kOrders, 1);
}  // namespace rcplc

// PORCPV (PO0718): the vendors who bill a receipt (its own vendor and those of
// its additional costs).
namespace rcpv {
enum Field : int { RCPHSEQ = 1, VENDLINE = 2, VDCODE = 3, VDNAME = 4, INVNUMBER = 5, AMOUNT = 6 };
constexpr uint16_t S = 12100;
inline constexpr FieldSpec kRows[] = {
    {"RCPHSEQ", N, 10, 0, S + 1}, {"VENDLINE", N, 5, 0, S + 2}, {"VDCODE", C, 12, 0, S + 3},
    {"VDNAME", C, 60, 0, S + 4}, {"INVNUMBER", C, 22, 0, S + 5}, {"AMOUNT", N, 10, 3, S + 6},
};
inline constexpr ViewKey kOrders[] = {{12002, 2, {RCPHSEQ, VENDLINE}}};
inline constexpr Schema kSchema = makeSchema("PORCPV", 2, kRows, kOrders, 1);
}  // namespace rcpv

// PORCPAO (PO0719): optional fields of a receipt additional cost.
namespace rcpao {
enum Field : int { RCPHSEQ = 1, VENDLINE = 2, COSTLINE = 3, OPTFIELD = 4, VALUE = 5 };
constexpr uint16_t S = 13100;
inline constexpr FieldSpec kRows[] = {
    {"RCPHSEQ", N, 10, 0, S + 1}, {"VENDLINE", N, 5, 0, S + 2}, {"COSTLINE", N, 5, 0, S + 3},
    {"OPTFIELD", C, 12, 0, S + 4}, {"VALUE", C, 60, 0, S + 5},
};
inline constexpr ViewKey kOrders[] = {{13002, 4, {RCPHSEQ, VENDLINE, COSTLINE, OPTFIELD}}};
inline constexpr Schema kSchema = makeSchema("PORCPAO", 4, kRows, kOrders, 1);
}  // namespace rcpao

// PORCPVO (PO0721): optional fields of a receipt vendor.
namespace rcpvo {
enum Field : int { RCPHSEQ = 1, VENDLINE = 2, OPTFIELD = 3, VALUE = 4 };
constexpr uint16_t S = 14100;
inline constexpr FieldSpec kRows[] = {
    {"RCPHSEQ", N, 10, 0, S + 1}, {"VENDLINE", N, 5, 0, S + 2}, {"OPTFIELD", C, 12, 0, S + 3},
    {"VALUE", C, 60, 0, S + 4},
};
inline constexpr ViewKey kOrders[] = {{14002, 3, {RCPHSEQ, VENDLINE, OPTFIELD}}};
inline constexpr Schema kSchema = makeSchema("PORCPVO", 3, kRows, kOrders, 1);
}  // namespace rcpvo

// Every stored table of the module, in the order they are created.
inline constexpr const Schema* kAllTables[] = {
    &porh::kSchema,  &porl::kSchema,  &rcph::kSchema, &rcpl::kSchema,  &rcpla::kSchema, &rcpat::kSchema,
    &rcpc::kSchema,  &rcpo::kSchema,  &rcpa::kSchema, &rcplc::kSchema, &rcpv::kSchema,  &rcpao::kSchema,
    &rcpvo::kSchema,
};

}  // namespace po
