// The followers: party members after the leader and guests shown by a graphic walk in single
// file along the hero's logged path; the first stands on the hero and is drawn in its place.
#include "data/Catalog.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "field/FieldNumbers.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "game/GameMain.h"

#include <algorithm>
#include <cmath>

namespace Morva::Engine {

using Entry = Common::Followers::Entry;

namespace {

// A long jump is logged in at most this many places; the log keeps about a thousand of them, so
// more would only be trimmed again.
constexpr int MAX_PLACES_PER_MOVE = MapEngine::MAX_POSLOG * 16;

// Gives null when the scene, its game, the game's data or the party is missing, so callers have
// one pointer to test.
Common::GameData::Party* partyOf(const MapScene* s) {
    return s && s->owner && s->owner->data ? s->owner->data->party.get() : nullptr;
}

int partySize(const MapScene* s) {
    const Common::GameData::Party* party = partyOf(s);
    return party ? static_cast<int>(party->members.size()) : 0;
}

// Compares addresses only and doesn't look into chr, so it can be asked about a character the
// scene may already have destroyed.
bool inScene(const MapScene* s, const MapCharacter* chr) {
    if (!s || !chr) return false;
    return std::any_of(s->mapCharList.begin(), s->mapCharList.end(),
                       [&](const std::unique_ptr<MapCharacter>& c) { return c.get() == chr; });
}

// The scene's list owns its characters, so the erase destroys this one. Reset has to come first,
// and a pointer still held to it is stale afterwards; both callers clear theirs at once.
void dropFromScene(MapScene* s, MapCharacter* chr) {
    auto& list = s->mapCharList;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const std::unique_ptr<MapCharacter>& c) { return c.get() == chr; });
    if (it == list.end()) return;
    (*it)->Reset(false);
    list.erase(it);
}

} // namespace

// ---- One follower ----

MapEngine::Follower::Follower(MapScene* s, int index) {
    entry.partyIndex = index;
    entry.type = Entry::FollowerType::PARTY_MEMBER;
    // An index past the end of the party still leaves a follower with its entry set, but adds no
    // character for it. The loops over the line skip such a follower.
    if (index >= 0 && index < partySize(s))
        mapChr = addCharacter(s, partyOf(s)->getMemberGraphic(index), true);
}

MapEngine::Follower::Follower(MapScene* s, const Entry& saved) : entry(saved) {
    recreate(s);
}

MapEngine::Follower::Follower(MapScene* s, const Common::Guid& guid) {
    entry.type = Entry::FollowerType::GRAPHIC;
    entry.graphic = guid;
    mapChr = addCharacter(s, guid, false);
}

// Hands the new character to the scene's list and returns a plain pointer that the follower
// watches but doesn't own. The result is null only without a scene: when the graphic isn't found
// the character is added all the same.
MapCharacter* MapEngine::Follower::addCharacter(MapScene* s, const Common::Guid& graphic, bool heroSymbol) {
    if (!s) return nullptr;
    const Common::Catalog* catalog = s->owner ? s->owner->catalog : nullptr;
    auto chr = std::make_unique<MapCharacter>();
    chr->ChangeGraphic(catalog ? catalog->getItemFromGuid<Common::Resource::ResourceItem>(graphic) : nullptr,
                       s->mapDrawer.get());
    chr->mapHeroSymbol = heroSymbol;
    MapCharacter* raw = chr.get();
    s->mapCharList.push_back(std::move(chr));
    return raw;
}

// Replaces the character by one built from the entry. A graphic in the entry wins over the party
// index, and a member's graphic is asked for again, so a change in the party shows up here. Only
// the facing is carried over. On false the old character is gone and there is no new one.
bool MapEngine::Follower::recreate(MapScene* s) {
    BrisalMath::Vector3 facing{0, 0, 1};
    if (inScene(s, mapChr)) {
        facing = mapChr->getCurDir();
        dropFromScene(s, mapChr);
    }
    mapChr = nullptr;
    if (!entry.graphic.isEmpty())
        mapChr = addCharacter(s, entry.graphic, false);
    else if (entry.partyIndex >= 0 && entry.partyIndex < partySize(s))
        mapChr = addCharacter(s, partyOf(s)->getMemberGraphic(entry.partyIndex), true);
    if (!mapChr) return false;
    mapChr->setCurDir(facing);
    mapChr->setTgtDir(facing);
    return true;
}

void MapEngine::Follower::finalize(MapScene* s) {
    if (inScene(s, mapChr)) dropFromScene(s, mapChr);
    mapChr = nullptr;
}

void MapEngine::Follower::updateMotion(const MapCharacter* hero) {
    if (!mapChr || !hero) return;
    if (!hero->nowMotion.empty()) mapChr->playMotion(hero->nowMotion, 0.2f);
    // The step length is copied because it limits how far along the log the follower may advance
    // in one frame.
    mapChr->mMoveStep = hero->mMoveStep;
}

void MapEngine::Follower::setPosition(int x, int y) {
    if (mapChr) mapChr->setPosition(static_cast<float>(x), static_cast<float>(y));
}

