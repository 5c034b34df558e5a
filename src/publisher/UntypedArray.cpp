/*
 * Tests the arguments of a copy into an array before any cell is touched; the first test that
 * fails throws, so their order decides which error the caller sees.
 */
#include "publisher/UntypedArray.h"

#include "publisher/ContainerErrors.h"
#include "publisher/SR.h"

namespace com::varnok::playforge {

void checkCopyTarget(bool hasArray, std::int64_t length, std::int32_t index, std::int32_t needed) {
    if (!hasArray) throw ArgumentNullException("array");
    if (index < 0 || index > length)
        throw ArgumentOutOfRangeException("index", index, SR::ArgumentOutOfRange_Index);
    // An index equal to length gets this far and passes only if needed is 0. With length 5 and
    // index 3, two cells remain, so needed 3 throws.
    if (length - index < needed) throw ArgumentException(SR::Arg_ArrayPlusOffTooSmall);
}

void checkUntypedCopyTarget(const UntypedArray* array, std::int32_t index, std::int32_t needed) {
    if (!array) throw ArgumentNullException("array");
    if (array->Rank() != 1) throw ArgumentException(SR::Arg_RankMultiDimNotSupported, "array");
    if (array->GetLowerBound(0) != 0) throw ArgumentException(SR::Arg_NonZeroLowerBound, "array");
    checkCopyTarget(true, array->Length(), index, needed);
}

} // namespace com::varnok::playforge
