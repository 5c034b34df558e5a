#pragma once
// The process-wide state of the database, and its reset to how a run starts:
//   - the catalog being filled (none), the version of the file being read (the current one),
//     the downloaded-content list, the progress listener and engine mode     Catalog
//   - the terrain vertex cache shared by every map (empty), the map whose
//     groups are being read or written (none)                                Map
//   - the resource, common-resource and downloaded-content folders           CatalogDirs
//   - the packaged index and its lookup tables, the language (none)          FileUtil
//   - the file access every record uses                                      Util::file
//   - the word dictionaries and the GUIDs, project folder and event name
//     the reader notes while reading                                         BinaryReaderWrapper
//   - the source that records read now come from (the user's), its GUID      ResourceItem
//   - the version of the slot loaded last (0), the slot-key prefix (empty),
//     the store of the save slots (none) and the system language (none)    GameDataManager
//   - the default music and sound-effect volumes (50 each)                   SystemData
//   - whether maps come from pre-built scenes (no)                           GameSettings
// Not reset: the table of record kinds (it describes the code, not the run), and the
// experience table (a constant).
namespace Morva::Common {

// Resets the database's run state alone.
void resetDatabaseRunState();
// Resets the database's run state and the host engine core's (platform/RunState.h).
void resetRunState();

} // namespace Morva::Common
