/*
 * Encodes a key's 16-bit unit as UTF-8 and draws the key as text or as a picture.
 */
#include "ui/InputObject.h"

#include "host/Graphics.h"
#include "host/TextDrawer.h"
#include "ui/CommonWindow.h"

#include <string>

namespace Morva::Engine {

std::string InputObject::textOf(char16_t unit) {
    const unsigned c = (unit >= 0xD800 && unit <= 0xDFFF) ? 0xFFFD : unit;
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        // Two bytes carry 5 and 6 bits: 0xE9 becomes C3 A9.
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else {
        // Three bytes carry 4, 6 and 6 bits, enough for any 16-bit unit: 0x3042 becomes E3 81 82.
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

void InputObject::Draw(const CommonWindow::ParamSet& paramSet, BrisalMath::Vector2 position) const {
    if (inputState == InputType::NONE) return;
    // A character key that holds a space goes on to the picture below, since its text would show
    // nothing.
    if (inputState == InputType::CHARACTER && character != u' ') {
        if (paramSet.textDrawer)
            paramSet.textDrawer->DrawString(textOf(character), position,
                                            BrisalGfx::ColorValue(255, 255, 255, 255), 0);
        return;
    }
    Graphics::DrawImage(imageId, int(position.x), int(position.y), 1);
}

} // namespace Morva::Engine
