/*
 * Reads a save ID from a text box, passes it to the save manager and reports the outcome in
 * another popup. The transfer is static and its finishing callback captures nothing, looking the
 * menu layer up again when it runs, so it does not need this popup object.
 */
#include "vantor/frontend/popups/ImportSave.h"

#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/widgets/TextBox.h"

namespace vantor {

void ImportSave::importSave(const std::string& id) {
    auto& app = Vantor::instance();
    auto finished = [](bool imported) {
        Frontend* f = Vantor::instance().Frontend.get();
        if (!f) return;
        f->closePopup();
        f->openPopup(imported ? "saveImported" : "saveNotImported");
    };
    // The text goes as typed: the save manager upper-cases it and drops the spaces.
    if (!app.SaveManager) return finished(false);
    app.SaveManager->import(id, finished);
}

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
        // The text is copied out before the box is emptied below; importSave would otherwise
        // receive an empty ID.
        const std::string id = box ? box->getText() : std::string();
        if (auto& f = Vantor::instance().Frontend) f->showScreen("mainMenu");
        if (box) box->setText("");
        importSave(id);
    });
}

}  // namespace vantor
