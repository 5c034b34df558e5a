#pragma once
// The reader through which database records are read: a BinaryReader whose strings can be
// swapped for dictionary texts. Its state is shared by every instance. The game never turns
// a dictionary on, so every string normally reads as stored.
#include "data/BinaryReader.h"
#include "data/Guid.h"
#include "data/OrderedMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Morva::Common {

struct GuidTextHash {
    std::size_t operator()(const std::pair<Guid, std::string>& k) const noexcept {
        return GuidHash{}(k.first) ^ (std::hash<std::string>{}(k.second) * 0x9E3779B97F4A7C15ULL);
    }
};

class BinaryReaderWrapper : public BinaryReader {
public:
    enum class DictionaryType : std::int32_t { NOT_USE = 0, SYSTEM = 1, USER = 2 };
    using WordDictionary = std::unordered_map<std::string, std::string>;
    // Texts per record: (record GUID, stored text) -> replacement, in insertion order.
    using UserDictionary = OrderedMap<std::pair<Guid, std::string>, std::string, GuidTextHash>;

    using BinaryReader::BinaryReader;

    std::string ReadString() override;

    static void SetToUseDictionary(DictionaryType type, const std::string& loadingPath);
    static void SetToUseDictionary(DictionaryType type, std::shared_ptr<const UserDictionary> dictionary);
    static void init();
    // The word dictionary file "dic.txt"; none when the packaged index lists none.
    static std::shared_ptr<const WordDictionary> createSystemDict();
    static std::string getExecDir(bool withSeparator);

    static inline DictionaryType dictType = DictionaryType::NOT_USE;
    static inline std::shared_ptr<const WordDictionary> wordDic;
    static inline std::shared_ptr<const UserDictionary> userDic;
    // The GUID of the record header read last (above version 5).
    static inline Guid currentGuid;
    static inline Guid currentEventGuid;
    static inline std::string projectDir;
    // The name of the event record being read, for the script reader's messages.
    static inline std::string currentEventName;
    // The database file being read, for messages; empty when the bytes come from no named file.
    static inline std::string currentFileName;

private:
    static std::string substitute(std::string s);
};

} // namespace Morva::Common