void MapEngine::Follower::setVisibility(bool visible) {
    if (!mapChr) return;
    if (visible)
        mapChr->resetHide(MapCharacter::BY_FOLLOWERS);
    else
        mapChr->setHide(MapCharacter::BY_FOLLOWERS);
}

// ---- The line ----

Common::Followers* MapEngine::savedFollowers() const {
    return owner && owner->owner && owner->owner->data && owner->owner->data->start
               ? &owner->owner->data->start->followers
               : nullptr;
}

// Without saved data the line counts as hidden, and the setter below does nothing.
bool MapEngine::visibility() const {
    const Common::Followers* saved = savedFollowers();
    return saved && saved->visible;
}

void MapEngine::visibility(bool flag) {
    if (Common::Followers* saved = savedFollowers()) saved->visible = flag;
}

void MapEngine::forgetDroppedFollowerCharacters() {
    for (Follower& f : followers)
        if (!inScene(owner, f.mapChr)) f.mapChr = nullptr;
}

// Three cases: with nothing saved, four party places are made and saved; with a line already
// standing, its characters are rebuilt; otherwise the line is made again from the saved entries.
void MapEngine::createFollowers(int x, int y) {
    Common::Followers* saved = savedFollowers();
    if (!saved) return;
    if (saved->list.empty()) {
        for (int index = 0; index < 4; ++index) {
            Follower f(owner, index);
            f.setPosition(x, y);
            // The entry is saved even when the party is too short to fill it, so a later recreate
            // can give that place a character once the party has grown.
            saved->list.push_back(f.entry);
            followers.push_back(std::move(f));
        }
    } else if (!followers.empty()) {
        for (Follower& f : followers)
            f.recreate(owner);
    } else {
        for (const Entry& e : saved->list) {
            Follower f(owner, e);
            f.setPosition(x, y);
            followers.push_back(std::move(f));
        }
    }
    setFollowersVisible(saved->visible, false, false);
}

void MapEngine::updateFollowers() {
    MapCharacter* hero = owner ? owner->hero : nullptr;
    if (!hero) return;
    for (Follower& f : followers)
        f.updateMotion(hero);
    // In the first-person view the line is hidden whatever the saved flag says, and a hero hidden
    // by an event takes the line with it.
    setFollowersVisible(isViewMode() ? false : visibility(), false,
                        (hero->hide & MapCharacter::BY_EVENT) != 0);
    moveFollowersForFreeMove();
    // Only the first follower that has a character copies the hero's facing and height, since it
    // is the one drawn in the hero's place. This comes after the move, which sets a facing from
    // the log.
    for (Follower& f : followers) {
        if (!f.mapChr) continue;
        f.mapChr->setDirection(hero->getDirection(), false, false);
        f.mapChr->setCurDir(hero->getCurDir());
        f.mapChr->setTgtDir(hero->getCurDir());
        f.mapChr->y = hero->y;
        f.mapChr->offsetY = hero->offsetY;
        break;
    }
}

void MapEngine::moveFollowersForFreeMove() {
    const MapCharacter* hero = owner ? owner->hero : nullptr;
    if (!hero) return;
    const float px = finiteOr0(hero->x + hero->offsetX), pz = finiteOr0(hero->z + hero->offsetZ);
    auto place = [&](float x, float z, float diff) {
        return PosLog{hero->getTgtDir(), x, z, diff, hero->getDirection()};
    };
    if (posLogList.empty()) {
        posLogList.push_front(place(px, pz, 0));
    } else if (posLogList.front().x != px || posLogList.front().z != pz) {
        // The move is cut into places about 0.005 apart: a move of 0.5 gives 100 places, each with
        // a diff of 0.005. The newest is at the front. The last one pushed has back at 0 and so
        // equals the hero's position exactly, which lets the comparison above see no move while
        // the hero stands still.
        const float ddx = px - posLogList.front().x, ddz = pz - posLogList.front().z;
        const float d = std::sqrt(ddx * ddx + ddz * ddz);
        const int m = std::clamp(truncToInt(d * 200), 1, MAX_PLACES_PER_MOVE);
        for (int k = m - 1; k >= 0; --k) {
            const float back = static_cast<float>(k) / static_cast<float>(m);
            posLogList.push_front(place(px - ddx * back, pz - ddz * back, d / static_cast<float>(m)));
        }
    }

    const bool shown = visibility();
    int c = 0;
    MapData* map = owner->mapDrawer.get();
    for (Follower& f : followers) {
        MapCharacter* chr = f.mapChr;
        if (!chr) continue;
        // Shown followers aim at 0, 1, 2 and so on units of path behind the hero; hidden ones all
        // aim at 0 and gather on it. The log holds at least one place by now, so the index is
        // valid.
        const int i = getIndexByTotalStep(shown ? static_cast<float>(c) : 0, f.prevIndex, chr->mMoveStep);
        if (shown) ++c;
        const PosLog& to = posLogList[static_cast<std::size_t>(i)];
        const float moveX = to.x - (chr->x + chr->offsetX), moveZ = to.z - (chr->z + chr->offsetZ);
        if (moveX == 0 && moveZ == 0) continue;
        chr->Walk(moveX, moveZ, false, map, &eventHeightMap, true, false, nullptr);
        chr->updatePosAngle(owner->yangle, 0);
        chr->setDirection(to.dir4bil, false, false);
        chr->setTgtDir(to.dir);
        f.prevIndex = i;
    }

    // Old places go only while the log exceeds both limits, so the part the last follower still
    // walks along is kept even beyond MAX_POSLOG.
    const int keep = followers.empty() ? 0 : followers.back().prevIndex + CLEAR_LOG_MARGIN;
    while (static_cast<int>(posLogList.size()) > MAX_POSLOG && static_cast<int>(posLogList.size()) > keep)
        posLogList.pop_back();
}

