/*
 * Turns the resume point and its parts into a flat sequence of values and back. Each load reads in
 * exactly the order its save wrote, since nothing in these functions names or tags a value; a
 * field added to one side must be added at the same place on the other. StartSettings is the root:
 * it writes its own values directly and hands events, camera, pictures, followers and game-over
 * settings to GameDataManager's chunk functions, as Followers does for its entries. Lists go out
 * as a count followed by the entries, and the reading loops also end early when entryStored
 * refuses the next one.
 */
#include "data/gamedata/StartSettings.h"

#include "data/gamedata/GameDataManager.h"

namespace Morva::Common::GameData {

// ---- Event states ----

void Event::save(BinaryWriter& w) const {
    w.WriteGuid(guId);
    w.WriteGuid(graphic);
    w.WriteString(motion);
    w.WriteInt32(dir);
    w.WriteSingle(x);
    w.WriteSingle(y);
    w.WriteSingle(z);
    w.WriteBoolean(scriptRunning);
    // A stopped script ends the record here, so load has to test the same flag before it reads
    // further.
    if (!scriptRunning) return;
    w.WriteInt32(scriptState);
    w.WriteInt32(static_cast<std::int32_t>(scriptStack.size()));
    // From the top down: a stack of 3, 7, 9 with 9 on top is written as 9, 7, 3.
    for (auto it = scriptStack.rbegin(); it != scriptStack.rend(); ++it)
        w.WriteInt32(*it);
    w.WriteInt32(scriptCur);
}

// For an event whose script was not running, scriptState and scriptCur keep the values they had,
// which are 0 on a newly made Event.
void Event::load(Catalog&, BinaryReader& r) {
    scriptStack.clear();
    guId = readGuid(r);
    graphic = readGuid(r);
    motion = r.ReadString();
    dir = r.ReadInt32();
    x = r.ReadSingle();
    y = r.ReadSingle();
    z = r.ReadSingle();
    scriptRunning = r.ReadBoolean();
    if (!scriptRunning) return;
    scriptState = r.ReadInt32();
    const std::int32_t depth = r.ReadInt32();
    std::vector<std::int32_t> topDown;
    // A depth of 0 or less reads nothing; the 4 is the size in bytes of one stored integer.
    for (std::int32_t i = 0; i < depth && r.entryStored(depth - i, 4); ++i)
        topDown.push_back(r.ReadInt32());
    // Turns the stored order round again, so 9, 7, 3 becomes 3, 7, 9 and back() is once more the
    // top.
    scriptStack.assign(topDown.rbegin(), topDown.rend());
    scriptCur = r.ReadInt32();
}

// ---- Pictures ----

void Sprite::save(BinaryWriter& w) const {
    w.WriteInt32(index);
    w.WriteInt32(static_cast<std::int32_t>(type));
    w.WriteGuid(guid);
    w.WriteInt32(zoom);
    // Each channel is widened before its shift; a plain 8-bit value would be promoted to signed
    // int, and A shifted by 24 could reach the sign bit. R 0x12, G 0x34, B 0x56, A 0x78 gives
    // 0x78563412.
    w.WriteUInt32(std::uint32_t{color.R} | std::uint32_t{color.G} << 8 | std::uint32_t{color.B} << 16 |
                  std::uint32_t{color.A} << 24);
    w.WriteBoolean(centerBase);
    w.WriteInt32(x);
    w.WriteInt32(y);
    w.WriteBoolean(visible);
    w.WriteInt32(faceType);
}

void Sprite::load(Catalog&, BinaryReader& r) {
    index = r.ReadInt32();
    type = static_cast<SpriteType>(r.ReadInt32());
    guid = readGuid(r);
    zoom = r.ReadInt32();
    const std::uint32_t c = r.ReadUInt32();
    // The casts keep only the lowest 8 bits, so each shift picks out one channel: 0x78563412 >> 8
    // ends in 0x34, which is G.
    color = Color{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                  static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 24)};
    centerBase = r.ReadBoolean();
    x = r.ReadInt32();
    y = r.ReadInt32();
    visible = r.ReadBoolean();
    faceType = r.ReadInt32();
}

// ---- Camera ----

void CameraSettings::save(BinaryWriter& w) const {
    w.WriteInt32(cameraControlMode);
    // The order of this list is the stored order, and it differs from the order in which the class
    // declares the angles. The pointer list in load has to stay the same, element for element.
    for (float v : {xangle, yangle, fovy, dist, eyeHeight, lookAtTarget[0], lookAtTarget[1], lookAtTarget[2]})
        w.WriteSingle(v);
    w.WriteBoolean(useLookAtTargetPos);
}

void CameraSettings::load(Catalog&, BinaryReader& r) {
    cameraControlMode = r.ReadInt32();
    for (float* v :
         {&xangle, &yangle, &fovy, &dist, &eyeHeight, &lookAtTarget[0], &lookAtTarget[1], &lookAtTarget[2]})
        *v = r.ReadSingle();
    useLookAtTargetPos = r.ReadBoolean();
}

// ---- Followers ----

