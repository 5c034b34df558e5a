/*
 * Starts the resource root at its default and the other two folders empty.
 */
#include "data/CatalogDirs.h"

namespace Morva::Common {

std::string CatalogDirs::sResourceDir = kDefaultResourceDir;
std::optional<std::string> CatalogDirs::sCommonResourceDir;
std::string CatalogDirs::sDlcDir;

} // namespace Morva::Common
