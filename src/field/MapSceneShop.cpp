// The field's shop and discard flow: their creation on the field's skins and the operations the
// script commands reach them through.
#include "field/MapScene.h"
#include "ui/ChoicesWindow.h"
#include "ui/ItemTrashController.h"
#include "ui/ShopWindow.h"

namespace Morva::Engine {

void MapScene::initializeShopAndTrash(Common::Resource::Window* menu, int menuImg, Common::Resource::Window* selected,
                                      int selectedImg, Common::Resource::Window* unselected, int unselectedImg,
                                      Common::Resource::Character* scrollIcon) {
    // Both windows must exist before the first frame, because updateWindows uses them without a
    // null check. Only the shop takes the skins; the discard window gets just the scene.
    shopWindow = std::make_unique<ShopWindow>(this);
    shopWindow->Initialize(menu, menuImg, selected, selectedImg, unselected, unselectedImg, scrollIcon);
    trashWindow = std::make_unique<ItemTrashController>();
    trashWindow->initialize(this);
}

void MapScene::ShowShop(const std::vector<Common::Rom::Item*>& items, const std::vector<int>& prices) {
    shopWindow->Show(items, prices);
}

bool MapScene::IsShopVisible() {
    // Active choices count as an open shop, whoever opened them, so a caller waiting for the shop
    // to close also waits for them.
    return shopWindow->IsVisible() || choicesActive();
}

bool MapScene::GetShopResult() {
    return shopWindow->GetTraded();
}

void MapScene::ShowTrashWindow(const Common::Guid& guid, int num) {
    using Mode = ItemTrashController::TrashMode;
    // An empty guid means there is no new item to make room for, so the window opens for
    // discarding alone.
    trashWindow->show(guid.isEmpty() ? Mode::JUST_THROW_AWAY : Mode::ADD_NEW_ITEM, guid, num);
}

bool MapScene::IsTrashVisible() {
    return trashWindow->isVisible();
}

} // namespace Morva::Engine
