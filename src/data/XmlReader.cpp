#include "data/XmlReader.h"

#include "platform/Log.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <limits>
#include <utility>

namespace Morva::Common {
namespace {

using Platform::Log;

// Packaged XML files are small descriptions; anything near this size is not one of them.
constexpr std::size_t kMaxXmlBytes = 16u << 20;

// No XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_DTDATTR: no DTD is fetched, no entity is
// substituted, and NONET keeps the parser off the network even if a future option asked for it.
// Without XML_PARSE_HUGE the parser's own size and depth limits stay on.
constexpr int kParseOptions = XML_PARSE_NONET;

void logXmlError(void*, xmlErrorPtr error) {
    if (!error) return;
    std::string message = error->message ? error->message : "malformed XML";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    Log::error("xml: line " + std::to_string(error->line) + ": " + message);
}

xmlTextReaderPtr openReader(const std::vector<std::uint8_t>& bytes) {
    static const char empty = 0;
    const char* data = bytes.empty() ? &empty : reinterpret_cast<const char*>(bytes.data());
    xmlTextReaderPtr reader =
        xmlReaderForMemory(data, static_cast<int>(bytes.size()), nullptr, nullptr, kParseOptions);
    if (reader) xmlTextReaderSetStructuredErrorHandler(reader, logXmlError, nullptr);
    return reader;
}

bool isText(int type) {
    return type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
           type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
}

std::size_t valueSize(xmlTextReaderPtr reader) {
    const xmlChar* value = xmlTextReaderConstValue(reader);
    return value ? xmlStrlen(value) : 0;
}

// One streaming pass over the document before it is handed out, so that a document that is too deep
// or holds too much text is refused whole rather than read half. Where the document is malformed it
// stops; the reader stops there too.
bool withinLimits(const std::vector<std::uint8_t>& bytes) {
    xmlTextReaderPtr reader = openReader(bytes);
    if (!reader) return true; // refused by the caller
    // Its errors are those the reader itself reports again.
    xmlTextReaderSetStructuredErrorHandler(
        reader, [](void*, xmlErrorPtr) {}, nullptr);
    std::size_t text = 0;
    bool ok = true;
    while (ok && xmlTextReaderRead(reader) == 1) {
        if (xmlTextReaderDepth(reader) > XmlReader::kMaxDepth) {
            Log::error("xml: refused a document nested deeper than " + std::to_string(XmlReader::kMaxDepth) +
                       " elements");
            ok = false;
        } else if (isText(xmlTextReaderNodeType(reader)) &&
                   (text += valueSize(reader)) > XmlReader::kMaxTextBytes) {
            Log::error("xml: refused a document of more than " + std::to_string(XmlReader::kMaxTextBytes) +
                       " bytes of text");
            ok = false;
        }
    }
    xmlFreeTextReader(reader);
    return ok;
}

} // namespace

struct XmlReader::Impl {
    std::vector<std::uint8_t> bytes; // the parser reads straight out of these
    xmlTextReaderPtr reader = nullptr;
    bool started = false;
    bool finished = false;
    bool pending = false; // readString stopped on a node that read() has yet to give

    ~Impl() {
        if (reader) xmlFreeTextReader(reader);
    }
};

std::unique_ptr<XmlReader> XmlReader::fromBytes(std::vector<std::uint8_t> bytes) {
    if (bytes.size() > kMaxXmlBytes) {
        Log::error("xml: refused a document of " + std::to_string(bytes.size()) + " bytes (limit " +
                   std::to_string(kMaxXmlBytes) + ")");
        return nullptr;
    }
    static const bool ready = [] {
        xmlInitParser();
        // Errors raised outside a reader's own handler (encoding, I/O) go to the log too.
        xmlSetStructuredErrorFunc(nullptr, logXmlError);
        return true;
    }();
    (void)ready;
    if (!withinLimits(bytes)) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    impl->reader = openReader(impl->bytes);
    if (!impl->reader) {
        Log::error("xml: cannot open the document");
        return nullptr;
    }
    std::unique_ptr<XmlReader> reader(new XmlReader());
    reader->impl_ = std::move(impl);
    return reader;
}

XmlReader::~XmlReader() = default;

bool XmlReader::read() {
    Impl& d = *impl_;
    if (d.finished) return false;
    d.started = true;
    if (std::exchange(d.pending, false)) return true;
    int result = xmlTextReaderRead(d.reader);
    if (result == 1) return true;
    d.finished = true;
    if (result < 0) Log::error("xml: the document is malformed; reading stopped");
    return false;
}

XmlReader::NodeType XmlReader::nodeType() const {
    const Impl& d = *impl_;
    if (!d.started || d.finished) return NodeType::None;
    switch (xmlTextReaderNodeType(d.reader)) {
    case XML_READER_TYPE_ELEMENT:
        return NodeType::Element;
    case XML_READER_TYPE_END_ELEMENT:
        return NodeType::EndElement;
    case XML_READER_TYPE_TEXT:
    case XML_READER_TYPE_CDATA:
        return NodeType::Text;
    default:
        return NodeType::Other;
    }
}

std::string XmlReader::name() const {
    NodeType type = nodeType();
    if (type != NodeType::Element && type != NodeType::EndElement) return {};
    const xmlChar* local = xmlTextReaderConstLocalName(impl_->reader);
    return local ? reinterpret_cast<const char*>(local) : "";
}

bool XmlReader::isEmptyElement() const {
    return nodeType() == NodeType::Element && xmlTextReaderIsEmptyElement(impl_->reader) == 1;
}

std::string XmlReader::readString() {
    Impl& d = *impl_;
    switch (nodeType()) {
    case NodeType::Text: {
        const xmlChar* value = xmlTextReaderConstValue(d.reader);
        return value ? reinterpret_cast<const char*>(value) : "";
    }
    case NodeType::Element:
        break;
    default:
        return {};
    }
    if (isEmptyElement() || d.pending) return {};
    std::string out;
    for (;;) {
        int result = xmlTextReaderRead(d.reader);
        if (result != 1) {
            d.finished = true;
            if (result < 0) Log::error("xml: the document is malformed; reading stopped");
            break;
        }
        if (!isText(xmlTextReaderNodeType(d.reader))) {
            d.pending = true;
            break;
        }
        if (const xmlChar* value = xmlTextReaderConstValue(d.reader))
            out += reinterpret_cast<const char*>(value);
    }
    return out;
}

} // namespace Morva::Common
