// The charges of a freight bill that posting invoices, in the order it
// handles them: where each amount comes from, who bills it, which options
// flag its invoice carries, the texts shown while it is invoiced, and the
// suffix that makes its invoice's document number its own.
#pragma once

namespace kv::lx::posting {

enum class ChargeSource {
    BillField,  // a field of the bill header
    LinesTotal  // the sum of a field over the bill's lines
};

struct Charge {
    const char* key;           // short name used in summaries ("freight")
    ChargeSource source;       // where the amount comes from
    const char* amountField;   // header field, or line field summed
    const char* vendorField;   // header field naming the vendor
    int optionsField;          // LX0150 field with the invoice's 0/1 flag
    const char* stepText;      // upper label while invoicing
    const char* detailPrefix;  // lower label: prefix + bill number
    const char* chargeName;    // invoice description: name + " - " + bill number
    const char* documentSuffix;// invoice document number: bill number + suffix
    const char* blankVendor;   // refusal when the amount is above 0 and the vendor blank
};

// The payables module refuses a second invoice of one vendor with the same
// document number, so each charge's invoice carries the bill number with a
// suffix of its own: two charges billed by one vendor are both accepted.
inline constexpr Charge kCharges[] = {
    {"freight", ChargeSource::BillField, "FREIGHTAMT", "FRGHTVEND", 15, "Creating Freight Invoice", "Freight - ",
     "Freight", "-FRT", "Incorrect Procedure. Freight vendor cannot be blank when there is freight amount."},
    {"duty", ChargeSource::LinesTotal, "TOTALDUTY", "DUTYVEND", 16, "Creating Duty Invoice", "Duty - ", "Duty",
     "-DTY", "Incorrect Procedure. Duty vendor cannot be blank when there is duty amount."},
    {"insurance", ChargeSource::LinesTotal, "TOTALINSUR", "INSURVEND", 17, "Creating Insurance Invoice", "Insure - ",
     "Insure", "-INS", "Incorrect Procedure. Insurance vendor cannot be blank when there is insurance amount."},
    {"excise", ChargeSource::LinesTotal, "TOTALETAX", "EXCISEVEND", 18, "Creating Excise Invoice", "Excise - ",
     "Excise", "-EXC", "Incorrect Procedure. Excise tax vendor cannot be blank when there is excise tax amount."},
    {"wharfage", ChargeSource::BillField, "WARFAMT", "WARFVEND", 19, "Creating Warf Invoice", "Warf - ", "Warf",
     "-WRF", "Incorrect Procedure. Warf vendor cannot be blank when there is Warf amount."},
    {"delivery", ChargeSource::BillField, "DELIVAMT", "DELIVEND", 20, "Creating Delivery Invoice", "Delivery - ",
     "Delivery", "-DEL", "Incorrect Procedure. Delivery vendor cannot be blank when there is delivery amount."},
    {"miscellaneous", ChargeSource::BillField, "EXTRAAMT", "MISCVEND", 21, "Creating Misc. Invoice", "Misc. - ",
     "Misc.", "-MSC",
     "Incorrect Procedure. Miscellaneous vendor cannot be blank when there is miscellaneous amount."},
};

}  // namespace kv::lx::posting
