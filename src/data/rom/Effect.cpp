/*
 * Reads, writes and edits effect animations. An effect's record holds its timeline as a count and
 * one chunk per frame; a frame writes a flag word telling which flashes and sound follow, then its
 * nodes, and a node does the same for its parts with a flag byte. Each load must therefore mirror
 * its save field for field. The editing methods search linearly and keep nodes sorted by index and
 * frames by timing; getFrameByTiming depends on that order.
 */
#include "data/rom/Effect.h"

#include "data/rom/StoredForms.h"

#include <algorithm>

namespace Morva::Common::Rom {

void Effect::ColorDef::load(BinaryReader& reader) {
    r = reader.ReadByte();
    g = reader.ReadByte();
    b = reader.ReadByte();
    a = reader.ReadByte();
    interpolate = reader.ReadBoolean();
}

void Effect::ColorDef::save(BinaryWriter& writer) const {
    writer.WriteByte(r);
    writer.WriteByte(g);
    writer.WriteByte(b);
    writer.WriteByte(a);
    writer.WriteBoolean(interpolate);
}

// Sets only the parts whose flag is present and leaves the others untouched, so it expects a fresh
// NodeDef. The parts come in the fixed order colour, position and scale, cell, rotation. For
// example, a flag byte of 5 (USE_COLOR and USE_CELL) is followed by five bytes of colour and two
// of cell.
void Effect::NodeDef::load(BinaryReader& reader) {
    index = reader.ReadByte();
    const std::uint8_t parts = reader.ReadByte();
    if (parts & USE_COLOR) color.emplace().load(reader);
    if (parts & USE_POSSCALE) {
        PosScaleDef& p = posScale.emplace();
        p.x = reader.ReadInt32();
        p.y = reader.ReadInt32();
        p.scaleX = reader.ReadInt32();
        p.scaleY = reader.ReadInt32();
        p.interpolate = static_cast<InterpolateType>(reader.ReadInt32());
    }
    if (parts & USE_CELL) {
        CellDef& c = cell.emplace();
        c.srcX = reader.ReadByte();
        c.srcY = reader.ReadByte();
    }
    if (parts & USE_ROTATE) {
        RotateDef& rot = rotate.emplace();
        rot.angle = reader.ReadInt32();
        // The interpolation comes between the angle and the centre here, not last as in the
        // position part.
        rot.interpolate = static_cast<InterpolateType>(reader.ReadInt32());
        rot.centerX = reader.ReadInt32();
        rot.centerY = reader.ReadInt32();
    }
}

void Effect::NodeDef::save(BinaryWriter& writer) const {
    writer.WriteByte(index);
    // The flags are derived from the optionals that are set, so they agree with the parts written
    // below.
    writer.WriteByte(static_cast<std::uint8_t>((color ? USE_COLOR : 0) | (posScale ? USE_POSSCALE : 0) |
                                               (cell ? USE_CELL : 0) | (rotate ? USE_ROTATE : 0)));
    if (color) color->save(writer);
    if (posScale)
        for (std::int32_t v : {posScale->x, posScale->y, posScale->scaleX, posScale->scaleY,
                               static_cast<std::int32_t>(posScale->interpolate)})
            writer.WriteInt32(v);
    if (cell) {
        writer.WriteByte(cell->srcX);
        writer.WriteByte(cell->srcY);
    }
    if (rotate)
        for (std::int32_t v : {rotate->angle, static_cast<std::int32_t>(rotate->interpolate), rotate->centerX,
                               rotate->centerY})
            writer.WriteInt32(v);
}

void Effect::Frame::save(BinaryWriter& writer) {
    writer.WriteInt32(timing);
    // The low 28 bits hold the node count and the bits above them the flags: three nodes with a
    // screen flash and a sound give 0x50000003.
    std::uint32_t flags = static_cast<std::uint32_t>(nodes.size()) & NODENUM_MASK;
    if (screenFlash) flags |= USE_SCR_FLASH;
    if (targetFlash) flags |= USE_TGT_FLASH;
    if (!se.isEmpty()) flags |= USE_SE;
    writer.WriteUInt32(flags);
    if (screenFlash) screenFlash->save(writer);
    if (targetFlash) targetFlash->save(writer);
    if (!se.isEmpty()) writer.WriteGuid(se);
    // Masked like the count in the flag word, so that exactly as many nodes follow as the word
    // announces.
    const std::size_t count = nodes.size() & NODENUM_MASK;
    for (std::size_t i = 0; i < count; ++i)
        nodes[i].save(writer);
}

void Effect::Frame::load(BinaryReader& reader) {
    timing = reader.ReadInt32();
    const std::uint32_t flags = reader.ReadUInt32();
    // The flashes and the sound are set only when flagged and never cleared here, so a reused
    // frame would keep its old ones.
    if (flags & USE_SCR_FLASH) screenFlash.emplace().load(reader);
    if (flags & USE_TGT_FLASH) targetFlash.emplace().load(reader);
    if (flags & USE_SE) se = reader.ReadGuid();
    nodes.clear();
    const std::uint32_t count = flags & NODENUM_MASK;
    // A node takes at least its index and its part flags.
    nodes.reserve(reader.countBound(static_cast<std::int32_t>(count), 2));
    for (std::uint32_t i = 0; i < count && reader.entryStored(static_cast<std::int32_t>(count - i), 2); ++i) {
        // Read into a local first: a node whose load throws is not added, and those before it
        // stay.
        NodeDef node;
        node.load(reader);
        nodes.push_back(node);
    }
}

Effect::NodeDef* Effect::Frame::getNode(std::uint8_t index, bool create) {
    auto byIndex = [&](const NodeDef& n) { return n.index == index; };
    auto it = std::find_if(nodes.begin(), nodes.end(), byIndex);
    if (it != nodes.end()) return &*it;
    if (!create) return nullptr;
    NodeDef node;
    node.index = index;
    nodes.push_back(node);
    sort();
    // The insertion and the sort both move nodes, so the new one is looked up again instead of
    // keeping a pointer from before.
    return &*std::find_if(nodes.begin(), nodes.end(), byIndex);
}

// Returns a copy, so the caller can't change the frame through it. A node that exists comes back
// as it is, even with parts missing; the defaults serve only an absent one.
Effect::NodeDef Effect::Frame::getNodeForEngine(std::uint8_t index) const {
    for (const NodeDef& n : nodes)
        if (n.index == index) return n;
    NodeDef fallback;
    fallback.index = index;
    fallback.color.emplace();
    fallback.posScale.emplace();
    return fallback;
}

void Effect::Frame::sort() {
    // Stable, so among nodes with the same index the first stays first, and getNode, setNode and
    // removeNode keep finding the same one.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const NodeDef& a, const NodeDef& b) { return a.index < b.index; });
}

void Effect::Frame::setNode(const NodeDef& node) {
    for (NodeDef& n : nodes)
        if (n.index == node.index) {
            // The index is unchanged, so the order holds without a sort.
            n = node;
            return;
        }
}

void Effect::Frame::removeNode(std::uint8_t index) {
    auto it = std::find_if(nodes.begin(), nodes.end(), [&](const NodeDef& n) { return n.index == index; });
    if (it != nodes.end()) nodes.erase(it);
}

void Effect::save(BinaryWriter& writer) {
    RomItem::save(writer);
    writer.WriteGuid(graphic);
    writer.WriteInt32(nodeNum);
    writer.WriteInt32(numTiming);
    writer.WriteInt32(static_cast<std::int32_t>(timeline.size()));
    for (Frame& frame : timeline)
        writeChunk(writer, frame);
    writeGuidList(writer, extraGraphic);
    writer.WriteInt32(static_cast<std::int32_t>(origPos));
}

void Effect::load(BinaryReader& reader) {
    RomItem::load(reader);
    graphic = reader.ReadGuid();
    nodeNum = reader.ReadInt32();
    numTiming = reader.ReadInt32();
    const std::int32_t n = reader.ReadInt32();
    timeline.clear();
    timeline.reserve(reader.countBound(n, 4));
    for (std::int32_t i = 0; i < n && reader.entryStored(n - i, 4); ++i) {
        // A new frame for each chunk, because Frame::load leaves flashes and sound alone when
        // their flags are absent.
        Frame frame;
        readChunk(reader, frame);
        timeline.push_back(std::move(frame));
    }
    readGuidList(reader, extraGraphic);
    origPos = static_cast<OrigPos>(reader.ReadInt32());
}

Effect::Frame* Effect::getFrame(std::int32_t index, bool create) {
    if (index < 0) return nullptr;
    const auto wanted = static_cast<std::size_t>(index);
    if (wanted >= timeline.size()) {
        if (!create) return nullptr;
        // With timings 0 and 5, getFrame(3, true) appends frames at 6 and 7 and returns the one at
        // 7.
        while (timeline.size() <= wanted) {
            Frame frame;
            frame.timing = timeline.empty() ? 0 : timeline.back().timing + 1;
            timeline.push_back(std::move(frame));
        }
    }
    return &timeline[wanted];
}

Effect::Frame* Effect::getFrameByTiming(std::int32_t timing, bool create) {
    if (timing < 0) return nullptr;
    auto it = timeline.begin();
    for (; it != timeline.end(); ++it) {
        if (it->timing == timing) return &*it;
        // The first later frame ends the search and marks the place for insertion: with timings 0,
        // 10, 20, asking for 15 stops at 20 and inserts before it. If no frame is later, the new
        // one goes to the end.
        if (it->timing > timing) break;
    }
    if (!create) return nullptr;
    Frame frame;
    frame.timing = timing;
    return &*timeline.insert(it, std::move(frame));
}

void Effect::setTiming(std::int32_t index, std::int32_t value) {
    if (index < 0 || (index != 0 && value == 0)) return;
    // The frame's own position is skipped, so giving it the timing it already has is no conflict.
    for (std::size_t i = 0; i < timeline.size(); ++i)
        if (static_cast<std::int32_t>(i) != index && timeline[i].timing == value) return;
    Frame* frame = getFrame(index, true);
    frame->timing = value;
    // Sorting can move the frame away from index: with timings 0, 10, 20, setTiming(1, 30) leaves
    // it at position 2. Callers must look it up again, for instance by its timing.
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const Frame& a, const Frame& b) { return a.timing < b.timing; });
}

} // namespace Morva::Common::Rom
