#pragma once
// A pull reader over XML bytes held in memory. Never loads a DTD, never substitutes
// entities, never touches the network. A document nested deeper than kMaxDepth elements, or
// holding more than kMaxTextBytes of text, is refused whole (logged).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Common {

class XmlReader {
public:
    enum class NodeType { None, Element, EndElement, Text, Other };
    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxTextBytes = 16u << 20;

    // Null when the bytes cannot even be opened as a document, are too large to be one, are nested
    // too deeply or hold too much text (logged).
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
    // The text of the current node. For an element, its own text: the text and CDATA that follow its
    // start up to the next markup (a child element, a comment, its end), read on once; the next
    // read() then gives that markup, so no element is skipped.
    std::string readString();

private:
    XmlReader() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Morva::Common
