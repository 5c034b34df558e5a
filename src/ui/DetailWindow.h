#pragma once
// A one-line description strip: a text centred in the window, or a text on the left with a
// smaller one on the right, shrunk to fit. The owner sets the texts after Show. Main thread only.
#include "ui/CommonWindow.h"

#include <optional>
#include <string>

namespace Morva::Engine {

class DetailWindow : public CommonWindow {
public:
    // Opens, and forgets the right-hand text.
    void Show() override;
    void UpdateCallback() override {}
    void DrawCallback() override;

    std::string detail;
    std::optional<std::string> detail_right;
};

} // namespace Morva::Engine
