#pragma once
// The pause menu's full status of one member: name, values, equipment, experience, the record's
// description, page marks for the party and the member's picture standing left of the window;
// LEFT and RIGHT change the member with a 15-frame slide. Main thread only.
#include "ui/StatusDigest.h"

#include <cstdint>

namespace Morva::Engine {

class StatusWindow : public StatusDigest {
public:
    static constexpr float CHANGE_COUNT = 15.0f;
    // Pixels the pictures travel during a change.
    static constexpr float CHANGE_MOVE = 64.0f;

    // With the return box, labelled with the glossary's close.
    void Show() override;
    // LEFT and RIGHT change the member (wrapping); decide and cancel give -2; the change
    // animation advances.
    void UpdateCallback() override;
    void DrawCallback() override;
    // Moves to nextHeroIndex with the change animation.
    void DoChangeHero();
    // The six slots from pos, 32 pixels apart: the item's name and icon, or "nothing".
    void DrawEquipList(Vector2 pos);
    using StatusDigest::DrawChr;
    // The member's picture centred in the area's width and standing on its bottom edge, moved
    // delta x 64 pixels (to the right when offsetToRight, else to the left) and drawn with
    // alpha 1 - delta; nothing without an image.
    void DrawChr(Vector2 pos, Vector2 size, float delta, int heroIndex, bool offsetToRight);

    std::int32_t heroIndex = 0;
    std::int32_t nextHeroIndex = 0;
    std::int32_t prevHeroIndex = 0;
    float changeCount = -1;
    bool moveDirIsRight = false;
};

} // namespace Morva::Engine
