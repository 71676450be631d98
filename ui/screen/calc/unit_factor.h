// Stocking units in one unit of an item, as the inventory keeps them
// (IC0750): what turns a price, a rate or an order quantity per that unit
// into one per stocking unit.
#pragma once

#include <QString>

#include "exact.h"

namespace kv::ui {
class KestavView;
}

namespace kv::screen::calc {

// Read through units (an IC0750 view object); 1 for a blank or unknown unit
// and for a factor that is not above 0.
Exact unitFactor(kv::ui::KestavView& units, const QString& item, const QString& unit);

}  // namespace kv::screen::calc
