#pragma once
// One key of the on-screen keyboard of the text-input window: the character it types (one
// 16-bit text unit), its kind and its picture, and how it draws itself.
#include "host/adapter/BrisalMath.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Morva::Engine {

// CommonWindow::ParamSet (ui/CommonWindow.h).
struct CommonWindowParamSet;

class InputObject {
public:
    enum class InputType : std::int32_t {
        NONE = 0,
        CHARACTER = 1,
        SPACE = 2,
        DELETE = 3,
        END = 4,
        CANCEL = 5,
        TYPE = 6
    };

    InputObject(char16_t character, InputType inputState, int imageId)
        : character(character), inputState(inputState), imageId(imageId) {}

    char16_t GetCharacter() const { return character; }
    InputType GetInputState() const { return inputState; }
    int GetImageId() const { return imageId; }
    std::unique_ptr<InputObject> Clone() const { return std::make_unique<InputObject>(*this); }
    // One text unit as UTF-8; half of a surrogate pair is no character and gives U+FFFD.
    static std::string textOf(char16_t unit);

    // NONE draws nothing. A character key (not a space) draws its character outlined in white
    // with the window's text drawer (nothing when the set has none), z-order 0; every other key
    // draws its picture at the position, z-order 1 (nothing when the picture is not loaded).
    void Draw(const CommonWindowParamSet& paramSet, BrisalMath::Vector2 position) const;

    char16_t character;
    InputType inputState;
    int imageId;
};

} // namespace Morva::Engine
