#include "ui/DebugDialog.h"

#include <stdexcept>

namespace Morva::Engine {

namespace {
[[noreturn]] void notImplemented() {
    throw std::logic_error("not implemented");
}
} // namespace

void DebugDialog::LoadGameData(Common::GameData::GameDataManager*) {
    notImplemented();
}
void DebugDialog::Show() {
    notImplemented();
}
void DebugDialog::Activate() {
    notImplemented();
}
void DebugDialog::Close() {
    notImplemented();
}
void DebugDialog::Dispose() {
    notImplemented();
}
void DebugDialog::UpdatePartyData() {
    notImplemented();
}
void DebugDialog::UpdateEventSwitch() {
    notImplemented();
}
void DebugDialog::UpdateVariable() {
    notImplemented();
}
bool DebugDialog::IsUpdatePartyData() {
    notImplemented();
}
bool DebugDialog::IsUpdateEventSwitch() {
    notImplemented();
}
bool DebugDialog::IsUpdateVariable() {
    notImplemented();
}
void DebugDialog::SetMapScene(MapScene*) {
    notImplemented();
}

} // namespace Morva::Engine
