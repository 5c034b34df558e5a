#pragma once
// What the battle and field fuzz targets share: a number drawn in a range, and a record added to
// the catalog under its own GUID.
#include "data/Catalog.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <utility>

namespace Morva::Fuzz {

inline int small(FuzzedDataProvider& in, int lo, int hi) {
    return in.ConsumeIntegralInRange<int>(lo, hi);
}

template <class T> T* add(Common::Catalog& catalog, std::unique_ptr<T> record) {
    T* raw = record.get();
    catalog.addItem(std::move(record), Common::Catalog::ALWAYS);
    return raw;
}

} // namespace Morva::Fuzz
