// Base64: the standard encoding, and a decoder that takes nothing but what the encoder writes.
#include "platform/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Morva::Platform;

std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// Lengths zero to six take the input through each remainder of three: one byte left over gives two
// characters and "==", two give three characters and "=". The last case encodes to 63, 63, 56, 63,
// so it reaches the '/' end of the alphabet.
TEST(Base64Test, EncodesAndDecodesTheStandardForm) {
    const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"},
                                                         {"\xff\xfe\x3f", "//4/"}};
    for (auto [plain, text] : cases) {
        EXPECT_EQ(Base64::encode(bytes(plain)), text);
        EXPECT_EQ(Base64::decode(text), bytes(plain)) << text;
    }
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(i));
    // Dropping zero to five bytes gives lengths 256 down to 251, so each padding form is met
    // twice, and the first round carries every byte value.
    for (std::size_t n = 0; n < 6; ++n) {
        std::vector<std::uint8_t> some(all.begin(), all.end() - static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(Base64::decode(Base64::encode(some)), some);
    }
}

TEST(Base64Test, RejectsAnythingTheEncoderWouldNotWrite) {
    // "Zh==" and "Zm9=" have the right length and padding, but bits that belong to no byte are
    // set. 'h' is 33, binary 100001, and its low four bits are left over: ignoring them would give
    // "f", which the encoder writes only as "Zg==".
    for (const char* text :
         {"Zg=", "Zg", "Z", "Zm9vY", "Zh==", "Zm9=", "Zm 9v", "Zm9v\n", " Zm9v", "\nZm9v", "=Zm9",
          "Zg==Zg==", "Z===", "====", "Zm9v====", "Z=g=", "Zm-v", "Zm_v", "Zm9\xc3\xa9"}) {
        EXPECT_EQ(Base64::decode(text), std::nullopt) << '"' << text << '"';
    }
    // The length is given because a plain literal would end at the zero byte, and only "Zm" would
    // be tested.
    EXPECT_EQ(Base64::decode(std::string_view("Zm\0v", 4)), std::nullopt);
}

} // namespace
