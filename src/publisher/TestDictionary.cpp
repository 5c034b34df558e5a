#include "publisher/TestDictionary.h"

#include <memory>

namespace com::varnok::playforge {

// Every member is compiled once here, for the two kinds of value the dictionary serves.
template class SerializableDictionary<std::string, std::int32_t>;
template class SerializableDictionary<std::string, std::shared_ptr<std::string>>;

} // namespace com::varnok::playforge
