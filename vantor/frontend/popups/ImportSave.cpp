#include "vantor/frontend/popups/ImportSave.h"

#include "vantor/core/Vantor.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/screens/Options.h"
#include "vantor/frontend/widgets/TextBox.h"

namespace vantor {

ImportSave::ImportSave(std::string name, Json options) : Popup(std::move(name), std::move(options)) {
    addTitle("Import Save", -80);
    addCaption("caption", "Please enter the Save ID of a previously exported save file.", -30);
    createWidget("textbox", {.values = {{"id", "id"},
                                        {"width", 200},
                                        {"height", 20},
                                        {"fontSize", 10},
                                        {"align", "center"},
                                        {"font", font("error")},
                                        {"x", 0},
                                        {"y", 0}}});
    const float y = below("id");
    addButton("cancel", "Cancel", -50, y, [] { closeSelf(); });
    addButton("ok", "OK", 50, y, [this] {
        auto* box = dynamic_cast<TextBox*>(getWidget("id"));
        const std::string id = box ? box->getText() : std::string();
        if (auto& f = Vantor::instance().Frontend) f->showScreen("mainMenu");
        if (box) box->setText("");
        Options::importSave(id);
    });
}

}  // namespace vantor
