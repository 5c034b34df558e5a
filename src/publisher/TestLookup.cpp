#include "publisher/TestLookup.h"

#include <memory>

namespace com::varnok::playforge {

// Every member is compiled once here, for the two kinds of value the lookup serves.
template class SerializableLookup<std::string, std::int32_t>;
template class SerializableLookup<std::string, std::shared_ptr<std::string>>;

} // namespace com::varnok::playforge
