// The eight save slots kept between runs (the grown-ups' setting "keepSlots").
//
// Each slot is one file in the game's private storage, `slots/slot-N.cbor` (N = 0..7): CBOR of
// the picture number (10 for a family's page, with its content key as "page"), the colour of
// every region (null where the child is no region) and the snapshot as PNG. A slot is written
// atomically (a temporary file beside it, flushed, renamed over it), so a kill during a write
// leaves the slot as it was before. A file that is not a slot of ours (broken, too large, a
// snapshot of the wrong size) is one log line and an empty slot.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct SlotRecord;

namespace slotstore {

inline constexpr int kSlots = 8;

std::filesystem::path slotFile(int slot);
// The record's bytes as a slot file; empty when the record holds no picture.
std::string encode(const SlotRecord& rec);
// The record of a slot file's bytes; null (logged under `source`) when they are not one.
std::shared_ptr<SlotRecord> decode(const std::string& bytes, const std::string& source);

// Writes slot `slot` (an empty record removes its file). False, logged, when it cannot.
bool write(int slot, const SlotRecord& rec);
// The stored record of `slot`; null when there is none (or it is broken).
std::shared_ptr<SlotRecord> read(int slot);
// Removes every stored slot (the setting was switched off).
void removeAll();

}  // namespace slotstore
