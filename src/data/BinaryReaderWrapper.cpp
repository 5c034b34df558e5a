/*
 * Reads stored strings and, when a dictionary is selected, swaps them for its texts.
 * SetToUseDictionary records the choice in static state and calls init, which loads or drops the
 * word dictionary; from then on ReadString in each instance passes its result through substitute.
 * The user dictionary is also keyed by currentGuid, so that must hold the record's GUID before its
 * strings are read. A text with no match comes back as stored.
 */
#include "data/BinaryReaderWrapper.h"
#include "data/TextCodec.h"

#include "data/Exceptions.h"
#include "data/Util.h"
#include "platform/Log.h"

#include <vector>

namespace Morva::Common {
namespace {

std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> parts;
    for (std::string_view part : TextCodec::split(s, sep))
        parts.emplace_back(part);
    return parts;
}

std::string join(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out.push_back(sep);
        out += parts[i];
    }
    return out;
}

// Dictionary texts hold real line breaks where stored strings hold the two characters "\n".
std::string toDictionaryForm(const std::string& s) {
    return TextCodec::replaceAll(s, "\\n", "\r\n");
}
std::string toStoredForm(const std::string& s) {
    return TextCodec::replaceAll(s, "\r\n", "\\n");
}

} // namespace

std::string BinaryReaderWrapper::ReadString() {
    std::string s = readStoredString();
    // The stored bytes are consumed before this choice, so the reader's position is the same with
    // or without a dictionary.
    if (dictType == DictionaryType::NOT_USE) return s;
    return substitute(std::move(s));
}

std::string BinaryReaderWrapper::substitute(std::string s) {
    bool hasTab = s.find('\t') != std::string::npos;
    if (dictType == DictionaryType::SYSTEM && wordDic) {
        if (!hasTab) {
            auto it = wordDic->find(s);
            return it == wordDic->end() ? s : it->second;
        }
        // A tabbed string is a table of fields: each line of each field is looked up by itself and
        // the separators are put back. "A\tB\nC" (a real line feed) looks up A, B and C; a line
        // without an entry stays.
        auto parts = split(s, '\t');
        for (auto& part : parts) {
            auto lines = split(part, '\n');
            for (auto& line : lines) {
                auto it = wordDic->find(toDictionaryForm(line));
                if (it != wordDic->end()) line = toStoredForm(it->second);
            }
            part = join(lines, '\n');
        }
        return join(parts, '\t');
    }
    if (dictType == DictionaryType::USER && userDic) {
        if (!hasTab) {
            const std::string* v = userDic->find({currentGuid, s});
            return v ? *v : s;
        }
        auto parts = split(s, '\t');
        for (auto& part : parts) {
            // Real line feeds go first. In the other order, the line feed of each "\r\n" that
            // toDictionaryForm makes would be removed too.
            std::string key = toDictionaryForm(TextCodec::replaceAll(part, "\n", ""));
            // Only the text half of the key is compared here, so the map can't be searched by
            // hash. The first match in insertion order wins, whichever GUID it belongs to.
            for (const auto& [k, v] : *userDic) {
                if (k.second == key) {
                    part = toStoredForm(v);
                    break;
                }
            }
        }
        return join(parts, '\t');
    }
    return s;
}

void BinaryReaderWrapper::SetToUseDictionary(DictionaryType type, const std::string& loadingPath) {
    projectDir = loadingPath;
    dictType = type;
    // Both fields are set first because init reads the type and, for SYSTEM, createSystemDict
    // reads the directory.
    init();
}

void BinaryReaderWrapper::SetToUseDictionary(DictionaryType type,
                                             std::shared_ptr<const UserDictionary> dictionary) {
    dictType = type;
    userDic = std::move(dictionary);
    init();
}

void BinaryReaderWrapper::init() {
    // Any type but SYSTEM releases the word dictionary. userDic is left as it is, and goes unused
    // until the type is USER.
    wordDic = dictType == DictionaryType::SYSTEM ? createSystemDict() : nullptr;
}

// Looks in the project directory first, then in the program's own. Null means no dictionary, and
// substitute then returns strings unchanged.
std::shared_ptr<const BinaryReaderWrapper::WordDictionary> BinaryReaderWrapper::createSystemDict() {
    std::string path = projectDir + "/" + "dic.txt";
    if (!Util::file.exists(path)) {
        path = getExecDir(true) + "dic.txt";
        if (!Util::file.exists(path)) return nullptr;
    }
    std::string text;
    try {
        text = Util::file.getStreamReader(path, TextEncoding::UTF8);
    } catch (const FileNotFound& e) {
        Platform::Log::warning(e.what());
        return nullptr;
    }
    auto dic = std::make_shared<WordDictionary>();
    for (std::string line : split(text, '\n')) {
        // Splitting at line feeds leaves the carriage return of a CRLF file on the line, where it
        // would become part of the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Escaped breaks are converted only after the file is cut into lines, since a real break
        // inside a text would otherwise split its entry.
        auto fields = split(toDictionaryForm(line), '\t');
        if (fields.size() < 2) continue;
        // A repeated key keeps its first line.
        dic->try_emplace(fields[0], fields[1]);
    }
    return dic;
}

std::string BinaryReaderWrapper::getExecDir(bool withSeparator) {
    return "./";
}

} // namespace Morva::Common