// Finds the place that lies step units back along the path, then goes from prev towards it by
// about moveStep at most. With places 0.25 apart, a step of 1 gives target 3; from prev 0 with a
// moveStep of 0.5 the result is 2. A log shorter than step gives its oldest place as target.
int MapEngine::getIndexByTotalStep(float step, int prev, float moveStep) const {
    const int n = static_cast<int>(posLogList.size());
    if (n == 0) return 0;
    prev = std::max(prev, 0);
    if (prev >= n) return n - 1;
    int target = n - 1;
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += posLogList[static_cast<std::size_t>(i)].diff;
        if (sum >= step) {
            target = i;
            break;
        }
    }
    // An index counts from the hero's end, so after new places are pushed the same index lies
    // further along the path. A follower at its target therefore keeps pace without changing its
    // index.
    if (target == prev || !(moveStep > 0)) return prev;
    int index = prev;
    float added = 0;
    const int towards = target > prev ? 1 : -1;
    while (true) {
        index += towards;
        added += posLogList[static_cast<std::size_t>(index)].diff;
        if (index == target || added >= moveStep) return index;
    }
}

// Showing the line hides the hero, and hiding it brings the hero back. The saved flag changes only
// with setToCurrent.
void MapEngine::setFollowersVisible(bool flag, bool setToCurrent, bool forceHide) {
    if (MapCharacter* hero = owner ? owner->hero : nullptr) {
        if (flag)
            hero->setHide(MapCharacter::BY_FOLLOWERS);
        else
            hero->resetHide(MapCharacter::BY_FOLLOWERS);
    }
    BrisalMath::Vector3 p{0, 0, 0};
    for (Follower& f : followers) {
        if (!f.mapChr) continue;
        const BrisalMath::Vector3 at = f.mapChr->getPosition();
        if ((at - p).length() < 0.1f) {
            // It stands on the one before it: only the front one of a heap shows.
            f.mapChr->setHide(MapCharacter::BY_FOLLOWERS);
            continue;
        }
        // With the line switched off, a follower stays visible until it has walked up to index 0,
        // unless forceHide is set.
        f.setVisibility((flag || f.prevIndex > 0) && !forceHide);
        p = at;
    }
    if (setToCurrent) visibility(flag);
}

// ---- The script's rebuild of the line ----

void MapEngine::startFollowerSort() {
    // Opens the rebuild: the old line waits in the buffer, pushFollower takes followers back in
    // the new order, and endFollowerSort disposes of the rest.
    followersSortingBuffer = std::move(followers);
    followers.clear();
}

// Reuses the waiting follower for this party index, so its character and its index in the log
// survive the reordering. A taken follower leaves the buffer, so pushing the same index twice
// makes a second, new one.
void MapEngine::pushFollower(int partyIndex) {
    auto it =
        std::find_if(followersSortingBuffer.begin(), followersSortingBuffer.end(), [&](const Follower& f) {
            return f.entry.type == Entry::FollowerType::PARTY_MEMBER && f.entry.partyIndex == partyIndex;
        });
    if (it == followersSortingBuffer.end()) {
        followers.emplace_back(owner, partyIndex);
        return;
    }
    followers.push_back(std::move(*it));
    followersSortingBuffer.erase(it);
}

// Here the match is on the graphic the character wears, so a follower without a character or
// graphic isn't found and a new one is made.
void MapEngine::pushFollower(const Common::Guid& guid) {
    auto it =
        std::find_if(followersSortingBuffer.begin(), followersSortingBuffer.end(), [&](const Follower& f) {
            return f.entry.type == Entry::FollowerType::GRAPHIC && f.mapChr && f.mapChr->getGraphic() &&
                   f.mapChr->getGraphic()->guId == guid;
        });
    if (it == followersSortingBuffer.end()) {
        followers.emplace_back(owner, guid);
        return;
    }
    followers.push_back(std::move(*it));
    followersSortingBuffer.erase(it);
}

void MapEngine::endFollowerSort() {
    // Followers not taken back must be finalized before the buffer is cleared, or their characters
    // would stay in the scene with nobody in the line to move them.
    for (Follower& f : followersSortingBuffer)
        f.finalize(owner);
    followersSortingBuffer.clear();
    if (Common::Followers* saved = savedFollowers()) {
        saved->list.clear();
        for (const Follower& f : followers)
            saved->list.push_back(f.entry);
    }
}

} // namespace Morva::Engine
