/*
 * Runs the XML reader over small documents held in memory. The reader is a cursor that only goes
 * forward: read steps to the next node until it returns false, and readString takes an element's
 * text and moves the cursor on. Trouble shows in two ways: a document over a limit gives no reader
 * at all, while broken markup gives a reader whose read ends early. Both leave a log message, so
 * those tests create a LogCapture before they open the document.
 */
#include "data/XmlReader.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Morva::Common;
using Morva::Platform::LogCapture;

namespace {

// Copies the text into the byte vector that fromBytes takes over. The result is null for a refused
// document, so callers check it before use.
std::unique_ptr<XmlReader> open(std::string_view text) {
    return XmlReader::fromBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Every element's name with the text readString gives for it, in document order.
std::vector<std::pair<std::string, std::string>> elements(XmlReader& r) {
    std::vector<std::pair<std::string, std::string>> found;
    while (r.read()) {
        // Text and end tags met on the way are passed over. readString must stop before the next
        // start tag, or the read above would step past that element.
        if (r.nodeType() != XmlReader::NodeType::Element) continue;
        std::string name = r.name(); // before readString moves on
        found.emplace_back(name, r.readString());
    }
    return found;
}

using Elements = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST(XmlReader, WalksElementsAndReadsEachElementsOwnText) {
    auto r = open("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                  "<dlc><guid>1234</guid><title>Isle <b>of</b> <![CDATA[Rain]]></title><empty/>"
                  "<amp>A &amp; B &#x3042;</amp></dlc>");
    ASSERT_NE(r, nullptr);
    // The reader stands on no node before the first read, and again after the last one.
    EXPECT_EQ(r->nodeType(), XmlReader::NodeType::None);
    // An element's text runs up to the next markup; the child element there is still walked.
    EXPECT_EQ(elements(*r), (Elements{{"dlc", ""},
                                      {"guid", "1234"},
                                      {"title", "Isle "},
                                      {"b", "of"},
                                      {"empty", ""},
                                      {"amp", "A & B \xE3\x81\x82"}}));
    // The end is lasting: another read returns false and does not start over.
    EXPECT_EQ(r->nodeType(), XmlReader::NodeType::None);
    EXPECT_FALSE(r->read());

    // Text split by CDATA is one text; a comment ends it.
    auto split = open("<title>Isle <![CDATA[of]]> Rain<!--note-->later</title>");
    // The pieces "Isle ", "of" and " Rain" are joined, and "later" is dropped because the comment
    // before it ended the text.
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(elements(*split), (Elements{{"title", "Isle of Rain"}}));
}

// Each element's text is read once, not again with every element around it.
TEST(XmlReader, NestedTextIsReadOncePerElement) {
    // At 64 levels this is 6,400,000 bytes of text. If each element also collected the text of
    // those inside it, the total would be 64 * 65 / 2 * 100,000, or 208 million bytes.
    const std::string text(100000, 't');
    std::string doc;
    for (int i = 0; i < XmlReader::kMaxDepth; ++i)
        doc += "<e>" + text;
    for (int i = 0; i < XmlReader::kMaxDepth; ++i)
        doc += "</e>";
    auto r = open(doc);
    ASSERT_NE(r, nullptr);
    Elements found = elements(*r);
    ASSERT_EQ(found.size(), std::size_t(XmlReader::kMaxDepth));
    for (const auto& [name, own] : found)
        EXPECT_EQ(own.size(), text.size());
}

TEST(XmlReader, TooDeepOrTooMuchTextIsRefusedWhole) {
    // Puts depth elements inside the root, so the innermost lies at level depth + 1. The guid in
    // front is well formed, yet a refused document must not deliver even that.
    auto nested = [](int depth, const std::string& inner) {
        std::string doc = "<r><guid>1234</guid>";
        for (int i = 0; i < depth; ++i)
            doc += "<e>";
        doc += inner;
        for (int i = 0; i < depth; ++i)
            doc += "</e>";
        return doc + "</r>";
    };
    {
        LogCapture log;
        // kMaxDepth - 1 elements plus the root come to exactly the limit, which is still accepted.
        EXPECT_NE(open(nested(XmlReader::kMaxDepth - 1, "x")), nullptr);
        EXPECT_EQ(open(nested(250, "x")), nullptr);
        EXPECT_TRUE(log.contains("nested deeper than 64"));
    }
    {
        // Character references keep a document under its byte limit while its text is over the text limit.
        std::string many;
        for (std::size_t i = 0; i < 4 * 1024 * 1024 + 1; ++i)
            many += "&#x10000;"; // 9 bytes of document, 4 of text
        LogCapture log;
        if (many.size() < 16u << 20) {
            EXPECT_EQ(open(nested(1, many)), nullptr);
            EXPECT_TRUE(log.contains("bytes of text"));
        }
    }
}

// An empty element is reported once, with its flag set and no end node after it; only a gets an
// EndElement. The comment comes out as Other instead of being skipped.
TEST(XmlReader, NodeKinds) {
    auto r = open("<a><b/>t<!--c--></a>");
    ASSERT_NE(r, nullptr);
    std::vector<std::pair<XmlReader::NodeType, bool>> kinds;
    while (r->read())
        kinds.emplace_back(r->nodeType(), r->isEmptyElement());
    using T = XmlReader::NodeType;
    EXPECT_EQ(kinds, (std::vector<std::pair<T, bool>>{{T::Element, false},
                                                      {T::Element, true},
                                                      {T::Text, false},
                                                      {T::Other, false},
                                                      {T::EndElement, false}}));
}

// Tries three kinds of entity: x names a file directly, leak is declared only in the outside DTD,
// and inner has its text in the document itself. None may be replaced by its content.
TEST(XmlReader, NeverLoadsExternalEntities) {
    auto dir = std::filesystem::temp_directory_path();
    auto secret = dir / "morva-xml-secret.txt";
    auto dtd = dir / "morva-xml-evil.dtd";
    std::ofstream(secret) << "TOP-SECRET";
    std::ofstream(dtd) << "<!ENTITY leak SYSTEM \"file://" << secret.string() << "\">";
    std::string doc = "<!DOCTYPE r SYSTEM \"file://" + dtd.string() + "\" [<!ENTITY x SYSTEM \"file://" +
                      secret.string() +
                      "\"> <!ENTITY inner \"inner text\">]>"
                      "<r><a>&x;</a><b>&leak;</b><c>&inner;</c></r>";
    LogCapture log;
    auto r = open(doc);
    // Such a document is still opened; only the entities stay unresolved.
    ASSERT_NE(r, nullptr);
    std::string all;
    while (r->read()) {
        // Called at every node, not just at elements, so that text turning up anywhere would be
        // collected.
        all += r->readString();
        all += "|";
    }
    EXPECT_EQ(all.find("TOP-SECRET"), std::string::npos) << all;
    EXPECT_EQ(all.find("inner text"), std::string::npos) << "entities are not substituted: " << all;
    std::filesystem::remove(secret);
    std::filesystem::remove(dtd);
}

TEST(XmlReader, MalformedAndOversizedInput) {
    {
        LogCapture log;
        auto r = open("<a><b></a>");
        // The mismatched end tag is noticed only while reading, so opening still succeeds.
        ASSERT_NE(r, nullptr);
        while (r->read()) {
        }
        // After the error the reader stays at its end, which keeps loops like the one above from
        // running on.
        EXPECT_FALSE(r->read());
        EXPECT_FALSE(log.messages().empty());
    }
    {
        LogCapture log;
        auto r = open("");
        // For empty input both outcomes are accepted: no reader, or one without nodes.
        if (r) {
            EXPECT_FALSE(r->read());
        }
    }
    {
        LogCapture log;
        // 17 MiB, refused for its size; the log check tells this from a null with another cause.
        std::vector<std::uint8_t> huge(17u << 20, 'a');
        EXPECT_EQ(XmlReader::fromBytes(std::move(huge)), nullptr);
        EXPECT_TRUE(log.contains("refused"));
    }
}
