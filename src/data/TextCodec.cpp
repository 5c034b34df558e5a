/*
 * Turns raw bytes into UTF-8 text, and steps through, splits and edits text that is already UTF-8.
 * Decoding lets a byte order mark decide first and the caller's encoding second, then hands the
 * rest to the UTF-8 or UTF-16 decoder, or replaces bytes outside ASCII. Malformed UTF-8 or UTF-16
 * input does not fail: it turns into U+FFFD. Stepping rests on the same check that measures a
 * sequence, so both agree on what is well formed.
 */
#include "data/TextCodec.h"

#include <utf8.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace Morva::Common::TextCodec {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendReplacement(std::string& out) {
    utf8::unchecked::append(kReplacement, std::back_inserter(out));
}

// Well-formed runs are copied as they are; each byte that starts no well-formed sequence
// becomes one U+FFFD.
std::string decodeUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    auto it = s.begin();
    while (it != s.end()) {
        auto bad = utf8::find_invalid(it, s.end());
        out.append(it, bad);
        if (bad == s.end()) break;
        appendReplacement(out);
        // Only one byte is skipped, so good text right after a broken sequence survives: E3 81 41
        // gives two U+FFFD, then "A".
        it = bad + 1;
    }
    return out;
}

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Runs of well-formed UTF-16 are converted as they are; a lone surrogate and an odd last
// byte each become one U+FFFD.
std::string decodeUtf16(std::span<const std::uint8_t> b, bool bigEndian) {
    // The division drops an odd last byte here; it is accounted for after the final flush.
    std::u16string units(b.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint8_t hi = b[2 * i + (bigEndian ? 0 : 1)], lo = b[2 * i + (bigEndian ? 1 : 0)];
        units[i] = static_cast<char16_t>(hi << 8 | lo);
    }
    std::string out;
    out.reserve(b.size());
    std::size_t start = 0;
    // utf16to8 throws on a lone surrogate, so a flushed range must hold none. For 0041 D800 0042
    // the loop flushes "A", appends U+FFFD and moves start past the surrogate; the last flush adds
    // "B".
    auto flush = [&](std::size_t end) {
        utf8::utf16to8(units.begin() + static_cast<std::ptrdiff_t>(start),
                       units.begin() + static_cast<std::ptrdiff_t>(end), std::back_inserter(out));
    };
    for (std::size_t i = 0; i < units.size(); ++i) {
        char16_t u = units[i];
        if (isHighSurrogate(u) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            // Steps over the low half as well, which would otherwise be taken for a lone surrogate
            // on the next turn.
            ++i;
            continue;
        }
        if (!isHighSurrogate(u) && !isLowSurrogate(u)) continue;
        flush(i);
        appendReplacement(out);
        start = i + 1;
    }
    flush(units.size());
    if (b.size() % 2) appendReplacement(out);
    return out;
}

// The length the lead byte announces; 0 for a byte that leads no sequence.
std::size_t announcedLength(unsigned char c) {
    // Only the leading bits are looked at: E3 gives 3, a continuation byte such as 81 gives 0. C0
    // still gives 2 although no valid sequence starts with it, so the caller has to validate the
    // bytes.
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 0;
}

} // namespace

std::size_t sequenceLength(std::string_view s, std::size_t pos) {
    if (pos >= s.size()) return 0;
    std::size_t n = announcedLength(static_cast<unsigned char>(s[pos]));
    // The check on pos above keeps this subtraction from wrapping, and a sequence cut off by the
    // end of the text is refused before an iterator past it is formed.
    if (n == 0 || n > s.size() - pos) return 0;
    // Overlong forms, surrogates and code points beyond U+10FFFF are refused here.
    return utf8::is_valid(s.begin() + static_cast<std::ptrdiff_t>(pos),
                          s.begin() + static_cast<std::ptrdiff_t>(pos + n))
               ? n
               : 0;
}

char32_t next(std::string_view s, std::size_t& pos) {
    std::size_t n = sequenceLength(s, pos);
    if (n == 0) {
        // Moving on even here lets a loop over malformed text end. At the end of the text this
        // branch is taken too, so callers compare pos with the size first.
        ++pos;
        return kReplacement;
    }
    auto it = s.begin() + static_cast<std::ptrdiff_t>(pos);
    pos += n;
    return utf8::unchecked::next(it);
}

std::string decode(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
    auto starts = [&](std::initializer_list<std::uint8_t> bom) {
        return bytes.size() >= bom.size() && std::equal(bom.begin(), bom.end(), bytes.begin());
    };
    auto asText = [](std::span<const std::uint8_t> b) {
        return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
    };
    // A mark outranks the encoding argument and is left out of the result: FF FE 41 00 gives "A"
    // even when UTF8 was asked for.
    if (starts({0xEF, 0xBB, 0xBF})) return decodeUtf8(asText(bytes.subspan(3)));
    if (starts({0xFF, 0xFE})) return decodeUtf16(bytes.subspan(2), false);
    if (starts({0xFE, 0xFF})) return decodeUtf16(bytes.subspan(2), true);
    switch (encoding) {
    case TextEncoding::UTF16LE:
        return decodeUtf16(bytes, false);
    case TextEncoding::ASCII: {
        std::string out(asText(bytes));
        for (char& c : out)
            if (static_cast<unsigned char>(c) > 0x7F) c = '?';
        return out;
    }
    case TextEncoding::Default:
    case TextEncoding::UTF8:
        break;
    }
    return decodeUtf8(asText(bytes));
}

// The parts are views into s, so its text must outlive them. There is one part more than there are
// separators: "a,,b" gives "a", "" and "b", and an empty s gives one empty part.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = s.find(sep, start);
        if (end == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    std::size_t start = 0;
    // The search goes on behind the match in s, so inserted text is not searched again: replacing
    // "a" with "aa" in "aba" gives "aabaa".
    for (std::size_t at; (at = s.find(from, start)) != std::string_view::npos; start = at + from.size()) {
        out.append(s.substr(start, at - start));
        out.append(to);
    }
    out.append(s.substr(start));
    return out;
}

} // namespace Morva::Common::TextCodec
