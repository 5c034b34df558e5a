#pragma once
// A pull reader over XML bytes held in memory. Never loads a DTD, never substitutes
// entities, never touches the network.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Common {

class XmlReader {
public:
    enum class NodeType { None, Element, EndElement, Text, Other };

    // Null when the bytes cannot even be opened as a document, or are too large to be one (logged).
    static std::unique_ptr<XmlReader> fromBytes(std::vector<std::uint8_t> bytes);
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Moves to the next node; false at the end of the document or on malformed XML (logged).
    bool read();
    NodeType nodeType() const;
    // The element's local name ("" for text and other nodes).
    std::string name() const;
    // True on an element written as <name/>, which has no end element.
    bool isEmptyElement() const;
    // The text content of the current node (for an element: all its descendant text).
    std::string readString();

private:
    XmlReader() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Morva::Common
