// The 3D battle stage's choreography: what the actors and the camera do when a combatant starts
// or ends its command and when a target starts or ends its reaction.
#include "battle/BattleViewer3D.h"

#include "battle/BattleActor.h"
#include "battle/BattleCameraController.h"
#include "battle/BattleCharacterPosition.h"
#include "data/gamedata/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "field/MapCharacter.h"
#include "game/GameMain.h"
#include "host/Audio.h"

#include <cmath>
#include <numbers>

namespace Morva::Engine {

using ActorStateType = BattleActor::ActorStateType;
using TweenType = BattleViewer3D::BattleCamera::TweenType;

namespace {

// The attack motion of the hero's weapon (equipment slot 0); empty for a monster, for an empty
// slot and for an item there that is no weapon (the actor then plays its own "attack").
std::string weaponMotion(const BattleCharacterBase& character) {
    const auto* hero = dynamic_cast<const BattlePlayerData*>(&character);
    if (!hero || !hero->player) return {};
    const Common::Rom::Item* item = hero->player->equipments[0];
    return item && item->weapon ? item->weapon->motion : std::string();
}

} // namespace

// With action false this handles the reaction of a target, otherwise the command of the acting
// fighter; start tells its beginning from its end. A fighter without an actor on stage is skipped
// altogether, so it gets no motion, camera move or sound.
void BattleViewer3D::executeAction(BattleCharacterBase* character, bool action, bool start) {
    BattleActor* actor = searchFromActors(character);
    if (!actor) return;
    if (!action) {
        // Only a damage reaction moves the actor; any other leaves the queued states as they are.
        if (character->CommandReactionType != ReactionType::Damage) return;
        // A fighter knocked out by the hit gets no WAIT at the end, since that would queue its
        // idle state after the fall.
        if (start)
            actor->queueActorState(ActorStateType::DAMAGE);
        else if (!isKnockedOut(*character))
            actor->queueActorState(ActorStateType::WAIT);
        return;
    }
    const bool party = actor->frontDir >= 1;
    switch (character->selectedBattleCommandType) {
    case BattleCommandType::Attack:
    case BattleCommandType::Critical:
        if (start) {
            startAttack(*character, *actor);
        } else {
            actor->queueActorState(ActorStateType::ATTACK_END);
            if (camera)
                camera->push(NORMAL_CAMERA, static_cast<float>(btc.attackTime), btc.startTween,
                             BattleCameraController::TAG_FORCE_WAIT);
        }
        break;
    case BattleCommandType::Charge:
        if (start) actor->queueActorState(ActorStateType::CHARGE);
        break;
    case BattleCommandType::Guard:
        if (start) actor->queueActorState(ActorStateType::GUARD);
        break;
    case BattleCommandType::Item:
    case BattleCommandType::SameSkillEffect:
        // The end is the same for both sides, but on the start only the party gets the camera
        // sequence, and with it the sound.
        if (!start) {
            actor->queueActorState(ActorStateType::ITEM_END);
            break;
        }
        actor->queueActorState(ActorStateType::ITEM);
        if (party)
            userSequence(*actor, ITEM_START_CAMERA, ITEM_USER_CAMERA, btc.itemTime, btc.itemTween,
                         game ? game->se.item : -1);
        break;
    case BattleCommandType::Skill:
        if (!start) {
            actor->queueActorState(ActorStateType::SKILL_END);
            // Hides the glow under the same BY_BATTLE reason that placeSkillGlow clears, so the
            // two calls must keep using one reason.
            if (skillEffect) skillEffect->setHide(MapCharacter::BY_BATTLE);
            break;
        }
        actor->queueActorState(ActorStateType::SKILL,
                               character->selectedSkill ? character->selectedSkill->option.motion : std::string(), 0);
        if (party) {
            userSequence(*actor, MAGIC_START_CAMERA, MAGIC_USER_CAMERA, btc.skillTime, btc.skillTween,
                         game ? game->se.skill : -1);
            placeSkillGlow(*actor);
        }
        break;
    case BattleCommandType::PlayerEscape:
        // The party's escape shows only at its end, as a failure, while a monster's shows at its
        // start.
        if (!start) actor->queueActorState(ActorStateType::ESCAPE_FAILED);
        break;
    case BattleCommandType::MonsterEscape:
        if (start) actor->queueActorState(ActorStateType::ESCAPE);
        break;
    default:
        break;
    }
}

void BattleViewer3D::startAttack(BattleCharacterBase& character, BattleActor& actor) {
    // The wait is 20 shorter than the camera's move below: with attackTime 60 the actor is given
    // 40 of waiting and the camera 60 of travel.
    actor.queueActorState(ActorStateType::ATTACK_WAIT, std::string(), btc.attackTime - 20);
    actor.queueActorState(ActorStateType::ATTACK, weaponMotion(character), 40);

    // A first target that has left the stage (or none) aims the camera at the attacker alone.
    BattleActor* target = character.targetCharacter.empty() ? nullptr : searchFromActors(character.targetCharacter[0]);
    // With the attacker as its own target the x and z differences are 0, so atan2 gives 0 and the
    // yaw is the preset's yAngle alone.
    if (!target) target = &actor;
    const bool attackerIsParty = actor.frontDir >= 1;
    // When the two are on opposite sides, a is the party's end of the line and b the monster's,
    // whoever attacks, so the camera keeps to the same side of the stage.
    BrisalMath::Vector3 a = attackerIsParty ? actor.getPos() : target->getPos();
    BrisalMath::Vector3 b = attackerIsParty ? target->getPos() : actor.getPos();
    if (dynamic_cast<BattlePlayerData*>(&character))
        b.y += 0.66f * target->Height();
    else
        a.y += 0.66f * actor.Height();
    // The focus lies two thirds of the way from a to b: x values of 0 and 9 give 6.
    const BrisalMath::Vector3 focus = (a * 1 + b * 2) * 0.33333334f;
    // The angle is measured from the z axis: a difference of (3, 0) in x and z gives 90 degrees,
    // (0, 3) gives 0.
    const double radians = std::atan2(static_cast<double>(a.x - b.x), static_cast<double>(a.z - b.z));
    const float yaw = static_cast<float>(radians / std::numbers::pi * 180) + ATTACK_END_CAMERA.yAngle;
    if (!camera) return;
    camera->set(ATTACK_START_CAMERA, 0, TweenType::EASE_OUT, std::string());
    camera->push(ATTACK_END_CAMERA, static_cast<float>(btc.attackTime), focus, yaw, btc.attackTween,
                 BattleCameraController::TAG_FORCE_WAIT);
    // Repeating the same pose holds the shot for another 40 after the move.
    camera->push(ATTACK_END_CAMERA, 40, focus, yaw, btc.attackTween, std::string());
}

void BattleViewer3D::userSequence(BattleActor& actor, const Pose& start, const Pose& user, int time,
                                  BattleCamera::TweenType tween, int sound) {
    if (camera) {
        camera->set(start, 0, actor);
        camera->push(user, static_cast<float>(time), actor, tween, BattleCameraController::TAG_FORCE_WAIT);
        // Holds the user's pose for half the move's time, rounded down: 25 gives 12.
        camera->push(user, static_cast<float>(time / 2), actor, TweenType::LINEAR,
                     BattleCameraController::TAG_FORCE_WAIT);
        camera->push(NORMAL_CAMERA, 0, TweenType::EASE_OUT, std::string());
    }
    // Outside the camera test, so the sound is requested even without a camera.
    Audio::PlaySound(sound, 0, 1, 1);
}

void BattleViewer3D::placeSkillGlow(const BattleActor& actor) {
    if (!skillEffect) return;
    int place = 0, standing = 0;
    // Empty slots are not counted: with slots 0 and 2 filled, the actor in slot 2 gets place 1 of
    // 2.
    for (const auto& slot : friends) {
        if (!slot) continue;
        if (slot.get() == &actor) place = standing;
        ++standing;
    }
    const BrisalMath::Vector2 cell = BattleCharacterPosition::getPosition(
        CenterOfField, BattleCharacterPosition::PosType::FRIEND, place, std::max(standing, 1));
    skillEffect->resetHide(MapCharacter::BY_BATTLE);
    // The offset by frontDir comes before the truncation: a y of 7.5 with frontDir 1 gives 6.
    skillEffect->setPosition(std::trunc(cell.x), std::trunc(cell.y - static_cast<float>(actor.frontDir)));
}

} // namespace Morva::Engine
