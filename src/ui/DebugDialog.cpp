#include "ui/DebugDialog.h"

#include "platform/Log.h"

namespace Morva::Engine {

namespace {
// The dialog belongs to the building tool's desktop player; a call here is logged and ignored
// rather than stopping the game.
void notImplemented() {
    Platform::Log::error("DebugDialog: not implemented on this platform");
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
    return false;
}
bool DebugDialog::IsUpdateEventSwitch() {
    notImplemented();
    return false;
}
bool DebugDialog::IsUpdateVariable() {
    notImplemented();
    return false;
}
void DebugDialog::SetMapScene(MapScene*) {
    notImplemented();
}

} // namespace Morva::Engine
