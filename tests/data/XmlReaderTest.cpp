#include "data/XmlReader.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Morva::Common;
using Morva::Platform::LogCapture;

namespace {

std::unique_ptr<XmlReader> open(std::string_view text) {
    return XmlReader::fromBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Every element's name with the text readString gives for it, in document order.
std::vector<std::pair<std::string, std::string>> elements(XmlReader& r) {
    std::vector<std::pair<std::string, std::string>> found;
    while (r.read())
        if (r.nodeType() == XmlReader::NodeType::Element) found.emplace_back(r.name(), r.readString());
    return found;
}

using Elements = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST(XmlReader, WalksElementsAndReadsNestedText) {
    auto r = open("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                  "<dlc><guid>1234</guid><title>Isle <b>of</b> <![CDATA[Rain]]></title><empty/>"
                  "<amp>A &amp; B &#x3042;</amp></dlc>");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nodeType(), XmlReader::NodeType::None);
    EXPECT_EQ(elements(*r), (Elements{{"dlc", "1234Isle of RainA & B \xE3\x81\x82"},
                                      {"guid", "1234"},
                                      {"title", "Isle of Rain"},
                                      {"b", "of"},
                                      {"empty", ""},
                                      {"amp", "A & B \xE3\x81\x82"}}));
    EXPECT_EQ(r->nodeType(), XmlReader::NodeType::None);
    EXPECT_FALSE(r->read());
}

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
    ASSERT_NE(r, nullptr);
    std::string all;
    while (r->read()) {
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
        ASSERT_NE(r, nullptr);
        while (r->read()) {
        }
        EXPECT_FALSE(r->read());
        EXPECT_FALSE(log.messages().empty());
    }
    {
        LogCapture log;
        auto r = open("");
        if (r) {
            EXPECT_FALSE(r->read());
        }
    }
    {
        LogCapture log;
        std::vector<std::uint8_t> huge(17u << 20, 'a');
        EXPECT_EQ(XmlReader::fromBytes(std::move(huge)), nullptr);
        EXPECT_TRUE(log.contains("refused"));
    }
}
