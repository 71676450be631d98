// Stocking units in one unit of an item (see unit_factor.h).
#include "unit_factor.h"

#include "calc_fields.h"
#include "kestav_view.h"
#include "record_access.h"

namespace kv::screen::calc {

Exact unitFactor(kv::ui::KestavView& units, const QString& item, const QString& unit) {
    const QString u = unit.trimmed();
    if (u.isEmpty()) return 1;
    putKey(&units, icunit::ITEMNO, item);
    putKey(&units, icunit::UNIT, u);
    if (!units.Read()) return 1;
    const Exact f = num(&units, icunit::CONVERSION);
    return sgn(f) > 0 ? f : Exact(1);
}

}  // namespace kv::screen::calc
