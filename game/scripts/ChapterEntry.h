#pragma once
// The main room of every chapter from 2 on is where the chapter begins: arriving there through
// the scenes (the title card) leaves the last chapter's items behind, and the history starts
// afresh so the back button never leads into the previous chapter. A saved game loaded there
// has no history and keeps its hands.

#include <string>

namespace vantor {
class Scene;
}

namespace lidomere {

// When a first-visit remark is spoken: half a second after the scene is entered, which is
// under the chapter title card (the card covers the line, which keeps its timer), or half a
// second after the card has gone.
enum class RemarkTiming { UnderCard, AfterCard };

// Empties the hands when the scene was reached from another, then clears the history; on the
// first visit (introFlag unset) speaks remark as `timing` says and sets the flag. An empty
// remark means the chapter has none.
void enterChapter(vantor::Scene& scene, const std::string& introFlag, const std::string& remark,
                  RemarkTiming timing = RemarkTiming::UnderCard);

}  // namespace lidomere
