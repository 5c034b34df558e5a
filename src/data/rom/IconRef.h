#pragma once
// The reference to one cell of an icon sheet, under the name the records that store one use.
#include "data/resource/Icon.h"

namespace Morva::Common::Resource {

using IconRef = Icon::Ref;

} // namespace Morva::Common::Resource