void Followers::Entry::save(BinaryWriter& w) const {
    w.WriteGuid(graphic);
    w.WriteInt32(static_cast<std::int32_t>(type));
    w.WriteInt32(partyIndex);
}

void Followers::Entry::load(Catalog&, BinaryReader& r) {
    graphic = readGuid(r);
    type = static_cast<FollowerType>(r.ReadInt32());
    partyIndex = r.ReadInt32();
}

void Followers::save(BinaryWriter& w) const {
    w.WriteBoolean(visible);
    w.WriteInt32(static_cast<std::int32_t>(list.size()));
    for (const Entry& e : list)
        GameDataManager::saveChunk(e, w);
}

// Entries already in the list stay in front of the stored ones, while visible is overwritten. A
// count of 0 or less adds nothing.
void Followers::load(Catalog& c, BinaryReader& r) {
    visible = r.ReadBoolean();
    const std::int32_t count = r.ReadInt32();
    for (std::int32_t i = 0; i < count && r.entryStored(count - i, 4); ++i) {
        Entry e;
        GameDataManager::readChunk(c, e, r);
        list.push_back(e);
    }
}

// ---- Game-over settings ----

void GameOverSettings::save(BinaryWriter& w) const {
    w.WriteInt32(static_cast<std::int32_t>(gameOverType));
    w.WriteGuid(mapGuid);
    w.WriteInt32(x);
    w.WriteInt32(y);
    w.WriteInt32(static_cast<std::int32_t>(rivivalType));
    w.WriteInt32(rivivalHp);
    w.WriteInt32(rivivalMp);
    w.WriteGuid(eventGuid);
}

// Overwrites all eight fields, the two GUIDs included, so nothing of the earlier settings remains
// after a complete read.
void GameOverSettings::load(Catalog&, BinaryReader& r) {
    gameOverType = static_cast<GameOverType>(r.ReadInt32());
    mapGuid = readGuid(r);
    x = r.ReadInt32();
    y = r.ReadInt32();
    rivivalType = static_cast<RivivalType>(r.ReadInt32());
    rivivalHp = r.ReadInt32();
    rivivalMp = r.ReadInt32();
    eventGuid = readGuid(r);
}

// ---- The start settings ----

void StartSettings::save(BinaryWriter& w) const {
    w.WriteGuid(map);
    w.WriteInt32(x);
    w.WriteInt32(y);
    // A missing list and an empty one are both stored as 0, so load cannot tell them apart.
    w.WriteInt32(events ? static_cast<std::int32_t>(events->size()) : 0);
    if (events)
        for (const Event& e : *events)
            GameDataManager::saveChunk(e, w);
    w.WriteSingle(height);
    // The chunk is written even without a camera, because load reads one at this place
    // unconditionally.
    GameDataManager::saveChunk(camera ? *camera : CameraSettings{}, w);
    w.WriteInt32(sprites ? static_cast<std::int32_t>(sprites->size()) : 0);
    if (sprites)
        for (const Sprite& s : *sprites)
            GameDataManager::saveChunk(s, w);
    w.WriteInt32(dir);
    w.WriteBoolean(plLock);
    w.WriteBoolean(camLockedByEvent);
    w.WriteBoolean(camLock);
    w.WriteBoolean(camModeLock);
    GameDataManager::saveChunk(followers, w);
    GameDataManager::saveChunk(gameOverSettings, w);
}

void StartSettings::load(Catalog& c, BinaryReader& r) {
    map = readGuid(r);
    x = r.ReadInt32();
    y = r.ReadInt32();
    std::int32_t count = r.ReadInt32();
    // With a count of 0 or less the optional is left as it was; above 0, emplace() replaces a list
    // already there with an empty one, so entries do not pile up over repeated loads.
    if (count > 0) {
        events.emplace();
        for (std::int32_t i = 0; i < count && r.entryStored(count - i, 4); ++i) {
            // A new object for each round, so that fields a record leaves out, such as the state
            // of a stopped script, hold their defaults and not the previous event's values.
            Event e;
            GameDataManager::readChunk(c, e, r);
            events->push_back(std::move(e));
        }
    }
    height = r.ReadSingle();
    heightAvailable = true;
    // From here on a camera is present, also when the saved settings had none and the default one
    // was written.
    camera.emplace();
    GameDataManager::readChunk(c, *camera, r);
    count = r.ReadInt32();
    if (count > 0) {
        sprites.emplace();
        for (std::int32_t i = 0; i < count && r.entryStored(count - i, 4); ++i) {
            Sprite s;
            GameDataManager::readChunk(c, s, r);
            sprites->push_back(s);
        }
    }
    dir = r.ReadInt32();
    plLock = r.ReadBoolean();
    camLockedByEvent = r.ReadBoolean();
    camLock = r.ReadBoolean();
    camModeLock = r.ReadBoolean();
    GameDataManager::readChunk(c, followers, r);
    // Reset before the read, so that whatever the read does not set has its default, such as -1
    // for rivivalHp, and not a value from before.
    gameOverSettings = GameOverSettings{};
    GameDataManager::readChunk(c, gameOverSettings, r);
}

} // namespace Morva::Common::GameData
