#include "data/XmlReader.h"

#include "platform/Log.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <limits>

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

} // namespace

struct XmlReader::Impl {
    std::vector<std::uint8_t> bytes; // the parser reads straight out of these
    xmlTextReaderPtr reader = nullptr;
    bool started = false;
    bool finished = false;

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
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    static const char empty = 0;
    const char* data = impl->bytes.empty() ? &empty : reinterpret_cast<const char*>(impl->bytes.data());
    impl->reader =
        xmlReaderForMemory(data, static_cast<int>(impl->bytes.size()), nullptr, nullptr, kParseOptions);
    if (!impl->reader) {
        Log::error("xml: cannot open the document");
        return nullptr;
    }
    xmlTextReaderSetStructuredErrorHandler(impl->reader, logXmlError, nullptr);
    std::unique_ptr<XmlReader> reader(new XmlReader());
    reader->impl_ = std::move(impl);
    return reader;
}

XmlReader::~XmlReader() = default;

bool XmlReader::read() {
    Impl& d = *impl_;
    if (d.finished) return false;
    d.started = true;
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
    if (nodeType() == NodeType::None) return {};
    xmlChar* text = xmlTextReaderReadString(impl_->reader);
    if (!text) return {};
    std::string out(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return out;
}

} // namespace Morva::Common
